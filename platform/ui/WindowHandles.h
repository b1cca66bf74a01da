#pragma once
// Core code names windows by opaque handles (platform::WindowHandle); the Qt
// layer maps them to widgets. A handle stays valid while its widget lives and
// never names another widget afterwards.

#include "platform/MessageBox.h"

class QWidget;

namespace platform::ui {

// The handle of the application's main window, whichever widget that is.
inline constexpr WindowHandle kMainWindowHandle = 1;

void SetMainWindow(QWidget* window);
QWidget* MainWindow();

// The handle of a widget (registered on first use); 0 for none.
WindowHandle HandleOf(QWidget* widget);
// The widget of a handle, or nullptr when it is 0, unknown or destroyed.
QWidget* WidgetOf(WindowHandle handle);

}  // namespace platform::ui
