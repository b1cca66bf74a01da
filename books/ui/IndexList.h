#pragma once
// The index list of a book's view: rows of cells under column headers,
// selected and moved through a row at a time. A table view underneath: a
// tree view keeps an item of its own for every row and lays all of them out
// again after each change of the rows, which for a book of a million records
// holds the user-interface thread for longer than a frame and costs about
// 40 bytes a row; the table keeps neither.
//
// With a RowSelectionModel as its selection model the list paints the rows'
// own selection and decides its gestures by it (Qt's ranges stay empty).

#include <QHeaderView>
#include <QTableView>

namespace books::ui {

class IndexList : public QTableView {
  Q_OBJECT
 public:
  explicit IndexList(QWidget* parent = nullptr);

  // The column headers.
  QHeaderView* header() const { return horizontalHeader(); }
  // Whether the row shows selected.
  bool IsRowSelected(int row) const;

 protected:
  void changeEvent(QEvent* event) override;
  // Home and End go to the first and last row; Left and Right scroll the
  // columns instead of moving between cells.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  // What Qt's list does, with whether a row is selected asked of the rows.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void FitRowHeight();

  QPersistentModelIndex pressed_;
  // Whether a Ctrl+drag selects or deselects (what its press did).
  mutable QItemSelectionModel::SelectionFlag ctrlDrag_ = QItemSelectionModel::NoUpdate;
};

}  // namespace books::ui
