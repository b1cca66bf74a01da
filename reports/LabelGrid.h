#pragma once
// Where labels go on printed pages. A layout is drawn at the designer's screen
// resolution; printing scales it to the printer's printable area and walks a
// grid of label cells over the pages, left to right and top to bottom. All
// values are printer pixels of the printable area.

#include "platform/Rect.h"
#include "reports/ReportLayout.h"

namespace reports {

// value x numerator / denominator rounded to the nearest integer (halves away
// from zero), in 64 bits; 0 for a denominator of 0.
int MulDivRound(int value, int numerator, int denominator);

// The printable width and height the labels use: the device's printable size
// less twice the printing offset, never below 1.
struct PrintArea {
  int offsetX = 0;  // from the paper's corner to the printable area
  int offsetY = 0;
  int horzRes = 0;  // printable size in device pixels
  int vertRes = 0;

  int Width() const;
  int Height() const;
};

// Converts every placed item's rectangle and font size, the label cell and
// the drawing area from a page of pageWidth x pageHeight screen pixels to one
// of width x height printer pixels.
void ScaleLayoutToPrinter(ReportLayout& layout, platform::Rect& design, int pageWidth,
                          int pageHeight, int width, int height);

// How many cells fit across (at least 1) and, in gap, the space left between
// them: (width mod min(cellWidth, width)) div (n + 1).
int ColumnGap(int width, int cellWidth, int* gap);

// The x offset of label column c (1-based) of a row: n cells with n + 1 equal
// gaps across the width; a column beyond n stays at the last place that keeps
// the cell inside the width.
int ColumnOffset(int column, int width, int cellWidth, int gap);

// One label's place, and whether a new page begins with it.
struct LabelPlace {
  bool newPage = false;
  int column = 0;  // 1-based
  int x = 0;
  int y = 0;
};

class LabelGrid {
 public:
  // headerHeight: the text height of the standard headers, 0 without them.
  // Cell sizes below 1 count as 1, labelsPerRow below 1 as 1.
  LabelGrid(int width, int height, int cellWidth, int cellHeight, int labelsPerRow,
            int headerHeight);

  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  int Gap() const { return gap_; }
  int Page() const { return page_; }

  // Leaves the first firstLabel - 1 cells empty; they never start a page.
  void Skip(int firstLabel);
  // The next label's cell; a row whose top plus half a cell passes the
  // height goes to a new page.
  LabelPlace Next();

 private:
  int width_;
  int height_;
  int cellWidth_;
  int cellHeight_;
  int labelsPerRow_;
  int headerHeight_;
  int gap_ = 0;
  int column_ = 0;
  int y_ = 0;
  int page_ = 1;
};

}  // namespace reports
