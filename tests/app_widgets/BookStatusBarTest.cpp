/*
 * Exercises the status bar of the book window: its four panes, the clock texts, the painted record
 * count and the message text. The fixture builds a real bar under a German locale and a pinned
 * clock, so the expected texts do not depend on the machine or the time of day. The record count
 * is painted rather than stored as pane text, so those tests grab the bar as an image and count
 * pixels that differ from the background.
 */
#include "app/BookStatusBar.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <clocale>

#include "common/ui/DrawUtil.h"
#include "platform/LocalTime.h"

namespace {

using platform::MakeLocalDateTime;
using platform::Rect;

class BookStatusBarTest : public ::testing::Test {
 protected:
  BookStatusBarTest() {
    // The pane texts must not follow the user's locale.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // The bar member is already constructed here, but its panes are not. Pinning the clock before
    // CreateFramePanes gives the date and time panes a known moment to show.
    platform::SetClockForTesting(MakeLocalDateTime(2026, 12, 18, 18, 51, 7));
    bar.resize(700, bar.sizeHint().height());
    bar.CreateFramePanes();
  }
  ~BookStatusBarTest() override {
    platform::ResetClockForTesting();
    std::setlocale(LC_ALL, "C");
  }

  // Black pixels inside the record-count pane, inside its background fill.
  int InkInCountPane() {
    // Grabbing renders the widget, so each call also runs a paint and with it any record-count
    // hook that is set.
    const QImage image = bar.grab().toImage();
    Rect pane = bar.GetItemRect(CBookStatusBar::kRecordCountPane);
    pane.Inflate(-1, -1);
    int ink = 0;
    for (int y = pane.top; y < pane.bottom; ++y)
      for (int x = pane.left; x < pane.right; ++x) {
        // The mask drops the alpha byte, leaving only red, green and blue to compare.
        const QRgb p = image.pixel(x, y) & 0xFFFFFF;
        if (p != (kDrawLightGrey & 0xFFFFFF)) ++ink;
      }
    return ink;
  }

  CBookStatusBar bar;
};

}  // namespace

TEST_F(BookStatusBarTest, FramePanesAndTheirPlaces) {
  ASSERT_EQ(bar.PaneCount(), 4);
  EXPECT_EQ(bar.CommandToIndex(CBookStatusBar::kIdIndicatorCaps), 1);
  EXPECT_EQ(bar.CommandToIndex(121), 2);
  EXPECT_EQ(bar.CommandToIndex(123), 3);
  EXPECT_EQ(bar.CommandToIndex(999), -1);
  EXPECT_GE(bar.GetPaneWidth(1), 2 * QFontMetrics(bar.font()).horizontalAdvance("CAP"));
  // Left to right without overlap, the message pane taking the free width.
  Rect previous = bar.GetItemRect(0);
  EXPECT_EQ(previous.left, 0);
  for (int pane = 1; pane < 4; ++pane) {
    const Rect r = bar.GetItemRect(pane);
    // Strictly greater: neighbouring panes must leave a gap, not merely touch.
    EXPECT_GT(r.left, previous.right) << pane;
    previous = r;
  }
  EXPECT_LE(previous.right, bar.width());
  // The raised soft frame round the message pane.
  const QImage image = bar.grab().toImage();
  EXPECT_EQ(image.pixel(1, 1) & 0xFFFFFF, kDrawWhite & 0xFFFFFF);
  EXPECT_EQ(image.pixel(bar.GetItemRect(0).right, 2) & 0xFFFFFF, kDrawDarkGrey & 0xFFFFFF);
}

TEST_F(BookStatusBarTest, DateAndTimeInTheCLocale) {
  EXPECT_EQ(bar.GetPaneText(CBookStatusBar::kDatePane), "Friday, December 18, 2026 ");
  EXPECT_EQ(bar.GetPaneText(CBookStatusBar::kTimePane), "06:51  PM ");
  EXPECT_EQ(bar.GetPaneWidth(CBookStatusBar::kDatePane),
            QFontMetrics(bar.font()).horizontalAdvance("Friday, December 18, 2026 "));
  struct Case {
    int hour, minute;
    const char* text;
  };
  // The turning points of a 12-hour clock: hour 0 reads 12 AM, hour 12 reads 12 PM, and 23:01
  // becomes 11:01 PM.
  for (const Case& c : {Case{0, 5, "12:05  AM "}, Case{11, 59, "11:59  AM "},
                        Case{12, 0, "12:00  PM "}, Case{23, 1, "11:01  PM "}}) {
    EXPECT_EQ(CBookStatusBar::TimePaneText(MakeLocalDateTime(2027, 1, 3, c.hour, c.minute)),
              c.text);
  }
  EXPECT_EQ(CBookStatusBar::DatePaneText(MakeLocalDateTime(2027, 1, 3)),
            "Sunday, January 03, 2027 ");
}

TEST_F(BookStatusBarTest, ClockTimerFollowsTheClockWithoutInput) {
  ASSERT_NE(bar.ClockTimer(), nullptr);
  EXPECT_TRUE(bar.ClockTimer()->isActive());
  EXPECT_EQ(bar.ClockTimer()->interval(), 10000);
  // Moving the test clock touches no pane by itself; the new texts can only come from a timer tick
  // that reads it.
  platform::SetClockForTesting(MakeLocalDateTime(2027, 2, 1, 9, 3));
  // Let the timer itself tick, sooner than its real period.
  bar.findChild<QTimer*>()->setInterval(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar.GetPaneText(3) == "09:03  AM "; }, 5000));
  EXPECT_EQ(bar.GetPaneText(2), "Monday, February 01, 2027 ");
}

TEST_F(BookStatusBarTest, RecordCountPaneFollowsTheHook) {
  EXPECT_EQ(InkInCountPane(), 0) << "no book: nothing in pane 1";
  bar.DrawRecordCount(0);
  EXPECT_EQ(bar.ShownRecordCount(), 0u);
  EXPECT_GT(InkInCountPane(), 0) << "an empty book shows 0";

  // With the frame's hook, every paint asks again.
  std::optional<std::uint32_t> activeBookCount = 1234567;
  bar.SetRecordCountHook([&] {
    if (activeBookCount) bar.DrawRecordCount(*activeBookCount);
  });
  // This grab must come before the ShownRecordCount check, because the paint is what calls the
  // hook and updates the count.
  const int seven = InkInCountPane();
  EXPECT_EQ(bar.ShownRecordCount(), 1234567u);
  EXPECT_GT(seven, 0);
  // The hook now draws nothing. The next paint must both blank the pane and forget the 1234567
  // shown before.
  activeBookCount.reset();
  EXPECT_EQ(InkInCountPane(), 0);
  EXPECT_FALSE(bar.ShownRecordCount().has_value());
}

TEST_F(BookStatusBarTest, RecordCountPaneHoldsAMillionRecords) {
  bar.DrawRecordCount(1000000);
  const QImage image = bar.grab().toImage();
  Rect text = bar.GetItemRect(CBookStatusBar::kRecordCountPane);
  text.Inflate(-2, -2);
  auto inkInColumn = [&](int x) {
    int ink = 0;
    for (int y = text.top; y < text.bottom; ++y)
      if ((image.pixel(x, y) & 0xFFFFFF) != (kDrawLightGrey & 0xFFFFFF)) ++ink;
    return ink;
  };
  int ink = 0;
  for (int x = text.left; x < text.right; ++x) ink += inkInColumn(x);
  EXPECT_GT(ink, 0);
  // Seven digits with room to spare: nothing reaches the pane's sides.
  EXPECT_EQ(inkInColumn(text.left), 0);
  // The right edge is exclusive, so the last column inside the pane is right - 1.
  EXPECT_EQ(inkInColumn(text.right - 1), 0);
}

TEST_F(BookStatusBarTest, MessagePaneText) {
  bar.SetPaneText(0, "3 records copied.");
  EXPECT_EQ(bar.GetPaneText(0), "3 records copied.");
  // Only panes 0 to 3 exist: writing to pane 9 is dropped and reading it gives an empty text.
  bar.SetPaneText(9, "ignored");
  EXPECT_EQ(bar.GetPaneText(9), "");
}
