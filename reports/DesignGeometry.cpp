/*
 * Does the arithmetic of a report layout: page size and label counts, the cell's extent, what a
 * point hits, and how rectangles are resized, clamped, pushed aside and moved in groups. It keeps
 * no state; functions return a result or change the layout or rectangle passed to them. Items and
 * cell are compared with view points through the scroll offset, which HitTest adds to the point
 * and HandleHit subtracts from its zones.
 */
#include "reports/DesignGeometry.h"

#include <algorithm>

#include "common/RectGeometry.h"

namespace reports {
namespace {

using platform::Rect;

const ReportItem& Slot(const ReportLayout& layout, int k) {
  return layout.items[static_cast<std::size_t>(k)];
}

Rect Union(const Rect& a, const Rect& b) {
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

// At 75 dpi on both axes, 75 * 17 / 2 gives 637 and 75 * 11 gives 825, so portrait is 637 x 825
// and landscape 825 x 637. Each axis keeps its own resolution when the page is turned.
PagePoint PageSizeAt(int dpiX, int dpiY, bool portrait) {
  // 8.5 x 11 inches; halves are dropped.
  const int shortX = dpiX * 17 / 2;
  const int longX = dpiX * 11;
  const int shortY = dpiY * 17 / 2;
  const int longY = dpiY * 11;
  return portrait ? PagePoint{shortX, longY} : PagePoint{longX, shortY};
}

// Counts whole cells from the design's corner to the page edge: with a page width of 850,
// design.left 10 and cells 300 wide, 840 / 300 gives 2 columns. A cell too large for the page
// still counts as 1; one without width or height gets the default counts, which avoids dividing by
// zero.
RowsCols LabelsPerPage(int pageWidth, int pageHeight, const Rect& design, const Rect& cell) {
  const int width = cell.Width();
  const int height = cell.Height();
  if (width == 0 || height == 0) return RowsCols{};
  RowsCols counts;
  counts.cols = std::max(1, (pageWidth - design.left) / width);
  counts.rows = std::max(1, (pageHeight - design.top) / height);
  return counts;
}

Rect CellCornerRect(const Rect& cell) {
  return Rect{cell.right - 2, cell.bottom - 2, cell.right + 2, cell.bottom + 2};
}

// Never smaller than 50 x 50, even for an empty layout. The 2 added units keep the edge clear of
// the outermost item.
PagePoint ItemsExtent(const ReportLayout& layout) {
  PagePoint extent{50, 50};
  for (const ReportItem& item : layout.items) {
    if (item.placed == 0) continue;
    extent.x = std::max(extent.x, item.rect.right + 2);
    extent.y = std::max(extent.y, item.rect.bottom + 2);
  }
  return extent;
}

Rect FitCellToItems(const ReportLayout& layout, int pageHeight, const Rect& design) {
  const PagePoint extent = ItemsExtent(layout);
  Rect cell = layout.cell;
  if (extent.y >= pageHeight) cell.bottom = pageHeight;
  const int visibleRight = design.right + layout.scrollX - design.left;
  if (cell.right >= visibleRight) cell.right = design.right + layout.scrollX - 1;
  // These two tests come last so that the items win over the limits above: the returned cell
  // always reaches at least to their extent.
  if (extent.y >= cell.bottom) cell.bottom = extent.y;
  if (extent.x >= cell.right) cell.right = extent.x;
  return cell;
}

// The lowest slot wins where items overlap, and an item wins over the cell's corner handle.
int HitTest(const ReportLayout& layout, int x, int y) {
  const int px = x + layout.scrollX;
  const int py = y + layout.scrollY;
  for (int k = 0; k < static_cast<int>(kReportSlotCount); ++k) {
    if (k == kVacantSlot) continue;
    if (Slot(layout, k).rect.Contains(px, py)) return k;
  }
  if (CellCornerRect(layout.cell).Contains(px, py)) return kHitCellCorner;
  return kHitNothing;
}

// The order of the zones is the handle number that ResizeRect expects, so it must not change. On a
// rectangle too small to keep them apart, the first zone that contains the point wins.
int HandleHit(int x, int y, const Rect& r, int scrollX, int scrollY) {
  const Rect zones[8] = {
      {r.left - 2, r.top - 2, r.left + 2, r.top + 2},          // 1 top-left
      {r.left + 2, r.top - 2, r.right - 2, r.top + 2},         // 2 top
      {r.right - 2, r.top - 2, r.right + 2, r.top + 2},        // 3 top-right
      {r.right - 2, r.top + 2, r.right + 2, r.bottom - 2},     // 4 right
      {r.right - 2, r.bottom - 2, r.right + 2, r.bottom + 2},  // 5 bottom-right
      {r.left + 2, r.bottom - 2, r.right - 2, r.bottom + 2},   // 6 bottom
      {r.left - 2, r.bottom - 2, r.left + 2, r.bottom + 2},    // 7 bottom-left
      {r.left - 2, r.top + 2, r.left + 2, r.bottom - 2},       // 8 left
  };
  for (int i = 0; i < 8; ++i) {
    if (zones[i].Offsetted(-scrollX, -scrollY).Contains(x, y)) return i + 1;
  }
  return 0;
}

// Moves the edges that belong to the handle to the pointer. If the pointer is not more than 10
// units clear of the opposite edge, it returns false and leaves the rectangle as it was. Without
// free, a corner changes width and height by the same amount, which keeps their difference, not
// their ratio.
bool ResizeRect(Rect& rect, int handle, int px, int py, bool free) {
  int& l = rect.left;
  int& t = rect.top;
  int& r = rect.right;
  int& b = rect.bottom;
  switch (handle) {
    case 1:
      if (!(px < r - 10 && py < b - 10)) return false;
      if (free) {
        l = px;
        t = py;
      } else {
        // From corner (20, 20) with the pointer at (30, 25), d is min(10, 5) = 5 and the corner
        // goes to (25, 25).
        const int d = std::min(px - l, py - t);
        l += d;
        t += d;
      }
      return true;
    case 2:
      if (!(py < b - 10)) return false;
      t = py;
      return true;
    case 3:
      if (!(px > l + 10 && py < b - 10)) return false;
      if (free) {
        r = px;
        t = py;
      } else {
        // Here growing means right and up, so the two offsets have opposite signs and min picks
        // the negative one. With r = 100, t = 50 and the pointer at (110, 45), d is -5, giving r =
        // 105 and t = 45. If the offsets do not have opposite signs, nothing moves but the result
        // is still true.
        const int d = std::min(px - r, py - t);
        if (px > r && py < t) {
          r -= d;
          t += d;
        } else if (px < r && py > t) {
          r += d;
          t -= d;
        }
      }
      return true;
    case 4:
      if (!(px > l + 10)) return false;
      r = px;
      return true;
    case 5:
      if (!(px > l + 10 && py > t + 10)) return false;
      if (free) {
        r = px;
        b = py;
      } else {
        const int d = std::min(px - r, py - b);
        r += d;
        b += d;
      }
      return true;
    case 6:
      if (!(py > t + 10)) return false;
      b = py;
      return true;
    case 7:
      if (!(px < r - 10 && py > t + 10)) return false;
      if (free) {
        l = px;
        b = py;
      } else {
        // The mirror of handle 3: with l = 50, b = 80 and the pointer at (40, 100), d is -10,
        // giving l = 40 and b = 90.
        const int d = std::min(px - l, py - b);
        if (px > l && py < b) {
          l -= d;
          b += d;
        } else if (px < l && py > b) {
          l += d;
          b -= d;
        }
      }
      return true;
    case 8:
      if (!(px < r - 10)) return false;
      l = px;
      return true;
    default:
      return false;
  }
}

void ClampToPage(Rect& rect, const Rect& visible, int scrollX, int scrollY, int pageWidth,
                 int pageHeight) {
  Rect inner = visible;
  inner.Inflate(-3, -3);
  const int leftMargin = inner.left - scrollX;
  const int topMargin = inner.top - scrollY;
  if (rect.left < leftMargin) rect.Offset(inner.left - rect.left, 0);
  if (rect.top < topMargin) rect.Offset(0, inner.top - rect.top);
  // Shifting keeps the size. The page's right and bottom edges are applied after the margins, so
  // they win; a rectangle this pushes back over a margin loses width or height below instead.
  if (rect.right > pageWidth) rect.Offset(pageWidth - rect.right, 0);
  if (rect.bottom > pageHeight) rect.Offset(0, pageHeight - rect.bottom);
  if (rect.left < leftMargin) rect.left = inner.left;
  if (rect.top < topMargin) rect.top = inner.top;
}

// Moves item k until it overlaps no placed item in the slots before kDuplicateSlot. After each
// move the scan starts again at slot 0, because the new place may cover an item already passed.
void PushAside(ReportLayout& layout, int k, int textHeight, const Rect& design) {
  Rect& moving = layout.items[static_cast<std::size_t>(k)].rect;
  // Each step moves the item right or down, so the scan ends; the bound only
  // guards against a layout no user could make.
  for (int steps = 0; steps < 100000; ++steps) {
    bool moved = false;
    for (int other = 0; other < kDuplicateSlot; ++other) {
      const ReportItem& obstacle = Slot(layout, other);
      if (other == k || obstacle.placed == 0) continue;
      Rect zone = obstacle.rect;
      zone.Inflate(0, 1);
      const Rect overlap = zone.Intersection(moving);
      if (overlap.IsEmpty()) continue;
      // An overlap starting below the upper half line of the obstacle sends the item down,
      // otherwise right. With an obstacle from (100, 20) to (200, 40), textHeight 20 and an item
      // at (150, 22), 22 is not above 30, so the item moves right by 50 + 3 to 203.
      if (overlap.top > obstacle.rect.top + textHeight / 2)
        moving.Offset(0, overlap.Height());
      else
        moving.Offset(overlap.Width() + 3, 0);
      // At the right edge the item wraps to the left edge, one text line lower.
      if (moving.right >= design.right) moving.Offset(design.left - moving.left, textHeight + 2);
      moved = true;
      break;
    }
    if (!moved) return;
  }
}

// The band may be dragged in any direction, hence Normalize. Fewer than two touched items make no
// group and give an empty rectangle.
Rect RubberBandGroup(const ReportLayout& layout, Rect band) {
  band.Normalize();
  Rect group;
  int count = 0;
  for (const ReportItem& item : layout.items) {
    if (!item.rect.Intersects(band)) continue;
    group = count == 0 ? item.rect : Union(group, item.rect);
    ++count;
  }
  if (count < 2) return Rect{};
  group.Inflate(2, 2);
  return group;
}

// Membership is tested against start, the group's frame before the move, so it must still enclose
// the items at their current places.
void MoveGroup(ReportLayout& layout, const Rect& start, int dx, int dy) {
  for (ReportItem& item : layout.items) {
    if (item.placed != 0 && RectInRect(start, item.rect)) item.rect.Offset(dx, dy);
  }
}

int FirstItemInGroup(const ReportLayout& layout, const Rect& group) {
  for (int k = 0; k < static_cast<int>(kReportSlotCount); ++k) {
    const ReportItem& item = Slot(layout, k);
    if (item.placed != 0 && RectInRect(group, item.rect)) return k;
  }
  // The same value as a hit in slot 0, so callers cannot tell an empty group by it.
  return 0;
}

// For a page extent of 1100 shown between 20 and 620 the limit is 500, so 600 becomes 500. A page
// smaller than the view makes the limit negative, and the outer max turns that into 0.
int ClampScroll(int offset, int pageExtent, int designStart, int designEnd) {
  const int limit = pageExtent + designStart - designEnd;
  return std::max(0, std::min(offset, limit));
}

}  // namespace reports
