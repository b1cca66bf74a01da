#pragma once
// The index view of a book as the text import sees it: each imported record
// becomes a row, placed by the view's own order.

#include "config/ImportRowSink.h"

class CCorvellaView;

class CBookImportRows : public config::ImportRowSink {
 public:
  explicit CBookImportRows(CCorvellaView& view) : view_(view) {}
  void InsertRow(std::string_view text, books::RecordId id, bool selected) override;

 private:
  CCorvellaView& view_;
};
