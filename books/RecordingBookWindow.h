/*
 * Declares a window without a screen, whose state is plain fields behind one mutex. The code under
 * test drives it through the BookWindow overrides; the test prepares the answers with the Set
 * methods of the second group and afterwards checks the calls through the const getters. Getters
 * return copies, so a result does not change while a worker goes on recording.
 */
#pragma once
// A BookWindow that records what it is told, for headless tests and
// benchmarks. Thread-safe: without a command bus installed, posted commands
// run on the worker's own thread.

#include <mutex>
#include <optional>
#include <utility>

#include "books/BookWindow.h"

namespace books {

class RecordingBookWindow final : public BookWindow {
 public:
  // Holds the arguments of one InsertColumn call; the position is recorded but does not order the
  // list.
  struct Column {
    int position;
    std::string title;
    int width;
    friend bool operator==(const Column&, const Column&) = default;
  };
  struct Status {
    unsigned stringId;
    std::uint32_t number;
    friend bool operator==(const Status&, const Status&) = default;
  };

  // Rows are kept in insertion order unless keepRows is false (benchmarks
  // that only count them).
  explicit RecordingBookWindow(bool keepRows = true) : keepRows_(keepRows) {}

  // The two handles are fixed, distinct and not zero, so callers can tell view from main window.
  // Being constants, they need no lock.
  platform::WindowHandle ViewHandle() const override { return 1; }
  platform::WindowHandle MainWindowHandle() const override { return 2; }

  void InsertColumn(int position, const std::string& title, int width) override;
  std::vector<int> ColumnWidths() const override;
  void SetListFont(const ListFont& font) override;
  void ExpectRows(std::uint32_t rows) override;
  void SetRedraw(bool on) override;
  void InsertRows(std::vector<IndexRow> rows) override;
  std::uint32_t RowCount() const override;
  void RedrawNow() override;
  void ProgressStart(std::uint32_t range) override;
  void ProgressSetPosition(std::uint32_t position) override;
  void ProgressRedraw() override;
  void ProgressHide() override;
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  platform::Rect ChildScreenRect() const override;
  platform::Rect ClientAreaScreenRect() const override;
  void MoveChild(const platform::Rect& clientRect) override;
  void MaximiseChild() override;
  platform::Rect MainWindowRect() const override;
  void PlaceMainWindow(const platform::Rect& rect) override;
  void MaximiseMainWindow() override;
  bool StartupFinished() const override;
  void SetStartupFinished() override;
  void SetStatusText(unsigned stringId, std::uint32_t number) override;

  // What was recorded.
  std::vector<IndexRow> Rows() const;
  std::vector<Column> Columns() const;
  std::optional<ListFont> Font() const;
  std::uint32_t ExpectedRows() const;
  bool RedrawOn() const;
  std::uint32_t ProgressRange() const;
  std::uint32_t ProgressPosition() const;
  bool ProgressHidden() const;
  std::vector<std::string> Captions() const;  // every caption set, in order
  std::vector<Status> StatusTexts() const;
  std::optional<platform::Rect> MovedChildTo() const;
  bool ChildMaximised() const;
  std::optional<platform::Rect> MainPlacedAt() const;
  bool MainMaximised() const;

  // What the window reports.
  void SetChildScreenRect(const platform::Rect& rect);
  void SetClientAreaScreenRect(const platform::Rect& rect);
  void SetMainWindowRect(const platform::Rect& rect);
  void SetColumnWidths(std::vector<int> widths);
  void SetStartupFinishedFlag(bool finished);
  void SetCurrentCaption(const std::string& caption);

 private:
  // Mutable because the const getters lock it too.
  mutable std::mutex mutex_;
  // Set only by the constructor.
  bool keepRows_;
  std::vector<IndexRow> rows_;
  // Kept apart from rows_.size(), which stays 0 when rows are not kept.
  std::uint32_t rowCount_ = 0;
  std::vector<Column> columns_;
  // Empty until SetColumnWidths; until then the widths come from columns_.
  std::optional<std::vector<int>> widths_;
  std::optional<ListFont> font_;
  std::uint32_t expectedRows_ = 0;
  bool redraw_ = true;
  std::uint32_t progressRange_ = 0;
  std::uint32_t progressPosition_ = 0;
  bool progressHidden_ = false;
  // This starting caption is not in captions_, which holds only what SetCaption received.
  std::string caption_ = "Book.ZQ";
  std::vector<std::string> captions_;
  std::vector<Status> statusTexts_;
  platform::Rect childRect_{10, 20, 410, 320};
  platform::Rect clientArea_{0, 40, 1000, 740};
  platform::Rect mainRect_{0, 0, 1000, 760};
  // Empty until the first MoveChild, which tells "never moved" from any real rectangle.
  // MaximiseChild does not fill it.
  std::optional<platform::Rect> movedChild_;
  bool childMaximised_ = false;
  std::optional<platform::Rect> mainPlaced_;
  bool mainMaximised_ = false;
  // Starts true, so a test of the startup path must first clear it with
  // SetStartupFinishedFlag(false).
  bool startupFinished_ = true;
};

}  // namespace books
