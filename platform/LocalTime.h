#pragma once
// The local date and time, with a hook for tests to fix the clock, and
// formatting in the "C" locale (English names, no locale dependence), done by
// hand so that it is thread-safe.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct LocalDateTime {
  int year = 1970;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;     // 0-23
  int minute = 0;
  int second = 0;
  int dayOfWeek = 4;  // 0 = Sunday
  int milliseconds = 0;

  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// 0 = Sunday, for any date of the Gregorian calendar.
int DayOfWeek(int year, int month, int day);
// A date and time with its day of the week filled in.
LocalDateTime MakeLocalDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                                int second = 0, int milliseconds = 0);

// Now, from the system clock or the clock installed for tests.
LocalDateTime LocalTimeNow();

void SetClockForTesting(std::function<LocalDateTime()> clock);
void SetClockForTesting(const LocalDateTime& fixed);
void ResetClockForTesting();

// strftime in the "C" locale. Supported: %a %A %b %B %c %d %e %H %I %j %m %M
// %p %S %w %x %X %y %Y %%; any other conversion is copied as it stands.
//   %c = "%a %b %e %H:%M:%S %Y", %x = "%m/%d/%y", %X = "%H:%M:%S".
std::string FormatLocalTime(const LocalDateTime& time, std::string_view format);

// asctime() form without its final newline: "Fri Dec 18 18:51:07 2026".
std::string FormatAsctime(const LocalDateTime& time);

// The short forms of the US English Windows locale: date "M/d/yy" ("12/18/26",
// "1/5/07") and time "h:mm tt" ("6:51 PM").
std::string FormatShortDate(const LocalDateTime& time);
std::string FormatShortTime(const LocalDateTime& time);

}  // namespace platform
