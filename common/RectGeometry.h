#pragma once
// Rectangle rules that layout code shares: snapping to a character grid,
// containment, and where a window placed at the pointer goes.

#include "platform/Rect.h"

// Moves the rectangle so its top lies on a row line origin + k * step (ties
// go up) and puts its bottom gap pixels off a line of step2, keeping at least
// step2 - gap of height. Steps below 1 leave the rectangle as it is.
void SnapRectToRows(platform::Rect& rect, int step, int step2, int origin, int gap);
// Moves the rectangle so its left lies on a column line (ties go left) and
// its right edge on the next line to the right. A step below 1 leaves it.
void SnapRectToColumns(platform::Rect& rect, int step);
// True when both corners of inner pass the point-in-rectangle test of outer
// (left and top inside, right and bottom outside).
bool RectInRect(const platform::Rect& outer, const platform::Rect& inner);

// A window of that size with its top-left corner at the pointer (x, y),
// moved to x - width - 10 when it passes the desktop's right edge and then to
// y - height - 10 when it passes the bottom. There is no lower bound.
platform::Rect PlaceRectAtPoint(const platform::Rect& window, int x, int y,
                                const platform::Rect& desktop);
