#include "telephony/ui/CallerIDDebugDlg.h"

#include <QListWidget>
#include <QMouseEvent>
#include <optional>

#include "platform/ui/ScreenPlacement.h"
#include "telephony/ui/PhoneDoc.h"

namespace telephony::ui {

CCallerIDDebugDlg::CCallerIDDebugDlg(CPhoneDoc& doc, QWidget* parent)
    : QDialog(parent, Qt::Tool), m_doc(doc) {
  setWindowTitle(QStringLiteral("Caller ID Debug"));
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("1222"));
  // The window moves and toggles its caption on clicks in the list too.
  m_list->setContextMenuPolicy(Qt::NoContextMenu);
  m_list->viewport()->installEventFilter(this);
  installEventFilter(this);
  const platform::Rect& r = doc.Settings().debugRect;
  resize(r.Width() > 0 ? r.Width() : 300, r.Height() > 0 ? r.Height() : 200);
  if (!r.IsEmpty()) {
    const platform::Rect stored{r.left, r.top, r.left + width(), r.top + height()};
    if (!platform::ui::PlaceTopLevelWindow(*this, stored)) resize(300, 200);
  }
  ShowCaption(doc.Settings().debugCaption != 0);
}

void CCallerIDDebugDlg::AddLine(const QString& text) {
  m_list->insertItem(0, text);
}

bool CCallerIDDebugDlg::ShowsCaption() const {
  return !(windowFlags() & Qt::FramelessWindowHint);
}

void CCallerIDDebugDlg::ShowCaption(bool on) {
  const bool visible = isVisible();
  setWindowFlag(Qt::FramelessWindowHint, !on);
  // Qt hides a window when its flags change, so one that was visible must be shown again.
  if (visible) show();
}

void CCallerIDDebugDlg::StorePlace() {
  const QRect r = geometry();
  // Right and bottom are exclusive: left 100 and width 300 store 400, where QRect::right() would
  // give 399.
  m_doc.Settings().debugRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CCallerIDDebugDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  m_list->setGeometry(rect().adjusted(kListMargin, kListMargin, -kListMargin, -kListMargin));
  StorePlace();
}

void CCallerIDDebugDlg::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  StorePlace();
}

bool CCallerIDDebugDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list->viewport() || watched == this) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
        if (OnMouse(static_cast<QMouseEvent*>(event))) return true;
        break;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool CCallerIDDebugDlg::OnMouse(QMouseEvent* event) {
  const QPoint global = event->globalPosition().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (event->button() == Qt::RightButton) {
        const bool on = !ShowsCaption();
        m_doc.Settings().debugCaption = on ? 1 : 0;
        ShowCaption(on);
        return true;
      }
      if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // With the window at (500,400), a press at (510,420) keeps (10,20); moving to (530,450)
        // then puts the window at (520,430).
        m_dragOffset = global - pos();
      }
      // The press is passed on, so the list still handles it.
      return false;
    case QEvent::MouseMove:
      if (!m_dragging || !(event->buttons() & Qt::LeftButton)) return false;
      move(global - m_dragOffset);
      return true;
    default:
      m_dragging = false;
      return false;
  }
}

}  // namespace telephony::ui
