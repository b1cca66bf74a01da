/*
 * Shows the index as a table that behaves like a list of whole rows, with row selection asked of a
 * RowSelectionModel when one is set and of Qt's own selection otherwise. Painting and mouse
 * gestures both go through the same row test, so what looks selected is what a click acts on. A
 * press stores its index, and with Ctrl its effect, and the later moves and release of the gesture
 * are judged by these. Row height follows the font.
 */
#include "books/ui/IndexList.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "books/ui/RowSelection.h"

namespace books::ui {

namespace {

// Paints a cell selected as its row is (the list tells Qt's cell painting
// nothing is selected).
class RowSelectionDelegate : public QStyledItemDelegate {
 public:
  explicit RowSelectionDelegate(IndexList* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem shown(option);
    if (qobject_cast<RowSelectionModel*>(list_->selectionModel()) != nullptr)
      shown.state.setFlag(QStyle::State_Selected, list_->IsRowSelected(index.row()));
    QStyledItemDelegate::paint(painter, shown, index);
  }

 private:
  // Not owned: the list is also this delegate's parent and deletes it.
  IndexList* list_;
};

}  // namespace

IndexList::IndexList(QWidget* parent) : QTableView(parent) {
  setShowGrid(false);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setCornerButtonEnabled(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* rows = verticalHeader();
  rows->hide();
  // Row heights come from the default section size alone, so the user cannot drag them and no row
  // is measured.
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(1);
  QHeaderView* columns = horizontalHeader();
  columns->setHighlightSections(false);
  columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  columns->setMinimumSectionSize(0);
  setItemDelegate(new RowSelectionDelegate(this));
  FitRowHeight();
}

bool IndexList::IsRowSelected(int row) const {
  if (const auto* rows = qobject_cast<RowSelectionModel*>(selectionModel()))
    return rows->IsRowSelected(row);
  // A list without a selection model yet reports no row as selected.
  return selectionModel() != nullptr && selectionModel()->isRowSelected(row, rootIndex());
}

void IndexList::mousePressEvent(QMouseEvent* event) {
  // Stored before the base class handles the press; the release compares with it. Being
  // persistent, it follows its row when others are inserted or removed above.
  pressed_ = indexAt(event->position().toPoint());
  QTableView::mousePressEvent(event);
}

// Turns a mouse event into the selection change Qt applies next. Cases with a special rule return
// inside the switch; a break leaves the choice to the modifier tests at the end.
QItemSelectionModel::SelectionFlags IndexList::selectionCommand(const QModelIndex& index,
                                                                const QEvent* event) const {
  using Flags = QItemSelectionModel::SelectionFlags;
  if (event == nullptr || selectionMode() != ExtendedSelection ||
      qobject_cast<RowSelectionModel*>(selectionModel()) == nullptr)
    return QTableView::selectionCommand(index, event);
  const Flags rows = QItemSelectionModel::Rows;
  // Events that carry no modifiers of their own take the keyboard's present state.
  const Qt::KeyboardModifiers modifiers = event->isInputEvent()
                                              ? static_cast<const QInputEvent*>(event)->modifiers()
                                              : QGuiApplication::keyboardModifiers();
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool control = modifiers & Qt::ControlModifier;
  const bool selected = index.isValid() && IsRowSelected(index.row());
  switch (event->type()) {
    case QEvent::MouseMove:
      if (control && !shift)
        return (ctrlDrag_ != QItemSelectionModel::NoUpdate
                    ? Flags(ctrlDrag_) | QItemSelectionModel::Current
                    : Flags(QItemSelectionModel::ToggleCurrent)) |
               rows;
      break;
    case QEvent::MouseButtonPress: {
      const bool right = static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton;
      if ((shift || control) && right) return QItemSelectionModel::NoUpdate;
      // A press on a selected row keeps the selection (for its menu, or
      // until the release of a plain click).
      if (!shift && !control && selected) return QItemSelectionModel::NoUpdate;
      // On empty space only a plain left press clears the selection.
      if (!index.isValid()) return !right && !shift && !control ? QItemSelectionModel::Clear
                                                                : QItemSelectionModel::NoUpdate;
      if (control && !shift) {
        // The press toggles its row; a drag from it does the same to the rows
        // it reaches.
        ctrlDrag_ = selected ? QItemSelectionModel::Deselect : QItemSelectionModel::Select;
        return Flags(ctrlDrag_) | rows;
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      const bool right = static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton;
      // Finishes what the press put off: with rows 3 to 5 selected, a plain click on 4 keeps all
      // three until the release, which leaves only 4. After a drag selection, or a right click on
      // a row, the selection stays.
      if (((index == pressed_ && selected) || !index.isValid()) && state() != DragSelectingState &&
          !shift && !control && (!right || !index.isValid()))
        return QItemSelectionModel::ClearAndSelect | rows;
      return QItemSelectionModel::NoUpdate;
    }
    default:
      return QTableView::selectionCommand(index, event);
  }
  if (shift) return QItemSelectionModel::SelectCurrent | rows;
  if (control) return QItemSelectionModel::Toggle | rows;
  // The selection is cleared at each move, so it shrinks with the drag: from row 2 to 6 and back
  // to 4 leaves 2 to 4.
  if (state() == DragSelectingState)
    return QItemSelectionModel::Clear | QItemSelectionModel::SelectCurrent | rows;
  return QItemSelectionModel::ClearAndSelect | rows;
}

void IndexList::FitRowHeight() {
  // What a plain list's item of one line of this font takes (the text's
  // height and a pixel), so as many rows show as there.
  verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 1);
}

void IndexList::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  // Both events can change the text's height, for example from 15 to 18 pixels, which takes rows
  // from 16 to 19.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) FitRowHeight();
}

QModelIndex IndexList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  QAbstractItemModel* rows = model();
  if (rows == nullptr) return {};
  const QModelIndex current = currentIndex();
  // Home and End keep the current column, or use the first when there is no current cell.
  const int column = current.isValid() ? current.column() : 0;
  switch (action) {
    case MoveHome:
      return rows->index(0, column);
    case MoveEnd:
      return rows->index(rows->rowCount() - 1, column);
    case MoveLeft:
    case MoveRight: {
      QScrollBar* bar = horizontalScrollBar();
      bar->setValue(bar->value() + (action == MoveLeft ? -1 : 1) * bar->singleStep());
      // Handing back the unchanged index keeps the current row and selection while the columns
      // scroll.
      return current;
    }
    default:
      return QTableView::moveCursor(action, modifiers);
  }
}

}  // namespace books::ui
