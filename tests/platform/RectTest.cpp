/*
 * Checks rectangle arithmetic and the rules that bring stored window positions back into view.
 * Right and bottom edges lie just outside a rectangle, and the size, overlap and placement results
 * all build on that. The tables pair a stored rectangle with the exact one expected, or with the
 * demand to maximise instead.
 */
#include "platform/Rect.h"
#include "platform/WindowPlacement.h"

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
  // Right is 4 and left is 5, so a reversed rectangle counts as empty too.
  EXPECT_TRUE((Rect{5, 5, 4, 9}.IsEmpty()));
}

TEST(Rect, IntersectsNeedsSharedArea) {
  const Rect screen{0, 0, 1024, 768};
  EXPECT_TRUE(screen.Intersects(Rect{-4, -4, 1028, 772}));
  EXPECT_FALSE(screen.Intersects(Rect{0, 0, 0, 0}));         // the maximised marker
  EXPECT_FALSE(screen.Intersects(Rect{1024, 0, 1100, 50}));  // touching edge only
  // A single shared pixel, at 1023,767, is enough.
  EXPECT_TRUE(screen.Intersects(Rect{1023, 767, 1100, 800}));
  EXPECT_EQ(screen.Intersection(Rect{1000, 700, 2000, 2000}), (Rect{1000, 700, 1024, 768}));
}

TEST(Rect, OffsetInflateNormalize) {
  Rect r{1, 2, 3, 4};
  r.Offset(10, -2);
  EXPECT_EQ(r, (Rect{11, 0, 13, 2}));
  // Each edge moves outwards by the given amount, so the width grows by 2 and the height by 4.
  r.Inflate(1, 2);
  EXPECT_EQ(r, (Rect{10, -2, 14, 4}));
  Rect flipped{5, 6, 1, 2};
  flipped.Normalize();
  EXPECT_EQ(flipped, (Rect{1, 2, 5, 6}));
}

TEST(Rect, MovedInsideKeepsTheSizeThatFitsAndMovesTheRest) {
  const Rect screen{0, 0, 1280, 1024};
  const struct {
    Rect in, out;
  } cases[] = {
      {{-4, -4, 1028, 740}, {0, 0, 1032, 744}},           // saved maximised on a smaller screen
      {{100, 50, 500, 350}, {100, 50, 500, 350}},         // already inside: unchanged
      {{1200, 900, 1600, 1200}, {880, 724, 1280, 1024}},  // past the bottom right
      {{-3000, 10, -2000, 410}, {0, 10, 1000, 410}},      // wholly on another screen
      {{-10, -10, 1400, 1100}, {0, 0, 1280, 1024}},       // larger than the screen
  };
  for (const auto& c : cases) {
    // In the third case the right edge is 320 beyond 1280 and the bottom 176 beyond 1024, so the
    // rectangle moves to 880,724 and keeps its 400 by 300. A side longer than the screen is cut to
    // the screen's length.
    EXPECT_EQ(c.in.MovedInside(screen), c.out) << c.in.left << "," << c.in.top;
  }
  // Another area than at the origin.
  EXPECT_EQ((Rect{0, 0, 100, 100}.MovedInside(Rect{50, 60, 400, 400})), (Rect{50, 60, 150, 160}));
}

}  // namespace

namespace {

TEST(PlaceStoredChild, AChildComesBackInReachOrMaximised) {
  const Rect client{0, 0, 800, 600};
  const struct {
    const char* what;
    Rect stored;
    bool maximise;
    Rect placed;
  } cases[] = {
      {"inside", {20, 10, 520, 390}, false, {20, 10, 520, 390}},
      {"above the client area", {100, -900, 500, -500}, true, {}},
      {"far off to the left", {-5000, 100, -4000, 400}, true, {}},
      {"covering everything", {-5000, -5000, 100000, 100000}, true, {}},
      {"partly above", {100, -150, 500, 250}, false, {100, 0, 500, 400}},
      {"past the right and bottom", {700, 500, 1100, 900}, false, {400, 200, 800, 600}},
      {"taller than the area", {50, -100, 450, 900}, false, {50, 0, 450, 600}},
      {"a title bar only", {10, 10, 400, 30}, false, {10, 10, 400, 210}},
  };
  for (const auto& c : cases) {
    // A child partly outside is moved in, and cut if it is too tall: 1000 high becomes 600. One
    // that is too flat grows, here from 20 to 200 high.
    const platform::ChildPlacement place = platform::PlaceStoredChild(c.stored, client);
    EXPECT_EQ(place.maximise, c.maximise) << c.what;
    // The rectangle that comes with a demand to maximise is left unchecked, so these cases promise
    // nothing about it.
    if (!c.maximise) {
      EXPECT_EQ(place.rect, c.placed) << c.what;
    }
  }
}

}  // namespace
