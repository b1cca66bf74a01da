#pragma once
// What the search, change and verify runs do to a book's index view, its
// frame, its progress strip, its document and the main frame's status text.
// The book's view implements it; tests use an implementation over
// books::IndexRows. Every call arrives on the user-interface thread: the
// workers reach it only through posted commands, never sent ones, since the
// user-interface thread joins them when the book closes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "books/BookWindow.h"
#include "books/StoredRecord.h"
#include "platform/CommandBus.h"
#include "platform/MessageBox.h"

namespace config {

class RunWindow {
 public:
  virtual ~RunWindow() = default;

  // The owner of the run's message boxes (the page that started it).
  virtual platform::WindowHandle BoxOwner() const = 0;

  // The book's child frame.
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void FocusFrame() = 0;

  // The index list. Inserted rows take their places by the list's order of
  // the first-column text.
  virtual void SetRedraw(bool on) = 0;
  virtual void ClearRows() = 0;
  virtual void InsertRows(std::vector<books::IndexRow> rows) = 0;
  // Removes rows matched in order: walking the list from the top, a row is
  // removed when its id is the next id of `ids` (ids lists the rows to go in
  // list order, as a walk over the rows found them).
  virtual void RemoveRowsInOrder(const std::vector<books::RecordId>& ids) = 0;
  // Every row of an old id points at its new id and text instead.
  virtual void ReplaceRowIds(const std::vector<books::IndexRow>& replacements,
                             const std::vector<books::RecordId>& oldIds) = 0;
  virtual std::uint32_t RowCount() const = 0;
  virtual std::vector<books::RecordId> RowIds() const = 0;
  virtual std::vector<books::RecordId> SelectedRowIds() const = 0;

  // The view's progress strip.
  virtual void ProgressBegin(std::uint32_t range) = 0;
  virtual void ProgressStep(std::uint32_t position) = 0;
  virtual void ProgressEnd() = 0;

  // The book's document.
  virtual void MarkModified() = 0;

  // Status pane 0 of the main frame (command 167): string id and number.
  virtual void SetStatusText(unsigned stringId, std::uint32_t number) = 0;
};

// What posted commands reach: the view clears `window` when it goes, so that
// commands still queued for the user-interface thread find nothing.
struct RunLink {
  RunWindow* window = nullptr;
};
using RunLinkPtr = std::shared_ptr<RunLink>;

// Queues a call for the user-interface thread; it runs only while the view
// is still there.
inline void PostToRunWindow(const RunLinkPtr& link, std::function<void(RunWindow&)> call) {
  platform::GetCommandBus().Post([link, call = std::move(call)] {
    if (link->window != nullptr) call(*link->window);
  });
}

}  // namespace config
