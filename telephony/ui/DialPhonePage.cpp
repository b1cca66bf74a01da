#include "telephony/ui/DialPhonePage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "books/FieldFormat.h"
#include "platform/ui/WidgetText.h"
#include "telephony/PhoneLocation.h"
#include "telephony/ui/DialSheet.h"

namespace telephony::ui {

CDialPhonePage::CDialPhonePage(CDialSheet& sheet)
    : CDialPage(sheet, 174, QStringLiteral("Voice"), 110),
      m_numbers(new QTreeWidget),
      m_status(new QLineEdit),
      m_logCalls(new QCheckBox(QStringLiteral("Log Calls in contacts notes page"))) {
  auto* group = new QGroupBox(QStringLiteral("Phone Numbers"));
  auto* groupLayout = new QVBoxLayout(group);
  m_numbers->setObjectName(QStringLiteral("numbers"));
  m_numbers->setColumnCount(2);
  m_numbers->setHeaderHidden(true);
  m_numbers->setRootIsDecorated(false);
  m_numbers->setSelectionMode(QAbstractItemView::SingleSelection);
  m_numbers->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  groupLayout->addWidget(m_numbers);

  m_status->setObjectName(QStringLiteral("status"));
  m_status->setReadOnly(true);
  m_logCalls->setObjectName(QStringLiteral("logCalls"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addWidget(m_status);
  layout->addWidget(m_logCalls);

  m_logCalls->setChecked(sheet.Location().Header().LogCalls() != 0);
  connect(m_logCalls, &QCheckBox::clicked, this, [this](bool on) {
    Sheet().Location().Header().SetLogCalls(on ? 1 : 0);
    Sheet().LocationChanged();
  });
  connect(m_numbers, &QTreeWidget::itemDoubleClicked, this, [this] { Sheet().OnDial(); });
}

void CDialPhonePage::FillNumbers(const books::BookFields& fields,
                                 const books::RecordBuffer& record) {
  m_numbers->clear();
  for (int field = 0; field < books::kNotesField; ++field) {
    const std::uint32_t code = fields.defs[static_cast<std::size_t>(field)].Code();
    if (code != books::kCodeVoice && code != books::kCodeVoiceExt4 && code != books::kCodeVoiceExt5)
      continue;
    const std::string_view text = books::BufferFieldText(record, field);
    if (text.empty()) continue;
    auto* item = new QTreeWidgetItem(
        {platform::ui::FromAnsi(fields.GetFieldName(field)), platform::ui::FromAnsi(text)});
    item->setData(0, Qt::UserRole, field);
    m_numbers->addTopLevelItem(item);
  }
  if (m_numbers->topLevelItemCount() > 0) m_numbers->setCurrentItem(m_numbers->topLevelItem(0));
}

int CDialPhonePage::SelectedField() const {
  const QTreeWidgetItem* item = m_numbers->currentItem();
  return item != nullptr && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : -1;
}

void CDialPhonePage::SetStatusText(const QString& text) {
  m_status->setText(text);
}

QString CDialPhonePage::StatusText() const {
  return m_status->text();
}

}  // namespace telephony::ui
