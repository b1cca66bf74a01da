#pragma once
// The selection of the index list, kept in the rows' own selection flags
// (books::IndexRows) instead of in ranges: Qt's selection model answers
// every painted cell with a walk over all its ranges and keeps two
// persistent indexes per range, so a selection of a million runs (rows
// pasted or imported among selected ones) stops the window for seconds.
// The list's gestures reach select() as they would reach Qt's model, with
// the same meaning (a Current selection replaces the one before it until
// one without Current commits it); Qt's own ranges stay empty, the list
// paints from the rows (IndexList) and selectedRows() and the like answer
// nothing. User-interface thread only.

#include <QItemSelectionModel>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace books::ui {

class IndexModel;

class RowSelectionModel : public QItemSelectionModel {
  Q_OBJECT
 public:
  explicit RowSelectionModel(IndexModel* model, QObject* parent = nullptr);

  bool IsRowSelected(int row) const;

  void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
  void select(const QItemSelection& selection,
              QItemSelectionModel::SelectionFlags command) override;
  // Deselects every row too.
  void clear() override;
  // The model was reset: the rows keep their selection.
  void reset() override;

  // While this says so, select() leaves the rows alone: what the list does
  // to its selection as rows or columns change under it is not the user's.
  void SetHeld(std::function<bool()> held) { held_ = std::move(held); }

  // The rows' selection was changed directly: the selection being extended
  // (Current) is taken as it stands.
  void Commit();

 signals:
  // The rows' selection changed through select() or clear().
  void rowsSelectionChanged();

 private:
  IndexModel* rows_;
  std::function<bool()> held_;
  // The rows of the selection a Current command may still replace, and
  // what each of them was before it.
  std::vector<std::pair<std::size_t, std::size_t>> current_;
  std::vector<bool> before_;
};

}  // namespace books::ui
