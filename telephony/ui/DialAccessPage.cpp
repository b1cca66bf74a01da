#include "telephony/ui/DialAccessPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/WidgetText.h"
#include "telephony/CarrierTable.h"
#include "telephony/PhoneLocation.h"
#include "telephony/ui/ChainCombo.h"
#include "telephony/ui/DialSheet.h"

namespace telephony::ui {

CDialAccessPage::CDialAccessPage(CDialSheet& sheet)
    : CDialPage(sheet, 1033, QStringLiteral("Phone Access"), 111),
      m_longDistance(new CChainCombo(kChainLongDistance)),
      m_cardNumber(new CChainCombo(kChainCardNumber)),
      m_cardAccess(new CChainCombo(kChainCardAccess)),
      m_international(new CChainCombo(kChainInternational)),
      m_outsideLine(new CChainCombo(kChainOutsideLine)),
      m_carrier(new QComboBox) {
  m_longDistance->setObjectName(QStringLiteral("longDistance"));
  m_cardNumber->setObjectName(QStringLiteral("cardNumber"));
  m_cardAccess->setObjectName(QStringLiteral("cardAccess"));
  m_international->setObjectName(QStringLiteral("international"));
  m_outsideLine->setObjectName(QStringLiteral("outsideLine"));
  m_carrier->setObjectName(QStringLiteral("carrier"));

  auto* prefixes = new QGridLayout;
  int row = 0;
  auto addRow = [&](CChainCombo* combo, const char* after) {
    prefixes->addWidget(new QLabel(QStringLiteral("Dial")), row, 0);
    prefixes->addWidget(combo, row, 1);
    prefixes->addWidget(new QLabel(QString::fromLatin1(after)), row, 2);
    ++row;
  };
  addRow(m_outsideLine, "to access an outside line.");
  addRow(m_longDistance, "to access an a long distance line.");
  addRow(m_international, "to access international numbers.");
  addRow(m_cardAccess, "when using credit card.");
  prefixes->setColumnStretch(1, 1);

  auto* card = new QFormLayout;
  card->addRow(QStringLiteral("Credit Card Number"), m_cardNumber);
  card->addRow(QStringLiteral("Long distance service"), m_carrier);

  auto* layout = new QVBoxLayout(this);
  // The widgets were created without a parent; adding their layouts to the page's own layout makes
  // the page their parent and owner.
  layout->addLayout(prefixes);
  layout->addLayout(card);
  layout->addStretch(1);

  for (CChainCombo* combo :
       {m_longDistance, m_cardNumber, m_cardAccess, m_international, m_outsideLine})
    connect(combo, &CChainCombo::Commit, this, [this, combo] { OnCommit(combo); });
  connect(m_carrier, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    // activated also fires when the current entry is chosen again; the comparison keeps that from
    // reporting a change.
    if (!m_initialized || index == Sheet().Location().Header().Selected(kChainCarrier)) return;
    Sheet().Location().Header().SetSelected(kChainCarrier, index);
    Sheet().LocationChanged();
  });
}

CChainCombo* CDialAccessPage::ChainComboOf(int chain) const {
  for (CChainCombo* combo :
       {m_longDistance, m_cardNumber, m_cardAccess, m_international, m_outsideLine})
    if (combo->Chain() == chain) return combo;
  // Reached for kChainCarrier too, whose box is a plain QComboBox.
  return nullptr;
}

void CDialAccessPage::showEvent(QShowEvent* event) {
  CDialPage::showEvent(event);
  // Later shows keep the lists and selections as they are.
  if (!m_initialized) InitPage();
}

void CDialAccessPage::LocationOpened() {
  // The combos' handles name items of the old location.
  if (m_initialized) InitPage();
}

void CDialAccessPage::InitPage() {
  const LocationFileHeader& header = Sheet().Location().Header();
  for (CChainCombo* combo :
       {m_longDistance, m_cardNumber, m_cardAccess, m_international, m_outsideLine}) {
    Sheet().FillChainCombo(combo, combo->Chain());
    const QSignalBlocker blocker(combo);
    // The list must be filled first, because the stored index is limited to its last entry: 5 with
    // three entries selects 2, and an empty list gives -1, no selection.
    combo->setCurrentIndex(std::min(header.Selected(combo->Chain()), combo->count() - 1));
  }
  {
    const QSignalBlocker blocker(m_carrier);
    m_carrier->clear();
    // Entries keep the table's order, so the stored carrier index is a position in CarrierTable;
    // reordering the table would change what saved locations select.
    for (const CarrierEntry& entry : CarrierTable)
      m_carrier->addItem(platform::ui::FromAnsi(entry.name));
    m_carrier->setCurrentIndex(header.Selected(kChainCarrier));
  }
  // Set last, so a Commit raised during the filling is ignored by OnCommit.
  m_initialized = true;
}

void CDialAccessPage::OnCommit(CChainCombo* combo) {
  if (m_initialized) Sheet().CommitChainSelection(combo);
}

}  // namespace telephony::ui
