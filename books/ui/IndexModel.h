#pragma once
// The item model of a book's index list: the rows of books::IndexRows and the
// book's index columns. Column 0 shows each row's own text; every other cell
// is read from the book's store when the list asks for it. While redrawing is
// off, inserted rows wait and join the list at once when it is switched on.
// User-interface thread only.

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "books/BookFile.h"
#include "books/IndexRows.h"

namespace books::ui {

class IndexModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit IndexModel(QObject* parent = nullptr);

  // The book whose fields and store give the cells (nullptr: none).
  void SetBook(const CBookFile* book) { book_ = book; }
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

  void SetRedraw(bool on);
  bool Redraw() const { return redraw_; }
  // Inserts rows in the order of their text (waiting while redrawing is off).
  void InsertRows(std::vector<IndexRow> rows);
  // Rows shown plus rows waiting.
  std::size_t TotalRowCount() const { return rows_.size() + pending_.size(); }
  // Removes the selected rows; their ids in row order.
  std::vector<RecordId> RemoveSelectedRows();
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

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // The rows were replaced as a whole (the list's selection was lost; the
  // rows' own selection flags still hold it).
  void rowsReset();

 private:
  void Flush();

  const CBookFile* book_ = nullptr;
  IndexRows rows_;
  std::vector<IndexRow> pending_;
  std::vector<QString> titles_;
  bool redraw_ = true;
};

}  // namespace books::ui
