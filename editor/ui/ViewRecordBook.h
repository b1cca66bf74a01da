#pragma once
// A phone book as the record window reaches it through the book's index
// view: the view's store and fields, its index rows, its document's modified
// flag and its record-window flag.

#include "editor/RecordBook.h"

class CCorvellaView;

namespace editor::ui {

class CViewRecordBook : public RecordBook {
 public:
  explicit CViewRecordBook(CCorvellaView& view) : m_view(view) {}

  CCorvellaView& View() const { return m_view; }

  books::RecordStore& Store() override;
  const books::BookFields& Fields() const override;
  void InsertRow(const books::IndexRow& row) override;
  void ReplaceRow(books::RecordId oldId, const books::IndexRow& row) override;
  void RemoveRow(books::RecordId id) override;
  books::RecordId FirstSelectedRecord() const override;
  void SetModified() override;
  // The record window redraws the count through the main frame.
  void RecordCountChanged() override {}
  bool ShowLinkedFile(const std::string& path) override;
  void SetRecordWindowFlag(bool on) override;
  bool RecordWindowFlag() const override;

 private:
  CCorvellaView& m_view;
};

}  // namespace editor::ui
