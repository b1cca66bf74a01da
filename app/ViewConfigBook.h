#pragma once
// A phone book as the configuration sheet reaches it through the book's
// index view: the view's book file, its index columns and rows, and, for the
// search, change and verify runs, its index, progress strip, frame, document
// and the main frame's status text. Lives no longer than its view; the run
// link it hands out is cleared when it goes, so that commands still queued
// by a run find nothing.

#include <functional>

#include "config/RunWindow.h"
#include "config/ui/ConfigBooks.h"

class CCorvellaView;

class CViewConfigBook : public config::ui::ConfigBookView, public config::RunWindow {
 public:
  // boxOwner gives the owner of the runs' message boxes.
  CViewConfigBook(CCorvellaView& view, std::function<platform::WindowHandle()> boxOwner);
  ~CViewConfigBook() override;

  CCorvellaView& View() const { return m_view; }

  // config::ui::ConfigBookView
  books::CBookFile& Book() override;
  config::RunLinkPtr RunLink() override { return m_link; }
  void InsertIndexColumn(int position, const std::string& title, int width, int field) override;
  void DeleteIndexColumn(int position) override;
  void RefreshRowTexts() override;
  void RefreshColumnTitles() override;
  void MarkModified() override;
  books::RecordId FirstSelectedRecord() override;

  // config::RunWindow
  platform::WindowHandle BoxOwner() const override;
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  void FocusFrame() override;
  void SetRedraw(bool on) override;
  void ClearRows() override;
  void InsertRows(std::vector<books::IndexRow> rows) override;
  void RemoveRowsInOrder(const std::vector<books::RecordId>& ids) override;
  void ReplaceRowIds(const std::vector<books::IndexRow>& replacements,
                     const std::vector<books::RecordId>& oldIds) override;
  std::uint32_t RowCount() const override;
  std::vector<books::RecordId> RowIds() const override;
  std::vector<books::RecordId> SelectedRowIds() const override;
  void ProgressBegin(std::uint32_t range) override;
  void ProgressStep(std::uint32_t position) override;
  void ProgressEnd() override;
  void SetStatusText(unsigned stringId, std::uint32_t number) override;

 private:
  CCorvellaView& m_view;
  std::function<platform::WindowHandle()> m_boxOwner;
  config::RunLinkPtr m_link = std::make_shared<config::RunLink>();
};
