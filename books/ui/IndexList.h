#pragma once
// The index list of a book's view: rows of cells under column headers,
// selected and moved through a row at a time. A table view underneath: a
// tree view keeps an item of its own for every row and lays all of them out
// again after each change of the rows, which for a book of a million records
// holds the user-interface thread for longer than a frame and costs about
// 40 bytes a row; the table keeps neither.

#include <QHeaderView>
#include <QTableView>

namespace books::ui {

class IndexList : public QTableView {
  Q_OBJECT
 public:
  explicit IndexList(QWidget* parent = nullptr);

  // The column headers.
  QHeaderView* header() const { return horizontalHeader(); }

 protected:
  void changeEvent(QEvent* event) override;
  // Home and End go to the first and last row; Left and Right scroll the
  // columns instead of moving between cells.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

 private:
  void FitRowHeight();
};

}  // namespace books::ui
