#pragma once
// Pasting a "Cardroll" block into a book. The user-interface thread checks
// the block (a bad one is refused whole before anything changes), asks about
// the index above 5,000 records and starts PasteRecordsThread on the book's
// worker registry with its own copy of the bytes. The worker inserts each
// image raw at the head of the chain, keeping its date stamps, in short
// batches under the store's exclusive lock, and reaches the window only by
// posted calls: closing the book stops and joins it, and calls it queued
// before that find nothing to do. The book is marked modified as the paste
// starts, so a close part way asks to save what has arrived.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string_view>
#include <vector>

#include "books/BookFile.h"
#include "books/BookWindow.h"
#include "books/RecordStore.h"
#include "platform/MessageBox.h"

namespace books {

// Above this many records the user is asked whether to bypass the index.
inline constexpr std::int32_t kPasteQuestionThreshold = 5000;
inline constexpr std::string_view kPastingCaptionSuffix = " - pasting";
inline constexpr const char* kErrorPastingRecords = "Error pasting records into file.";

// The question asked before pasting more than 5,000 records (none for fewer);
// true when the user chose to bypass the index (Yes).
bool AskBypassPasteIndex(platform::WindowHandle owner, std::int32_t count);

// One record of a paste: inserts the image at the head of the chain and, when
// rows is given, appends its index row with the text of rowField (-1: an
// empty text). 0 when the record could not be added; the store is then as it
// was (no slot is left in use). The caller holds the store's exclusive lock.
RecordId PasteRecord(RecordStore& store, const std::uint8_t* image, std::size_t available,
                     int rowField, std::vector<IndexRow>* rows);

// The worker: one run over a checked block (defined with RecordPaste).
struct PasteJob;
void PasteRecordsThread(const std::shared_ptr<PasteJob>& job, std::stop_token stop);

class RecordPaste {
 public:
  // window: the book's index view (rows, progress strip, caption, status
  // text); markModified marks the book's document modified. Both are used on
  // the user-interface thread only and must outlive this object.
  RecordPaste(BookWindow* window, std::function<void()> markModified);
  // Calls that pastes still running have queued find no window afterwards.
  ~RecordPaste();
  RecordPaste(const RecordPaste&) = delete;
  RecordPaste& operator=(const RecordPaste&) = delete;

  // User-interface thread. A bad block is reported and refused: false, and
  // nothing in the book changes. Otherwise the book is marked modified and
  // the paste starts: true. finished runs on the user-interface thread once
  // every record has been handled, whether or not the window is still there;
  // never for a paste stopped part way (its book closed).
  bool Paste(CBookFile& book, std::vector<std::uint8_t> block, std::function<void()> finished = {});

 private:
  struct Link;
  std::shared_ptr<Link> link_;
};

}  // namespace books
