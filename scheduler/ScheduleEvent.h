#pragma once
// One event of a schedule as the editor, the list and the firing code see it.
// Texts are Windows-1252 bytes of at most kEventTextMax each.

#include <cstddef>
#include <cstdint>
#include <string>

namespace scheduler {

inline constexpr std::size_t kEventTextMax = 511;

enum NoticeUnit : std::int32_t { kNoticeMinutes = 0, kNoticeHours = 1 };
enum RepeatUnit : std::int32_t {
  kRepeatMinute = 0,
  kRepeatHour = 1,
  kRepeatDay = 2,
  kRepeatWeek = 3,
  kRepeatMonth = 4,
  kRepeatYear = 5,
};

struct ScheduleEvent {
  std::int32_t day = 0;
  std::int32_t month = 0;
  std::int32_t year = 0;
  // 0-23; files written by older versions may hold 24 for 12 PM.
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t noticeFlag = 0;
  std::int32_t noticeAmount = 0;
  std::int32_t noticeUnit = kNoticeMinutes;
  std::int32_t messageFlag = 0;
  std::int32_t repeatUnit = kRepeatMinute;
  std::int32_t repeatInterval = 0;  // 0: no repetition
  std::string title;
  std::string description;
  std::string sound;    // path of a wave file
  std::string command;  // command line

  friend bool operator==(const ScheduleEvent&, const ScheduleEvent&) = default;
};

// The clock hour (0-23) a stored hour stands for: older files stored 12 PM
// as 24, which is noon.
inline std::int32_t ClockHourOf(std::int32_t storedHour) {
  return storedHour == 24 ? 12 : storedHour;
}

// The editor's 12-hour clock (1-12, or 0, with AM or PM) to the stored
// hour: 12 AM is midnight (0), 12 PM noon (12).
inline std::int32_t StoredHourFrom(std::int32_t hour12, bool pm) {
  return hour12 % 12 + (pm ? 12 : 0);
}

// The stored hour on the editor's 12-hour clock.
struct TwelveHour {
  std::int32_t hour = 12;
  bool pm = false;
};
inline TwelveHour TwelveHourOf(std::int32_t storedHour) {
  const std::int32_t hour = ClockHourOf(storedHour);
  if (hour == 0) return {12, false};
  if (hour == 12) return {12, true};
  if (hour > 12) return {hour - 12, true};
  return {hour, false};
}

}  // namespace scheduler
