#pragma once
// The index view of a book as the text import sees it: each imported record
// becomes a row, placed by the view's own order. The import may run on a
// worker: the rows are gathered and handed to the view in batches by posted
// calls, which find nothing once the view has gone.

#include <QPointer>
#include <vector>

#include "books/BookWindow.h"
#include "config/ImportRowSink.h"

class CCorvellaView;

class CBookImportRows : public config::ImportRowSink {
 public:
  explicit CBookImportRows(CCorvellaView& view) : view_(&view) {}
  void InsertRow(std::string_view text, books::RecordId id, bool selected) override;
  void Flush() override;

 private:
  QPointer<CCorvellaView> view_;
  std::vector<books::IndexRow> rows_;
};
