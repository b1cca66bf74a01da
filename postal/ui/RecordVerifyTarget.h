#pragma once
// What the record verification dialog changes besides the postal database:
// the active book's store, its index row and its modified flag. The book's
// view implements it.

#include <string>

#include "books/RecordStore.h"

namespace postal::ui {

class RecordVerifyTarget {
 public:
  virtual ~RecordVerifyTarget() = default;
  virtual books::RecordStore& Store() = 0;
  // The field shown in the index's first column, -1 when none.
  virtual int IndexColumnField() const = 0;
  // The index row of oldId (found by its id) becomes a row for newId at the
  // same place, selected and made visible.
  virtual void ReplaceIndexRow(books::RecordId oldId, books::RecordId newId,
                               const std::string& text) = 0;
  virtual void SetBookModified() = 0;
};

}  // namespace postal::ui
