#pragma once
// What the book file's open, load and save do to windows: the index list of
// the book's view, its progress strip, its child frame, the main window and
// the main frame's status text. The Qt view implements it; tests use
// RecordingBookWindow. Every call arrives on the user-interface thread: the
// loader and saver reach it only through posted commands.

#include <cstdint>
#include <string>
#include <vector>

#include "books/IndexText.h"
#include "books/StoredRecord.h"
#include "platform/MessageBox.h"
#include "platform/Rect.h"

namespace books {

struct ListFont {
  std::int32_t height = 0;  // negative = character height
  std::int32_t weight = 0;  // 0 = default
  std::uint8_t pitchAndFamily = 0;
  std::string faceName;

  friend bool operator==(const ListFont&, const ListFont&) = default;
};

// One row of the index: the text of its first column and its record id;
// selected when it is to arrive selected (imported rows).
struct IndexRow {
  IndexText text;
  RecordId id = 0;
  bool selected = false;

  friend bool operator==(const IndexRow&, const IndexRow&) = default;
};
// A million of them are moved about while a book loads.
static_assert(sizeof(IndexRow) == 24);

class BookWindow {
 public:
  virtual ~BookWindow() = default;

  // Owners of message boxes.
  virtual platform::WindowHandle ViewHandle() const = 0;
  virtual platform::WindowHandle MainWindowHandle() const = 0;

  // The index list.
  virtual void InsertColumn(int position, const std::string& title, int width) = 0;
  virtual std::vector<int> ColumnWidths() const = 0;
  virtual void SetListFont(const ListFont& font) = 0;  // the view's and the list's font
  virtual void ExpectRows(std::uint32_t rows) = 0;
  // The loader's closer estimate, once it has read some records, of how many
  // rows are coming: the list may reserve room for them.
  virtual void ReserveRows(std::uint32_t rows) { (void)rows; }
  virtual void SetRedraw(bool on) = 0;
  // Inserts the rows, each at the top; the list keeps its own sort order.
  virtual void InsertRows(std::vector<IndexRow> rows) = 0;
  virtual std::uint32_t RowCount() const = 0;
  // Redraws the view and its children at once.
  virtual void RedrawNow() = 0;

  // The view's progress strip.
  virtual void ProgressStart(std::uint32_t range) = 0;
  virtual void ProgressSetPosition(std::uint32_t position) = 0;
  virtual void ProgressRedraw() = 0;  // command 168
  virtual void ProgressHide() = 0;    // command 169

  // The book's child frame.
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // In screen coordinates; while the frame is maximised, the rectangle it
  // fills, so that a book saved maximised reopens maximised.
  virtual platform::Rect ChildScreenRect() const = 0;
  // The main window's client area (where child frames live), in screen
  // coordinates.
  virtual platform::Rect ClientAreaScreenRect() const = 0;
  // Moves the child frame to a rectangle in client-area coordinates.
  virtual void MoveChild(const platform::Rect& clientRect) = 0;
  virtual void MaximiseChild() = 0;

  // The main window and the application's start-up.
  virtual platform::Rect MainWindowRect() const = 0;
  virtual void PlaceMainWindow(const platform::Rect& rect) = 0;  // and show it there
  virtual void MaximiseMainWindow() = 0;
  virtual bool StartupFinished() const = 0;
  virtual void SetStartupFinished() = 0;

  // The main frame's status text (command 167): string id and its number.
  virtual void SetStatusText(unsigned stringId, std::uint32_t number) = 0;
};

}  // namespace books
