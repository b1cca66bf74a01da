#pragma once
// The book the report designer shows and prints: its field names, the rows of
// its index list and the records behind them. The designer only reads it.

#include <QFont>
#include <string>

#include "books/StoredRecord.h"
#include "reports/LabelRecords.h"

namespace reports::ui {

class ReportBook {
 public:
  virtual ~ReportBook() = default;

  // The book's name of field 0-29.
  virtual std::string FieldName(int field) const = 0;
  // Field n's text of the record; empty when there is no such record.
  virtual std::string FieldText(books::RecordId id, int field) const = 0;
  // The first selected row of the index list, -1 when none is selected.
  virtual int FirstSelectedRow() const = 0;
  // The record id of a row, 0 when the list has no such row.
  virtual books::RecordId RecordAtRow(int row) const = 0;
  // The rows and records a label print job walks.
  virtual const LabelRecords& Records() const = 0;
  // The index view's list font.
  virtual QFont ListFont() const = 0;
  // The book file's path, empty for a book never saved.
  virtual std::string Path() const = 0;
};

}  // namespace reports::ui
