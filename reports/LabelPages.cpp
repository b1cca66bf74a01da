/*
 * Collects the record ids of an index list and prints one label for each. For every id the grid
 * gives a cell, the record is read into a shared buffer, and the placed items are drawn at their
 * offset in that cell. The result tells how the run ended and how many pages and labels it
 * reached.
 */
#include "reports/LabelPages.h"

#include <optional>

#include "reports/LabelGrid.h"
#include "reports/LabelText.h"

namespace reports {

std::vector<books::RecordId> LabelRecordIds(const LabelRecords& records, bool selectedOnly) {
  std::vector<books::RecordId> ids;
  const unsigned flags = selectedOnly ? books::kNextSelected : books::kNextBelow;
  int cursor = -1;
  for (;;) {
    // The end shows only in the cursor, so that is tested and not the id.
    const books::RecordId id = records.NextRecord(&cursor, flags);
    if (cursor < 0) break;
    ids.push_back(id);
  }
  return ids;
}

LabelPagesResult PrintLabelPages(const ReportLayout& layout, const LabelPagesRequest& request,
                                 const std::vector<books::RecordId>& ids,
                                 const LabelRecords& records, LabelCanvas& canvas) {
  const bool headers = layout.standardHeaders != 0;
  const int headerHeight = headers ? request.headerHeight : 0;
  LabelGrid grid(request.width, request.height, layout.cell.Width(), layout.cell.Height(),
                 request.labelsPerRow, headerHeight);
  LabelPagesResult result;
  // The caller has begun page 1, so its header is printed without NewPage.
  if (headers) canvas.PrintHeaders(1);
  grid.Skip(request.firstLabel);

  if (canvas.Aborted()) {
    result.end = LabelPagesEnd::Aborted;
    return result;
  }
  auto record = books::NewRecordBuffer();
  for (const books::RecordId id : ids) {
    const LabelPlace place = grid.Next();
    // Reading before NewPage keeps a missing record from starting a page that would stay empty;
    // end remains Done.
    if (!records.ReadRecord(id, record.get())) break;
    if (place.newPage) {
      if (!canvas.NewPage()) {
        result.end = LabelPagesEnd::PageFailed;
        break;
      }
      // Updated only once NewPage succeeded, so a page that failed is not counted.
      result.pages = grid.Page();
      if (headers) canvas.PrintHeaders(grid.Page());
    }
    for (int slot = 0; slot < static_cast<int>(kReportSlotCount); ++slot) {
      const ReportItem& item = layout.items[static_cast<std::size_t>(slot)];
      if (item.placed == 0) continue;
      const platform::Rect rect = item.rect.Offsetted(place.x, place.y);
      if (item.kind == kBitmapItem) {
        canvas.PrintItemPicture(slot, rect);
      } else if (const std::optional<std::string> text = LabelItemText(layout, slot, *record)) {
        canvas.PrintItemText(slot, rect, *text);
      }
    }
    // A label counts even when its items printed no text, and before the abort test, so the label
    // just finished is included.
    ++result.labels;
    if (canvas.Aborted()) {
      result.end = LabelPagesEnd::Aborted;
      break;
    }
  }
  return result;
}

}  // namespace reports
