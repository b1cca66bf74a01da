#pragma once
// What the main frame needs of the floating record window (the record
// editor provides it). The window is a child of the main frame; this object
// lives as long as that window. Record ids are the books' ids (signed 32-bit).

#include <cstdint>

#include "platform/MessageBox.h"

class QWidget;

class RecordToolWindow {
 public:
  virtual ~RecordToolWindow() = default;
  virtual QWidget* Window() = 0;
  // Re-reads the field labels and masks of the active book.
  virtual void RefreshFields() = 0;
  // -1 for a new record.
  virtual void LoadRecord(std::int32_t recordId) = 0;
  // As LoadRecord, unless the window holds typing or a new record not yet
  // stored: the index's repaints must not throw those away.
  virtual void FollowRecord(std::int32_t recordId) = 0;
  // Reads the record from the document of that view.
  virtual void LoadViewRecord(platform::WindowHandle view, std::int32_t recordId) = 0;
  // On: the window follows double-clicks and is hidden with the pop-ups.
  virtual bool TagRecordView() const = 0;
  // The notes editor of the Notes page is open (the window then stays).
  virtual bool NotesEditorOpen() const = 0;
  // Before hiding: Update and Delete enabled, Add disabled.
  virtual void PrepareHide() = 0;
  // The keyboard focus goes to the first field of the page shown (once the
  // frame has activated the window).
  virtual void FocusFirstField() {}
};
