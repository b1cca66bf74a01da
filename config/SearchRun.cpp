/*
 * Runs one search over a book on a worker thread and changes the index rows to match. The
 * user-interface thread first takes from the view what the worker may not read itself. The worker
 * then tests records in batches under a shared lock and reaches the view only through posted
 * calls: one to set up caption, progress and drawing, one or more per run for rows and progress,
 * and one to restore the view.
 */
#include "config/SearchRun.h"

#include <memory>
#include <mutex>
#include <shared_mutex>

#include "config/FieldMatch.h"
#include "resources/StringTable.h"

namespace config {
namespace {

// Records tested per hold of the store's lock: short enough that an editor
// waiting for the lock never notices, long enough to cost nothing.
constexpr int kSearchBatch = 16384;

}  // namespace

// The list holds positions in the table, not the values stored there; a value matters only by
// being -1 or not.
std::vector<int> SelectedFields(const FieldTable& table) {
  std::vector<int> fields;
  for (int k = 0; k < books::kFieldCount; ++k) {
    if (table[k] != -1) fields.push_back(k);
  }
  return fields;
}

void StartSearch(books::CBookFile& book, const RunLinkPtr& link, const SearchOptions& options) {
  RunWindow* window = link->window;
  if (window == nullptr) return;
  SearchJob job;
  job.store = &book.Store();
  job.link = link;
  job.options = options;
  job.rowField = book.FieldOfColumn(1);
  // Done directly, before the worker exists, so no row it posts can be wiped by the clearing. The
  // row ids are copied here because the worker must not call the view.
  if (options.clearIndex) {
    window->ClearRows();
  } else if (!options.include) {
    job.rows = window->RowIds();
  }
  book.Workers().Start(
      [job = std::move(job)](std::stop_token stop) { SearchRecordsThread(job, stop); });
}

void SearchRecordsThread(const SearchJob& job, std::stop_token stop) {
  books::RecordStore& store = *job.store;
  const SearchOptions& options = job.options;
  // Shared by the first and last posted calls, which both run on the user-interface thread. The
  // worker never touches the text itself, so it needs no lock.
  auto savedCaption = std::make_shared<std::string>();
  std::uint32_t total = 0;
  {
    std::shared_lock lock(store.Mutex());
    total = store.RecordCount();
  }
  PostToRunWindow(job.link, [savedCaption, total](RunWindow& window) {
    *savedCaption = window.Caption().substr(0, 99);
    window.SetCaption(*savedCaption + " - searching");
    window.ProgressBegin(total);
    window.SetRedraw(false);
  });

  const SearchMatcher matcher(options.text, options.caseSensitive, options.matchBlank);
  const std::vector<int> fields = SelectedFields(options.fields);
  auto matches = [&](const std::uint8_t* image) {
    return AnyRunField(image, fields,
                       [&](int, std::string_view text) { return matcher.Matches(text); });
  };
  auto rowText = [&](const std::uint8_t* image) {
    return job.rowField < 0 ? std::string() : std::string(RunFieldText(image, job.rowField));
  };

  std::uint32_t walked = 0;
  if (options.include) {
    std::shared_lock lock(store.Mutex());
    // Declared after the lock, so it is destroyed while the lock is still held; the loop takes the
    // lock again before each test for that reason too.
    books::ChainCursor cursor(store, store.Head());
    bool more = true;
    while (more && !stop.stop_requested()) {
      std::vector<books::IndexRow> rows;
      for (int i = 0; i < kSearchBatch; ++i) {
        const std::uint8_t* image = store.RecordData(cursor.Position());
        if (image == nullptr) {
          more = false;
          break;
        }
        ++walked;
        if (matches(image)) rows.push_back({rowText(image), cursor.Position()});
        cursor.Advance();
      }
      lock.unlock();
      // `walked` is copied into each call, so progress shows the batch's own end: 20000 records
      // post 16384, then 20000.
      PostToRunWindow(job.link, [rows = std::move(rows), walked](RunWindow& window) mutable {
        if (!rows.empty()) window.InsertRows(std::move(rows));
        window.ProgressStep(walked);
      });
      lock.lock();
    }
  } else if (!options.clearIndex) {
    // Exclude: the rows from the top; a row whose record is gone ends the walk.
    std::vector<books::RecordId> removed;
    std::size_t next = 0;
    bool more = true;
    while (more && next < job.rows.size() && !stop.stop_requested()) {
      {
        std::shared_lock lock(store.Mutex());
        for (int i = 0; i < kSearchBatch && next < job.rows.size(); ++i, ++next) {
          const books::RecordId id = job.rows[next];
          const std::uint8_t* image = store.RecordData(id);
          if (image == nullptr) {
            more = false;
            break;
          }
          ++walked;
          if (matches(image)) removed.push_back(id);
        }
      }
      PostToRunWindow(job.link, [walked](RunWindow& window) { window.ProgressStep(walked); });
    }
    // Sent as one call after the walk, with the ids still in list order as RemoveRowsInOrder
    // needs. After a stop, the rows matched so far are still removed.
    PostToRunWindow(job.link, [removed = std::move(removed)](RunWindow& window) {
      if (!removed.empty()) window.RemoveRowsInOrder(removed);
    });
  }
  // Exclude with Clear index has nothing left to remove.

  PostToRunWindow(job.link, [savedCaption](RunWindow& window) {
    window.SetCaption(*savedCaption);
    window.ProgressEnd();
    window.SetRedraw(true);
    window.FocusFrame();
    window.SetStatusText(StringId::kRecordsIndexed, window.RowCount());
  });
}

}  // namespace config
