#pragma once
// Where a linked item is drawn in its window: scaled by the smaller of the
// two ratios of the window to the item's extent, then centred.

#include "platform/Rect.h"

namespace books {

// client: the window's client rectangle (its right and bottom are the
// size); extent: the item's size in right and bottom. An extent with no
// width or height gives an empty rectangle: the item is not drawn.
platform::Rect ScaledItemRect(const platform::Rect& client, const platform::Rect& extent);

}  // namespace books
