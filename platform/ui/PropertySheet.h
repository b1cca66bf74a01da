#pragma once
// A property sheet: pages behind a wrapping row of tabs (WrappingTabBar), so
// that every tab shows at the sheet's own size. Ctrl+Tab and Ctrl+Page Down
// go to the next page, Ctrl+Shift+Tab and Ctrl+Page Up to the previous one,
// from anywhere on the sheet; the keyboard focus follows onto the new page.

#include <QWidget>

class QStackedWidget;

namespace platform::ui {

class WrappingTabBar;

class PropertySheet : public QWidget {
  Q_OBJECT
 public:
  explicit PropertySheet(QWidget* parent = nullptr);

  int addTab(QWidget* page, const QString& text);
  int count() const;
  QString tabText(int index) const;
  QWidget* widget(int index) const;
  int indexOf(const QWidget* page) const;
  QWidget* currentWidget() const;
  int currentIndex() const;
  void setCurrentIndex(int index);
  bool isTabEnabled(int index) const;
  void setTabEnabled(int index, bool enabled);
  WrappingTabBar* tabBar() const { return tabs_; }
  // The focus to the first control of the current page that takes it from
  // the Tab key (the tabs themselves when the page has none).
  void FocusFirstField();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 signals:
  void currentChanged(int index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The page area below the tabs at the sheet's width: its frame, and the
  // pages inside it.
  QRect PaneRect(int width, int height) const;
  int Margin() const;
  void Arrange();
  void Step(int direction);

  WrappingTabBar* tabs_;
  QStackedWidget* pages_;
};

}  // namespace platform::ui
