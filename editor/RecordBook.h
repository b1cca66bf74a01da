#pragma once
// A book as the record editor reaches it: its record store and field
// definitions, its index rows, its modified flag and the record-window flag
// of its index view. The book's view implements it; every call runs on the
// user-interface thread.

#include <string>

#include "books/BookWindow.h"
#include "books/FieldFormat.h"
#include "books/RecordStore.h"

namespace editor {

class RecordBook {
 public:
  virtual ~RecordBook() = default;

  virtual books::RecordStore& Store() = 0;
  virtual const books::BookFields& Fields() const = 0;

  // The index keeps its rows in its own order; a row inserted or replaced
  // here takes its place by that order and becomes the selected row.
  virtual void InsertRow(const books::IndexRow& row) = 0;
  // The row of oldId gives way to the new row (inserted when oldId has none).
  virtual void ReplaceRow(books::RecordId oldId, const books::IndexRow& row) = 0;
  virtual void RemoveRow(books::RecordId id) = 0;
  // The record id of the first selected row, 0 when no row is selected.
  virtual books::RecordId FirstSelectedRecord() const = 0;

  virtual void SetModified() = 0;
  // The number of records changed: the status pane shows it again.
  virtual void RecordCountChanged() = 0;

  // Shows a linked file (its path as stored) in a new linked-files window of
  // the book; false when the file cannot be linked (not found). Nothing is
  // shown where the book has no such windows.
  virtual bool ShowLinkedFile(const std::string& /*path*/) { return false; }

  // Set while the record window shows a record of this book.
  virtual void SetRecordWindowFlag(bool on) = 0;
  virtual bool RecordWindowFlag() const = 0;
};

}  // namespace editor
