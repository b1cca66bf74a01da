#pragma once
// What the books' windows ask of the main frame. The application's frame
// implements it and installs itself; the index view and the document reach
// the record window, the configuration window, the status bar and the
// toolbar only through it. With none installed those requests do nothing.
// User-interface thread only.

#include <cstdint>

#include "books/StoredRecord.h"

namespace books::ui {

class BookFrameOperations {
 public:
  virtual ~BookFrameOperations() = default;

  // The record window with a record (-1: a new record).
  virtual void ShowRecord(RecordId id) = 0;
  // The record window at a screen point, with a record.
  virtual void ViewRecordAt(RecordId id, int x, int y) = 0;
  // A shown record window takes the record unless it holds unsaved typing
  // or a new record (what the index's repaint asks of a pinned window).
  virtual void FollowRecord(RecordId id) = 0;
  virtual void HidePopups() = 0;
  // Status pane 1 := the active book's record count.
  virtual void UpdateRecordCount() = 0;
  // Status pane 0 := string stringId formatted with number / unformatted.
  virtual void SetStatusText(unsigned stringId, std::uint32_t number) = 0;
  virtual void SetStatusString(unsigned stringId) = 0;
  // Status pane 0 := nothing.
  virtual void ClearStatusText() = 0;
  virtual void SetToolbarButtons(int set) = 0;
  // The configuration window at a page; false when it was already shown.
  virtual bool ShowConfigPage(int page) = 0;
  // Whether the application's start-up has finished (only the first book
  // opened during start-up places the main window).
  virtual bool StartupFinished() const = 0;
  virtual void SetStartupFinished() = 0;
  // The record window's Tag Record View state.
  virtual bool TagRecordView() const = 0;
};

void SetBookFrameOperations(BookFrameOperations* operations);
// The installed operations, or nullptr.
BookFrameOperations* GetBookFrameOperations();

// The set of toolbar buttons a book view asks for.
inline constexpr int kBookToolbarButtons = 1;
// The configuration window's field-formats page.
inline constexpr int kFieldFormatsPage = 2;

}  // namespace books::ui
