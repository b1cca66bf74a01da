#pragma once
// A book as the call log reaches it: its store and fields, the index rows of
// its records, its modified flag, its workers and its status text. The
// book's index view implements it; every call runs on the user-interface
// thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "books/BookWindow.h"
#include "books/BookWorkers.h"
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
  // The book's workers: joined before the store goes.
  virtual books::BookWorkers& Workers() = 0;
  // The main frame's status text while the book is active (string id and
  // its number).
  virtual void SetStatusText(unsigned stringId, std::uint32_t number) = 0;

  struct Row {
    std::size_t index;  // the row's place in the index
    books::RecordId id;
  };
  // The selected rows, or every row, in list order.
  virtual std::vector<Row> IndexRows(bool selectedOnly) const = 0;
  // Each row of oldIds[i] takes the record and text of rows[i] in its place,
  // and is selected; the other rows keep their selection.
  virtual void RebuildRows(const std::vector<books::RecordId>& oldIds,
                           const std::vector<books::IndexRow>& rows) = 0;
};

}  // namespace telephony
