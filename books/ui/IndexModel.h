#pragma once
// The item model of a book's index list: the rows of books::IndexRows and the
// book's index columns. Column 0 shows each row's own text; every other cell
// is read from the book's store when the list asks for it. While redrawing is
// off, inserted rows wait and join the list at once when it is switched on;
// during a load a worker orders them in chunks meanwhile.
// User-interface thread only.
//
// Big batches and column sorts are ordered by workers registered with the
// book; the user-interface thread only swaps their results in. A worker owns
// what it orders (the waiting rows, or a copy of the rows' ids) and hands the
// result back through a posted call that finds nothing once the model has
// let go of the book.

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "books/BookFile.h"
#include "books/IndexRows.h"

namespace books::ui {

class IndexModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit IndexModel(QObject* parent = nullptr);
  ~IndexModel() override;

  // The book whose fields and store give the cells (nullptr: none).
  void SetBook(CBookFile* book) { book_ = book; }
  // The book is going: no rows and no cells any more.
  void DetachBook();

  const IndexRows& Rows() const { return rows_; }
  // Selection changes only; rows are changed through the operations below.
  IndexRows& RowsForSelection() { return rows_; }

  // The field shown in a column (0-based), or -1.
  int FieldOfColumn(int column) const;
  int ColumnCount() const { return static_cast<int>(titles_.size()); }
  void InsertColumn(int position, const QString& title);
  void RemoveColumn(int position);
  void SetColumnTitle(int position, const QString& title);

  void SetRedraw(bool on);
  bool Redraw() const { return redraw_; }
  // About how many rows are coming (the loader's estimate): the waiting rows
  // reserve room for them at once instead of growing.
  void ExpectRows(std::uint32_t rows);
  // Inserts rows in the order of their text (waiting while redrawing is off).
  void InsertRows(std::vector<IndexRow> rows);
  // Rows shown plus rows waiting or being ordered.
  std::size_t TotalRowCount() const { return rows_.size() + pending_.size() + orderingCount_; }
  // Whether rows are still being ordered or a column sort is running.
  bool Busy() const { return ordering_ != nullptr || sort_ != nullptr || gather_ != nullptr; }
  // Every row inserted so far is in Rows() when this returns (waits for an
  // ordering worker; its result is ready within one sort of the batch).
  void Settle();
  // Removes the selected rows; their ids in row order.
  std::vector<RecordId> RemoveSelectedRows();
  // Sorts the rows by a field on a worker; a later sort replaces one still
  // running. sorted() follows when the order is in.
  void SortByField(int field, bool dateOrder);
  // The row of oldId becomes a row of newId with the text, in the same place.
  bool ReplaceRow(RecordId oldId, RecordId newId, const std::string& text);
  // The operations of the search, change and verify runs (IndexRows).
  void ClearRows();
  void RemoveRowsInOrder(const std::vector<RecordId>& ids);
  void ReplaceRowIds(const std::vector<IndexRow>& replacements,
                     const std::vector<RecordId>& oldIds);
  // Every row takes the text of field n again and the rows their order.
  void RefreshRowTexts(int field);

  // A flat list: the list lays out every row after each reset, so these
  // answer without the base class's further virtual calls per row.
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // The rows were replaced as a whole (the list's selection was lost; the
  // rows' own selection flags still hold it).
  void rowsReset();
  // Rows changed in place, their number the same: the views repaint what
  // they show. (A dataChanged over every row costs a list a pass over all of
  // them, and a reset a new layout.)
  void rowsRewritten();
  // A column sort's order is in (after rowsRewritten).
  void sorted();

 private:
  struct Link;
  struct Ordering;
  struct SortJob;
  struct Gather;

  void Flush();
  // A worker for the waiting rows, to which they are then handed in chunks.
  void StartOrdering();
  // The waiting rows go to the worker; last: no more follow.
  void HandPending(bool last);
  void DropOrdering();
  // Swaps the ordered rows in (waiting for the worker if need be); flush:
  // rows that arrived meanwhile follow.
  void FinishOrdering(bool flush);
  void StartSort(int field, bool dateOrder);
  void FinishSort(const std::shared_ptr<SortJob>& job, std::vector<std::uint32_t> destinations);
  void CancelSort();
  void ContinueGather();
  // A change of the rows is coming: the order being applied is finished.
  void SettleGather();
  void EndGather();
  // The rows changed (not only their selection): a sort under way is stale.
  void RowsChanged() { ++version_; }
  void ResetWith(const std::function<void()>& change);

  CBookFile* book_ = nullptr;
  std::shared_ptr<Link> link_;
  IndexRows rows_;
  std::vector<IndexRow> pending_;
  std::uint32_t expected_ = 0;
  std::size_t chunkRows_ = 65536;  // handed to the ordering worker at a time
  std::shared_ptr<Ordering> ordering_;
  std::size_t orderingCount_ = 0;  // rows handed to it
  bool orderingOpen_ = false;      // more rows may be handed to it
  std::shared_ptr<SortJob> sort_;
  // A sort asked for while rows were being ordered: field and date order.
  int queuedSortField_ = -1;
  bool queuedSortDates_ = false;
  std::unique_ptr<Gather> gather_;
  std::uint64_t version_ = 0;
  std::vector<QString> titles_;
  bool redraw_ = true;
};

}  // namespace books::ui
