#include "platform/ui/ScreenPlacement.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "platform/WindowPlacement.h"

namespace platform::ui {

namespace {

QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

Rect ToRect(const QRect& r) {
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
  frame.showNormal();
  frame.setGeometry(ToQRect(place.rect));
}

}  // namespace platform::ui
