#pragma once
// Windows restored at rectangles stored in files and settings (screen
// coordinates) come back on the screen, whatever the rectangle says.

#include <optional>

#include "platform/Rect.h"

class QMdiSubWindow;
class QWidget;

namespace platform::ui {

// Where a top-level window stored at rect goes: moved wholly inside the
// available area of the screen it shares most with. None when it lies off
// every screen or covers all of that area (saved maximised, or nonsense):
// such a window is maximised, or left where it would open.
std::optional<Rect> OnScreenRect(const Rect& rect);

// Gives a top-level window the client rectangle of OnScreenRect (stored) and
// false, leaving the window alone, when there is none. The window manager's
// frame is known only once the window is shown: a frame that then reaches
// above or left of the screen is moved onto it, so the title bar is in reach.
bool PlaceTopLevelWindow(QWidget& window, const Rect& stored);

// An MDI child frame stored at screenRect, by the rule of PlaceStoredChild:
// maximised when the rectangle misses the client area or covers it all,
// otherwise moved wholly inside it.
void PlaceChildFrame(QMdiSubWindow& frame, const Rect& screenRect);

}  // namespace platform::ui
