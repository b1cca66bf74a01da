#include "reports/DesignGeometry.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using platform::Rect;
using reports::ReportLayout;

ReportLayout LayoutWith(std::initializer_list<std::pair<int, Rect>> placed) {
  ReportLayout layout;
  layout.Reset({});
  for (const auto& [slot, rect] : placed) {
    layout.items[static_cast<std::size_t>(slot)].placed = 1;
    layout.items[static_cast<std::size_t>(slot)].rect = rect;
  }
  return layout;
}

TEST(DesignGeometryTest, PageAndLabelsPerPage) {
  EXPECT_EQ(reports::PageSizeAt(96, 96, true), (reports::PagePoint{816, 1056}));
  EXPECT_EQ(reports::PageSizeAt(96, 96, false), (reports::PagePoint{1056, 816}));
  EXPECT_EQ(reports::PageSizeAt(97, 97, true), (reports::PagePoint{824, 1067}));  // 824.5 cut

  const Rect design{6, 38, 500, 400};
  struct Case {
    Rect cell;
    reports::RowsCols expected;
  };
  const Case cases[] = {
      {{6, 38, 106, 88}, {20, 8}},    // 100 x 50
      {{6, 38, 906, 88}, {20, 1}},    // wider than the page
      {{6, 38, 6, 88}, {1, 1}},       // no width
      {{6, 38, 106, 38}, {1, 1}},     // no height
      {{200, 38, 100, 88}, {20, 1}},  // dragged left of its origin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell.right);
    EXPECT_EQ(reports::LabelsPerPage(816, 1056, design, c.cell), c.expected);
  }
}

TEST(DesignGeometryTest, CellFitsAroundItemsWithinTheVisibleWidth) {
  const Rect design{6, 38, 406, 338};
  ReportLayout layout = LayoutWith({{3, {20, 60, 120, 90}}, {31, {10, 40, 60, 200}}});
  layout.cell = {6, 38, 50, 50};
  EXPECT_EQ(reports::ItemsExtent(layout), (reports::PagePoint{122, 202}));
  EXPECT_EQ(reports::FitCellToItems(layout, 1056, design), (Rect{6, 38, 122, 202}));

  // A cell past the visible width comes back to it; the cell still reaches
  // an item below the page.
  layout.cell = {6, 38, 900, 60};
  layout.items[31].rect = {10, 40, 60, 2000};
  EXPECT_EQ(reports::FitCellToItems(layout, 1056, design), (Rect{6, 38, 405, 2002}));
  layout.scrollX = 100;
  layout.cell.right = 900;
  EXPECT_EQ(reports::FitCellToItems(layout, 1056, design).right, 505);
}

TEST(DesignGeometryTest, HitTestingItemsHandlesAndTheCellCorner) {
  ReportLayout layout = LayoutWith({{2, {100, 100, 200, 150}}, {30, {150, 120, 250, 170}}});
  layout.cell = {6, 38, 300, 300};
  layout.items[29].rect = {0, 0, 1000, 1000};  // the vacant slot is never hit
  struct Case {
    int x, y, expected;
  };
  const Case hits[] = {
      {100, 100, 2},  {199, 149, 2},  {200, 120, 30},  // right edge outside, next item there
      {160, 130, 2},                                   // overlapping: the lower slot wins
      {249, 169, 30}, {250, 170, -1}, {298, 298, 40}, {301, 301, 40}, {302, 302, -1},
  };
  for (const Case& c : hits) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(reports::HitTest(layout, c.x, c.y), c.expected);
  }
  layout.scrollX = 50;
  layout.scrollY = 50;
  EXPECT_EQ(reports::HitTest(layout, 50, 50), 2);  // client point plus the offsets

  const Rect item{100, 100, 200, 150};
  const Case handles[] = {
      {99, 99, 1},   {150, 100, 2}, {199, 101, 3}, {199, 120, 4}, {199, 149, 5},
      {150, 149, 6}, {101, 148, 7}, {101, 120, 8}, {150, 120, 0}, {197, 120, 0},
  };
  for (const Case& c : handles) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(reports::HandleHit(c.x, c.y, item, 0, 0), c.expected);
  }
  EXPECT_EQ(reports::HandleHit(149, 99, item, 50, 50), 5);
}

TEST(DesignGeometryTest, ResizingFreeAndAlongTheDiagonal) {
  struct Case {
    int handle, x, y;
    bool free;
    bool changed;
    Rect expected;
  };
  const Rect start{100, 100, 200, 150};
  const Case cases[] = {
      {5, 230, 160, true, true, {100, 100, 230, 160}},   // a field's corner goes to the point
      {5, 230, 160, false, true, {100, 100, 210, 160}},  // a picture's grows by the smaller step
      {1, 90, 80, false, true, {80, 80, 200, 150}},
      {3, 230, 90, false, true, {100, 90, 210, 150}},
      {3, 190, 110, false, true, {100, 110, 190, 150}},
      {3, 230, 110, false, true, start},  // out and down: no diagonal, no change
      {7, 90, 170, false, true, {90, 100, 200, 160}},
      {7, 110, 140, false, true, {110, 100, 200, 140}},
      {2, 0, 60, false, true, {100, 60, 200, 150}},
      {4, 300, 0, false, true, {100, 100, 300, 150}},
      {6, 0, 300, false, true, {100, 100, 200, 300}},
      {8, 20, 0, false, true, {20, 100, 200, 150}},
      {4, 110, 0, true, false, start},  // ten pixels wide would be left
      {6, 0, 110, true, false, start},
      {1, 190, 90, true, false, start},
      {5, 111, 111, true, true, {100, 100, 111, 111}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "handle " << c.handle << " to " << c.x << "," << c.y);
    Rect rect = start;
    EXPECT_EQ(reports::ResizeRect(rect, c.handle, c.x, c.y, c.free), c.changed);
    EXPECT_EQ(rect, c.expected);
  }
}

TEST(DesignGeometryTest, ClampingKeepsItemsOnThePage) {
  const Rect design{6, 38, 406, 338};
  struct Case {
    Rect rect;
    int scrollX, scrollY;
    Rect expected;
  };
  const Case cases[] = {
      {{-20, 100, 30, 120}, 0, 0, {9, 100, 59, 120}},          // in from the left
      {{20, 10, 70, 30}, 0, 0, {20, 41, 70, 61}},              // down from the top
      {{800, 1040, 850, 1070}, 0, 0, {766, 1026, 816, 1056}},  // back from right and bottom
      {{0, 100, 900, 120}, 0, 0, {9, 100, 816, 120}},          // wider than the page: cut
      {{20, 100, 70, 120}, 100, 0, {20, 100, 70, 120}},        // scrolled: on the page, kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect.left);
    Rect rect = c.rect;
    reports::ClampToPage(rect, design.Offsetted(c.scrollX, c.scrollY), c.scrollX, c.scrollY, 816,
                         1056);
    EXPECT_EQ(rect, c.expected);
  }
}

TEST(DesignGeometryTest, PushingAsideRightBelowAndWrapping) {
  const Rect design{6, 38, 406, 338};
  const int th = 16;
  struct Case {
    const char* what;
    Rect dropped;
    Rect expected;
  };
  const Case cases[] = {
      // On the other's first text line: to its right, overlap + 3.
      {"right", {150, 105, 200, 121}, {203, 105, 253, 121}},
      // Lower down: below it by the overlap.
      {"below", {120, 130, 170, 146}, {120, 151, 170, 167}},
      // Pushed past the area's right edge: wrapped to its left, a line lower.
      {"wrap", {350, 100, 400, 116}, {6, 118, 56, 134}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReportLayout layout = LayoutWith({{1, {100, 100, 200, 150}}, {5, c.dropped}});
    if (std::string_view(c.what) == "wrap") layout.items[1].rect = {300, 100, 380, 150};
    reports::PushAside(layout, 5, th, design);
    EXPECT_EQ(layout.items[5].rect, c.expected);
    EXPECT_FALSE(layout.items[5].rect.Intersects(layout.items[1].rect));
  }
  // The duplicate is no obstacle; unplaced items are none either.
  ReportLayout layout = LayoutWith({{38, {100, 100, 200, 150}}, {5, {120, 110, 170, 126}}});
  reports::PushAside(layout, 5, th, design);
  EXPECT_EQ(layout.items[5].rect, (Rect{120, 110, 170, 126}));
}

TEST(DesignGeometryTest, GroupsSelectedMovedAndSearched) {
  ReportLayout layout = LayoutWith(
      {{0, {100, 100, 150, 120}}, {31, {200, 100, 260, 120}}, {38, {400, 400, 450, 420}}});
  // A band touching one item selects nothing; two: their union, 2 outside.
  EXPECT_TRUE(reports::RubberBandGroup(layout, {90, 90, 110, 110}).IsEmpty());
  const Rect group = reports::RubberBandGroup(layout, {210, 115, 140, 90});  // drawn backwards
  EXPECT_EQ(group, (Rect{98, 98, 262, 122}));
  EXPECT_EQ(reports::FirstItemInGroup(layout, group), 0);
  EXPECT_EQ(reports::FirstItemInGroup(layout, {500, 500, 600, 600}), 0);
  EXPECT_EQ(reports::FirstItemInGroup(layout, {190, 90, 300, 130}), 31);

  reports::MoveGroup(layout, group, 10, 20);
  EXPECT_EQ(layout.items[0].rect, (Rect{110, 120, 160, 140}));
  EXPECT_EQ(layout.items[31].rect, (Rect{210, 120, 270, 140}));
  EXPECT_EQ(layout.items[38].rect, (Rect{400, 400, 450, 420}));  // outside: stays
  EXPECT_TRUE(layout.items[7].rect.IsEmpty());                   // unplaced: stays empty
}

TEST(DesignGeometryTest, ScrollOffsetsStayInRange) {
  // Page 816 wide, drawing area 6-406: at most 416.
  EXPECT_EQ(reports::ClampScroll(430, 816, 6, 406), 416);
  EXPECT_EQ(reports::ClampScroll(-10, 816, 6, 406), 0);
  EXPECT_EQ(reports::ClampScroll(200, 816, 6, 406), 200);
  EXPECT_EQ(reports::ClampScroll(50, 300, 6, 406), 0);  // the page fits: no scrolling
}

}  // namespace
