#pragma once
// Where the importer puts the index rows of the records it adds. The book's
// index view implements it; the list places each row by its sort order. The
// importer calls it on the thread it runs on.

#include <string_view>

#include "books/StoredRecord.h"

namespace config {

class ImportRowSink {
 public:
  virtual ~ImportRowSink() = default;
  // text: the record's field of index column 1 (empty when the book has no
  // column 1); the record id is the row's item data.
  virtual void InsertRow(std::string_view text, books::RecordId id, bool selected) = 0;
  // After each batch of rows: a sink that gathers rows hands them on.
  virtual void Flush() {}
};

}  // namespace config
