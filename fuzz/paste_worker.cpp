// The paste worker over a block from the clipboard: the checked block is
// pasted into a book on the book's own worker, the posted calls are run as
// the user-interface thread would, and some runs are stopped part way as a
// closing book stops them. Whatever happens the book stays sound, a refused
// block changes nothing, and the paste reports itself finished (the moment
// the clipboard may be emptied) only when every record has arrived.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "books/BookFile.h"
#include "books/ClipboardRecordBlock.h"
#include "books/RecordPaste.h"
#include "books/RecordingBookWindow.h"
#include "platform/ManualCommandBus.h"
#include "platform/RecordingMessageBoxService.h"

namespace {

struct Ui {
  platform::ManualCommandBus bus;
  platform::RecordingMessageBoxService boxes;
  Ui() {
    platform::SetCommandBus(&bus);
    platform::SetMessageBoxService(&boxes);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Ui ui;
  static auto buffer = books::NewRecordBuffer();
  ui.boxes.Clear();
  // The last byte picks the run: stop part way, and the answer to the
  // question asked above 5,000 records.
  const std::uint8_t mode = size > 0 ? data[size - 1] : 0;
  ui.boxes.SetDefaultAnswer((mode & 2) != 0 ? platform::IDYES : platform::IDNO);
  const books::ClipboardBlockCheck check = books::CheckClipboardBlock(data, size);

  books::RecordingBookWindow window;
  int modified = 0;
  int finished = 0;
  std::uint32_t count = 0;
  {
    books::CBookFile book;
    book.SetNewBook(true);
    book.InitNewBook(&window);
    window.SetCurrentCaption("Book");
    books::RecordPaste paste(&window, [&] { ++modified; });
    const bool started =
        paste.Paste(book, std::vector<std::uint8_t>(data, data + size), [&] { ++finished; });
    if (started != check.Ok()) __builtin_trap();
    if (started && modified != 1) __builtin_trap();  // marked as the paste starts
    if ((mode & 1) != 0) book.StopWorkers();         // the book closes part way
    book.Workers().JoinAll();
    ui.bus.RunPending();

    count = book.Store().RecordCount();
    if (!started && (count != 0 || modified != 0 || ui.boxes.Count() != 1)) __builtin_trap();
    if (finished > 1) __builtin_trap();
    // Finished means every record arrived, with its row unless bypassed.
    if (finished == 1) {
      if (count != static_cast<std::uint32_t>(check.count)) __builtin_trap();
      const bool bypassed = check.count > books::kPasteQuestionThreshold && (mode & 2) != 0;
      if (window.Rows().size() != (bypassed ? 0u : count)) __builtin_trap();
      if (window.Caption() != "Book" || !window.RedrawOn() || !window.ProgressHidden()) {
        __builtin_trap();
      }
    } else if (started && (mode & 1) == 0) {
      __builtin_trap();  // a paste left to run always finishes
    }
    // The chain holds exactly the records pasted, each readable.
    std::uint32_t walked = 0;
    for (books::RecordId id = book.Store().Head(); id != 0; ++walked) {
      if (walked > count || book.Store().ReadRecord(id, buffer.get()) != 1) __builtin_trap();
      id = books::ImageNextId(book.Store().RecordData(id));
    }
    if (walked != count) __builtin_trap();
  }
  // Calls still queued when the book went find nothing.
  ui.bus.RunPending();
  return 0;
}
