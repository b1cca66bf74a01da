#pragma once
// The server's dates: a day number counts the day of the month, the lengths
// of the months from January up to and including the date's month (no leap
// days), and 365 for every year after 1996. Server files hold these numbers,
// so they stay exactly as made here even where two dates share one.

#include <cstdint>
#include <string>

namespace network {

std::int32_t DayNumberOf(int year, int month, int day);
// Today's local date (the platform clock, which tests may fix).
std::int32_t GetDayNumber();

// "%i\%i\%02u": month, day and the year's last two digits, as record stamps
// write them, read back from a day number.
// Dates from January to November whose day is below the length of the next
// month come back as they were made; the last days of a month that overflow
// into the next month's range show as the next month's first days; a day that
// lands on a month's start shows as the last day of the month before; the
// days of December as December of the year before the number's range. 0 (no
// delivery yet), negative numbers and multiples of 365, which no date makes,
// give an empty text.
std::string DayNumberToText(std::int32_t dayNumber);

}  // namespace network
