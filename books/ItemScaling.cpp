#include "books/ItemScaling.h"

namespace books {

platform::Rect ScaledItemRect(const platform::Rect& client, const platform::Rect& extent) {
  const int w = extent.right;
  const int h = extent.bottom;
  if (w <= 0 || h <= 0) return {};
  const double sx = static_cast<double>(client.right) / w;
  const double sy = static_cast<double>(client.bottom) / h;
  const double s = sy < sx ? sy : sx;
  platform::Rect rect{0, 0, static_cast<int>(s * w), static_cast<int>(s * h)};
  // Halved by an arithmetic shift: a window smaller than the item rounds
  // toward minus infinity, as the drawing always has.
  rect.Offset((client.right - rect.Width()) >> 1, (client.bottom - rect.Height()) >> 1);
  return rect;
}

}  // namespace books
