#pragma once
// An editable combo box of one location chain: its entries are kept sorted,
// each carries its item's handle, and it reports when its text should be
// committed (an entry chosen, the focus leaving, the list opened).

#include <QComboBox>

namespace telephony::ui {

class CChainCombo : public QComboBox {
  Q_OBJECT
 public:
  CChainCombo(int chain, QWidget* parent = nullptr);

  int Chain() const { return m_chain; }
  // Adds an entry at its sorted place; returns its index.
  int AddSorted(const QString& text, int handle);

 signals:
  void Commit();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void showPopup() override;

 private:
  int m_chain;
};

}  // namespace telephony::ui
