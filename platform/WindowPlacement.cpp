#include "platform/WindowPlacement.h"

#include <algorithm>

namespace platform {

ChildPlacement PlaceStoredChild(const Rect& child, const Rect& client) {
  const bool coversClient = child.left <= client.left && child.top <= client.top &&
                            child.right >= client.right && child.bottom >= client.bottom;
  if (!child.Intersects(client) || coversClient) return ChildPlacement{true, {}};
  Rect usable = child;
  usable.right = std::max(usable.right, usable.left + std::min(kMinChildWidth, client.Width()));
  usable.bottom = std::max(usable.bottom, usable.top + std::min(kMinChildHeight, client.Height()));
  return ChildPlacement{false, usable.MovedInside(client)};
}

}  // namespace platform
