/*
 * Reads the local wall clock and turns a broken-down date and time into English text. LocalTimeNow
 * asks the system clock unless a test clock is installed; an atomic flag guards the quick path,
 * and a mutex guards the shared clock function behind it. Formatting walks a pattern in
 * FormatLocalTime, which hands each conversion character to AppendConversion, and that may call
 * FormatLocalTime again for the composite forms. The short date and time skip the pattern and
 * append their numbers directly.
 */
#include "platform/LocalTime.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

namespace platform {
namespace {

constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

std::mutex& ClockMutex() {
  static std::mutex mutex;
  return mutex;
}

// Shared by all threads, so hold ClockMutex while reading or replacing it. An empty function means
// that no test clock is installed.
std::function<LocalDateTime()>& TestClock() {
  static std::function<LocalDateTime()> clock;
  return clock;
}

// Set while a test clock is installed, so that the common path takes no lock.
std::atomic<bool> testClockInstalled{false};

const char* DayName(int dayOfWeek) {
  return dayOfWeek >= 0 && dayOfWeek < 7 ? kDayNames[dayOfWeek] : "?";
}
const char* MonthName(int month) {
  return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "?";
}

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// 1-based day of the year. 18 December 2026 gives 334 + 18 = 352; 1 March 2024 gives 59 + 1 + 1 =
// 61, the last 1 being the leap day. A month outside 1-12 gives the plain day.
int DayOfYear(const LocalDateTime& t) {
  static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  if (t.month < 1 || t.month > 12) return t.day;
  return kDaysBefore[t.month - 1] + t.day + (t.month > 2 && IsLeapYear(t.year) ? 1 : 0);
}

// The width is a minimum, so longer numbers are not cut and width 1 means no padding. A pad other
// than '0' pads with blanks.
void AppendNumber(std::string& out, long value, int width, char pad) {
  char buffer[32];
  if (pad == '0') {
    std::snprintf(buffer, sizeof buffer, "%0*ld", width, value);
  } else {
    std::snprintf(buffer, sizeof buffer, "%*ld", width, value);
  }
  out += buffer;
}

void AppendConversion(std::string& out, const LocalDateTime& t, char conversion) {
  // Hours 0 and 12 both read 12 on a 12-hour clock, while 13 becomes 1.
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  switch (conversion) {
    case 'a':
      out.append(DayName(t.dayOfWeek), 3);
      break;
    case 'A':
      out += DayName(t.dayOfWeek);
      break;
    case 'b':
      out.append(MonthName(t.month), 3);
      break;
    case 'B':
      out += MonthName(t.month);
      break;
    case 'c':
      // The composite patterns must not contain %c, %x or %X themselves; that is what ends the
      // recursion after one level.
      out += FormatLocalTime(t, "%a %b %e %H:%M:%S %Y");
      break;
    case 'd':
      AppendNumber(out, t.day, 2, '0');
      break;
    case 'e':
      AppendNumber(out, t.day, 2, ' ');
      break;
    case 'H':
      AppendNumber(out, t.hour, 2, '0');
      break;
    case 'I':
      AppendNumber(out, hour12, 2, '0');
      break;
    case 'j':
      AppendNumber(out, DayOfYear(t), 3, '0');
      break;
    case 'm':
      AppendNumber(out, t.month, 2, '0');
      break;
    case 'M':
      AppendNumber(out, t.minute, 2, '0');
      break;
    case 'p':
      out += t.hour < 12 ? "AM" : "PM";
      break;
    case 'S':
      AppendNumber(out, t.second, 2, '0');
      break;
    case 'w':
      AppendNumber(out, t.dayOfWeek, 1, '0');
      break;
    case 'x':
      out += FormatLocalTime(t, "%m/%d/%y");
      break;
    case 'X':
      out += FormatLocalTime(t, "%H:%M:%S");
      break;
    case 'y':
      // The second remainder keeps the result in 0-99 for negative years too: -1 gives 99, 2026
      // gives 26.
      AppendNumber(out, ((t.year % 100) + 100) % 100, 2, '0');
      break;
    case 'Y':
      AppendNumber(out, t.year, 1, '0');
      break;
    case '%':
      out += '%';
      break;
    default:
      out += '%';
      out += conversion;
      break;
  }
}

LocalDateTime SystemNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto sinceEpoch = now.time_since_epoch();
  // Taken from the clock on every call, outside the per-second cache below. The remainder is
  // negative for times before the epoch, so -250 is stored as 750 at the end.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
  // Records are stamped by the hundred thousand; the local-time conversion is
  // done once per second and thread.
  thread_local std::time_t cachedSecond = -1;
  thread_local std::tm parts{};
  if (seconds != cachedSecond) {
    localtime_r(&seconds, &parts);
    cachedSecond = seconds;
  }
  LocalDateTime t;
  // std::tm counts years from 1900 and months from 0, LocalDateTime from 0 and 1.
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.dayOfWeek = parts.tm_wday;
  t.milliseconds = static_cast<int>(ms < 0 ? ms + 1000 : ms);
  return t;
}

}  // namespace

int DayOfWeek(int year, int month, int day) {
  // Sakamoto's method.
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // A month outside the table yields 0, the same value as Sunday.
  if (month < 1 || month > 12) return 0;
  // January and February count with the year before, so that a leap day comes last in its counting
  // year. For 18 December 2026 the sum is 2026 + 506 - 20 + 5 + 4 + 18 = 2539, and 2539 % 7 = 5, a
  // Friday.
  if (month < 3) year -= 1;
  const int sum = year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day;
  return ((sum % 7) + 7) % 7;
}

LocalDateTime MakeLocalDateTime(int year, int month, int day, int hour, int minute, int second,
                                int milliseconds) {
  return LocalDateTime{year,        month, day, hour, minute, second, DayOfWeek(year, month, day),
                       milliseconds};
}

LocalDateTime LocalTimeNow() {
  if (!testClockInstalled.load(std::memory_order_acquire)) return SystemNow();
  std::function<LocalDateTime()> clock;
  {
    std::lock_guard lock(ClockMutex());
    // Copied so that the clock runs without the lock held; a test clock may then install or reset
    // a clock itself without deadlock.
    clock = TestClock();
  }
  // The copy is empty when the clock was reset between the flag check and the lock.
  return clock ? clock() : SystemNow();
}

void SetClockForTesting(std::function<LocalDateTime()> clock) {
  std::lock_guard lock(ClockMutex());
  // The flag is computed before the move below, which leaves the argument unspecified. A reader
  // that sees the flag early still waits for the mutex and so finds the new clock.
  testClockInstalled.store(static_cast<bool>(clock), std::memory_order_release);
  TestClock() = std::move(clock);
}

void SetClockForTesting(const LocalDateTime& fixed) {
  SetClockForTesting([fixed] { return fixed; });
}

void ResetClockForTesting() {
  SetClockForTesting(std::function<LocalDateTime()>());
}

std::string FormatLocalTime(const LocalDateTime& time, std::string_view format) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A lone '%' at the end has no conversion character to read and is copied, so "50%" stays
    // "50%".
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    AppendConversion(out, time, format[++i]);
  }
  return out;
}

std::string FormatAsctime(const LocalDateTime& time) {
  return FormatLocalTime(time, "%a %b %e %H:%M:%S %Y");
}

std::string FormatShortDate(const LocalDateTime& time) {
  std::string out;
  AppendNumber(out, time.month, 1, '0');
  out += '/';
  AppendNumber(out, time.day, 1, '0');
  out += '/';
  AppendNumber(out, ((time.year % 100) + 100) % 100, 2, '0');
  return out;
}

// Only the minutes are padded: 0:05 gives "12:05 AM".
std::string FormatShortTime(const LocalDateTime& time) {
  const int hour12 = time.hour % 12 == 0 ? 12 : time.hour % 12;
  std::string out;
  AppendNumber(out, hour12, 1, '0');
  out += ':';
  AppendNumber(out, time.minute, 2, '0');
  out += time.hour < 12 ? " AM" : " PM";
  return out;
}

}  // namespace platform
