/*
 * Fits stored screen rectangles to the screens and client areas present now. Top-level windows go
 * through OnScreenRect and are corrected again after they are shown, when the frame's size is
 * known. MDI children are first converted to the coordinates of their client area.
 */
#include "platform/ui/ScreenPlacement.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "platform/WindowPlacement.h"

namespace platform::ui {

namespace {

QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

Rect ToRect(const QRect& r) {
  // The right and bottom edges of Rect are exclusive, whereas QRect::right() is one less than x +
  // width. A QRect at 10,20 of size 100 by 50 becomes 10, 20, 110, 70.
  return Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

}  // namespace

std::optional<Rect> OnScreenRect(const Rect& rect) {
  const QRect wanted = ToQRect(rect);
  const QScreen* best = nullptr;
  long long bestArea = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect shared = screen->geometry().intersected(wanted);
    const long long area =
        shared.isEmpty() ? 0 : static_cast<long long>(shared.width()) * shared.height();
    // Only a larger area wins, so a tie keeps the earlier screen and a screen that shares nothing
    // is not chosen. A window sharing 420 columns with one screen and 580 with the next, at equal
    // height, goes to the second.
    if (area > bestArea) {
      best = screen;
      bestArea = area;
    }
  }
  if (best == nullptr) return std::nullopt;
  const QRect area = best->availableGeometry();
  if (wanted.contains(area)) return std::nullopt;
  return rect.MovedInside(ToRect(area));
}

bool PlaceTopLevelWindow(QWidget& window, const Rect& stored) {
  const std::optional<Rect> onScreen = OnScreenRect(stored);
  if (!onScreen) return false;
  window.setGeometry(ToQRect(*onScreen));
  auto keepFrameOnScreen = [target = QPointer<QWidget>(&window)] {
    if (target == nullptr || !target->isVisible() || target->isMaximized()) return;
    const QScreen* screen = target->screen();
    if (screen == nullptr) return;
    const QRect frame = target->frameGeometry();
    const Rect moved = ToRect(frame).MovedInside(ToRect(screen->availableGeometry()));
    // move() positions the frame, while setGeometry() above positions the client area inside it.
    if (moved.left != frame.x() || moved.top != frame.y()) target->move(moved.left, moved.top);
  };
  // Once the event loop has shown the window, and again when a slow window
  // manager has framed it.
  QTimer::singleShot(0, &window, keepFrameOnScreen);
  QTimer::singleShot(500, &window, keepFrameOnScreen);
  return true;
}

void PlaceChildFrame(QMdiSubWindow& frame, const Rect& screenRect) {
  QWidget* client = frame.mdiArea() != nullptr ? frame.mdiArea()->viewport() : frame.parentWidget();
  if (client == nullptr) return;
  const QPoint origin = client->mapToGlobal(QPoint(0, 0));
  const ChildPlacement place =
      PlaceStoredChild(screenRect.Offsetted(-origin.x(), -origin.y()),
                       Rect{0, 0, client->width(), client->height()});
  if (place.maximise) {
    frame.showMaximized();
    return;
  }
  // The frame leaves the maximised state first, so that the rectangle applies to the normal
  // window.
  frame.showNormal();
  frame.setGeometry(ToQRect(place.rect));
}

}  // namespace platform::ui
