#include "books/RecordPaste.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "books/ClipboardRecordBlock.h"
#include "platform/CommandBus.h"
#include "resources/StringTable.h"

namespace books {

namespace {

constexpr const char* kBypassQuestion =
    "Because of the large number(%i) of records found on the Clipboard\ndo you want to bypass "
    "loading the index ?\n\n"
    "This will still load the file, but to view the records in the records\nyou will have to "
    "perform a search to load them into the viewable list";

// Records inserted per hold of the store's lock.
constexpr std::size_t kPasteBatch = 1024;

}  // namespace

// What posted calls reach; cleared when the RecordPaste goes. User-interface
// thread only.
struct RecordPaste::Link {
  BookWindow* window = nullptr;
  std::function<void()> markModified;
};

struct PasteJob {
  std::vector<std::uint8_t> block;
  std::vector<std::size_t> offsets;  // of each checked image
  RecordStore* store = nullptr;
  int rowField = -1;  // the field of index column 1
  bool buildIndex = true;
  // Runs a call on the user-interface thread unless the paste was stopped
  // (the book is closing) or its window has gone.
  std::function<void(std::stop_token, std::function<void(BookWindow&)>)> post;
  std::function<void()> markModified;
  std::function<void()> finished;  // UI thread, after the last record
};

bool AskBypassPasteIndex(platform::WindowHandle owner, std::int32_t count) {
  if (count <= kPasteQuestionThreshold) return false;
  char text[512];
  std::snprintf(text, sizeof text, kBypassQuestion, count);
  return platform::ShowMessageBox(owner, text, "Warning", platform::MessageIcon::Question,
                                  platform::MessageButtons::YesNo) == platform::IDYES;
}

RecordId PasteRecord(RecordStore& store, const std::uint8_t* image, std::size_t available,
                     int rowField, std::vector<IndexRow>* rows) {
  // The insertion checks, allocates, copies and chains with nothing that can
  // fail in between, so a refused record leaves no slot in use.
  const RecordId id = store.InsertRawRecord(image, available);
  if (id == 0 || rows == nullptr) return id;
  try {
    IndexRow row;
    row.id = id;
    if (rowField >= 0) {
      // The text as the unpacked field gives it: up to its first zero.
      const std::string_view text = store.FieldText(id, rowField);
      row.text.assign(text.data(), strnlen(text.data(), text.size()));
    }
    rows->push_back(std::move(row));
  } catch (const std::bad_alloc&) {
    store.DeleteRecord(id);
    return 0;
  }
  return id;
}

void PasteRecordsThread(const std::shared_ptr<PasteJob>& job, std::stop_token stop) {
  RecordStore& store = *job->store;
  const std::size_t n = job->offsets.size();
  std::uint32_t pasted = 0;
  std::size_t i = 0;
  while (i < n && !stop.stop_requested()) {
    std::vector<IndexRow> rows;
    std::vector<std::uint32_t> failed;
    {
      std::unique_lock lock(store.Mutex());
      const std::size_t end = std::min(n, i + kPasteBatch);
      rows.reserve(job->buildIndex ? end - i : 0);
      for (; i < end; ++i) {
        const std::size_t at = job->offsets[i];
        const RecordId id = PasteRecord(store, job->block.data() + at, job->block.size() - at,
                                        job->rowField, job->buildIndex ? &rows : nullptr);
        if (id == 0) {
          failed.push_back(static_cast<std::uint32_t>(i + 1));
        } else {
          ++pasted;
        }
      }
    }
    const auto position = static_cast<std::uint32_t>(i);
    job->post(stop, [rows = std::move(rows), failed = std::move(failed),
                     position](BookWindow& window) mutable {
      if (!rows.empty()) window.InsertRows(std::move(rows));
      for (const std::uint32_t record : failed) {
        window.SetStatusText(StringId::kErrorPastingRecord, record);
      }
      window.ProgressSetPosition(position);
    });
  }
  job->post(stop, [pasted, markModified = job->markModified](BookWindow& window) {
    window.ProgressHide();
    window.SetRedraw(true);
    if (markModified) markModified();
    std::string caption = window.Caption();
    if (caption.ends_with(kPastingCaptionSuffix)) {
      caption.resize(caption.size() - kPastingCaptionSuffix.size());
      window.SetCaption(caption);
    }
    window.SetStatusText(StringId::kRecordsPasted, pasted);
  });
  if (i == n && job->finished) {
    platform::GetCommandBus().Post([stop, finished = job->finished] {
      if (!stop.stop_requested()) finished();
    });
  }
}

RecordPaste::RecordPaste(BookWindow* window, std::function<void()> markModified)
    : link_(std::make_shared<Link>()) {
  link_->window = window;
  link_->markModified = std::move(markModified);
}

RecordPaste::~RecordPaste() {
  link_->window = nullptr;
  link_->markModified = nullptr;
}

bool RecordPaste::Paste(CBookFile& book, std::vector<std::uint8_t> block,
                        std::function<void()> finished) {
  BookWindow& window = *link_->window;
  const platform::WindowHandle owner = window.ViewHandle();
  ClipboardBlockCheck check = CheckClipboardBlock(block.data(), block.size());
  if (!check.Ok()) {
    platform::ShowMessageBox(
        owner,
        std::string(kErrorPastingRecords) + "\n" + ClipboardBlockErrorText(check, block.size()), "",
        platform::MessageIcon::Error);
    return false;
  }
  const auto count = static_cast<std::uint32_t>(check.count);

  window.SetCaption(window.Caption() + std::string(kPastingCaptionSuffix));
  window.ExpectRows(window.RowCount() + count);
  window.SetRedraw(false);
  window.ProgressStart(count);
  window.ProgressRedraw();
  // Asked here rather than on the worker: a worker never waits for the
  // user-interface thread, which may be joining it.
  const bool bypass = AskBypassPasteIndex(owner, check.count);

  auto job = std::make_shared<PasteJob>();
  job->block = std::move(block);
  job->offsets = std::move(check.offsets);
  job->store = &book.Store();
  job->rowField = book.FieldOfColumn(1);
  job->buildIndex = !bypass;
  job->post = [link = link_](std::stop_token stop, std::function<void(BookWindow&)> call) {
    platform::GetCommandBus().Post([link, stop, call = std::move(call)] {
      if (!stop.stop_requested() && link->window != nullptr) call(*link->window);
    });
  };
  job->markModified = [link = link_] {
    if (link->markModified) link->markModified();
  };
  job->finished = std::move(finished);
  // Marked now: a close while records are still arriving asks to save them.
  job->markModified();
  book.Workers().Start([job](std::stop_token stop) { PasteRecordsThread(job, stop); });
  return true;
}

}  // namespace books
