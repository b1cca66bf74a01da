#pragma once
// The pages of a label print job: one label per record, on a grid of cells
// (LabelGrid), each placed item printed from the record (LabelItemText).

#include <vector>

#include "books/StoredRecord.h"
#include "reports/LabelCanvas.h"
#include "reports/LabelRecords.h"
#include "reports/ReportLayout.h"

namespace reports {

// The records to print, in list order: the selected rows only, or every row.
// Each row gives its record once.
std::vector<books::RecordId> LabelRecordIds(const LabelRecords& records, bool selectedOnly);

struct LabelPagesRequest {
  int width = 1;  // the printable area the labels use
  int height = 1;
  int labelsPerRow = 1;
  int firstLabel = 1;    // the first cell to print on the first page, 1-based
  int headerHeight = 0;  // the header line's height, used when the layout asks for headers
};

enum class LabelPagesEnd {
  Done,        // every record printed, or a record that is no longer there ended it
  Aborted,     // the user cancelled
  PageFailed,  // a new page could not be started
};

struct LabelPagesResult {
  LabelPagesEnd end = LabelPagesEnd::Done;
  int pages = 1;
  int labels = 0;
};

// Prints the records on canvas, the first page already begun. layout holds
// printer pixels (ScaleLayoutToPrinter). A record that is no longer there
// ends the run.
LabelPagesResult PrintLabelPages(const ReportLayout& layout, const LabelPagesRequest& request,
                                 const std::vector<books::RecordId>& ids,
                                 const LabelRecords& records, LabelCanvas& canvas);

}  // namespace reports
