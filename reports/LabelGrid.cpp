/*
 * Converts a designer layout to printer pixels and then hands out label cells page by page.
 * ScaleLayoutToPrinter must run before a LabelGrid is built from the cell, since the grid works in
 * printer pixels. The grid keeps the column and row top of the last cell given out; Skip and Next
 * both step forward from there, so Skip belongs before the first Next.
 */
#include "reports/LabelGrid.h"

#include <algorithm>
#include <cstdint>

namespace reports {

// Division truncates towards zero, so half the divisor is added to the magnitude and the sign put
// back: 5 x 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3.
int MulDivRound(int value, int numerator, int denominator) {
  if (denominator == 0) return 0;
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  std::int64_t d = denominator;
  std::int64_t p = product;
  if (d < 0) {
    d = -d;
    p = -p;
  }
  const std::int64_t rounded = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
  // A result beyond int is held at the limit instead of wrapping in the narrowing cast.
  return static_cast<int>(
      std::clamp<std::int64_t>(rounded, INT32_MIN, static_cast<std::int64_t>(INT32_MAX)));
}

int PrintArea::Width() const {
  return std::max(1, horzRes - 2 * offsetX);
}

int PrintArea::Height() const {
  return std::max(1, vertRes - 2 * offsetY);
}

namespace {

void ScaleRect(platform::Rect& rect, int pageWidth, int pageHeight, int width, int height) {
  rect.left = MulDivRound(rect.left, width, pageWidth);
  rect.right = MulDivRound(rect.right, width, pageWidth);
  rect.top = MulDivRound(rect.top, height, pageHeight);
  rect.bottom = MulDivRound(rect.bottom, height, pageHeight);
}

}  // namespace

void ScaleLayoutToPrinter(ReportLayout& layout, platform::Rect& design, int pageWidth,
                          int pageHeight, int width, int height) {
  for (ReportItem& item : layout.items) {
    if (item.placed == 0) continue;
    // Height follows the vertical scale and width the horizontal one, as the two resolutions may
    // differ.
    item.font.height = MulDivRound(item.font.height, height, pageHeight);
    item.font.width = MulDivRound(item.font.width, width, pageWidth);
    ScaleRect(item.rect, pageWidth, pageHeight, width, height);
  }
  ScaleRect(layout.cell, pageWidth, pageHeight, width, height);
  ScaleRect(design, pageWidth, pageHeight, width, height);
}

// Width 800 and cell 250 give n = 3 and a gap of 50 / 4 = 12. A cell wider than the area gives n =
// 1 and gap 0.
int ColumnGap(int width, int cellWidth, int* gap) {
  const int cell = std::max(1, cellWidth);
  const int across = std::max(1, width);
  const int n = std::max(1, across / cell);
  *gap = (across % std::min(cell, across)) / (n + 1);
  return n;
}

// With width 800, cell 250 and gap 12, column 2 starts at 12 + 262 = 274; column 4 would start at
// 798 and is held at 550.
int ColumnOffset(int column, int width, int cellWidth, int gap) {
  const int cell = std::max(1, cellWidth);
  const std::int64_t x = gap + static_cast<std::int64_t>(std::max(0, column - 1)) * (cell + gap);
  const std::int64_t last = std::max(0, width - cell);
  return static_cast<int>(std::min(x, std::max<std::int64_t>(last, gap)));
}

LabelGrid::LabelGrid(int width, int height, int cellWidth, int cellHeight, int labelsPerRow,
                     int headerHeight)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      cellWidth_(std::max(1, cellWidth)),
      cellHeight_(std::max(1, cellHeight)),
      labelsPerRow_(std::max(1, labelsPerRow)),
      headerHeight_(std::max(0, headerHeight)) {
  // Only the gap is kept; the row length stays labelsPerRow, even when it differs from the count
  // that fits.
  ColumnGap(width_, cellWidth_, &gap_);
  y_ = headerHeight_;
}

void LabelGrid::Skip(int firstLabel) {
  for (int i = 1; i < firstLabel; ++i) {
    if (++column_ > labelsPerRow_) {
      y_ += cellHeight_;
      column_ = 1;
    }
  }
}

LabelPlace LabelGrid::Next() {
  LabelPlace place;
  if (++column_ > labelsPerRow_) {
    y_ += cellHeight_;
    column_ = 1;
  }
  // Only half the cell must fit: at height 1000 and cell height 400, a row at 800 stays, since 800
  // + 200 does not pass 1000. The column is kept on the new page.
  if (static_cast<std::int64_t>(y_) + cellHeight_ / 2 > height_) {
    place.newPage = true;
    ++page_;
    y_ = headerHeight_;
  }
  place.column = column_;
  place.x = ColumnOffset(column_, width_, cellWidth_, gap_);
  place.y = y_;
  return place;
}

}  // namespace reports
