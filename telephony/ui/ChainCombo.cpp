#include "telephony/ui/ChainCombo.h"

#include <QFocusEvent>

namespace telephony::ui {

CChainCombo::CChainCombo(int chain, QWidget* parent) : QComboBox(parent), m_chain(chain) {
  setEditable(true);
  // Typed text becomes an entry only through the chain.
  setInsertPolicy(QComboBox::NoInsert);
  connect(this, qOverload<int>(&QComboBox::activated), this, [this] { emit Commit(); });
}

int CChainCombo::AddSorted(const QString& text, int handle) {
  int at = 0;
  while (at < count() && QString::compare(itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
  insertItem(at, text, handle);
  return at;
}

void CChainCombo::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // The list taking the focus is not the user leaving.
  if (event->reason() != Qt::PopupFocusReason) emit Commit();
}

void CChainCombo::showPopup() {
  emit Commit();
  QComboBox::showPopup();
}

}  // namespace telephony::ui
