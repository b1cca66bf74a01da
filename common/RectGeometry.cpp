/*
 * Plain rectangle arithmetic: the snapping functions change their argument in place, the others
 * only compute a result.
 */
#include "common/RectGeometry.h"

using platform::Rect;

void SnapRectToRows(Rect& rect, int step, int step2, int origin, int gap) {
  if (step < 1 || step2 < 1) return;
  // C++ remainders take the sign of the dividend, as the rule wants.
  const int d = (rect.top - origin) % step;
  // With step 10 and origin 0, top 17 moves by 3 to 20, but top 15 by -5 to 10.
  rect.Offset(0, 2 * d > step ? step - d : -d);
  const int e = (rect.bottom - origin) % step2;
  // With step2 10, gap 2 and origin 0, bottom 37 becomes 38 and bottom 33 becomes 32.
  rect.bottom = 2 * e > step2 ? rect.bottom - e + step2 - gap : rect.bottom - e + gap;
  if (rect.bottom < rect.top + step2) rect.bottom = rect.top + step2 - gap;
}

void SnapRectToColumns(Rect& rect, int step) {
  if (step < 1) return;
  const int d = rect.left % step;
  rect.Offset(2 * d > step ? step - d : -d, 0);
  // A right edge already on a line still moves a full step: with step 10, 20 becomes 30.
  rect.right = rect.right - rect.right % step + step;
}

bool RectInRect(const Rect& outer, const Rect& inner) {
  return outer.Contains(inner.left, inner.top) && outer.Contains(inner.right, inner.bottom);
}

Rect PlaceRectAtPoint(const Rect& window, int x, int y, const Rect& desktop) {
  const int width = window.Width();
  const int height = window.Height();
  Rect placed{x, y, x + width, y + height};
  if (placed.right > desktop.right)
    placed = Rect{x - width - 10, placed.top, x - 10, placed.bottom};
  if (placed.bottom > desktop.bottom)
    placed = Rect{placed.left, y - height - 10, placed.right, y - 10};
  return placed;
}
