#include <gtest/gtest.h>

#include "network/DayNumber.h"
#include "platform/LocalTime.h"

namespace {

TEST(DayNumberTest, NumbersOfDates) {
  struct Case {
    int year, month, day;
    std::int32_t number;
  };
  const Case cases[] = {
      {1998, 1, 5, 766},  {1996, 1, 1, 32},    {1995, 3, 10, 100},  // no years before 1996
      {1997, 2, 28, 452}, {1997, 12, 31, 761}, {2026, 12, 19, 11334},
  };
  for (const Case& c : cases)
    EXPECT_EQ(network::DayNumberOf(c.year, c.month, c.day), c.number)
        << c.year << "-" << c.month << "-" << c.day;
}

TEST(DayNumberTest, TodayFromTheLocalClock) {
  platform::SetClockForTesting(platform::MakeLocalDateTime(1998, 1, 5, 12, 0));
  EXPECT_EQ(network::GetDayNumber(), 766);
  platform::ResetClockForTesting();
}

TEST(DayNumberTest, TextsOfDayNumbers) {
  struct Case {
    int year, month, day;
    const char* text;
  };
  const Case cases[] = {
      // Back as made: January to November, day below the next month's length.
      {1998, 1, 5, "1\\5\\98"},
      {1998, 1, 27, "1\\27\\98"},
      {1996, 2, 28, "2\\28\\96"},
      {2026, 11, 30, "11\\30\\26"},
      // From 2000 on, the year's last two digits, as record stamps write them.
      {2027, 1, 5, "1\\5\\27"},
      {2000, 1, 5, "1\\5\\00"},
      {2005, 6, 15, "6\\15\\05"},
      {2126, 6, 15, "6\\15\\26"},
      // A day that lands on the next month's start: the month's last day.
      {1998, 1, 28, "1\\28\\98"},
      {1998, 3, 30, "3\\30\\98"},
      // Shared with the next month's first days.
      {1998, 1, 29, "2\\1\\98"},
      {1998, 5, 31, "6\\1\\98"},
      // December reaches into the next year's range.
      {1998, 12, 1, "12\\1\\98"},
      {1998, 12, 31, "12\\31\\98"},
      {2000, 12, 31, "12\\31\\00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(network::DayNumberToText(network::DayNumberOf(c.year, c.month, c.day)), c.text)
        << c.year << "-" << c.month << "-" << c.day;
  for (std::int32_t none : {0, -1, -400, 365, 730})
    EXPECT_EQ(network::DayNumberToText(none), "") << none;
}

}  // namespace
