#include "books/IndexRows.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "books/IndexCompare.h"

namespace books {
namespace {

bool TextBelow(const std::string& a, const std::string& b) {
  return a < b;
}

}  // namespace

std::string IndexCellText(const RecordStore& store, RecordId id, int n) {
  std::string_view text = store.FieldText(id, n);
  text = text.substr(0, std::min(text.size(), kMaxCellText));
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  std::string cell(text);
  for (char& c : cell) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return cell;
}

std::string IndexRowText(const RecordStore& store, RecordId id, int n) {
  if (n < 0) return {};
  const std::string_view text = store.FieldText(id, n);
  return std::string(text.substr(0, text.find('\0')));
}

std::size_t IndexRows::InsertPosition(const std::string& text) const {
  std::size_t low = 0;
  std::size_t high = rows_.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (TextBelow(rows_[middle].text, text))
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

std::size_t IndexRows::Insert(IndexRow row) {
  const std::size_t at = InsertPosition(row.text);
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at),
               Row{std::move(row.text), row.id, row.selected});
  if (row.selected) ++selectedCount_;
  return at;
}

void IndexRows::InsertMany(std::vector<IndexRow> rows) {
  if (rows.empty()) return;
  // One by one, each row goes before the rows of equal text, the last
  // inserted first: so the batch is taken in reverse, stably sorted, and put
  // in front of the equal rows already there.
  std::vector<Row> added;
  added.reserve(rows.size());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (it->selected) ++selectedCount_;
    added.push_back(Row{std::move(it->text), it->id, it->selected});
  }
  std::stable_sort(added.begin(), added.end(),
                   [](const Row& a, const Row& b) { return TextBelow(a.text, b.text); });
  // Merged by hand: after a column sort the rows are not in text order, and
  // this merge (unlike the standard one) is defined for any order.
  std::vector<Row> merged;
  merged.reserve(rows_.size() + added.size());
  std::size_t old = 0;
  for (Row& row : added) {
    while (old < rows_.size() && TextBelow(rows_[old].text, row.text))
      merged.push_back(std::move(rows_[old++]));
    merged.push_back(std::move(row));
  }
  while (old < rows_.size()) merged.push_back(std::move(rows_[old++]));
  rows_ = std::move(merged);
}

void IndexRows::RemoveRange(std::size_t first, std::size_t count) {
  const auto begin = rows_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = begin + static_cast<std::ptrdiff_t>(count);
  selectedCount_ -= static_cast<std::size_t>(
      std::count_if(begin, end, [](const Row& row) { return row.selected; }));
  rows_.erase(begin, end);
}

void IndexRows::Replace(std::size_t i, IndexRow row) {
  rows_[i].text = std::move(row.text);
  rows_[i].id = row.id;
}

std::vector<RecordId> IndexRows::RemoveSelected() {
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
}

std::size_t IndexRows::RemoveInOrder(const std::vector<RecordId>& ids) {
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
  {
    std::shared_lock lock(store.Mutex());
    for (Row& row : rows_) row.text = IndexRowText(store, row.id, n);
  }
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const Row& a, const Row& b) { return TextBelow(a.text, b.text); });
}

std::ptrdiff_t IndexRows::FindById(RecordId id) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id == id) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

void IndexRows::Select(std::size_t i, bool selected) {
  if (rows_[i].selected == selected) return;
  rows_[i].selected = selected;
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
  selectedCount_ = 0;
}

std::ptrdiff_t IndexRows::FirstSelected() const {
  if (selectedCount_ == 0) return -1;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].selected) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

std::vector<RecordId> IndexRows::SelectedIds(std::size_t count) const {
  std::vector<RecordId> ids;
  ids.reserve(std::min(count, selectedCount_));
  for (std::size_t i = 0; i < rows_.size() && ids.size() < count; ++i) {
    if (rows_[i].selected) ids.push_back(rows_[i].id);
  }
  return ids;
}

RecordId IndexRows::GetNextRecord(int* cursor, unsigned flags) const {
  const bool selectedOnly = (flags & kNextSelected) != 0;
  std::size_t i = *cursor < 0 ? 0 : static_cast<std::size_t>(*cursor) + 1;
  for (; i < rows_.size(); ++i) {
    if (!selectedOnly || rows_[i].selected) {
      *cursor = static_cast<int>(i);
      return rows_[i].id;
    }
  }
  *cursor = -1;
  return -1;
}

namespace {

// The first eight bytes of a text, big-endian, so that most comparisons of two
// texts are one comparison of integers.
std::uint64_t TextPrefix(std::string_view text) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    prefix <<= 8;
    if (i < text.size()) prefix |= static_cast<unsigned char>(text[i]);
  }
  return prefix;
}

}  // namespace

void IndexRows::SortByField(const RecordStore& store, int n, bool dateOrder) {
  const std::size_t count = rows_.size();
  std::vector<std::uint32_t> order(count);
  // The comparison's keys are taken once per row and sorted in place, so that
  // the sort itself neither looks records up nor parses dates again; the row
  // number breaks ties, which keeps equal rows in their order.
  std::shared_lock lock(store.Mutex());
  if (dateOrder) {
    struct Key {
      DateTimeParts parts;
      std::uint32_t length;  // 0 = empty
      std::uint32_t row;
    };
    std::vector<Key> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view text = store.FieldText(rows_[i].id, n);
      keys[i] = Key{text.empty() ? DateTimeParts{} : ParseDateTimeText(text),
                    static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(i)};
    }
    lock.unlock();
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      if ((a.length == 0) != (b.length == 0)) return b.length == 0;
      if (a.length != 0) {
        if (a.parts != b.parts) return a.parts > b.parts;
        if (a.length != b.length) return a.length > b.length;
      }
      return a.row < b.row;
    });
    for (std::size_t i = 0; i < count; ++i) order[i] = keys[i].row;
  } else {
    struct Key {
      std::uint64_t prefix;
      const char* text;
      std::uint32_t length;
      std::uint32_t row;
    };
    std::vector<Key> keys(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view text = store.FieldText(rows_[i].id, n);
      keys[i] = Key{TextPrefix(text), text.data(), static_cast<std::uint32_t>(text.size()),
                    static_cast<std::uint32_t>(i)};
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
      if ((a.length == 0) != (b.length == 0)) return b.length == 0;
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      const int s = CompareIndexTexts({a.text, a.length}, {b.text, b.length}, false);
      return s != 0 ? s < 0 : a.row < b.row;
    });
    lock.unlock();
    for (std::size_t i = 0; i < count; ++i) order[i] = keys[i].row;
  }
  std::vector<Row> sorted;
  sorted.reserve(count);
  for (std::uint32_t i : order) sorted.push_back(std::move(rows_[i]));
  rows_ = std::move(sorted);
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
