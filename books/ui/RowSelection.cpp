/*
 * Writes selection commands straight into the rows' own flags and remembers enough to take the
 * latest one back. select() turns Qt's ranges into merged row runs, undoes the previous runs when
 * a Current command replaces them, then applies the new runs while recording what each row was.
 * current_ and before_ belong together: before_ holds one flag per row of current_, in the same
 * order, so both are emptied together by Commit().
 */
#include "books/ui/RowSelection.h"

#include <QSignalBlocker>
#include <algorithm>

#include "books/IndexRows.h"
#include "books/ui/IndexModel.h"

namespace books::ui {

RowSelectionModel::RowSelectionModel(IndexModel* model, QObject* parent)
    : QItemSelectionModel(model, parent), rows_(model) {
  // The rows under a selection being extended moved or went: it is kept as
  // it stands.
  connect(model, &QAbstractItemModel::rowsInserted, this, &RowSelectionModel::Commit);
  connect(model, &QAbstractItemModel::rowsRemoved, this, &RowSelectionModel::Commit);
  connect(model, &QAbstractItemModel::rowsMoved, this, &RowSelectionModel::Commit);
  connect(model, &QAbstractItemModel::modelReset, this, &RowSelectionModel::Commit);
  connect(model, &QAbstractItemModel::layoutChanged, this, &RowSelectionModel::Commit);
  connect(model, &IndexModel::rowsRewritten, this, &RowSelectionModel::Commit);
}

bool RowSelectionModel::IsRowSelected(int row) const {
  const IndexRows& rows = rows_->Rows();
  return row >= 0 && static_cast<std::size_t>(row) < rows.size() &&
         rows.IsSelected(static_cast<std::size_t>(row));
}

void RowSelectionModel::Commit() {
  current_.clear();
  before_.clear();
}

void RowSelectionModel::select(const QModelIndex& index, SelectionFlags command) {
  select(QItemSelection(index, index), command);
}

void RowSelectionModel::select(const QItemSelection& selection, SelectionFlags command) {
  if (command == NoUpdate) return;
  if (held_ && held_()) {
    emit rowsSelectionChanged();
    return;
  }
  IndexRows& rows = rows_->RowsForSelection();
  const std::size_t count = rows.size();
  // A range over any of a row's cells stands for the whole row.
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.model() != model() || range.bottom() < 0) continue;
    const auto top = static_cast<std::size_t>(std::max(0, range.top()));
    // With no rows, count - 1 wraps to the largest value; the top < count test below then rejects
    // the range.
    const std::size_t bottom = std::min(static_cast<std::size_t>(range.bottom()), count - 1);
    if (top < count && top <= bottom) runs.emplace_back(top, bottom);
  }
  // Each row must be visited once, or Toggle would flip it back and before_ would record it twice.
  // Runs 2-4, 4-6 and 7-8 become 2-8.
  std::sort(runs.begin(), runs.end());
  std::vector<std::pair<std::size_t, std::size_t>> merged;
  for (const auto& run : runs) {
    if (!merged.empty() && run.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, run.second);
    else
      merged.push_back(run);
  }

  const bool replaces = (command & (Toggle | Select | Deselect)) != 0;
  if (command & Clear) {
    rows.ClearSelection();
    Commit();
  } else if (!(command & Current)) {
    Commit();
  } else if (replaces) {
    // The selection being extended gives way to the new one.
    std::size_t k = 0;
    for (const auto& [first, last] : current_) {
      // k advances even for a row past the end, which keeps before_ aligned with the runs.
      for (std::size_t i = first; i <= last; ++i, ++k)
        if (i < count) rows.Select(i, before_[k]);
    }
    Commit();
  }
  if (replaces) {
    // before_ is empty here: with replaces set, each branch above has gone through Commit().
    current_ = std::move(merged);
    for (const auto& [first, last] : current_) {
      for (std::size_t i = first; i <= last; ++i) {
        const bool was = rows.IsSelected(i);
        before_.push_back(was);
        rows.Select(i, (command & Toggle) ? !was : (command & Deselect) ? false : true);
      }
    }
  }
  emit rowsSelectionChanged();
}

void RowSelectionModel::clear() {
  rows_->RowsForSelection().ClearSelection();
  Commit();
  QItemSelectionModel::clear();
  emit rowsSelectionChanged();
}

void RowSelectionModel::reset() {
  Commit();
  const QSignalBlocker quiet(this);
  // The qualified call bypasses this class's clear(), which would deselect the rows.
  QItemSelectionModel::clear();
}

}  // namespace books::ui
