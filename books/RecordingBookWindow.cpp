/*
 * Keeps in memory what book code tells the window, and answers its queries from values that a test
 * sets beforehand. The overrides store their arguments in fields, and the plain getters hand
 * copies of those fields back. Placement calls and reported rectangles use separate fields, so
 * moving a window does not change what it reports. The two redraw methods do nothing and leave no
 * trace.
 */
#include "books/RecordingBookWindow.h"

namespace books {

// The guard lasts to the end of the method, so a returned copy is complete before the mutex is
// released. The mutex is not recursive: a method that uses this must not call another that does.
#define LOCKED std::lock_guard lock(mutex_)

void RecordingBookWindow::InsertColumn(int position, const std::string& title, int width) {
  LOCKED;
  columns_.push_back({position, title, width});
}
// Widths set by SetColumnWidths win. Otherwise they come in the order of the InsertColumn calls,
// not by position: position 1 with width 80, then position 0 with width 50, gives {80, 50}.
std::vector<int> RecordingBookWindow::ColumnWidths() const {
  LOCKED;
  if (widths_) return *widths_;
  std::vector<int> widths;
  for (const Column& column : columns_) widths.push_back(column.width);
  return widths;
}
void RecordingBookWindow::SetListFont(const ListFont& font) {
  LOCKED;
  font_ = font;
}
void RecordingBookWindow::ExpectRows(std::uint32_t rows) {
  LOCKED;
  expectedRows_ = rows;
}
void RecordingBookWindow::SetRedraw(bool on) {
  LOCKED;
  redraw_ = on;
}
void RecordingBookWindow::InsertRows(std::vector<IndexRow> rows) {
  LOCKED;
  // Counted before the keepRows_ test, so dropped rows count too, and before the vector is moved
  // from, while its size is still known.
  rowCount_ += static_cast<std::uint32_t>(rows.size());
  if (!keepRows_) return;
  if (rows_.empty()) {
    // The first batch hands over its storage whole; later batches are moved row by row.
    rows_ = std::move(rows);
  } else {
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
  }
}
std::uint32_t RecordingBookWindow::RowCount() const {
  LOCKED;
  return rowCount_;
}
void RecordingBookWindow::RedrawNow() {}
// Resets position and hidden flag together, so the bar can be started again after ProgressHide.
void RecordingBookWindow::ProgressStart(std::uint32_t range) {
  LOCKED;
  progressRange_ = range;
  progressPosition_ = 0;
  progressHidden_ = false;
}
void RecordingBookWindow::ProgressSetPosition(std::uint32_t position) {
  LOCKED;
  progressPosition_ = position;
}
void RecordingBookWindow::ProgressRedraw() {}
void RecordingBookWindow::ProgressHide() {
  LOCKED;
  progressHidden_ = true;
}
std::string RecordingBookWindow::Caption() const {
  LOCKED;
  return caption_;
}
// Sets the current caption and extends the history; SetCurrentCaption changes only the former.
void RecordingBookWindow::SetCaption(const std::string& caption) {
  LOCKED;
  caption_ = caption;
  captions_.push_back(caption);
}
platform::Rect RecordingBookWindow::ChildScreenRect() const {
  LOCKED;
  return childRect_;
}
platform::Rect RecordingBookWindow::ClientAreaScreenRect() const {
  LOCKED;
  return clientArea_;
}
void RecordingBookWindow::MoveChild(const platform::Rect& clientRect) {
  LOCKED;
  movedChild_ = clientRect;
  childMaximised_ = false;
}
// Leaves movedChild_ as it was, so a test can still see an earlier placement.
void RecordingBookWindow::MaximiseChild() {
  LOCKED;
  childMaximised_ = true;
}
platform::Rect RecordingBookWindow::MainWindowRect() const {
  LOCKED;
  return mainRect_;
}
void RecordingBookWindow::PlaceMainWindow(const platform::Rect& rect) {
  LOCKED;
  mainPlaced_ = rect;
  mainMaximised_ = false;
}
void RecordingBookWindow::MaximiseMainWindow() {
  LOCKED;
  mainMaximised_ = true;
}
bool RecordingBookWindow::StartupFinished() const {
  LOCKED;
  return startupFinished_;
}
void RecordingBookWindow::SetStartupFinished() {
  LOCKED;
  startupFinished_ = true;
}
void RecordingBookWindow::SetStatusText(unsigned stringId, std::uint32_t number) {
  LOCKED;
  statusTexts_.push_back({stringId, number});
}

std::vector<IndexRow> RecordingBookWindow::Rows() const {
  LOCKED;
  return rows_;
}
std::vector<RecordingBookWindow::Column> RecordingBookWindow::Columns() const {
  LOCKED;
  return columns_;
}
std::optional<ListFont> RecordingBookWindow::Font() const {
  LOCKED;
  return font_;
}
std::uint32_t RecordingBookWindow::ExpectedRows() const {
  LOCKED;
  return expectedRows_;
}
bool RecordingBookWindow::RedrawOn() const {
  LOCKED;
  return redraw_;
}
std::uint32_t RecordingBookWindow::ProgressRange() const {
  LOCKED;
  return progressRange_;
}
std::uint32_t RecordingBookWindow::ProgressPosition() const {
  LOCKED;
  return progressPosition_;
}
bool RecordingBookWindow::ProgressHidden() const {
  LOCKED;
  return progressHidden_;
}
std::vector<std::string> RecordingBookWindow::Captions() const {
  LOCKED;
  return captions_;
}
std::vector<RecordingBookWindow::Status> RecordingBookWindow::StatusTexts() const {
  LOCKED;
  return statusTexts_;
}
std::optional<platform::Rect> RecordingBookWindow::MovedChildTo() const {
  LOCKED;
  return movedChild_;
}
bool RecordingBookWindow::ChildMaximised() const {
  LOCKED;
  return childMaximised_;
}
std::optional<platform::Rect> RecordingBookWindow::MainPlacedAt() const {
  LOCKED;
  return mainPlaced_;
}
bool RecordingBookWindow::MainMaximised() const {
  LOCKED;
  return mainMaximised_;
}
void RecordingBookWindow::SetChildScreenRect(const platform::Rect& rect) {
  LOCKED;
  childRect_ = rect;
}
void RecordingBookWindow::SetClientAreaScreenRect(const platform::Rect& rect) {
  LOCKED;
  clientArea_ = rect;
}
void RecordingBookWindow::SetMainWindowRect(const platform::Rect& rect) {
  LOCKED;
  mainRect_ = rect;
}
// From here on ColumnWidths ignores the inserted columns, even when the vector given is empty.
void RecordingBookWindow::SetColumnWidths(std::vector<int> widths) {
  LOCKED;
  widths_ = std::move(widths);
}
void RecordingBookWindow::SetStartupFinishedFlag(bool finished) {
  LOCKED;
  startupFinished_ = finished;
}
void RecordingBookWindow::SetCurrentCaption(const std::string& caption) {
  LOCKED;
  caption_ = caption;
}

#undef LOCKED

}  // namespace books
