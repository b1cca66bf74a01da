#include "books/IndexRows.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "books/IndexCompare.h"

namespace books {
namespace {

bool TextBelow(std::string_view a, std::string_view b) {
  return a < b;
}

bool RowBelow(const IndexRow& a, const IndexRow& b) {
  return TextBefore(a.text, b.text);
}

}  // namespace

std::string IndexCellText(const RecordStore& store, RecordId id, int n) {
  std::string_view text = store.FieldText(id, n);
  text = TextUpToZero(text.substr(0, std::min(text.size(), kMaxCellText)));
  std::string cell(text);
  for (char& c : cell) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return cell;
}

std::string IndexRowText(const RecordStore& store, RecordId id, int n) {
  if (n < 0) return {};
  return std::string(TextUpToZero(store.FieldText(id, n)));
}

std::size_t IndexRows::InsertPosition(std::string_view text) const {
  std::size_t low = 0;
  std::size_t high = rows_.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (TextBelow(RowAt(middle).text, text))
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

std::size_t IndexRows::Insert(IndexRow row) {
  FinishReorder();
  const std::size_t at = InsertPosition(row.text);
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at),
               Row{std::move(row.text), row.id, row.selected});
  if (row.selected) ++selectedCount_;
  return at;
}

void IndexRows::InsertMany(std::vector<IndexRow> rows) {
  OrderRowsForInsert(rows);
  InsertOrdered(std::move(rows));
}

void IndexRows::InsertOrdered(std::vector<IndexRow> ordered) {
  if (ordered.empty()) return;
  FinishReorder();
  for (const Row& row : ordered) selectedCount_ += row.selected ? 1 : 0;
  if (rows_.empty()) {
    rows_ = std::move(ordered);
    return;
  }
  // One by one, each row goes before the rows of equal text already there.
  // Merged by hand: after a column sort the rows are not in text order, and
  // this merge (unlike the standard one) is defined for any order.
  std::vector<Row> merged;
  merged.reserve(rows_.size() + ordered.size());
  std::size_t old = 0;
  for (Row& row : ordered) {
    while (old < rows_.size() && RowBelow(rows_[old], row))
      merged.push_back(std::move(rows_[old++]));
    merged.push_back(std::move(row));
  }
  while (old < rows_.size()) merged.push_back(std::move(rows_[old++]));
  std::vector<Row>().swap(ordered);
  rows_ = std::move(merged);
}

void IndexRows::RemoveRange(std::size_t first, std::size_t count) {
  FinishReorder();
  const auto begin = rows_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = begin + static_cast<std::ptrdiff_t>(count);
  selectedCount_ -= static_cast<std::size_t>(
      std::count_if(begin, end, [](const Row& row) { return row.selected; }));
  rows_.erase(begin, end);
}

void IndexRows::Replace(std::size_t i, IndexRow row) {
  FinishReorder();
  rows_[i].text = std::move(row.text);
  rows_[i].id = row.id;
}

std::vector<RecordId> IndexRows::RemoveSelected() {
  FinishReorder();
  std::vector<RecordId> removed;
  removed.reserve(selectedCount_);
  for (const Row& row : rows_) {
    if (row.selected) removed.push_back(row.id);
  }
  std::erase_if(rows_, [](const Row& row) { return row.selected; });
  selectedCount_ = 0;
  return removed;
}

void IndexRows::Clear() {
  rows_.clear();
  selectedCount_ = 0;
  std::vector<std::uint32_t>().swap(destinations_);
  handRow_ = kNoRow;
  hand_ = {};
}

std::size_t IndexRows::RemoveInOrder(const std::vector<RecordId>& ids) {
  FinishReorder();
  std::size_t next = 0;
  const auto kept = std::remove_if(rows_.begin(), rows_.end(), [&](const Row& row) {
    if (next >= ids.size() || row.id != ids[next]) return false;
    ++next;
    if (row.selected) --selectedCount_;
    return true;
  });
  rows_.erase(kept, rows_.end());
  return next;
}

std::size_t IndexRows::ReplaceIds(const std::vector<IndexRow>& replacements,
                                  const std::vector<RecordId>& oldIds) {
  FinishReorder();
  const std::size_t count = std::min(replacements.size(), oldIds.size());
  std::unordered_map<RecordId, std::size_t> replacementOf;
  replacementOf.reserve(count);
  // The first replacement named for an id wins, as a walk over them would.
  for (std::size_t r = 0; r < count; ++r) replacementOf.try_emplace(oldIds[r], r);
  std::size_t changed = 0;
  for (Row& row : rows_) {
    const auto found = replacementOf.find(row.id);
    if (found == replacementOf.end()) continue;
    row.text = replacements[found->second].text;
    row.id = replacements[found->second].id;
    ++changed;
  }
  return changed;
}

void IndexRows::RefreshTexts(const RecordStore& store, int n) {
  FinishReorder();
  {
    std::shared_lock lock(store.Mutex());
    for (Row& row : rows_) row.text = IndexRowText(store, row.id, n);
  }
  std::stable_sort(rows_.begin(), rows_.end(), RowBelow);
}

std::ptrdiff_t IndexRows::FindById(RecordId id) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (RowAt(i).id == id) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

void IndexRows::Select(std::size_t i, bool selected) {
  Row& row = RowAt(i);
  if (row.selected == selected) return;
  row.selected = selected;
  if (selected)
    ++selectedCount_;
  else
    --selectedCount_;
}

void IndexRows::SelectOnly(std::size_t i) {
  ClearSelection();
  Select(i, true);
}

void IndexRows::ClearSelection() {
  if (selectedCount_ == 0) return;
  for (Row& row : rows_) row.selected = false;
  hand_.selected = false;
  selectedCount_ = 0;
}

std::ptrdiff_t IndexRows::FirstSelected() const {
  if (selectedCount_ == 0) return -1;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (RowAt(i).selected) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

std::vector<RecordId> IndexRows::SelectedIds(std::size_t count) const {
  std::vector<RecordId> ids;
  ids.reserve(std::min(count, selectedCount_));
  for (std::size_t i = 0; i < rows_.size() && ids.size() < count; ++i) {
    if (const Row& row = RowAt(i); row.selected) ids.push_back(row.id);
  }
  return ids;
}

RecordId IndexRows::GetNextRecord(int* cursor, unsigned flags) const {
  const bool selectedOnly = (flags & kNextSelected) != 0;
  std::size_t i = *cursor < 0 ? 0 : static_cast<std::size_t>(*cursor) + 1;
  for (; i < rows_.size(); ++i) {
    if (const Row& row = RowAt(i); !selectedOnly || row.selected) {
      *cursor = static_cast<int>(i);
      return row.id;
    }
  }
  *cursor = -1;
  return -1;
}

namespace {

// The first bytes of a text, big-endian and padded with zeros, so that most
// comparisons of two texts are one comparison of integers.
template <typename Integer>
Integer TextPrefix(std::string_view text) {
  Integer prefix = 0;
  for (std::size_t i = 0; i < sizeof(Integer); ++i) {
    prefix = static_cast<Integer>(prefix << 8);
    if (i < text.size()) prefix |= static_cast<unsigned char>(text[i]);
  }
  return prefix;
}

constexpr std::uint32_t kVisited = 0x80000000u;
// Rows whose keys are read per hold of the store's lock.
constexpr std::size_t kKeysPerHold = 16384;

// Reorders items[0, count) in place so that item i becomes the one at
// source[i]. The sources are used up: each gets kVisited once its place is
// filled.
template <typename T, typename Source>
void Permute(T* items, std::size_t count, Source* source) {
  const auto from = [source](std::size_t i) { return static_cast<std::uint32_t>(source[i]); };
  for (std::size_t i = 0; i < count; ++i) {
    if ((from(i) & kVisited) != 0) continue;
    if (from(i) == i) {
      source[i] |= kVisited;
      continue;
    }
    T first = std::move(items[i]);
    std::size_t at = i;
    for (;;) {
      const std::uint32_t next = from(at);
      source[at] |= kVisited;
      if (next == i) {
        items[at] = std::move(first);
        break;
      }
      items[at] = std::move(items[next]);
      at = next;
    }
  }
}

}  // namespace

namespace {

// Sort keys of a batch: four bytes of the text from the depth reached in the
// high half, the complement of the row number in the low half, so that one
// integer comparison orders by those bytes and then the later row first.
using BatchKey = std::uint64_t;
constexpr std::size_t kFewKeys = 16;

BatchKey MakeBatchKey(std::string_view text, std::size_t depth, std::uint32_t row) {
  const std::string_view rest = depth < text.size() ? text.substr(depth) : "";
  return (BatchKey{TextPrefix<std::uint32_t>(rest)} << 32) | ~row;
}

std::uint32_t KeyRow(BatchKey key) {
  return ~static_cast<std::uint32_t>(key);
}

// From this many keys on, a sort by their four bytes goes a byte at a time.
constexpr std::size_t kRadixKeys = 2048;

// Sorts keys by their high halves (the four bytes), a byte at a time from
// the last: keys of equal bytes keep their order, so that keys in the order
// of their low halves end as a sort of the whole keys leaves them.
void RadixSortBytes(BatchKey* keys, std::size_t count) {
  std::vector<std::array<std::size_t, 256>> counts(4);
  for (auto& c : counts) c.fill(0);
  for (std::size_t i = 0; i < count; ++i) {
    const auto bytes = static_cast<std::uint32_t>(keys[i] >> 32);
    for (int b = 0; b < 4; ++b) ++counts[b][(bytes >> (8 * b)) & 0xFF];
  }
  std::vector<BatchKey> scratch(count);
  BatchKey* from = keys;
  BatchKey* to = scratch.data();
  for (int b = 0; b < 4; ++b) {
    const int shift = 32 + 8 * b;
    if (counts[b][(keys[0] >> shift) & 0xFF] == count) continue;  // one value: nothing moves
    std::size_t at = 0;
    for (std::size_t& c : counts[b]) {
      const std::size_t n = c;
      c = at;
      at += n;
    }
    for (std::size_t i = 0; i < count; ++i) to[counts[b][(from[i] >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys) std::copy(from, from + count, keys);
}

// Orders keys[first, last), whose texts share their first depth bytes: by the
// next four bytes, then each run that ties on them by the bytes after; a few
// keys by their whole texts. Each level reads every text of its run once.
void OrderBatchRun(const IndexRow* rows, std::vector<BatchKey>& keys, std::size_t first,
                   std::size_t last, std::size_t depth) {
  const auto begin = keys.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = keys.begin() + static_cast<std::ptrdiff_t>(last);
  if (last - first <= kFewKeys) {
    std::sort(begin, end, [&rows](BatchKey a, BatchKey b) {
      const int s = rows[KeyRow(a)].text.compare(rows[KeyRow(b)].text);
      return s != 0 ? s < 0 : KeyRow(a) > KeyRow(b);
    });
    return;
  }
  if (depth > 0) {
    for (auto key = begin; key != end; ++key)
      *key = MakeBatchKey(rows[KeyRow(*key)].text, depth, KeyRow(*key));
  }
  if (last - first < kRadixKeys)
    std::sort(begin, end);
  else
    RadixSortBytes(keys.data() + first, last - first);
  for (std::size_t i = first; i < last;) {
    const std::uint32_t bytes = static_cast<std::uint32_t>(keys[i] >> 32);
    std::size_t j = i + 1;
    while (j < last && static_cast<std::uint32_t>(keys[j] >> 32) == bytes) ++j;
    // Texts end at their first zero byte: a run whose four bytes end in
    // zero holds equal texts, already in order.
    if (j - i > 1 && (bytes & 0xFF) != 0) OrderBatchRun(rows, keys, i, j, depth + 4);
    i = j;
  }
}

// OrderRowsForInsert for rows[0, count).
bool OrderRange(IndexRow* rows, std::size_t count, std::stop_token stop) {
  if (count < 2) return true;
  // The later rows first, as a sort of the whole keys would leave ties.
  std::vector<BatchKey> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t row = count - 1 - i;
    keys[i] = MakeBatchKey(rows[row].text, 0, static_cast<std::uint32_t>(row));
  }
  if (stop.stop_requested()) return false;
  OrderBatchRun(rows, keys, 0, keys.size(), 0);
  if (stop.stop_requested()) return false;
  // The low halves become the rows to take, and the record of moved places.
  for (BatchKey& key : keys) key = KeyRow(key);
  Permute(rows, count, keys.data());
  return true;
}

// Rows a merge holds aside at most.
constexpr std::size_t kMergeBuffer = 65536;

// Merges the ordered runs rows[first, middle) and rows[middle, last), the
// second of rows that came later: as one by one insertion would, the later
// of equal texts first. Rows already in their place are left alone; the
// shorter of the rest waits in a buffer.
void MergeRuns(IndexRow* rows, std::size_t first, std::size_t middle, std::size_t last) {
  if (first == middle || middle == last) return;
  // Earlier rows below every later row stay in front; later rows above
  // every earlier row stay at the end.
  first = static_cast<std::size_t>(
      std::lower_bound(rows + first, rows + middle, rows[middle], RowBelow) - rows);
  last = static_cast<std::size_t>(
      std::upper_bound(rows + middle, rows + last, rows[middle - 1], RowBelow) - rows);
  if (first == middle || middle == last) return;
  if (std::min(middle - first, last - middle) > kMergeBuffer) {
    // Too long for the buffer: the middle row of the longer run and where it
    // goes in the other cut both in two; the pieces between swap places and
    // each side is merged on its own.
    std::size_t earlierCut = 0, laterCut = 0;
    if (middle - first >= last - middle) {
      earlierCut = first + (middle - first) / 2;
      laterCut = static_cast<std::size_t>(
          std::upper_bound(rows + middle, rows + last, rows[earlierCut], RowBelow) - rows);
    } else {
      laterCut = middle + (last - middle) / 2;
      earlierCut = static_cast<std::size_t>(
          std::lower_bound(rows + first, rows + middle, rows[laterCut], RowBelow) - rows);
    }
    std::rotate(rows + earlierCut, rows + middle, rows + laterCut);
    const std::size_t between = earlierCut + (laterCut - middle);
    MergeRuns(rows, first, earlierCut, between);
    MergeRuns(rows, between, between + (middle - earlierCut), last);
    return;
  }
  if (last - middle <= middle - first) {
    std::vector<IndexRow> later(std::make_move_iterator(rows + middle),
                                std::make_move_iterator(rows + last));
    // From the back: of equal texts the earlier row goes last.
    std::size_t out = last;
    std::size_t earlier = middle;
    std::size_t next = later.size();
    while (next > 0) {
      if (earlier > first && !RowBelow(rows[earlier - 1], later[next - 1]))
        rows[--out] = std::move(rows[--earlier]);
      else
        rows[--out] = std::move(later[--next]);
    }
    return;
  }
  std::vector<IndexRow> earlier(std::make_move_iterator(rows + first),
                                std::make_move_iterator(rows + middle));
  // From the front: of equal texts the later row goes first.
  std::size_t out = first;
  std::size_t later = middle;
  std::size_t next = 0;
  while (next < earlier.size()) {
    if (later < last && !RowBelow(earlier[next], rows[later]))
      rows[out++] = std::move(rows[later++]);
    else
      rows[out++] = std::move(earlier[next++]);
  }
}

}  // namespace

bool OrderRowsForInsert(std::vector<IndexRow>& rows, std::stop_token stop) {
  return OrderRange(rows.data(), rows.size(), stop);
}

void RowRuns::Add(std::vector<IndexRow> rows) {
  if (rows.empty()) return;
  const std::size_t first = rows_.size();
  if (rows_.empty() && rows.capacity() >= expected_) {
    rows_ = std::move(rows);
  } else {
    const std::size_t wanted = first + rows.size();
    if (wanted > rows_.capacity()) {
      // Room for what is expected, else an eighth more: a doubling vector
      // would hold up to three times the rows while it grows.
      rows_.reserve(std::max(expected_, wanted + wanted / 8));
      expected_ = 0;
    }
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    std::vector<IndexRow>().swap(rows);
  }
  OrderRange(rows_.data() + first, rows_.size() - first, {});
  starts_.push_back(first);
  // Runs of about equal length are merged, so that every row moves about
  // once per doubling of the rows before it.
  while (starts_.size() >= 2) {
    const std::size_t top = starts_.back();
    const std::size_t below = starts_[starts_.size() - 2];
    if (top - below > 2 * (rows_.size() - top)) break;
    MergeTop();
  }
}

void RowRuns::MergeTop() {
  const std::size_t middle = starts_.back();
  starts_.pop_back();
  MergeRuns(rows_.data(), starts_.back(), middle, rows_.size());
}

void RowRuns::MergeAll() {
  while (starts_.size() >= 2) MergeTop();
}

std::vector<IndexRow> RowRuns::Take() {
  MergeAll();
  starts_.clear();
  expected_ = 0;
  return std::move(rows_);
}

std::size_t RowRuns::MemoryBytes() const {
  std::size_t bytes = rows_.capacity() * sizeof(IndexRow);
  for (const IndexRow& row : rows_) bytes += row.text.HeapBytes();
  return bytes;
}

RowOrderWorker::RowOrderWorker(std::size_t expected) : runs_(expected) {}

void RowOrderWorker::Hand(std::vector<IndexRow> rows, bool last) {
  {
    std::lock_guard lock(mutex_);
    if (!rows.empty()) queue_.push_back(std::move(rows));
    last_ = last_ || last;
  }
  changed_.notify_all();
}

void RowOrderWorker::Abandon() {
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
  }
  changed_.notify_all();
}

std::size_t RowOrderWorker::Waiting() const {
  std::lock_guard lock(mutex_);
  std::size_t rows = 0;
  for (const std::vector<IndexRow>& chunk : queue_) rows += chunk.size();
  return rows;
}

bool RowOrderWorker::Run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  bool ordered = false;
  for (;;) {
    changed_.wait(lock, stop, [this] { return !queue_.empty() || last_ || abandoned_; });
    if (stop.stop_requested() || abandoned_) break;
    if (queue_.empty()) {
      lock.unlock();
      runs_.MergeAll();
      lock.lock();
      ordered = true;
      break;
    }
    std::vector<std::vector<IndexRow>> chunks;
    chunks.swap(queue_);
    lock.unlock();
    for (std::vector<IndexRow>& chunk : chunks) runs_.Add(std::move(chunk));
    chunks.clear();
    lock.lock();
    // Nothing more yet: the wait is best spent merging, so that the last
    // rows find one run to join.
    if (queue_.empty() && !last_) {
      lock.unlock();
      runs_.MergeAll();
      lock.lock();
    }
  }
  done_ = true;
  lock.unlock();
  changed_.notify_all();
  return ordered;
}

void RowOrderWorker::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return done_; });
}

bool RowOrderWorker::WaitFor(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, time, [this] { return done_; });
}

std::vector<IndexRow> RowOrderWorker::Take() {
  std::vector<std::vector<IndexRow>> chunks;
  {
    std::lock_guard lock(mutex_);
    chunks.swap(queue_);
  }
  for (std::vector<IndexRow>& chunk : chunks) runs_.Add(std::move(chunk));
  return runs_.Take();
}

namespace {

// Reads of a column sort under the store's shared lock, given up between
// batches of reads so that a writer waits for one batch at most.
class HeldReads {
 public:
  HeldReads(const RecordStore& store, int n, std::stop_token stop)
      : store_(store), lock_(store.Mutex(), std::defer_lock), n_(n), stop_(std::move(stop)) {}
  // The field of a record; valid until the next Breathe or Release.
  std::string_view Text(RecordId id) {
    if (!lock_.owns_lock()) lock_.lock();
    ++reads_;
    return store_.FieldText(id, n_);
  }
  // Where no text read before is in use: lets writers in after a batch;
  // false when stop was requested.
  bool Breathe() {
    if (reads_ >= kKeysPerHold) {
      Release();
      reads_ = 0;
    }
    return !stop_.stop_requested();
  }
  void Release() {
    if (lock_.owns_lock()) lock_.unlock();
  }

 private:
  const RecordStore& store_;
  std::shared_lock<std::shared_mutex> lock_;
  int n_;
  std::stop_token stop_;
  std::size_t reads_ = 0;
};

// A column sort's key: 32 bits of the text's order at a level in the high
// half, the row in the low half, so that sorting the integers orders by the
// key and then by row. Eight bytes a row: the sort of a million rows takes
// 12 MB beside the rows (with the ids it reads by).
using SortKey = std::uint64_t;
constexpr std::uint32_t kEmptyKey = 0xFFFFFFFFu;  // empty cells last
// Runs of equal keys up to this many are ordered by comparing their texts.
constexpr std::size_t kFewRows = 16;

std::uint32_t KeyRank(SortKey key) {
  return static_cast<std::uint32_t>(key >> 32);
}
std::uint32_t SortKeyRow(SortKey key) {
  return static_cast<std::uint32_t>(key);
}

// What a run of rows whose keys are equal still needs.
enum class Tie { kEqual, kDeeper, kCompare };

// Text order, three bytes a level: the bytes from 3 * level (zeros past the
// end) and how many of them the text has. Equal keys with all three bytes
// there go on to the next level; otherwise the texts are equal.
std::uint32_t TextRank(std::string_view text, int level) {
  if (level == 0 && text.empty()) return kEmptyKey;
  const std::size_t from = 3 * static_cast<std::size_t>(level);
  std::uint32_t bytes = 0;
  std::uint32_t present = 0;
  for (std::size_t i = from; i < from + 3; ++i) {
    bytes <<= 8;
    if (i < text.size()) {
      bytes |= static_cast<unsigned char>(text[i]);
      ++present;
    }
  }
  return bytes << 8 | present;
}

Tie TextTie(std::uint32_t rank, int /*level*/) {
  return rank != kEmptyKey && (rank & 0xFF) == 3 ? Tie::kDeeper : Tie::kEqual;
}

// Date order, newest first: level 0 the year, month, day, hour and minute,
// level 1 the second and the length (the longer first). A part too large for
// its bits keeps its largest value with the parts after it zero and a mark,
// so that the key never orders two texts against the full comparison; rows
// of a marked key are compared whole. Level 0 gives empty cells the key of a
// text without any parts; level 1 puts them last.
std::uint32_t Saturated(std::uint32_t value, int bits, bool* capped) {
  const std::uint32_t most = (1u << bits) - 1;
  if (*capped) return 0;
  if (value >= most) {
    *capped = true;
    return most;
  }
  return value;
}

std::uint32_t DateRank(std::string_view text, int level) {
  if (text.empty()) return kEmptyKey;
  const DateTimeParts parts = ParseDateTimeText(text);
  bool capped = false;
  std::uint32_t packed = 0;
  if (level == 0) {
    packed = Saturated(parts.year, 10, &capped);
    packed = packed << 4 | Saturated(parts.month, 4, &capped);
    packed = packed << 6 | Saturated(parts.day, 6, &capped);
    packed = packed << 5 | Saturated(parts.hour, 5, &capped);
    packed = packed << 6 | Saturated(parts.minute, 6, &capped);
  } else {
    packed = Saturated(parts.second, 8, &capped);
    packed = packed << 15 | Saturated(static_cast<std::uint32_t>(text.size()), 15, &capped);
  }
  // A later time, or a longer text, a smaller key.
  return ~(packed << 1 | (capped ? 1u : 0u));
}

Tie DateTie(std::uint32_t rank, int level) {
  if ((~rank & 1) != 0) return Tie::kCompare;
  return level == 0 ? Tie::kDeeper : Tie::kEqual;
}

// An order by levels of 32-bit ranks (a most-significant-first radix sort
// whose digits are read from the store): all rows by level 0, then each run
// of equal ranks that needs it by the next level, few rows or marked runs by
// comparing their whole texts; ties by row.
// compareFew: runs of few rows are ordered by comparing their texts rather
// than by further levels (for texts, whose comparison is cheap).
template <bool compareFew, typename Rank, typename TieOf>
std::vector<std::uint32_t> OrderByLevels(const RecordStore& store, std::vector<RecordId> ids,
                                         int n, bool dateOrder, std::stop_token stop, Rank rank,
                                         TieOf tieOf) {
  const std::size_t count = ids.size();
  HeldReads reads(store, n, stop);
  std::vector<SortKey> keys(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!reads.Breathe()) return {};
    keys[i] = SortKey{rank(reads.Text(ids[i]), 0)} << 32 | i;
  }
  reads.Release();
  std::sort(keys.begin(), keys.end());

  const auto compareWhole = [&](std::size_t first, std::size_t last) {
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(first),
              keys.begin() + static_cast<std::ptrdiff_t>(last), [&](SortKey a, SortKey b) {
                const int s = CompareIndexTexts(reads.Text(ids[SortKeyRow(a)]),
                                                reads.Text(ids[SortKeyRow(b)]), dateOrder);
                return s != 0 ? s < 0 : SortKeyRow(a) < SortKeyRow(b);
              });
  };
  // keys[first, last), whose ranks tie at the level before, by level.
  const auto rekey = [&](std::size_t first, std::size_t last, int level) {
    for (std::size_t i = first; i < last; ++i) {
      if (!reads.Breathe()) return false;
      const std::uint32_t row = SortKeyRow(keys[i]);
      keys[i] = SortKey{rank(reads.Text(ids[row]), level)} << 32 | row;
    }
    if (last - first > kFewRows) reads.Release();
    const auto begin = keys.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = keys.begin() + static_cast<std::ptrdiff_t>(last);
    if (!std::is_sorted(begin, end)) std::sort(begin, end);
    return true;
  };
  // The end of each run of equal ranks from keys[i], up to last.
  const auto runEnd = [&](std::size_t i, std::size_t last) {
    std::size_t j = i + 1;
    while (j < last && KeyRank(keys[j]) == KeyRank(keys[i])) ++j;
    return j;
  };
  struct Run {
    std::size_t first, last;
    int level;
  };
  // Runs of more than kFewRows rows waiting for their next level; fewer are
  // settled at once, so that these are a sixteenth of the rows at most.
  std::vector<Run> runs;
  const auto split = [&](std::size_t first, std::size_t last, int level) {
    for (std::size_t i = first; i < last;) {
      const std::size_t j = runEnd(i, last);
      const Tie tie = j - i > 1 ? tieOf(KeyRank(keys[i]), level) : Tie::kEqual;
      if (tie == Tie::kDeeper && j - i > kFewRows) {
        runs.push_back({i, j, level + 1});
      } else if (tie == Tie::kDeeper && !compareFew) {
        // One level more, then what still ties by comparison.
        if (!rekey(i, j, level + 1)) return false;
        for (std::size_t k = i; k < j;) {
          const std::size_t end = runEnd(k, j);
          if (end - k > 1 && tieOf(KeyRank(keys[k]), level + 1) != Tie::kEqual)
            compareWhole(k, end);
          k = end;
        }
      } else if (tie != Tie::kEqual) {
        compareWhole(i, j);
      }
      if (!reads.Breathe()) return false;
      i = j;
    }
    return true;
  };
  if (!split(0, count, 0)) return {};
  while (!runs.empty()) {
    const Run run = runs.back();
    runs.pop_back();
    if (!rekey(run.first, run.last, run.level) || !split(run.first, run.last, run.level))
      return {};
  }
  reads.Release();
  if (stop.stop_requested()) return {};
  std::vector<RecordId>().swap(ids);
  std::vector<std::uint32_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = SortKeyRow(keys[i]);
  return order;
}

}  // namespace

std::vector<std::uint32_t> ColumnSortOrder(const RecordStore& store, std::vector<RecordId> ids,
                                           int n, bool dateOrder, std::stop_token stop) {
  if (dateOrder)
    return OrderByLevels<false>(store, std::move(ids), n, true, std::move(stop), DateRank, DateTie);
  return OrderByLevels<true>(store, std::move(ids), n, false, std::move(stop), TextRank, TextTie);
}

std::vector<std::uint32_t> OrderDestinations(std::vector<std::uint32_t> order) {
  std::vector<std::uint32_t> destinations(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) destinations[order[i]] = static_cast<std::uint32_t>(i);
  return destinations;
}

void IndexRows::SortByField(const RecordStore& store, int n, bool dateOrder) {
  ApplyOrder(ColumnSortOrder(store, Ids(), n, dateOrder));
}

std::vector<RecordId> IndexRows::Ids() const {
  std::vector<RecordId> ids(rows_.size());
  for (std::size_t i = 0; i < rows_.size(); ++i) ids[i] = RowAt(i).id;
  return ids;
}

void IndexRows::ApplyOrder(std::vector<std::uint32_t> order) {
  if (order.size() != rows_.size()) return;
  FinishReorder();
  Permute(rows_.data(), rows_.size(), order.data());
}

void IndexRows::BeginReorder(std::vector<std::uint32_t> destinations) {
  FinishReorder();
  if (destinations.size() != rows_.size() || rows_.size() >= kMoved) return;
  destinations_ = std::move(destinations);
  reorderNext_ = 0;
  handRow_ = kNoRow;
}

bool IndexRows::ContinueReorder(std::size_t moves) {
  if (destinations_.empty()) return true;
  std::vector<std::uint32_t>& to = destinations_;
  for (; moves > 0; --moves) {
    if (handRow_ == kNoRow) {
      while (reorderNext_ < to.size() && (to[reorderNext_] & kMoved) != 0) ++reorderNext_;
      if (reorderNext_ == to.size()) break;
      const std::size_t i = reorderNext_;
      if (to[i] == i) {
        to[i] |= kMoved;
        continue;
      }
      // A new cycle: its first row is taken up, leaving its place empty.
      hand_ = std::move(rows_[i]);
      handRow_ = cycleStart_ = i;
    }
    const std::size_t target = to[handRow_];
    to[handRow_] |= kMoved;
    if (target == cycleStart_) {
      rows_[target] = std::move(hand_);
      handRow_ = kNoRow;
    } else {
      std::swap(rows_[target], hand_);
      handRow_ = target;
    }
  }
  if (handRow_ != kNoRow || reorderNext_ < to.size()) return false;
  std::vector<std::uint32_t>().swap(destinations_);
  hand_ = {};
  return true;
}

std::size_t IndexRows::MemoryBytes() const {
  std::size_t bytes = (rows_.capacity() + 1) * sizeof(Row) +
                      destinations_.capacity() * sizeof(std::uint32_t);
  for (const Row& row : rows_) bytes += row.text.HeapBytes();
  return bytes + hand_.text.HeapBytes();
}

std::uint32_t SelectedImagesSize(const RecordStore& store, const std::vector<RecordId>& ids) {
  std::uint32_t total = 0;
  for (RecordId id : ids) {
    if (const std::uint8_t* image = store.RecordData(id))
      total += static_cast<std::uint32_t>(kRecordHeaderSize + ImageDataLength(image));
  }
  return total;
}

}  // namespace books
