/*
 * Forwards the configuration sheet's and its runs' requests to one index view, so that column
 * changes, row edits, progress and status text show up in that view. Most methods pass their
 * arguments straight on. The exceptions settle the rows before listing ids, supply a fallback
 * owner for message boxes, or reach the main frame as well. A shared run link carries a pointer to
 * this object from construction to destruction, which is how queued commands find it.
 */
#include "app/ViewConfigBook.h"

#include "books/BookFile.h"
#include "books/ui/BookFrameOperations.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/WindowHandles.h"

CViewConfigBook::CViewConfigBook(CCorvellaView& view,
                                 std::function<platform::WindowHandle()> boxOwner)
    : m_view(view), m_boxOwner(std::move(boxOwner)) {
  m_link->window = this;
}

CViewConfigBook::~CViewConfigBook() {
  // Other holders may keep the link object alive, so releasing m_link alone would leave them a
  // dangling pointer; the pointer inside it has to be nulled.
  m_link->window = nullptr;
}

books::CBookFile& CViewConfigBook::Book() {
  // Only views that show their book are handed out (CAppConfigBooks).
  return *m_view.BookFile();
}

void CViewConfigBook::InsertIndexColumn(int position, const std::string& title, int width,
                                        int /*field*/) {
  // The list reads each column's field from the book's columns.
  m_view.InsertColumn(position, title, width);
}

void CViewConfigBook::DeleteIndexColumn(int position) {
  m_view.DeleteColumn(position);
}

void CViewConfigBook::RefreshRowTexts() {
  m_view.RefreshRowTexts();
}

void CViewConfigBook::RefreshColumnTitles() {
  m_view.RefreshColumnTitles();
}

void CViewConfigBook::MarkModified() {
  m_view.SetBookModified();
  // Runs that add records (the network import) change the count pane too,
  // and nothing else repaints it.
  if (auto* frame = books::ui::GetBookFrameOperations()) frame->UpdateRecordCount();
}

books::RecordId CViewConfigBook::FirstSelectedRecord() {
  const std::ptrdiff_t row = m_view.Rows().FirstSelected();
  // A negative row means nothing is selected and gives id 0, so callers must read 0 as "no
  // record". The sign is tested before the cast because -1 as a size_t would be a huge row number.
  return row < 0 ? 0 : m_view.Rows().Id(static_cast<std::size_t>(row));
}

platform::WindowHandle CViewConfigBook::BoxOwner() const {
  // Calling an empty std::function throws, hence the test. The owner is asked for on each call,
  // not stored, so it may change during a run.
  return m_boxOwner ? m_boxOwner() : platform::ui::kMainWindowHandle;
}

std::string CViewConfigBook::Caption() const {
  return m_view.Caption();
}

void CViewConfigBook::SetCaption(const std::string& caption) {
  m_view.SetCaption(caption);
}

void CViewConfigBook::FocusFrame() {
  if (platform::ui::ChildFrame* frame = m_view.Frame()) frame->setFocus();
}

void CViewConfigBook::SetRedraw(bool on) {
  m_view.SetRedraw(on);
}

void CViewConfigBook::ClearRows() {
  m_view.ClearRows();
}

void CViewConfigBook::InsertRows(std::vector<books::IndexRow> rows) {
  m_view.InsertRows(std::move(rows));
}

void CViewConfigBook::RemoveRowsInOrder(const std::vector<books::RecordId>& ids) {
  m_view.RemoveRowsInOrder(ids);
}

void CViewConfigBook::ReplaceRowIds(const std::vector<books::IndexRow>& replacements,
                                    const std::vector<books::RecordId>& oldIds) {
  m_view.ReplaceRowIds(replacements, oldIds);
}

std::uint32_t CViewConfigBook::RowCount() const {
  return m_view.RowCount();
}

std::vector<books::RecordId> CViewConfigBook::RowIds() const {
  // Settling comes before the rows are read, so the ids describe the settled index. They are
  // copied out in row order, and the result stays usable when the index changes later.
  m_view.SettleRows();
  const books::IndexRows& rows = m_view.Rows();
  std::vector<books::RecordId> ids;
  ids.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) ids.push_back(rows.Id(i));
  return ids;
}

std::vector<books::RecordId> CViewConfigBook::SelectedRowIds() const {
  m_view.SettleRows();
  return m_view.Rows().SelectedIds();
}

void CViewConfigBook::ProgressBegin(std::uint32_t range) {
  m_view.ProgressStart(range);
}

void CViewConfigBook::ProgressStep(std::uint32_t position) {
  m_view.ProgressSetPosition(position);
}

void CViewConfigBook::ProgressEnd() {
  m_view.ProgressHide();
}

void CViewConfigBook::SetStatusText(unsigned stringId, std::uint32_t number) {
  m_view.SetStatusText(stringId, number);
}
