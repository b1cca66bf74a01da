#include "network/DayNumber.h"

#include <cstdio>

#include "books/DateStamp.h"
#include "platform/LocalTime.h"

namespace network {

namespace {

constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// The days of months 1..i, i = 0..12.
constexpr int kMonthEnd[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// The year in the two digits that record stamps write, so that 2027 reads
// "27" (not "127") and 2005 "05".
std::string Text(int month, int day, int yearSince1900) {
  const unsigned year = books::TwoDigitStampYear(static_cast<std::uint32_t>(yearSince1900));
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%i\\%i\\%02u", month, day, year);
  return buffer;
}

}  // namespace

std::int32_t DayNumberOf(int year, int month, int day) {
  if (month < 1) month = 1;
  if (month > 12) month = 12;
  std::int32_t number = day + kMonthEnd[month];
  if (year > 1996) number += 365 * (year - 1996);
  return number;
}

std::int32_t GetDayNumber() {
  const platform::LocalDateTime now = platform::LocalTimeNow();
  return DayNumberOf(now.year, now.month, now.day);
}

std::string DayNumberToText(std::int32_t dayNumber) {
  if (dayNumber <= 0) return {};
  const int q = dayNumber / 365;
  const int r = dayNumber % 365;
  // No date makes a multiple of 365.
  if (r == 0) return {};
  // Up to the end of January only a December day lands (December counts the
  // whole year before it).
  if (r <= kMonthEnd[1]) return Text(12, r, q + 95);
  int month = 1;
  while (month < 11 && r >= kMonthEnd[month + 1]) ++month;
  const int day = r - kMonthEnd[month];
  if (day == 0) return Text(month - 1, kMonthLength[month - 1], q + 96);
  return Text(month, day, q + 96);
}

}  // namespace network
