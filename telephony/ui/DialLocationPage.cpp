#include "telephony/ui/DialLocationPage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/WidgetText.h"
#include "postal/PostalDatabase.h"
#include "telephony/PhoneLocation.h"
#include "telephony/ui/ChainCombo.h"
#include "telephony/ui/DialSheet.h"

namespace telephony::ui {

using platform::ui::FromAnsi;
using platform::ui::ToAnsi;

CDialLocationPage::CDialLocationPage(CDialSheet& sheet)
    : CDialPage(sheet, 1032, QStringLiteral("Phone Location"), 114),
      m_name(new QLineEdit),
      m_open(new QPushButton(QStringLiteral("Open"))),
      m_areaCodes(new CChainCombo(kChainAreaCode)),
      m_exchanges(new CChainCombo(kChainLocalExchanges)),
      m_countries(new QListWidget) {
  m_name->setObjectName(QStringLiteral("name"));
  m_name->setMaxLength(static_cast<int>(kLocationNameSize) - 1);
  m_open->setObjectName(QStringLiteral("open"));
  // Inside a QDialog a push button is auto-default unless told otherwise, and Enter typed in the
  // name could then press Open.
  m_open->setAutoDefault(false);
  m_areaCodes->setObjectName(QStringLiteral("areaCodes"));
  m_exchanges->setObjectName(QStringLiteral("exchanges"));
  m_countries->setObjectName(QStringLiteral("countries"));

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(m_name, 1);
  nameRow->addWidget(m_open);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Name"), nameRow);
  form->addRow(QStringLiteral("Area Code"), m_areaCodes);
  form->addRow(QStringLiteral("Local Exchanges"), m_exchanges);
  form->addRow(QStringLiteral("Country"), m_countries);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form, 1);

  // This fires for typing but not for setText, so showing a location does not write its name back.
  connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!m_initialized) return;
    Sheet().Location().Header().SetName(ToAnsi(text));
    Sheet().LocationChanged();
  });
  connect(m_open, &QPushButton::clicked, this, &CDialLocationPage::OnOpen);
  for (CChainCombo* combo : {m_areaCodes, m_exchanges})
    connect(combo, &CChainCombo::Commit, this, [this, combo] { OnCommit(combo); });
  connect(m_countries, &QListWidget::currentRowChanged, this, &CDialLocationPage::OnCountryChosen);
}

void CDialLocationPage::showEvent(QShowEvent* event) {
  CDialPage::showEvent(event);
  if (!m_initialized) InitPage();
}

void CDialLocationPage::InitPage() {
  {
    const QSignalBlocker blocker(m_countries);
    m_countries->clear();
    if (const postal::CPostalDatabase* database = Sheet().Database()) {
      for (const std::string& name : database->GetCountryListNames())
        m_countries->addItem(FromAnsi(name));
    }
  }
  // The country list must be filled by now, since ShowLocation selects the country by its row. The
  // handlers stay idle until the flag is set after it.
  ShowLocation();
  m_initialized = true;
}

void CDialLocationPage::ShowLocation() {
  CPhoneLocation& location = Sheet().Location();
  const LocationFileHeader& header = location.Header();
  {
    const QSignalBlocker blocker(m_name);
    m_name->setText(FromAnsi(header.Name()));
  }
  for (CChainCombo* combo : {m_areaCodes, m_exchanges}) {
    Sheet().FillChainCombo(combo, combo->Chain());
    const QSignalBlocker blocker(combo);
    // An empty combo gives count() - 1 = -1, which means no selection; a stored 5 with three
    // entries selects entry 2, the last.
    combo->setCurrentIndex(std::min(header.Selected(combo->Chain()), combo->count() - 1));
  }
  // After Open m_initialized is already true, so without the blocker setCurrentRow would run
  // OnCountryChosen and rewrite the country just loaded.
  const QSignalBlocker blocker(m_countries);
  const int row = header.Selected(kChainCountry);
  m_countries->setCurrentRow(row >= 0 && row < m_countries->count() ? row : -1);
}

void CDialLocationPage::OnCommit(CChainCombo* combo) {
  if (m_initialized) Sheet().CommitChainSelection(combo);
}

// For this chain the header's selection is a row of the country list, not a position in the chain.
// Row -1 means the list has no current row, and the stored country is then left alone.
void CDialLocationPage::OnCountryChosen(int row) {
  if (!m_initialized || row < 0) return;
  CPhoneLocation& location = Sheet().Location();
  // The country is the chain's one item.
  if (const ItemHandle head = location.ChainHead(kChainCountry); head != 0) location.FreeItem(head);
  location.PrependItem(kChainCountry, ToAnsi(m_countries->item(row)->text()));
  location.Header().SetSelected(kChainCountry, row);
  Sheet().LocationChanged();
}

void CDialLocationPage::LocationOpened() {
  if (m_initialized) ShowLocation();
}

void CDialLocationPage::OnOpen() {
  Sheet().Location().OpenLocationFile("", false);
  Sheet().LocationOpened();
  Sheet().LocationChanged();
}

}  // namespace telephony::ui
