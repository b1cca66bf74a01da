// The property sheet: at its own size every tab shows, in rows, with the
// current tab's row next to the page; clicks, Ctrl+Tab, Ctrl+Page Up/Down and
// the arrow keys choose pages, skipping disabled ones, and the focus follows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/PropertySheet.h"
#include "platform/ui/WrappingTabBar.h"

namespace platform::ui {
namespace {

constexpr const char* kCaptions[] = {"Search Records for Data", "Change Data in Records",
                                     "Set Format of Fields",    "Set Fields in Main Index",
                                     "Import Accross Network",  "Postal Codes"};
constexpr int kPages = 6;
constexpr int kDisabled = 4;

class PropertySheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* caption : kCaptions) {
      auto* page = new QWidget;
      auto* layout = new QVBoxLayout(page);
      for (int i = 0; i < 2; ++i) fields.push_back(new QLineEdit(page));
      layout->addWidget(fields[fields.size() - 2]);
      layout->addWidget(fields.back());
      page->setMinimumSize(300, 120);
      sheet.addTab(page, QString::fromLatin1(caption));
    }
    sheet.setTabEnabled(kDisabled, false);
    sheet.adjustSize();
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  }
  WrappingTabBar* Bar() const { return sheet.tabBar(); }
  QLineEdit* FirstField(int page) const { return fields[static_cast<size_t>(2 * page)]; }
  int Row(int tab) const { return Bar()->tabRect(tab).top() / Bar()->tabRect(0).height(); }
  int BottomRow() const { return Bar()->rowCount(Bar()->width()) - 1; }
  void CtrlKey(Qt::Key key, Qt::KeyboardModifiers more = {}) {
    QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier | more);
  }

  PropertySheet sheet;
  std::vector<QLineEdit*> fields;
};

TEST_F(PropertySheetTest, EveryTabShowsAtTheSheetsOwnSize) {
  ASSERT_GT(BottomRow(), 0) << "the captions need more than one row";
  for (int current = 0; current < kPages; ++current) {
    if (current == kDisabled) continue;
    sheet.setCurrentIndex(current);
    for (int i = 0; i < kPages; ++i) {
      const QRect tab = Bar()->tabRect(i);
      EXPECT_TRUE(Bar()->rect().contains(tab)) << i;
      EXPECT_GE(tab.width(), Bar()->fontMetrics().horizontalAdvance(kCaptions[i])) << i;
      for (int j = 0; j < i; ++j) EXPECT_FALSE(tab.intersects(Bar()->tabRect(j))) << i << j;
    }
    // The current tab's row lies next to the page, which is in sight below.
    EXPECT_EQ(Row(current), BottomRow()) << current;
    EXPECT_TRUE(sheet.currentWidget()->isVisible());
    EXPECT_GE(sheet.currentWidget()->mapTo(&sheet, QPoint(0, 0)).y(),
              Bar()->geometry().bottom() - 2);
  }
  // Within and across rows the tabs keep their order.
  sheet.setCurrentIndex(0);
  for (int i = 1; i < kPages; ++i) {
    const QRect a = Bar()->tabRect(i - 1);
    const QRect b = Bar()->tabRect(i);
    EXPECT_TRUE(Row(i) == Row(i - 1) ? b.left() > a.left()
                                     : Row(i) == (Row(i - 1) + 1) % (BottomRow() + 1))
        << i;
  }
}

TEST_F(PropertySheetTest, ClicksAndKeysChooseEnabledPagesAndTheFocusFollows) {
  sheet.setCurrentIndex(0);
  int upper = -1;
  for (int i = 0; i < kPages && upper < 0; ++i)
    if (i != kDisabled && Row(i) < BottomRow()) upper = i;
  ASSERT_GE(upper, 0);
  QTest::mouseClick(Bar(), Qt::LeftButton, {}, Bar()->tabRect(upper).center());
  EXPECT_EQ(sheet.currentIndex(), upper);
  EXPECT_EQ(Row(upper), BottomRow());
  QTest::mouseClick(Bar(), Qt::LeftButton, {}, Bar()->tabRect(kDisabled).center());
  EXPECT_EQ(sheet.currentIndex(), upper);

  // From a field: Ctrl+Tab forward over the disabled page and round to the
  // first, Ctrl+Shift+Tab and Ctrl+Page Up back; the new page's first field
  // takes the focus.
  sheet.setCurrentIndex(3);
  sheet.FocusFirstField();
  EXPECT_EQ(QApplication::focusWidget(), FirstField(3));
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers more;
    int page;
  } steps[] = {
      {Qt::Key_Tab, {}, 5},    {Qt::Key_Tab, {}, 0},      {Qt::Key_Backtab, Qt::ShiftModifier, 5},
      {Qt::Key_PageUp, {}, 3}, {Qt::Key_PageDown, {}, 5},
  };
  for (const auto& step : steps) {
    CtrlKey(step.key, step.more);
    EXPECT_EQ(sheet.currentIndex(), step.page) << step.key;
    EXPECT_EQ(QApplication::focusWidget(), FirstField(step.page)) << step.key;
  }

  // The arrow keys on the tabs themselves.
  Bar()->setFocus();
  QTest::keyClick(Bar(), Qt::Key_Left);
  EXPECT_EQ(sheet.currentIndex(), 3);
  QTest::keyClick(Bar(), Qt::Key_Right);
  EXPECT_EQ(sheet.currentIndex(), 5);
  QTest::keyClick(Bar(), Qt::Key_Home);
  EXPECT_EQ(sheet.currentIndex(), 0);
}

}  // namespace
}  // namespace platform::ui
