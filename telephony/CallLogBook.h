#pragma once
// A book as the call log reaches it: its store and fields, the index row of
// a record and its modified flag. The book's index view implements it; every
// call runs on the user-interface thread.

#include <string>

#include "books/FieldFormat.h"
#include "books/RecordStore.h"

namespace telephony {

class CallLogBook {
 public:
  virtual ~CallLogBook() = default;
  virtual books::RecordStore& Store() = 0;
  virtual const books::BookFields& Fields() const = 0;
  // The index row of oldId (found by its id) becomes the row of newId with
  // text, in the same place, selected and scrolled into view.
  virtual void ReplaceRow(books::RecordId oldId, books::RecordId newId,
                          const std::string& text) = 0;
  virtual void SetModified() = 0;
};

}  // namespace telephony
