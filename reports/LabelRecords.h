#pragma once
// The records a label print job walks: the rows of a book's index list and the
// records behind them. The job only reads them.

#include "books/IndexRows.h"
#include "books/RecordStore.h"
#include "books/StoredRecord.h"

namespace reports {

class LabelRecords {
 public:
  virtual ~LabelRecords() = default;

  // The record id of the next row after *cursor (start at -1): flag
  // books::kNextSelected the next selected row, books::kNextBelow the next
  // row; the cursor becomes -1 when there is none.
  virtual books::RecordId NextRecord(int* cursor, unsigned flags) const = 0;
  virtual bool HasSelection() const = 0;
  // Reads the record into the buffer (cleared first); false when the id names
  // no record.
  virtual bool ReadRecord(books::RecordId id, books::RecordBuffer* buffer) const = 0;
};

// A store and its index rows; each record is read under the store's shared
// lock.
class StoreLabelRecords : public LabelRecords {
 public:
  StoreLabelRecords(const books::RecordStore& store, const books::IndexRows& rows)
      : store_(store), rows_(rows) {}

  books::RecordId NextRecord(int* cursor, unsigned flags) const override;
  bool HasSelection() const override;
  bool ReadRecord(books::RecordId id, books::RecordBuffer* buffer) const override;

 private:
  const books::RecordStore& store_;
  const books::IndexRows& rows_;
};

}  // namespace reports
