/*
 * Checks the replaceable clock behind LocalTimeNow, the weekday calculation and the text formats
 * for local times. Tests build times with MakeLocalDateTime, so expected texts don't depend on
 * when they run; just one check reads the real clock, after a reset.
 */
#include "platform/LocalTime.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

class LocalTimeTest : public ::testing::Test {
 protected:
  // The injected clock outlives a test unless reset, and one of them captures a local variable by
  // reference.
  void TearDown() override { ResetClockForTesting(); }
};

TEST_F(LocalTimeTest, InjectedClockIsUsedAndReset) {
  const LocalDateTime fixed = MakeLocalDateTime(2026, 12, 18, 18, 51, 7, 250);
  SetClockForTesting(fixed);
  EXPECT_EQ(LocalTimeNow(), fixed);
  int ticks = 0;
  // A callable clock is asked anew at each reading, so two readings give seconds 1 and 2.
  SetClockForTesting([&] { return MakeLocalDateTime(2000, 1, 1, 0, 0, ++ticks); });
  EXPECT_EQ(LocalTimeNow().second, 1);
  EXPECT_EQ(LocalTimeNow().second, 2);
  ResetClockForTesting();
  const LocalDateTime real = LocalTimeNow();
  EXPECT_GE(real.year, 2024);
  EXPECT_EQ(real.dayOfWeek, DayOfWeek(real.year, real.month, real.day));
}

// Days count from Monday as 1; the leap day of 2000 covers a century year divisible by 400.
TEST_F(LocalTimeTest, DayOfWeek) {
  EXPECT_EQ(DayOfWeek(2026, 12, 18), 5);  // Friday
  EXPECT_EQ(DayOfWeek(2000, 2, 29), 2);   // Tuesday
  EXPECT_EQ(DayOfWeek(1996, 1, 1), 1);    // Monday
  EXPECT_EQ(DayOfWeek(1970, 1, 1), 4);    // Thursday
}

TEST_F(LocalTimeTest, FormatsInTheCLocale) {
  const LocalDateTime evening = MakeLocalDateTime(2026, 12, 18, 18, 51, 7);
  const LocalDateTime morning = MakeLocalDateTime(2007, 1, 5, 0, 4, 9);
  struct Case {
    const LocalDateTime& time;
    const char* format;
    const char* text;
  };
  // Hour 0 shows as 12 on the 12-hour clock. An unknown %q and a lone % at the end are copied
  // unchanged.
  const Case cases[] = {
      {evening, "%A, %B %d, %Y ", "Friday, December 18, 2026 "},
      {morning, "%A, %B %d, %Y ", "Friday, January 05, 2007 "},
      {evening, "%I:%M  ", "06:51  "},
      {morning, "%I:%M  ", "12:04  "},
      {evening, "%I :%M %p", "06 :51 PM"},
      {morning, "%I :%M %p", "12 :04 AM"},
      {evening, "%a %b %e %H:%M:%S %Y", "Fri Dec 18 18:51:07 2026"},
      {morning, "%x %X", "01/05/07 00:04:09"},
      {morning, "%c", "Fri Jan  5 00:04:09 2007"},
      {morning, "%j %w %y %m", "005 5 07 01"},
      {evening, "100%% %q%", "100% %q%"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLocalTime(c.time, c.format), c.text) << c.format;
  EXPECT_EQ(FormatAsctime(morning), "Fri Jan  5 00:04:09 2007");
  EXPECT_EQ(FormatShortDate(evening), "12/18/26");
  EXPECT_EQ(FormatShortDate(morning), "1/5/07");
  EXPECT_EQ(FormatShortTime(evening), "6:51 PM");
  EXPECT_EQ(FormatShortTime(morning), "12:04 AM");
}

}  // namespace
