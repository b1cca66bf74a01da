/*
 * Checks that an item is scaled by the smaller of the two ratios, keeps its proportions and is
 * centred in the window, and that an item without area gives an empty rectangle.
 */
#include "books/ItemScaling.h"

#include <gtest/gtest.h>

using platform::Rect;

TEST(ScaledItemRect, FitsTheSmallerRatioAndCentres) {
  struct Case {
    Rect client, extent, drawn;
  };
  // For the tall item the ratios are 400/50 = 8 and 300/200 = 1.5. Drawn at 75 by 300 it leaves
  // 325 free; half of that, cut to 162, is the left edge.
  const Case cases[] = {
      {{0, 0, 400, 400}, {0, 0, 200, 50}, {0, 150, 400, 250}},  // wide item
      {{0, 0, 400, 300}, {0, 0, 50, 200}, {162, 0, 237, 300}},  // tall item, odd gap
      {{0, 0, 200, 200}, {0, 0, 100, 100}, {0, 0, 200, 200}},   // equal ratios
      {{0, 0, 99, 40}, {0, 0, 100, 100}, {29, 0, 69, 40}},      // shrunk
      {{0, 0, 300, 100}, {0, 0, 7, 3}, {33, 0, 266, 100}},
      {{0, 0, 97, 31}, {0, 0, 11, 13}, {35, 0, 61, 31}},  // 26.2 wide: truncated
      {{0, 0, 0, 0}, {0, 0, 100, 100}, {0, 0, 0, 0}},     // window without area
  };
  for (const Case& c : cases) {
    EXPECT_EQ(books::ScaledItemRect(c.client, c.extent), c.drawn)
        << c.client.right << "x" << c.client.bottom << " item " << c.extent.right << "x"
        << c.extent.bottom;
  }
}

TEST(ScaledItemRect, AnExtentWithoutWidthOrHeightIsNotDrawn) {
  for (const Rect& extent : {Rect{0, 0, 0, 50}, Rect{0, 0, 50, 0}, Rect{0, 0, -5, 20}})
    EXPECT_TRUE(books::ScaledItemRect({0, 0, 400, 400}, extent).IsEmpty());
}
