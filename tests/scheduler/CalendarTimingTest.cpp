// The calendar's geometry and the minute timing of its scans.
#include <gtest/gtest.h>

#include "platform/LocalTime.h"
#include "scheduler/MinuteScan.h"
#include "scheduler/MonthCalendar.h"

namespace {

using platform::MakeLocalDateTime;

TEST(MonthCalendarTest, MonthTableAndDays) {
  EXPECT_EQ(scheduler::MonthTable()[1].name, "Feburary");
  EXPECT_EQ(scheduler::MonthTable()[1].days, 28);
  EXPECT_EQ(scheduler::MonthTable()[8].name, "September");
  EXPECT_EQ(scheduler::WeekdayNames()[0], "Sunday");
  struct Case {
    int month, year, days, rows;
  };
  const Case cases[] = {
      {2, 1998, 28, 4},                     // the 1st is a Sunday
      {2, 1999, 28, 5},  {2, 2000, 29, 5},  // leap years have the 29th
      {2, 1900, 28, 5},                     // not a leap year
      {8, 1998, 31, 6},                     // Saturday the 1st
      {12, 2026, 31, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scheduler::DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
    EXPECT_EQ(scheduler::WeekRows(c.month, c.year), c.rows) << c.month << "/" << c.year;
  }
}

TEST(MonthCalendarTest, LayoutOfHeaderAndDayGrid) {
  const scheduler::CalendarLayout l =
      scheduler::LayOutCalendar(platform::Rect{0, 0, 702, 500}, 16, 2, 1998);
  EXPECT_EQ(l.header, (platform::Rect{2, 1, 701, 36}));
  EXPECT_EQ(l.buttonSize, 15);
  EXPECT_EQ(l.previousMonth, (platform::Rect{2, 2, 15, 15}));
  EXPECT_EQ(l.previousYear, (platform::Rect{356, 2, 369, 15}));
  EXPECT_EQ(l.nextMonth, (platform::Rect{341, 2, 354, 15}));
  EXPECT_EQ(l.nextYear, (platform::Rect{686, 2, 699, 15}));
  EXPECT_EQ(l.monthText, (platform::Rect{17, 2, 340, 15}));
  EXPECT_EQ(l.weekdays[6], (platform::Rect{596, 20, 695, 36}));
  EXPECT_EQ(l.grid, (platform::Rect{3, 36, 701, 499}));
  // February 1998: four rows, the 1st on Sunday, nothing after the 28th.
  const int w = 698 / 7, rh = 463 / 4;
  EXPECT_EQ(l.cells[0].day, 1);
  EXPECT_EQ(l.cells[0].rect, (platform::Rect{3 - 1, 36, 3 + w, 36 + rh}));
  EXPECT_EQ(l.cells[27].text, "28");
  EXPECT_EQ(l.cells[27].rect, (platform::Rect{3 + 6 * w - 1, 36 + 3 * rh, 3 + 7 * w, 36 + 4 * rh}));
  EXPECT_EQ(l.cells[28].day, 0);
  EXPECT_TRUE(l.cells[28].rect.IsEmpty());

  // March 1998 starts on Sunday too; December 2026 on Tuesday.
  const scheduler::CalendarLayout december =
      scheduler::LayOutCalendar(platform::Rect{0, 0, 702, 500}, 16, 12, 2026);
  EXPECT_EQ(december.cells[1].day, 0);
  EXPECT_EQ(december.cells[2].day, 1);
  EXPECT_EQ(december.cells[32].day, 31);
}

TEST(MinuteScanTest, FirstScanIsOneMinuteAfterTheAlignment) {
  scheduler::MinuteScan scan;
  scan.Start(MakeLocalDateTime(2026, 12, 19, 10, 0, 30));
  EXPECT_FALSE(scan.Align(MakeLocalDateTime(2026, 12, 19, 10, 0, 59, 900)));
  EXPECT_FALSE(scan.TakeMinute(MakeLocalDateTime(2026, 12, 19, 10, 0, 59, 900)));
  ASSERT_TRUE(scan.Align(MakeLocalDateTime(2026, 12, 19, 10, 1, 0, 50)));
  EXPECT_EQ(scheduler::MinuteScan::DelayToNextMinute(MakeLocalDateTime(2026, 12, 19, 10, 1, 0, 50)),
            59950 + scheduler::MinuteScan::kMarginMs);
  // The minute of the alignment is not scanned.
  EXPECT_FALSE(scan.TakeMinute(MakeLocalDateTime(2026, 12, 19, 10, 1, 30)));
  EXPECT_TRUE(scan.TakeMinute(MakeLocalDateTime(2026, 12, 19, 10, 2, 0, 20)));
  // A timer a little early does not scan the same minute again; it is armed
  // for the little that is left.
  EXPECT_FALSE(scan.TakeMinute(MakeLocalDateTime(2026, 12, 19, 10, 2, 59, 995)));
  EXPECT_EQ(
      scheduler::MinuteScan::DelayToNextMinute(MakeLocalDateTime(2026, 12, 19, 10, 2, 59, 995)),
      5 + scheduler::MinuteScan::kMarginMs);
  // Minutes the program was too busy for are not caught up.
  EXPECT_TRUE(scan.TakeMinute(MakeLocalDateTime(2026, 12, 19, 10, 5, 0, 20)));
  EXPECT_FALSE(scan.TakeMinute(MakeLocalDateTime(2026, 12, 19, 10, 5, 0, 40)));
}

TEST(MinuteScanTest, AlignsAtSecondZeroOrALatePollInTheNextMinute) {
  scheduler::MinuteScan atZero;
  atZero.Start(MakeLocalDateTime(2026, 12, 19, 10, 0, 0, 40));
  EXPECT_TRUE(atZero.Align(MakeLocalDateTime(2026, 12, 19, 10, 0, 0, 140)));
  scheduler::MinuteScan late;
  late.Start(MakeLocalDateTime(2026, 12, 19, 10, 0, 58));
  EXPECT_TRUE(late.Align(MakeLocalDateTime(2026, 12, 19, 10, 1, 2)));
}

}  // namespace
