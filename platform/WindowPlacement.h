#pragma once
// Where a window goes that is restored at a stored rectangle. A rectangle
// stored on another desktop, or written by hand, may lie off the screen or
// cover far more than it; the window must still come back with its title bar
// and controls in reach.

#include "platform/Rect.h"

namespace platform {

// The smallest child window that still shows something; a stored rectangle
// below it (a window saved as a title bar) grows to it.
inline constexpr int kMinChildWidth = 320;
inline constexpr int kMinChildHeight = 200;

struct ChildPlacement {
  bool maximise = false;
  Rect rect;  // in the client area's coordinates, when not maximised
};

// A child window stored at child (client-area coordinates) in a client area
// of that size ({0, 0, width, height}): maximised when the rectangle misses
// the client area or covers all of it (it was saved maximised); otherwise
// grown to a usable size and moved wholly inside.
ChildPlacement PlaceStoredChild(const Rect& child, const Rect& client);

}  // namespace platform
