#pragma once
// The tabs of a property sheet. Tabs that do not fit in one row wrap onto
// further rows, so every page's tab stays in sight at any width (a scrolling
// tab bar hides some behind arrows). The tabs keep their order within and
// across rows; the current tab's row is the one next to the page, the rows
// before it above in turn. A click or the arrow keys choose a tab, and
// disabled tabs are drawn but skipped.

#include <QString>
#include <QWidget>
#include <vector>

namespace platform::ui {

class WrappingTabBar : public QWidget {
  Q_OBJECT
 public:
  explicit WrappingTabBar(QWidget* parent = nullptr);

  int addTab(const QString& text);
  int count() const { return static_cast<int>(tabs_.size()); }
  QString tabText(int index) const;
  void setTabText(int index, const QString& text);
  bool isTabEnabled(int index) const;
  void setTabEnabled(int index, bool enabled);
  int currentIndex() const { return current_; }
  // Only an enabled tab becomes current; currentChanged follows a change.
  void setCurrentIndex(int index);

  // The rows the tabs take at a width, and where a tab lies at this width.
  int rowCount(int width) const;
  QRect tabRect(int index) const;
  int tabAt(const QPoint& point) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 signals:
  void currentChanged(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Tab {
    QString text;
    bool enabled = true;
  };

  QSize TabSize(int index) const;
  int RowHeight() const;
  // Each tab's rectangle at the width, and the row it is in.
  std::vector<QRect> Layout(int width, std::vector<int>* rows = nullptr) const;
  // The next enabled tab from index in direction step, or -1.
  int NextEnabled(int index, int step) const;
  void TabsChanged();

  std::vector<Tab> tabs_;
  int current_ = -1;
};

}  // namespace platform::ui
