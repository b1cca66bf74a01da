#include "telephony/ui/DialPhonePage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "books/FieldFormat.h"
#include "platform/LocalTime.h"
#include "platform/ui/WidgetText.h"
#include "postal/PostalDatabase.h"
#include "resources/StringTable.h"
#include "telephony/PhoneLocation.h"
#include "telephony/ui/DialSheet.h"

namespace telephony::ui {

CDialPhonePage::CDialPhonePage(CDialSheet& sheet)
    : CDialPage(sheet, 174, QStringLiteral("Voice"), 110),
      m_numbers(new QTreeWidget),
      m_status(new QLineEdit),
      m_logCalls(new QCheckBox(QStringLiteral("Log Calls in contacts notes page"))),
      m_time(new QLabel) {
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

  m_time->setObjectName(QStringLiteral("localTime"));
  m_time->setAlignment(Qt::AlignCenter);
  QPalette red = m_time->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  m_time->setPalette(red);
  auto* timeRow = new QHBoxLayout;
  timeRow->addStretch(1);
  timeRow->addWidget(new QLabel(QStringLiteral("The time is")));
  timeRow->addWidget(m_time);
  timeRow->addWidget(new QLabel(QStringLiteral("at this phone number.")));
  timeRow->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addLayout(timeRow);
  layout->addWidget(m_status);
  layout->addWidget(m_logCalls);

  // The header is read here and not on the first show, so the sheet's location must exist before
  // this page is built. The box is set before its signal is connected, and clicked reports only
  // user actions anyway.
  m_logCalls->setChecked(sheet.Location().Header().LogCalls() != 0);
  connect(m_logCalls, &QCheckBox::clicked, this, [this](bool on) {
    Sheet().Location().Header().SetLogCalls(on ? 1 : 0);
    Sheet().LocationChanged();
  });
  connect(m_numbers, &QTreeWidget::itemDoubleClicked, this, [this] { Sheet().OnDial(); });
  connect(m_numbers, &QTreeWidget::itemSelectionChanged, this, [this] { ShowLocalTime(); });
}

void CDialPhonePage::LocationOpened() {
  m_logCalls->setChecked(Sheet().Location().Header().LogCalls() != 0);
  ShowLocalTime();
}

// Goes through the fields below kNotesField in number order and keeps those with one of three
// voice codes and some text. Rows and field numbers therefore differ, which is why each item
// carries its field.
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
  // Selecting the first entry already updates the time through the signal; this call also clears
  // the old time when the record has no voice number to select.
  ShowLocalTime();
}

// The result is 0, which leaves the own time unchanged, when the number is empty or there is no
// postal database. The empty test also makes the look at the first character below valid.
int CDialPhonePage::ZoneDifference(std::string_view number) const {
  const postal::CPostalDatabase* database = Sheet().Database();
  if (number.empty() || database == nullptr) return 0;
  // The area code: the leading digits of the first four characters.
  std::string_view rest = number;
  // For "(512) 555" the parenthesis goes, "512)" remains, and the loop builds 5, 51, 512 and stops
  // at ")". A number that starts with another sign, such as "+", gives 0.
  if (rest.front() == '(') rest.remove_prefix(1);
  rest = rest.substr(0, 4);
  int area = 0;
  for (const char c : rest) {
    if (c < '0' || c > '9') break;
    area = area * 10 + (c - '0');
  }
  CPhoneLocation& location = Sheet().Location();
  const std::string ownCountry = location.GetItemText(location.ChainHead(kChainCountry));
  return database->GetZoneDifference(books::BufferFieldText(Sheet().Record(), 11),
                                     database->GetCountryCode(ownCountry), area,
                                     location.OwnAreaCode());
}

void CDialPhonePage::ShowLocalTime() {
  const int field = SelectedField();
  if (field < 0) {
    m_time->clear();
    return;
  }
  platform::LocalDateTime now = platform::LocalTimeNow();
  const int d = ZoneDifference(books::BufferFieldText(Sheet().Record(), field));
  // The remainder of a negative number is negative in C++, hence the added 24: at 1 o'clock with d
  // = 3, -2 becomes 22. With d = -2 at 23 o'clock, 25 becomes 1.
  now.hour = ((now.hour - d) % 24 + 24) % 24;
  std::string text =
      platform::FormatLocalTime(now, StringText(StringId::kCallerIdTimeFormat)).substr(0, 128);
  m_time->setText(platform::ui::FromAnsi(text));
}

// The current item may have been deselected, so it counts only while it is selected; ShowLocalTime
// clears the time on -1.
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
