#pragma once
// The geometry of the month calendar: its header with the four buttons, the
// month and year texts and the weekday letters, and the day grid of up to six
// weeks. Plain arithmetic on rectangles, so the view only paints.

#include <array>
#include <string>

#include "platform/Rect.h"

namespace scheduler {

struct MonthEntry {
  std::string name;  // as the string table spells it ("Feburary")
  int days = 0;      // February 28
};

// From the month strings: each is the name followed by two digits of days.
const std::array<MonthEntry, 12>& MonthTable();
// The weekday names, Sunday first.
const std::array<std::string, 7>& WeekdayNames();

// Days of a month (1-12) of a year; February of a leap year has 29.
int DaysInMonth(int month, int year);
// Weeks the month touches (4 to 6), weeks starting on Sunday.
int WeekRows(int month, int year);

struct DayCell {
  platform::Rect rect;
  std::string text;
  int day = 0;  // 0: blank
};

struct CalendarLayout {
  platform::Rect header;
  int buttonSize = 0;
  platform::Rect previousMonth;
  platform::Rect nextMonth;
  platform::Rect previousYear;
  platform::Rect nextYear;
  platform::Rect monthText;
  platform::Rect yearText;
  std::array<platform::Rect, 7> weekdays;
  platform::Rect grid;
  std::array<DayCell, 42> cells;
};

// The layout of a client area with the font's line height for a month.
CalendarLayout LayOutCalendar(const platform::Rect& client, int lineHeight, int month, int year);

}  // namespace scheduler
