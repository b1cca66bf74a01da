/*
 * Stands in for the book behind the record editor, so a test can drive the editor and then read
 * back what it did. Row changes go through the index and move its selection, which is also where
 * the current record is looked up. Other notifications are just kept in public members for the
 * test to check.
 */
#pragma once
// A book for the record editor's tests: a real store with the default fields
// of a new book, and an index of rows kept as the book's view keeps them.

#include <string>
#include <vector>

#include "books/IndexRows.h"
#include "editor/RecordBook.h"

namespace editor_test {

class TestRecordBook : public editor::RecordBook {
 public:
  TestRecordBook() { fields.SetDefaults(); }

  books::RecordStore& Store() override { return store; }
  const books::BookFields& Fields() const override { return fields; }

  // Clearing first leaves the new row as the sole selection, at the position the index chose for
  // it.
  void InsertRow(const books::IndexRow& row) override {
    rows.ClearSelection();
    rows.Select(rows.Insert(row), true);
  }
  // The old row goes before the new one is placed; an unknown oldId makes this a plain insert.
  void ReplaceRow(books::RecordId oldId, const books::IndexRow& row) override {
    const std::ptrdiff_t at = rows.FindById(oldId);
    if (at >= 0) rows.RemoveAt(static_cast<std::size_t>(at));
    InsertRow(row);
  }
  void RemoveRow(books::RecordId id) override {
    const std::ptrdiff_t at = rows.FindById(id);
    if (at >= 0) rows.RemoveAt(static_cast<std::size_t>(at));
  }
  // Gives 0 when no row is selected.
  books::RecordId FirstSelectedRecord() const override {
    const std::ptrdiff_t at = rows.FirstSelected();
    return at < 0 ? 0 : rows.Id(static_cast<std::size_t>(at));
  }
  void SetModified() override { modified = true; }
  void RecordCountChanged() override { ++countRedraws; }
  bool ShowLinkedFile(const std::string& path) override {
    shownLinks.push_back(path);
    return true;
  }
  void SetRecordWindowFlag(bool on) override { recordWindowFlag = on; }
  bool RecordWindowFlag() const override { return recordWindowFlag; }

  void Select(books::RecordId id) {
    rows.ClearSelection();
    const std::ptrdiff_t at = rows.FindById(id);
    if (at >= 0) rows.Select(static_cast<std::size_t>(at), true);
  }
  std::vector<std::string> RowTexts() const {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < rows.size(); ++i) texts.push_back(rows[i].text);
    return texts;
  }

  books::BookFields fields;
  // Takes the address of fields, so it must stay declared after it.
  books::RecordStore store{&fields};
  books::IndexRows rows;
  bool modified = false;
  int countRedraws = 0;
  bool recordWindowFlag = false;
  std::vector<std::string> shownLinks;
};

}  // namespace editor_test
