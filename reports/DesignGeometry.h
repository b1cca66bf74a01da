#pragma once
// The designer's page arithmetic, kept apart from painting so that it can be
// checked without a screen: the page at a resolution, the label cell and the
// labels per page, hit testing with the eight resize handles, resizing,
// keeping a dropped item on the page and apart from the others, and groups.
//
// "Page" rectangles are the layout's own; "client" points and rectangles are
// the designer window's, that is page coordinates less the scroll offsets.

#include "platform/Rect.h"
#include "reports/ReportLayout.h"

namespace reports {

struct PagePoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PagePoint&, const PagePoint&) = default;
};

// Results of HitTest besides a slot number.
inline constexpr int kHitNothing = -1;
inline constexpr int kHitCellCorner = 40;

// Letter paper at the resolution, truncated to whole pixels.
PagePoint PageSizeAt(int dpiX, int dpiY, bool portrait);

struct RowsCols {
  int rows = 1;
  int cols = 1;
  friend bool operator==(const RowsCols&, const RowsCols&) = default;
};
// Labels per page down and across; never below one each.
RowsCols LabelsPerPage(int pageWidth, int pageHeight, const platform::Rect& design,
                       const platform::Rect& cell);

// The grip of the cell's bottom-right corner, page coordinates.
platform::Rect CellCornerRect(const platform::Rect& cell);
// At least (50, 50); two pixels beyond the right and bottom of every placed item.
PagePoint ItemsExtent(const ReportLayout& layout);
// The cell grown around the placed items and kept within the visible width.
platform::Rect FitCellToItems(const ReportLayout& layout, int pageHeight,
                              const platform::Rect& design);

// The slot under the client point (slot 29 never), else the cell corner,
// else kHitNothing. Right and bottom edges are outside.
int HitTest(const ReportLayout& layout, int x, int y);
// Resize handle 1-8 under the client point for an item's page rectangle
// (1 top-left, clockwise to 8 left edge), 0 when none.
int HandleHit(int x, int y, const platform::Rect& rect, int scrollX, int scrollY);

// Moves the handle's edges towards the client point; a change that would
// leave ten pixels or less of width or height is refused (false). Without
// free, corners move along the 45-degree diagonal.
bool ResizeRect(platform::Rect& rect, int handle, int x, int y, bool free);

// Keeps the page rectangle on the page; visible is the drawing area in page
// coordinates (the design rectangle shifted by the scroll offsets).
void ClampToPage(platform::Rect& rect, const platform::Rect& visible, int scrollX, int scrollY,
                 int pageWidth, int pageHeight);

// Moves slot k right (or down) until it overlaps no other placed item
// 0-37, wrapping to the drawing area's left edge one text line lower when it
// passes the area's right edge.
void PushAside(ReportLayout& layout, int k, int textHeight, const platform::Rect& design);

// The group a rubber band selects: the union of the items it meets inflated
// by 2, or an empty rectangle when it meets fewer than two.
platform::Rect RubberBandGroup(const ReportLayout& layout, platform::Rect band);
// Moves every placed item lying wholly inside start by (dx, dy).
void MoveGroup(ReportLayout& layout, const platform::Rect& start, int dx, int dy);
// The first placed slot wholly inside the group; 0 when none is.
int FirstItemInGroup(const ReportLayout& layout, const platform::Rect& group);

// A scroll offset kept within 0 .. page + design start - design end.
int ClampScroll(int offset, int pageExtent, int designStart, int designEnd);

}  // namespace reports
