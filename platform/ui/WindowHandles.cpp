/*
 * Maps widgets to handles and back through one registry guarded by a mutex. HandleOf registers a
 * widget on first use and hooks its destroyed signal to drop both map entries. The main window has
 * a fixed handle and is kept apart from the maps, so setting another window redirects that handle.
 */
#include "platform/ui/WindowHandles.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <mutex>
#include <unordered_map>

namespace platform::ui {

namespace {

struct Registry {
  std::mutex lock;
  QPointer<QWidget> mainWindow;
  std::unordered_map<WindowHandle, QPointer<QWidget>> widgets;
  std::unordered_map<const QWidget*, WindowHandle> handles;
  // 0 means no window and 1 is the main window, so other widgets start at 2.
  WindowHandle next = kMainWindowHandle + 1;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void SetMainWindow(QWidget* window) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  r.mainWindow = window;
}

QWidget* MainWindow() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.mainWindow.data();
}

WindowHandle HandleOf(QWidget* widget) {
  if (widget == nullptr) return 0;
  Registry& r = TheRegistry();
  {
    std::lock_guard guard(r.lock);
    if (widget == r.mainWindow) return kMainWindowHandle;
    auto found = r.handles.find(widget);
    if (found != r.handles.end()) return found->second;
  }
  WindowHandle handle;
  {
    std::lock_guard guard(r.lock);
    handle = r.next++;
    r.widgets.emplace(handle, widget);
    r.handles.emplace(widget, handle);
  }
  // Handles are not reused: a stale handle then finds nothing.
  QObject::connect(widget, &QObject::destroyed, [widget, handle] {
    Registry& reg = TheRegistry();
    std::lock_guard guard(reg.lock);
    reg.widgets.erase(handle);
    // The pointer serves only as a map key here: when destroyed is emitted, the QWidget part of
    // the object is already gone.
    reg.handles.erase(widget);
  });
  return handle;
}

QWidget* WidgetOf(WindowHandle handle) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  if (handle == kMainWindowHandle) return r.mainWindow.data();
  auto found = r.widgets.find(handle);
  return found == r.widgets.end() ? nullptr : found->second.data();
}

}  // namespace platform::ui
