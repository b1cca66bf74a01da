#pragma once
// The rows of a book's index: one per record, holding the record id and the
// text of the first index column, kept in ascending byte order of that text
// as rows are inserted (a column sort then reorders them until the next
// insertion places its row by the text again). Every other cell is read from
// the store when it is shown (IndexCellText). Also the rows' selection and the
// row cursor that label printing walks. User-interface thread only; the
// orders of big batches and of column sorts are worked out off that thread
// (OrderRowsForInsert, ColumnSortOrder) and only swapped in here.

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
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

// The order of a column sort of the rows whose record ids are given in row
// order: entry i is the position in ids of the row that becomes row i (by
// field n, CompareIndexRows; rows that compare equal keep their order). Takes
// the store's shared lock itself in short holds while it reads the texts, and
// sorts copies of them without it. Empty when stop was requested.
std::vector<std::uint32_t> ColumnSortOrder(const RecordStore& store,
                                           const std::vector<RecordId>& ids, int n, bool dateOrder,
                                           std::stop_token stop = {});

class IndexRows {
 public:
  using Row = IndexRow;

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const Row& operator[](std::size_t i) const { return rows_[i]; }
  RecordId Id(std::size_t i) const { return rows_[i].id; }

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
  bool IsSelected(std::size_t i) const { return rows_[i].selected; }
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
  // The rows become these (the same rows in another order, say).
  void Adopt(std::vector<Row> rows);
  // Bytes held, for the benchmarks: the rows and their texts' own storage.
  std::size_t MemoryBytes() const;

 private:
  std::vector<Row> rows_;
  std::size_t selectedCount_ = 0;
};

// The sum of 38 + data length of the records' images (records that are not
// there count nothing). The caller holds the store's lock.
std::uint32_t SelectedImagesSize(const RecordStore& store, const std::vector<RecordId>& ids);

}  // namespace books
