/*
 * Feeds a received stream of stored records into a book's store on a worker and shows the progress
 * in the book's window. The start function gathers what the worker needs on the calling thread;
 * the worker then walks the stream in batches, holding the store's lock for one batch at a time.
 * Rows, progress and the closing message reach the window only as posted calls, so they have no
 * effect once the link's window is cleared.
 */
#include "config/RetrievedRecords.h"

#include <mutex>
#include <string>

#include "platform/LittleEndian.h"

namespace config {
namespace {

// Records added per hold of the store's lock.
constexpr int kBatch = 1024;

platform::MessageBoxRequest RecordsNotImportedBox(platform::WindowHandle owner,
                                                  std::int32_t refused, std::int32_t found) {
  platform::MessageBoxRequest box;
  box.owner = owner;
  box.text = std::to_string(refused) + " of the " + std::to_string(found) +
             " records found could not be imported: the server sent them damaged or cut short.";
  box.caption = "Retrieve";
  box.icon = platform::MessageIcon::Warning;
  return box;
}

}  // namespace

void StartAddRetrievedRecords(books::CBookFile& book, const RunLinkPtr& link,
                              std::vector<std::uint8_t> stream, std::int32_t recordCount) {
  if (link->window == nullptr) return;
  RetrievedJob job;
  job.store = &book.Store();
  job.link = link;
  job.stream = std::move(stream);
  job.recordCount = recordCount;
  // Looked up before the worker starts, so that the worker needs only the job and never the book.
  job.rowField = book.FieldOfColumn(1);
  // The book changes from the start: a close now asks to save it.
  link->window->MarkModified();
  book.Workers().Start(
      [job = std::move(job)](std::stop_token stop) { AddRetrievedRecords(job, stop); });
}

RetrievedOutcome AddRetrievedRecords(const RetrievedJob& job, std::stop_token stop) {
  books::RecordStore& store = *job.store;
  // A negative count is taken as zero: the walk is passed over, but the posted begin and end calls
  // still pair up.
  const std::int32_t count = job.recordCount < 0 ? 0 : job.recordCount;
  PostToRunWindow(job.link, [count](RunWindow& window) {
    window.SetRedraw(false);
    window.ProgressBegin(static_cast<std::uint32_t>(count));
  });
  RetrievedOutcome outcome;
  const std::vector<std::uint8_t>& stream = job.stream;
  std::size_t at = 0;
  std::int32_t i = 0;
  bool more = true;
  while (more && i < count && !stop.stop_requested()) {
    std::vector<books::IndexRow> rows;
    {
      std::unique_lock lock(store.Mutex());
      for (int n = 0; n < kBatch && i < count; ++n, ++i) {
        const std::size_t left = stream.size() - at;
        if (left < books::kRecordHeaderSize) {
          more = false;
          break;
        }
        // The 16-bit value at header offset 30 is the length of what follows the header. Checking
        // the sum against the bytes left keeps `at` within the stream, so the subtraction above
        // cannot wrap.
        const std::size_t size =
            books::kRecordHeaderSize + platform::LoadU16(stream.data() + at + 30);
        if (size > left) {
          more = false;
          break;
        }
        const books::RecordId id = store.InsertRawRecord(stream.data() + at, size);
        at += size;
        if (id == 0) {
          ++outcome.skipped;
        } else {
          ++outcome.added;
          rows.push_back(
              {job.rowField < 0 ? std::string() : std::string(store.FieldText(id, job.rowField)),
               id});
        }
        // The break skips the loop's own increment, so i is raised here: if the third of five
        // records uses up the stream, i goes from 2 to 3 and progress shows 3.
        if (at >= stream.size()) {
          more = false;
          ++i;
          break;
        }
      }
    }
    // The lambda is mutable so that it can move its rows on instead of copying them. A batch
    // without rows still advances the progress.
    PostToRunWindow(job.link, [rows = std::move(rows), i](RunWindow& window) mutable {
      if (!rows.empty()) window.InsertRows(std::move(rows));
      window.ProgressStep(static_cast<std::uint32_t>(i));
    });
  }
  // Records the server announced but that did not go in (damaged images, a
  // stream cut short) are not left for the user to find missing.
  const std::int32_t refused = stop.stop_requested() ? 0 : count - outcome.added;
  PostToRunWindow(job.link, [refused, count](RunWindow& window) {
    window.MarkModified();
    window.ProgressEnd();
    window.SetRedraw(true);
    if (refused > 0)
      platform::ShowMessageBox(RecordsNotImportedBox(window.BoxOwner(), refused, count));
  });
  return outcome;
}

}  // namespace config
