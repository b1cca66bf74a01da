#include "config/ChangeRun.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "config/FieldMatch.h"
#include "config/WorkerConfirm.h"
#include "resources/StringTable.h"

namespace config {
namespace {

// Records walked per hold of the store's lock (taken alone: the run changes
// the store).
constexpr int kChangeBatch = 1024;
// Records only read per hold of the lock (the chain's predecessors, the rows
// of the changed records): a million of them in one hold would keep the
// window from painting for as long.
constexpr std::uint32_t kReadBatch = 16384;

constexpr std::string_view kMatchLine = "Record match on field : ";
constexpr std::string_view kChangedTo = "' will be changed to '";
constexpr std::string_view kQuestionLine = "Do you want to change this record ?";
constexpr std::string_view kEllipsis = "...";

std::string CutText(std::string_view text, std::size_t room) {
  if (text.size() <= room) return std::string(text);
  if (room <= kEllipsis.size()) return std::string(kEllipsis.substr(0, room));
  return std::string(text.substr(0, room - kEllipsis.size())) + std::string(kEllipsis);
}

// The predecessor of every record in the chain, kept up to date as the run
// replaces records, so that a delete never walks the chain from its head.
// Other threads may change the chain between the run's lock batches: a stale
// entry is only a hint that the store checks, falling back to its walk.
class Predecessors {
 public:
  // lock holds the store's lock and is let go between batches of the walk.
  Predecessors(books::RecordStore& store, std::unique_lock<std::shared_mutex>& lock) {
    books::ChainCursor cursor(store, store.Head());
    books::RecordId previous = 0;
    std::uint32_t steps = 0;
    for (books::RecordId id = cursor.Position(); store.RecordData(id) != nullptr;
         id = cursor.Position()) {
      if (++steps > store.RecordCount()) break;  // a looped chain
      Set(id, previous);
      previous = id;
      cursor.Advance();
      if (steps % kReadBatch == 0) books::PauseExclusiveHold(lock);
    }
  }
  books::RecordId Of(books::RecordId id) const {
    const auto i = static_cast<std::size_t>(id);
    return i < previous_.size() ? previous_[i] : 0;
  }
  void Set(books::RecordId id, books::RecordId previous) {
    const auto i = static_cast<std::size_t>(id);
    if (i >= previous_.size()) previous_.resize(std::max<std::size_t>(i + 1, previous_.size() * 2));
    previous_[i] = previous;
  }

 private:
  std::vector<books::RecordId> previous_;
};

// Ids in the order they were added, each once.
class IdList {
 public:
  explicit IdList(std::size_t expected) { ids_.reserve(expected); }
  void Add(books::RecordId id) {
    const auto i = static_cast<std::size_t>(id);
    if (i >= present_.size()) present_.resize(std::max<std::size_t>(i + 1, present_.size() * 2));
    if (present_[i]) return;
    present_[i] = true;
    ids_.push_back(id);
  }
  const std::vector<books::RecordId>& Ids() const { return ids_; }

 private:
  std::vector<books::RecordId> ids_;
  std::vector<bool> present_;
};

}  // namespace

std::string ChangeConfirmText(std::string_view fieldName, std::string_view before,
                              std::string_view after) {
  const std::size_t fixed = kMatchLine.size() + fieldName.size() + 1 + 1 + kChangedTo.size() + 1 +
                            1 + kQuestionLine.size();
  const std::size_t room = fixed < kMaxConfirmText ? kMaxConfirmText - fixed : 0;
  std::size_t roomBefore = room / 2;
  std::size_t roomAfter = room - roomBefore;
  // What one text leaves unused goes to the other.
  if (before.size() < roomBefore) {
    roomAfter += roomBefore - before.size();
    roomBefore = before.size();
  } else if (after.size() < roomAfter) {
    roomBefore += roomAfter - after.size();
    roomAfter = after.size();
  }
  std::string text;
  text.reserve(kMaxConfirmText);
  text.append(kMatchLine).append(fieldName).append("\n'");
  text.append(CutText(before, roomBefore)).append(kChangedTo).append(CutText(after, roomAfter));
  text.append("'\n").append(kQuestionLine);
  return text;
}

void StartChange(books::CBookFile& book, const RunLinkPtr& link, const ChangeOptions& options) {
  RunWindow* window = link->window;
  if (window == nullptr) return;
  ChangeJob job;
  job.store = &book.Store();
  job.link = link;
  job.options = options;
  job.rowField = book.FieldOfColumn(1);
  job.lastUpdateField = book.FindLastUpdateField();
  for (int k = 0; k < books::kFieldCount; ++k) job.fieldNames[k] = book.GetFieldName(k);
  if (options.scope == ChangeScope::IndexRows) job.rows = window->RowIds();
  if (options.scope == ChangeScope::SelectedRows) job.rows = window->SelectedRowIds();
  job.boxOwner = window->BoxOwner();
  book.Workers().Start(
      [job = std::move(job)](std::stop_token stop) { ChangeRecordsThread(job, stop); });
}

ChangeResult ChangeRecordsThread(const ChangeJob& job, std::stop_token stop) {
  books::RecordStore& store = *job.store;
  const ChangeOptions& options = job.options;
  ChangeResult result;
  const std::vector<int> fields = SelectedFields(options.fields);

  std::unique_lock lock(store.Mutex());
  const std::uint32_t total = store.RecordCount();
  Predecessors predecessors(store, lock);
  IdList changedIds(total);
  std::vector<books::RecordId> replacedOld;  // old id of each replaced record
  std::vector<books::RecordId> replacedNew;
  lock.unlock();
  PostToRunWindow(job.link, [total](RunWindow& window) {
    window.ProgressBegin(total);
    window.SetRedraw(false);
  });
  lock.lock();

  auto buffer = books::NewRecordBuffer();
  const bool walkChain = options.scope == ChangeScope::AllRecords;
  // The chain's position follows records that other threads delete between
  // batches, and this run's own deletes move it to the successor as the
  // chain stood before the replacement.
  books::ChainCursor cursor(store, walkChain ? store.Head() : 0);
  std::size_t nextRow = 0;
  std::uint32_t walked = 0;
  int inBatch = 0;

  // Replaces the record; false when the store refused (the record is kept).
  auto replace = [&](books::RecordId id) {
    const std::uint8_t* image = store.RecordData(id);
    const books::RecordId next = books::ImageNextId(image);
    const bool wasHead = store.Head() == id;
    std::vector<std::uint8_t> kept(
        image, image + books::kRecordHeaderSize + books::ImageDataLength(image));
    if (!store.DeleteRecord(id, predecessors.Of(id))) return false;
    if (next != 0) predecessors.Set(next, wasHead ? 0 : predecessors.Of(id));
    const books::RecordId oldHead = store.Head();
    const books::RecordId added = store.AddRecord(buffer.get());
    if (added == 0) {
      // No memory for the changed record: put the old one back.
      const books::RecordId back = store.InsertRawRecord(kept.data(), kept.size());
      if (back != 0 && oldHead != 0) predecessors.Set(oldHead, back);
      if (back != 0) predecessors.Set(back, 0);
      return false;
    }
    if (oldHead != 0) predecessors.Set(oldHead, added);
    predecessors.Set(added, 0);
    changedIds.Add(added);
    replacedOld.push_back(id);
    replacedNew.push_back(added);
    ++result.changed;
    return true;
  };

  // Whether the changed buffer still packs into a record, with the stamp
  // that the add writes.
  auto fits = [&]() {
    std::size_t length = books::RecordBufferLength(buffer.get());
    if (job.lastUpdateField >= 0) {
      length -= books::BufferFieldText(*buffer, job.lastUpdateField).size();
      length += books::RecordDateStamp().size();
    }
    return length <= books::kMaxDataLength;
  };

  while (!stop.stop_requested()) {
    books::RecordId id = 0;
    if (walkChain) {
      id = cursor.Position();
    } else if (nextRow < job.rows.size()) {
      id = job.rows[nextRow];
    }
    const std::uint8_t* image = store.RecordData(id);
    if (image == nullptr) break;
    ++walked;

    int matched = -1;
    for (int k : fields) {
      if (MatchFieldText(options.findText, RunFieldText(image, k))) {
        matched = k;
        break;
      }
    }
    if (matched >= 0) {
      store.ReadRecord(id, buffer.get());
      const std::string before(BufferRunFieldText(*buffer, matched));
      const ReplaceOutcome outcome =
          ReplaceFieldText(buffer.get(), matched, options.findText, options.replacement);
      bool change = false;
      if (outcome == ReplaceOutcome::TooLong || !fits()) {
        ++result.skipped;
      } else if (!options.confirm) {
        change = true;
      } else {
        // Ask without holding the store: the user-interface thread reads it.
        const std::vector<std::uint8_t> asked(
            image, image + books::kRecordHeaderSize + books::ImageDataLength(image));
        platform::MessageBoxRequest box;
        box.owner = job.boxOwner;
        box.text = ChangeConfirmText(job.fieldNames[matched], before,
                                     BufferRunFieldText(*buffer, matched));
        box.caption = "Change";
        box.icon = platform::MessageIcon::Question;
        box.buttons = platform::MessageButtons::YesNoCancel;
        lock.unlock();
        const int answer = AskFromWorker(box, stop);
        lock.lock();
        if (answer == platform::IDCANCEL) {
          result.cancelled = true;
          break;
        }
        // A record changed by someone else meanwhile is left alone.
        const std::uint8_t* now = store.RecordData(id);
        change = answer == platform::IDYES && now != nullptr &&
                 std::equal(asked.begin(), asked.end(), now);
      }
      if (change && !replace(id)) ++result.skipped;
    }
    // A replaced record (or one deleted meanwhile) has already moved the
    // chain's position on to its successor.
    if (!walkChain) {
      ++nextRow;
    } else if (cursor.Position() == id) {
      cursor.Advance();
    }
    if (++inBatch == kChangeBatch) {
      inBatch = 0;
      PostToRunWindow(job.link, [walked](RunWindow& window) { window.ProgressStep(walked); });
      books::PauseExclusiveHold(lock);
    }
  }

  // The index: exactly the changed records after a completed run; after
  // Cancel the rows stay, those of replaced records now naming the new ids.
  std::vector<books::IndexRow> rows;
  const bool stopped = stop.stop_requested();
  if (!stopped && result.changed > 0) {
    const std::vector<books::RecordId>& ids = result.cancelled ? replacedNew : changedIds.Ids();
    rows.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i != 0 && i % kReadBatch == 0) books::PauseExclusiveHold(lock);
      // A record deleted by someone else between batches has no row.
      const std::uint8_t* image = store.RecordData(ids[i]);
      if (image == nullptr) continue;
      rows.push_back({job.rowField < 0 ? std::string_view() : RunFieldText(image, job.rowField),
                      ids[i]});
    }
  }
  lock.unlock();

  if (!stopped) {
    if (result.changed == 0 && !result.cancelled) {
      platform::MessageBoxRequest box;
      box.owner = job.boxOwner;
      box.text = "No matching records to change.";
      box.caption = "Change";
      box.icon = platform::MessageIcon::Question;
      TellFromWorker(box);
    } else if (result.changed > 0 && !result.cancelled) {
      PostToRunWindow(job.link, [rows = std::move(rows)](RunWindow& window) mutable {
        window.MarkModified();
        window.ClearRows();
        window.InsertRows(std::move(rows));
      });
    } else if (result.changed > 0) {
      PostToRunWindow(job.link, [rows = std::move(rows), old = replacedOld](RunWindow& window) {
        window.MarkModified();
        window.ReplaceRowIds(rows, old);
      });
    }
  } else if (result.changed > 0) {
    // The book is closing: it must still know that it holds changes.
    PostToRunWindow(job.link, [](RunWindow& window) { window.MarkModified(); });
  }
  PostToRunWindow(job.link, [skipped = result.skipped](RunWindow& window) {
    window.ProgressEnd();
    window.SetRedraw(true);
    window.FocusFrame();
    if (skipped > 0) {
      window.SetStatusText(StringId::kRecordsNotChanged, skipped);
    } else {
      window.SetStatusText(StringId::kRecordsIndexed, window.RowCount());
    }
  });
  return result;
}

}  // namespace config
