#pragma once
// The rows of a book's index: one per record, holding the record id and the
// text of the first index column, kept in ascending byte order of that text
// as rows are inserted (a column sort then reorders them until the next
// insertion places its row by the text again). Every other cell is read from
// the store when it is shown (IndexCellText). Also the rows' selection and the
// row cursor that label printing walks. User-interface thread only; the
// orders of big batches and of column sorts are worked out off that thread
// (OrderRowsForInsert, ColumnSortOrder): a batch is swapped in here, a
// sort's order applied in place a slice at a time (BeginReorder).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "books/BookWindow.h"
#include "books/RecordStore.h"

namespace books {

// The cell texts the index shows: at most this many characters.
inline constexpr std::size_t kMaxCellText = 259;

// Flags of GetNextRecord.
inline constexpr unsigned kNextSelected = 0x8000;  // the next selected row
inline constexpr unsigned kNextBelow = 4;          // the next row

// The text of one cell: field n of the record, as a terminated text of at most
// 259 characters (for field 29 the raw links area, which ends at its first
// zero byte); control characters become blanks so that raw bytes cannot upset
// the list. Empty when the record is not there. The caller holds the store's
// lock (shared is enough).
std::string IndexCellText(const RecordStore& store, RecordId id, int n);

// The text a row of the record takes when field n is index column 1: the
// field up to its first zero byte; empty for n < 0 or a record not there.
// The caller holds the store's lock (shared is enough).
std::string IndexRowText(const RecordStore& store, RecordId id, int n);

// Puts a batch of rows, given in the order they arrive, into the order that
// inserting them one by one gives among themselves: ascending byte order of
// the text, rows of equal text the later first. In place, needing 8 bytes per
// row beside the rows. False when stop was requested (the rows are then in
// some order).
bool OrderRowsForInsert(std::vector<IndexRow>& rows, std::stop_token stop = {});

// Rows that arrive in chunks, put in order as they come: each chunk becomes
// an ordered run and runs of about equal length are merged; MergeAll, run
// while waiting for the next chunk, leaves one run, so that when the last
// chunk is in, what is left is about one merge into the rows before it. The
// rows end in the order OrderRowsForInsert gives all of them in the order
// they came. Beside the rows it needs room for 65536 of them while it
// merges, and 8 bytes per row of one chunk while it orders it.
class RowRuns {
 public:
  // About how many rows are coming: room for them is made at once.
  explicit RowRuns(std::size_t expected = 0) : expected_(expected) {}

  // Rows that came after every row added before, in the order they came.
  void Add(std::vector<IndexRow> rows);
  // Merges the runs into one.
  void MergeAll();
  std::size_t size() const { return rows_.size(); }
  // Every row added, in order.
  std::vector<IndexRow> Take();
  // Bytes held, for the benchmarks.
  std::size_t MemoryBytes() const;

 private:
  void MergeTop();

  std::vector<IndexRow> rows_;
  std::vector<std::size_t> starts_;  // of the runs, the last one's last
  std::size_t expected_;
};

// A batch of rows ordered on a worker while the rest of it is still coming:
// one thread hands the rows over in chunks, in the order they came; the
// worker (Run) makes them into runs as they come (RowRuns).
class RowOrderWorker {
 public:
  explicit RowOrderWorker(std::size_t expected = 0);

  // Rows that came after every row handed before; last: no more follow.
  void Hand(std::vector<IndexRow> rows, bool last);
  // Nobody wants the rows any more: the worker returns soon.
  void Abandon();
  // Rows handed over that the worker has not taken up yet.
  std::size_t Waiting() const;
  // The worker: true once the last rows are in and every row is ordered,
  // false when stopped or abandoned first.
  bool Run(std::stop_token stop);
  // Waits until Run has returned (Run must have been started).
  void Wait();
  // The same for at most the time given: whether Run has returned.
  bool WaitFor(std::chrono::milliseconds time);
  // After Run has returned: every row handed over, in order (what the worker
  // left undone is done here).
  std::vector<IndexRow> Take();

 private:
  mutable std::mutex mutex_;
  std::condition_variable_any changed_;
  std::vector<std::vector<IndexRow>> queue_;  // under mutex_
  bool last_ = false;                         // under mutex_
  bool abandoned_ = false;                    // under mutex_
  bool done_ = false;                         // under mutex_
  RowRuns runs_;                              // the worker's while it runs
};

// The order of a column sort of the rows whose record ids are given in row
// order: entry i is the position in ids of the row that becomes row i (by
// field n, CompareIndexRows; rows that compare equal keep their order). Takes
// the store's shared lock itself in short holds while it reads the texts,
// and sorts keys of a few bytes of them without it, reading further bytes
// only for rows that tie: beside the ids it needs 8 bytes a row. Empty when
// stop was requested.
std::vector<std::uint32_t> ColumnSortOrder(const RecordStore& store, std::vector<RecordId> ids,
                                           int n, bool dateOrder, std::stop_token stop = {});
// Where each row goes in an order: entry order[i] is i.
std::vector<std::uint32_t> OrderDestinations(std::vector<std::uint32_t> order);

class IndexRows {
 public:
  using Row = IndexRow;

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const Row& operator[](std::size_t i) const { return RowAt(i); }
  RecordId Id(std::size_t i) const { return RowAt(i).id; }

  // Where Insert puts a row of this text: before the first row whose text is
  // not below it (found by halving, so also defined after a column sort).
  std::size_t InsertPosition(std::string_view text) const;
  // Inserts one row there (selected when the row says so); returns its
  // position.
  std::size_t Insert(IndexRow row);
  // Inserts many rows at once, with the result of inserting them one by one.
  void InsertMany(std::vector<IndexRow> rows);
  // The same for rows that OrderRowsForInsert has put in order: a merge, or
  // for an empty index only a swap.
  void InsertOrdered(std::vector<IndexRow> ordered);
  void RemoveAt(std::size_t i) { RemoveRange(i, 1); }
  void RemoveRange(std::size_t first, std::size_t count);
  // Row i gets another record and text, keeping its selection.
  void Replace(std::size_t i, IndexRow row);
  // Removes the selected rows; returns their ids in row order.
  std::vector<RecordId> RemoveSelected();
  void Clear();
  // Walking the rows from the top, removes a row when its id is the next id
  // of ids (ids in row order, as an earlier walk found them); how many went.
  std::size_t RemoveInOrder(const std::vector<RecordId>& ids);
  // Every row of oldIds[r] takes the id and text of replacements[r] in its
  // place, keeping its selection; how many rows changed.
  std::size_t ReplaceIds(const std::vector<IndexRow>& replacements,
                         const std::vector<RecordId>& oldIds);
  // Each row takes field n's text again (IndexRowText) and the rows take the
  // order of their texts; rows of equal text keep their order and every row
  // its selection. Holds the store's shared lock while it reads.
  void RefreshTexts(const RecordStore& store, int n);

  // The row of a record id, or -1.
  std::ptrdiff_t FindById(RecordId id) const;

  void Select(std::size_t i, bool selected);
  void SelectOnly(std::size_t i);
  void ClearSelection();
  bool IsSelected(std::size_t i) const { return RowAt(i).selected; }
  std::size_t SelectedCount() const { return selectedCount_; }
  // The first selected row, or -1.
  std::ptrdiff_t FirstSelected() const;
  // The record ids of the first count selected rows, in row order.
  std::vector<RecordId> SelectedIds(std::size_t count = SIZE_MAX) const;

  // The record id of the next row after *cursor (-1: from the top): with
  // kNextSelected the next selected row, else the next row. The cursor moves
  // to that row; -1 (and a cursor of -1) when there is none.
  RecordId GetNextRecord(int* cursor, unsigned flags) const;

  // Sorts by field n of the records (CompareIndexRows); rows that compare
  // equal keep their order. Takes the store's shared lock while it reads.
  void SortByField(const RecordStore& store, int n, bool dateOrder);
  // The record ids of every row, in row order.
  std::vector<RecordId> Ids() const;
  // Row i becomes the row that was at order[i] (a permutation of the rows,
  // as ColumnSortOrder gives it); in place.
  void ApplyOrder(std::vector<std::uint32_t> order);
  // Moves the rows into another order in place, some moves at a time: row i
  // goes to destinations[i] (a permutation of the rows, OrderDestinations).
  // Until the last move every read and every selection change sees the rows
  // in their old order; any other change first makes the remaining moves.
  // Clear drops the reorder with the rows.
  void BeginReorder(std::vector<std::uint32_t> destinations);
  // Makes about moves more moves; true once the rows are in their new order.
  bool ContinueReorder(std::size_t moves);
  void FinishReorder() { ContinueReorder(SIZE_MAX); }
  bool Reordering() const { return !destinations_.empty(); }

  // Bytes held, for the benchmarks: the rows and their texts' own storage.
  std::size_t MemoryBytes() const;

 private:
  static constexpr std::uint32_t kMoved = 0x80000000u;
  static constexpr std::size_t kNoRow = SIZE_MAX;

  // Where old row i is while a reorder is under way.
  const Row& RowAt(std::size_t i) const {
    if (destinations_.empty()) return rows_[i];
    const std::uint32_t to = destinations_[i];
    if ((to & kMoved) != 0) return rows_[to & ~kMoved];
    return i == handRow_ ? hand_ : rows_[i];
  }
  Row& RowAt(std::size_t i) { return const_cast<Row&>(std::as_const(*this).RowAt(i)); }

  std::vector<Row> rows_;
  std::size_t selectedCount_ = 0;
  // A reorder: each old row's destination, kMoved once it is there. The
  // cycle of moves under way took up the row of handRow_ into hand_; the
  // place of cycleStart_ is then empty until the cycle closes on it.
  std::vector<std::uint32_t> destinations_;
  std::size_t reorderNext_ = 0;
  std::size_t cycleStart_ = 0;
  std::size_t handRow_ = kNoRow;
  Row hand_;
};

// The sum of 38 + data length of the records' images (records that are not
// there count nothing). The caller holds the store's lock.
std::uint32_t SelectedImagesSize(const RecordStore& store, const std::vector<RecordId>& ids);

}  // namespace books
