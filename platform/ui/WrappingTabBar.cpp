/*
 * Lays out, draws and drives a bar of tabs that wraps onto rows. Layout computes the rectangles
 * afresh from the style's tab sizes, the width and the current tab; painting, hit testing and row
 * counting all use it, so they agree without stored geometry. Clicks and keys end in
 * setCurrentIndex, which refuses disabled tabs and emits currentChanged. Changes of text, font or
 * style go through TabsChanged, since they can alter the number of rows.
 */
#include "platform/ui/WrappingTabBar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTab>
#include <algorithm>

namespace platform::ui {

WrappingTabBar::WrappingTabBar(QWidget* parent) : QWidget(parent) {
  // The focus comes by the Tab key only, so a click on a tab does not take it from another
  // control.
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int WrappingTabBar::addTab(const QString& text) {
  tabs_.push_back(Tab{text, true});
  const int index = count() - 1;
  TabsChanged();
  // The first enabled tab becomes current by itself, and currentChanged is then emitted before
  // addTab has returned the index.
  if (current_ < 0) setCurrentIndex(index);
  return index;
}

QString WrappingTabBar::tabText(int index) const {
  return index >= 0 && index < count() ? tabs_[index].text : QString();
}

void WrappingTabBar::setTabText(int index, const QString& text) {
  if (index < 0 || index >= count()) return;
  tabs_[index].text = text;
  TabsChanged();
}

bool WrappingTabBar::isTabEnabled(int index) const {
  return index >= 0 && index < count() && tabs_[index].enabled;
}

void WrappingTabBar::setTabEnabled(int index, bool enabled) {
  if (index < 0 || index >= count()) return;
  // Disabling the current tab leaves it current; only later choices are refused.
  tabs_[index].enabled = enabled;
  update();
}

void WrappingTabBar::setCurrentIndex(int index) {
  // isTabEnabled is false for an index out of range, so a bad index, -1 included, leaves the
  // current tab as it is.
  if (index == current_ || !isTabEnabled(index)) return;
  current_ = index;
  update();
  emit currentChanged(index);
}

QSize WrappingTabBar::TabSize(int index) const {
  QStyleOptionTab option;
  option.initFrom(this);
  option.text = tabs_[index].text;
  option.shape = QTabBar::RoundedNorth;
  const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
  const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
  const QSize contents(fontMetrics().size(Qt::TextShowMnemonic, option.text).width() + hframe,
                       fontMetrics().height() + vframe);
  return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this);
}

// The tallest tab sets the height of every row; without tabs it is 0.
int WrappingTabBar::RowHeight() const {
  int height = 0;
  for (int i = 0; i < count(); ++i) height = std::max(height, TabSize(i).height());
  return height;
}

std::vector<QRect> WrappingTabBar::Layout(int width, std::vector<int>* rows) const {
  std::vector<QRect> rects;
  std::vector<int> rowOf;
  const int height = RowHeight();
  // Fill rows from the left; a tab wider than the bar gets a row of its own.
  int x = 0;
  int row = 0;
  for (int i = 0; i < count(); ++i) {
    const int w = TabSize(i).width();
    // The x > 0 test keeps an over-wide tab from leaving an empty row before it. At width 100,
    // tabs of 40, 50 and 30 put the first two in row 0, and the third starts row 1 because 90 + 30
    // is past 100.
    if (x > 0 && x + w > width) {
      x = 0;
      ++row;
    }
    rects.emplace_back(x, row * height, w, height);
    rowOf.push_back(row);
    x += w;
  }
  // Once the tabs wrap, each row is stretched to the full width, so that the
  // rows read as one block of tabs.
  if (row > 0) {
    for (int r = 0; r <= row; ++r) {
      int first = -1;
      int last = -1;
      for (int i = 0; i < count(); ++i) {
        if (rowOf[i] != r) continue;
        if (first < 0) first = i;
        last = i;
      }
      if (first < 0) continue;
      // QRect::right() is the last pixel inside the rectangle, hence the + 1.
      const int used = rects[last].right() + 1;
      const int extra = std::max(0, width - used);
      const int n = last - first + 1;
      int shift = 0;
      for (int i = first; i <= last; ++i) {
        // Spare pixels are shared evenly and the remainder goes one each to the leftmost tabs: 11
        // spare over 2 tabs gives 6 and 5. The shift carries the growth so far, so that neighbours
        // still touch.
        const int grow = extra / n + ((i - first) < extra % n ? 1 : 0);
        rects[i].translate(shift, 0);
        rects[i].setWidth(rects[i].width() + grow);
        shift += grow;
      }
    }
  }
  // The current tab's row lies next to the page, the others above it in
  // their turn, as a sheet's rows of tabs rotate.
  if (row > 0 && current_ >= 0 && current_ < count()) {
    const int rowCount = row + 1;
    for (int i = 0; i < count(); ++i) {
      // The current row comes out as rowCount - 1, the bottom. With three rows and row 1 current,
      // row 2 gives 0, row 0 gives 1 and row 1 gives 2. Adding rowCount - 1 also keeps the left
      // side of % from going negative.
      const int shown = (rowOf[i] - rowOf[current_] + rowCount - 1) % rowCount;
      rects[i].moveTop(shown * height);
    }
  }
  // These are the row numbers before the rotation, so they never decrease and rowCount can take
  // the last one as the highest.
  if (rows != nullptr) *rows = std::move(rowOf);
  return rects;
}

int WrappingTabBar::rowCount(int width) const {
  std::vector<int> rows;
  Layout(width, &rows);
  return rows.empty() ? 0 : rows.back() + 1;
}

QRect WrappingTabBar::tabRect(int index) const {
  if (index < 0 || index >= count()) return {};
  return Layout(width())[index];
}

int WrappingTabBar::tabAt(const QPoint& point) const {
  const std::vector<QRect> rects = Layout(width());
  for (int i = 0; i < count(); ++i) {
    if (rects[i].contains(point)) return i;
  }
  return -1;
}

QSize WrappingTabBar::sizeHint() const {
  // Wide enough for the widest tab; the page beside decides the width and
  // the tabs wrap within it.
  return minimumSizeHint();
}

QSize WrappingTabBar::minimumSizeHint() const {
  int widest = 0;
  for (int i = 0; i < count(); ++i) widest = std::max(widest, TabSize(i).width());
  return QSize(widest, heightForWidth(widest));
}

int WrappingTabBar::heightForWidth(int width) const {
  return rowCount(width) * RowHeight();
}

void WrappingTabBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  std::vector<int> rows;
  const std::vector<QRect> rects = Layout(width(), &rows);
  auto draw = [&](int i) {
    QStyleOptionTab option;
    option.initFrom(this);
    option.rect = rects[i];
    option.text = tabs_[i].text;
    option.shape = QTabBar::RoundedNorth;
    // First and last are meant within the tab's own row, so the style draws the ends of each row
    // as ends.
    const bool first = i == 0 || rows[i - 1] != rows[i];
    const bool last = i + 1 == count() || rows[i + 1] != rows[i];
    option.position = first && last ? QStyleOptionTab::OnlyOneTab
                      : first       ? QStyleOptionTab::Beginning
                      : last        ? QStyleOptionTab::End
                                    : QStyleOptionTab::Middle;
    // A selected neighbour counts only when it is in the same row.
    if (i - 1 == current_ && !first)
      option.selectedPosition = QStyleOptionTab::PreviousIsSelected;
    else if (i + 1 == current_ && !last)
      option.selectedPosition = QStyleOptionTab::NextIsSelected;
    const bool enabled = isEnabled() && tabs_[i].enabled;
    option.state.setFlag(QStyle::State_Enabled, enabled);
    if (!enabled) option.palette.setCurrentColorGroup(QPalette::Disabled);
    option.state.setFlag(QStyle::State_Selected, i == current_);
    option.state.setFlag(QStyle::State_HasFocus, i == current_ && hasFocus());
    // initFrom sets this state when the mouse is anywhere over the bar, which would highlight all
    // the tabs at once.
    option.state.setFlag(QStyle::State_MouseOver, false);
    style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
  };
  for (int i = 0; i < count(); ++i) {
    if (i != current_) draw(i);
  }
  // Drawn last, so that it lies on top where a style lets it overlap its neighbours.
  if (current_ >= 0) draw(current_);
}

void WrappingTabBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const int index = tabAt(event->position().toPoint());
  if (index >= 0) setCurrentIndex(index);
  event->accept();
}

// The search begins one step past index, which is why Home passes -1 and End passes count(). It
// stops at either end and does not wrap around.
int WrappingTabBar::NextEnabled(int index, int step) const {
  for (int i = index + step; i >= 0 && i < count(); i += step) {
    if (tabs_[i].enabled) return i;
  }
  return -1;
}

void WrappingTabBar::keyPressEvent(QKeyEvent* event) {
  int next = -1;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      next = NextEnabled(current_, -1);
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      next = NextEnabled(current_, 1);
      break;
    case Qt::Key_Home:
      next = NextEnabled(-1, 1);
      break;
    case Qt::Key_End:
      next = NextEnabled(count(), -1);
      break;
    default:
      event->ignore();
      return;
  }
  // With no enabled tab that way the key is still accepted, so it does not go on to the parent.
  if (next >= 0) setCurrentIndex(next);
  event->accept();
}

void WrappingTabBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) TabsChanged();
}

// updateGeometry makes the parent's layout ask for the height again; update repaints even when the
// size stays the same.
void WrappingTabBar::TabsChanged() {
  updateGeometry();
  update();
}

}  // namespace platform::ui
