/*
 * Collects rows and hands them to the view in one posted command per non-empty flush.
 */
#include "app/BookImportRows.h"

#include <string>
#include <utility>

#include "books/ui/CorvellaView.h"
#include "platform/CommandBus.h"

void CBookImportRows::InsertRow(std::string_view text, books::RecordId id, bool selected) {
  rows_.push_back(books::IndexRow{std::string(text), id, selected});
}

void CBookImportRows::Flush() {
  if (rows_.empty()) return;
  platform::GetCommandBus().Post([view = view_, rows = std::move(rows_)]() mutable {
    // The pointer is tested when the command runs, as the view may have closed since the post.
    if (view) view->InsertRows(std::move(rows));
  });
  // A moved-from vector has unspecified contents, so the next batch starts from a new one.
  rows_ = {};
}
