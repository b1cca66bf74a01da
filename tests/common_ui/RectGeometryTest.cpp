/*
 * Checks rectangle arithmetic that needs no window: snapping to text rows and columns,
 * containment, and placing a window beside a point. The tables concentrate on ties and edges,
 * where an off-by-one error would show.
 */
#include "common/RectGeometry.h"

#include <gtest/gtest.h>

using platform::Rect;

TEST(SnapRectToRows, RowsOfSixteenWithGapThree) {
  struct Case {
    Rect in, out;
  };
  // The top goes to the nearest line, a multiple of 16, and the bottom ends up three before or
  // three after a line: 45 is 48 - 3 and 35 is 32 + 3.
  const Case cases[] = {
      {{5, 7, 50, 41}, {5, 0, 50, 35}}, {{5, 9, 50, 40}, {5, 16, 50, 45}},
      {{0, 0, 9, 5}, {0, 0, 9, 13}},    {{0, 8, 9, 30}, {0, 0, 9, 19}},  // a tie goes up
      {{0, 24, 9, 56}, {0, 16, 9, 51}},  // bottom past the middle: gap before the next line
  };
  for (const Case& c : cases) {
    Rect r = c.in;
    SnapRectToRows(r, 16, 16, 0, 3);
    EXPECT_EQ(r, c.out) << c.in.top << "-" << c.in.bottom << " gave " << r.top << "-" << r.bottom;
  }
  Rect withOrigin{0, 30, 10, 60};
  SnapRectToRows(withOrigin, 16, 16, 27, 3);  // lines at 27, 43, 59
  EXPECT_EQ(withOrigin, (Rect{0, 27, 10, 56}));
  // A step of zero must leave the rectangle alone, since there is no grid to snap to.
  Rect zeroStep{1, 2, 3, 4};
  SnapRectToRows(zeroStep, 0, 16, 0, 3);
  EXPECT_EQ(zeroStep, (Rect{1, 2, 3, 4}));
}

TEST(SnapRectToColumns, StepEight) {
  struct Case {
    Rect in, out;
  };
  // The left edge goes to the nearest multiple of 8 and the width always grows to the next one,
  // even if it already was a multiple: 0-16 becomes 0-24.
  const Case cases[] = {
      {{12, 1, 32, 2}, {8, 1, 32, 2}},
      {{0, 1, 16, 2}, {0, 1, 24, 2}},
      {{13, 1, 20, 2}, {16, 1, 24, 2}},
      {{4, 1, 10, 2}, {0, 1, 8, 2}},  // a tie goes left
  };
  for (const Case& c : cases) {
    Rect r = c.in;
    SnapRectToColumns(r, 8);
    EXPECT_EQ(r, c.out) << c.in.left << "-" << c.in.right << " gave " << r.left << "-" << r.right;
  }
}

TEST(RectInRect, RightAndBottomEdgesAreOutside) {
  const Rect outer{0, 0, 100, 50};
  EXPECT_TRUE(RectInRect(outer, Rect{0, 0, 99, 49}));
  EXPECT_TRUE(RectInRect(outer, Rect{10, 10, 20, 20}));
  EXPECT_FALSE(RectInRect(outer, Rect{0, 0, 100, 49}));
  EXPECT_FALSE(RectInRect(outer, Rect{0, 0, 99, 50}));
  EXPECT_FALSE(RectInRect(outer, Rect{-1, 0, 10, 10}));
}

TEST(PlaceRectAtPoint, FlipsLeftThenUpWithoutLowerBound) {
  const Rect desktop{0, 0, 800, 600};
  const Rect window{0, 0, 200, 100};
  EXPECT_EQ(PlaceRectAtPoint(window, 100, 100, desktop), (Rect{100, 100, 300, 200}));
  EXPECT_EQ(PlaceRectAtPoint(window, 600, 500, desktop), (Rect{600, 500, 800, 600}));
  // 601 + 200 passes the right edge at 800, so the window goes to the left of the point with a gap
  // of ten: 601 - 10 - 200 = 391. Ending exactly on 800, as above, still fits.
  EXPECT_EQ(PlaceRectAtPoint(window, 601, 100, desktop), (Rect{391, 100, 591, 200}));
  EXPECT_EQ(PlaceRectAtPoint(window, 700, 550, desktop), (Rect{490, 440, 690, 540}));
  // The window is too wide for either side, and the flipped position, 50 - 10 - 900 = -860, is
  // kept although it lies off the desktop.
  EXPECT_EQ(PlaceRectAtPoint(Rect{0, 0, 900, 100}, 50, 0, desktop), (Rect{-860, 0, 40, 100}));
}
