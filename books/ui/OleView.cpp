/*
 * Shows one container item scaled into the window and turns a double-click into a verb on it.
 * SetItem only stores the pointer and asks for a repaint; painting works out the rectangle afresh
 * from the current window size and the item's extent, so a resize leaves nothing stale.
 */
#include "books/ui/OleView.h"

#include <QMouseEvent>
#include <QPainter>

#include "books/ItemScaling.h"
#include "books/ui/CorvellaContainer.h"

COleView::COleView(QWidget* parent) : platform::ui::View(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  // A click gives the window the keyboard, so its frame's keys (Ctrl+F4) work.
  setFocusPolicy(Qt::StrongFocus);
}

COleView::~COleView() = default;

CCorvellaContainer* COleView::Item() const {
  return m_pItem.data();
}

void COleView::SetItem(CCorvellaContainer* item) {
  m_pItem = item;
  update();
}

// An empty rectangle stands both for no item and for nothing to draw, so paintEvent can use the
// item without a null test of its own.
QRect COleView::ItemRect() const {
  if (m_pItem.isNull()) return {};
  const platform::Rect client{0, 0, width(), height()};
  const platform::Rect drawn = books::ScaledItemRect(client, m_pItem->Extent());
  if (drawn.IsEmpty()) return {};
  return QRect(drawn.left, drawn.top, drawn.Width(), drawn.Height());
}

void COleView::paintEvent(QPaintEvent* event) {
  View::paintEvent(event);
  const QRect rect = ItemRect();
  if (rect.isEmpty()) return;
  QPainter painter(this);
  m_pItem->Draw(painter, rect);
}

void COleView::mouseDoubleClickEvent(QMouseEvent* event) {
  View::mouseDoubleClickEvent(event);
  if (m_pItem.isNull()) return;
  const int verb = (event->modifiers() & Qt::ControlModifier) ? CCorvellaContainer::kVerbOpen
                                                              : CCorvellaContainer::kVerbPrimary;
  m_pItem->DoVerb(verb, this);
}
