#include "platform/Rect.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;

TEST(Rect, EdgesAreExclusive) {
  const Rect r{10, 20, 110, 70};
  EXPECT_EQ(r.Width(), 100);
  EXPECT_EQ(r.Height(), 50);
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_FALSE(r.Contains(110, 20));
  EXPECT_FALSE(r.Contains(10, 70));
  EXPECT_TRUE(Rect{}.IsEmpty());
  EXPECT_TRUE((Rect{5, 5, 4, 9}.IsEmpty()));
}

TEST(Rect, IntersectsNeedsSharedArea) {
  const Rect screen{0, 0, 1024, 768};
  EXPECT_TRUE(screen.Intersects(Rect{-4, -4, 1028, 772}));
  EXPECT_FALSE(screen.Intersects(Rect{0, 0, 0, 0}));         // the maximised marker
  EXPECT_FALSE(screen.Intersects(Rect{1024, 0, 1100, 50}));  // touching edge only
  EXPECT_TRUE(screen.Intersects(Rect{1023, 767, 1100, 800}));
  EXPECT_EQ(screen.Intersection(Rect{1000, 700, 2000, 2000}), (Rect{1000, 700, 1024, 768}));
}

TEST(Rect, OffsetInflateNormalize) {
  Rect r{1, 2, 3, 4};
  r.Offset(10, -2);
  EXPECT_EQ(r, (Rect{11, 0, 13, 2}));
  r.Inflate(1, 2);
  EXPECT_EQ(r, (Rect{10, -2, 14, 4}));
  Rect flipped{5, 6, 1, 2};
  flipped.Normalize();
  EXPECT_EQ(flipped, (Rect{1, 2, 5, 6}));
}

}  // namespace
