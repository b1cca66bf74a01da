#pragma once
// The Phone Location tab of the dial sheet: the location's name, its own
// area codes and local exchanges, its country, and Open for another
// location file.

#include "telephony/ui/DialPage.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace telephony::ui {

class CChainCombo;

class CDialLocationPage : public CDialPage {
  Q_OBJECT
 public:
  explicit CDialLocationPage(CDialSheet& sheet);

  QString DialButtonText() const override { return QStringLiteral("Dial"); }
  bool DialButtonEnabled() const override { return false; }

  QLineEdit* NameEdit() const { return m_name; }
  CChainCombo* AreaCodes() const { return m_areaCodes; }
  CChainCombo* Exchanges() const { return m_exchanges; }
  QListWidget* Countries() const { return m_countries; }
  QPushButton* OpenButton() const { return m_open; }
  void LocationOpened() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void InitPage();
  // The name, the combos and the selections as the location has them.
  void ShowLocation();
  void OnCommit(CChainCombo* combo);
  void OnCountryChosen(int row);
  void OnOpen();

  QLineEdit* m_name;         // 1215
  QPushButton* m_open;       // 1401
  CChainCombo* m_areaCodes;  // 106, chain 1
  CChainCombo* m_exchanges;  // 1106, chain 2
  QListWidget* m_countries;  // 1104, chain 0
  bool m_initialized = false;
};

}  // namespace telephony::ui
