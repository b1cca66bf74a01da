/*
 * Sets up a table view to look and move like a plain list of whole rows, with each row's height
 * taken from the list's font and refitted when the font or style changes.
 */
#include "books/ui/IndexList.h"

#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>

namespace books::ui {

IndexList::IndexList(QWidget* parent) : QTableView(parent) {
  setShowGrid(false);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setCornerButtonEnabled(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* rows = verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  // A larger minimum could hold rows taller than a small font needs; 1 leaves the height to
  // FitRowHeight.
  rows->setMinimumSectionSize(1);
  QHeaderView* columns = horizontalHeader();
  columns->setHighlightSections(false);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  columns->setMinimumSectionSize(0);
  FitRowHeight();
}

void IndexList::FitRowHeight() {
  // What a plain list's item of one line of this font takes (the text's
  // height and a pixel), so as many rows show as there.
  verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 1);
}

// The base class handles the event first, so the refit measures the font now in force.
void IndexList::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) FitRowHeight();
}

QModelIndex IndexList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  QAbstractItemModel* rows = model();
  if (rows == nullptr) return {};
  const QModelIndex current = currentIndex();
  const int column = current.isValid() ? current.column() : 0;
  switch (action) {
    case MoveHome:
      return rows->index(0, column);
    case MoveEnd:
      // With no rows this asks for row -1, for which IndexModel returns an invalid index.
      return rows->index(rows->rowCount() - 1, column);
    case MoveLeft:
    case MoveRight: {
      QScrollBar* bar = horizontalScrollBar();
      // The bar clamps the value to its range, so scrolling stops at either edge.
      bar->setValue(bar->value() + (action == MoveLeft ? -1 : 1) * bar->singleStep());
      return current;
    }
    default:
      return QTableView::moveCursor(action, modifiers);
  }
}

}  // namespace books::ui
