/*
 * A tabbed page container whose tab bar can wrap onto several rows. The tab bar holds the current
 * index and the stack of pages follows it through currentChanged, so both must receive their
 * entries in the same order. Arrange and paintEvent share PaneRect, which keeps the pages inside
 * the frame that is drawn.
 */
#include "platform/ui/PropertySheet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <algorithm>

#include "platform/ui/WrappingTabBar.h"

namespace platform::ui {

namespace {
// The selected tab covers this much of the page frame's top edge.
constexpr int kTabOverlap = 2;
}  // namespace

PropertySheet::PropertySheet(QWidget* parent)
    : QWidget(parent), tabs_(new WrappingTabBar(this)), pages_(new QStackedWidget(this)) {
  connect(tabs_, &WrappingTabBar::currentChanged, this, [this](int index) {
    pages_->setCurrentIndex(index);
    emit currentChanged(index);
  });
}

int PropertySheet::addTab(QWidget* page, const QString& text) {
  // The page goes in before its tab, so that a currentChanged sent while the tab is added finds
  // the page in the stack.
  pages_->addWidget(page);
  const int index = tabs_->addTab(text);
  pages_->setCurrentIndex(tabs_->currentIndex());
  updateGeometry();
  // Called directly because a new tab can change the bar's height without the sheet being resized.
  Arrange();
  return index;
}

int PropertySheet::count() const {
  return tabs_->count();
}

QString PropertySheet::tabText(int index) const {
  return tabs_->tabText(index);
}

QWidget* PropertySheet::widget(int index) const {
  return pages_->widget(index);
}

int PropertySheet::indexOf(const QWidget* page) const {
  return pages_->indexOf(page);
}

QWidget* PropertySheet::currentWidget() const {
  return pages_->currentWidget();
}

int PropertySheet::currentIndex() const {
  return tabs_->currentIndex();
}

void PropertySheet::setCurrentIndex(int index) {
  tabs_->setCurrentIndex(index);
}

bool PropertySheet::isTabEnabled(int index) const {
  return tabs_->isTabEnabled(index);
}

void PropertySheet::setTabEnabled(int index, bool enabled) {
  tabs_->setTabEnabled(index, enabled);
}

void PropertySheet::FocusFirstField() {
  QWidget* page = currentWidget();
  if (page != nullptr) {
    // The focus chain is a ring through the whole window, so the loop ends on returning to the
    // page, and widgets outside the page are passed over. Visibility is tested relative to the
    // page, which works before the sheet is shown. With no suitable field the tab bar takes the
    // focus.
    for (QWidget* w = page->nextInFocusChain(); w != nullptr && w != page;
         w = w->nextInFocusChain()) {
      if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
          w->isEnabled() && w->isVisibleTo(page) && w->focusProxy() == nullptr) {
        w->setFocus(Qt::TabFocusReason);
        return;
      }
    }
  }
  tabs_->setFocus(Qt::TabFocusReason);
}

int PropertySheet::Margin() const {
  QStyleOptionTabWidgetFrame option;
  option.initFrom(this);
  return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this) + 2;
}

QSize PropertySheet::sizeHint() const {
  const QSize page = pages_->sizeHint();
  const int width = std::max(page.width() + 2 * Margin(), tabs_->minimumSizeHint().width());
  return QSize(width, heightForWidth(width));
}

QSize PropertySheet::minimumSizeHint() const {
  const QSize page = pages_->minimumSizeHint();
  const int width = std::max(page.width() + 2 * Margin(), tabs_->minimumSizeHint().width());
  // The overlap is subtracted because bar and frame share those pixels: a bar of 24, a page of 100
  // and a margin of 3 need 24 - 2 + 100 + 6 = 128.
  return QSize(width, tabs_->heightForWidth(width) - kTabOverlap + page.height() + 2 * Margin());
}

int PropertySheet::heightForWidth(int width) const {
  // The height depends on the width because a narrower bar may need more rows.
  return tabs_->heightForWidth(width) - kTabOverlap + pages_->sizeHint().height() + 2 * Margin();
}

QRect PropertySheet::PaneRect(int width, int height) const {
  // Clamped so that a sheet lower than its tab bar gives an empty pane, not a negative height.
  const int top = std::max(0, tabs_->heightForWidth(width) - kTabOverlap);
  return QRect(0, top, width, std::max(0, height - top));
}

void PropertySheet::Arrange() {
  tabs_->setGeometry(0, 0, width(), tabs_->heightForWidth(width()));
  const QRect pane = PaneRect(width(), height());
  const int m = Margin();
  pages_->setGeometry(pane.adjusted(m, m, -m, -m));
  // The tabs lie over the frame's top edge.
  tabs_->raise();
}

void PropertySheet::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange();
}

void PropertySheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionTabWidgetFrame option;
  option.initFrom(this);
  option.rect = PaneRect(width(), height());
  option.shape = QTabBar::RoundedNorth;
  option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
  option.tabBarSize = tabs_->size();
  // With no current tab the rectangle stays empty.
  if (currentIndex() >= 0) option.selectedTabRect = tabs_->tabRect(currentIndex());
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &option, &painter, this);
}

void PropertySheet::Step(int direction) {
  const int n = count();
  if (n < 2) return;
  int page = currentIndex();
  for (int pass = 0; pass < n; ++pass) {
    // Adding n keeps the remainder from going negative: stepping back from page 0 of 5 gives (0 -
    // 1 + 5) % 5 = 4. Disabled tabs are skipped, and after n passes the search is back at the
    // start, so it ends even if no tab is enabled.
    page = (page + direction + n) % n;
    if (isTabEnabled(page)) {
      setCurrentIndex(page);
      break;
    }
  }
  // Hiding the old page can take the focus away from the sheet; on the tab bar it stays where the
  // next Ctrl+Tab is heard.
  if (QApplication::focusWidget() == nullptr || !isAncestorOf(QApplication::focusWidget()))
    tabs_->setFocus();
}

void PropertySheet::keyPressEvent(QKeyEvent* event) {
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  if (control && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
    // Shift+Tab may arrive as Backtab or as Tab with the Shift modifier; both step back.
    Step(event->key() == Qt::Key_Backtab || shift ? -1 : 1);
    event->accept();
    return;
  }
  if (control && (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp)) {
    Step(event->key() == Qt::Key_PageUp ? -1 : 1);
    event->accept();
    return;
  }
  // Ignored keys travel on to the parent, so a surrounding dialog still gets Enter and Esc.
  event->ignore();
}

}  // namespace platform::ui
