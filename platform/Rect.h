#pragma once
// A rectangle with exclusive right and bottom edges, as window and painting
// code expects; converted to QRect only where painting happens.

#include <algorithm>

namespace platform {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr int Width() const { return right - left; }
  constexpr int Height() const { return bottom - top; }
  // No area: zero or negative width or height.
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  constexpr bool Contains(int x, int y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  // True when the two rectangles share some area; an empty one shares none.
  constexpr bool Intersects(const Rect& other) const { return !Intersection(other).IsEmpty(); }
  constexpr Rect Intersection(const Rect& other) const {
    return Rect{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
  }
  constexpr void Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  constexpr Rect Offsetted(int dx, int dy) const {
    Rect moved = *this;
    moved.Offset(dx, dy);
    return moved;
  }
  // Grows each side outwards (negative values shrink it).
  constexpr void Inflate(int dx, int dy) {
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
  }
  // The rectangle moved so that it lies wholly inside area, and cut to the
  // area's size on a side where it is larger. A window stored on another
  // screen (or maximised, a few pixels past the edges) comes back usable.
  constexpr Rect MovedInside(const Rect& area) const {
    const int width = std::min(Width(), area.Width());
    const int height = std::min(Height(), area.Height());
    const int x = std::clamp(left, area.left, area.right - width);
    const int y = std::clamp(top, area.top, area.bottom - height);
    return Rect{x, y, x + width, y + height};
  }
  // Swaps edges so that left <= right and top <= bottom.
  constexpr void Normalize() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
