#pragma once
// The Phone Access tab of the dial sheet: the prefixes for an outside line,
// long distance and international numbers, the calling card and the
// long-distance carrier of the dialing location.

#include "telephony/ui/DialPage.h"

class QComboBox;

namespace telephony::ui {

class CChainCombo;

class CDialAccessPage : public CDialPage {
  Q_OBJECT
 public:
  explicit CDialAccessPage(CDialSheet& sheet);

  QString DialButtonText() const override { return QStringLiteral("Dial"); }
  bool DialButtonEnabled() const override { return false; }

  // By control id: 1114, 1113, 1163, 108, 1112 (chains 8, 3, 4, 5, 6).
  CChainCombo* ChainComboOf(int chain) const;
  QComboBox* CarrierCombo() const { return m_carrier; }

 protected:
  void showEvent(QShowEvent* event) override;
  void LocationOpened() override;

 private:
  void InitPage();
  void OnCommit(CChainCombo* combo);

  CChainCombo* m_longDistance;   // 1114, chain 8
  CChainCombo* m_cardNumber;     // 1113, chain 3
  CChainCombo* m_cardAccess;     // 1163, chain 4
  CChainCombo* m_international;  // 108, chain 5
  CChainCombo* m_outsideLine;    // 1112, chain 6
  QComboBox* m_carrier;          // 107, chain 7's selected index
  bool m_initialized = false;
};

}  // namespace telephony::ui
