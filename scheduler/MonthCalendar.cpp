/*
 * Works out the numbers and rectangles a view needs to show one month of one year. Month and
 * weekday names are cut from the string table once, on first use, and shared from then on. The
 * weekday of the first and the day count give the number of week rows, and the layout divides the
 * client area by those rows before it numbers the cells.
 */
#include "scheduler/MonthCalendar.h"

#include <algorithm>
#include <cstdlib>

#include "platform/LocalTime.h"
#include "resources/StringTable.h"

namespace scheduler {

const std::array<MonthEntry, 12>& MonthTable() {
  static const std::array<MonthEntry, 12> table = [] {
    std::array<MonthEntry, 12> months;
    for (unsigned i = 0; i < 12; ++i) {
      // The last two characters are the day count: "April30" has 7 characters, so the cut is at 5,
      // giving "April" and 30.
      const std::string text(StringText(StringId::kFirstMonth + i));
      const std::size_t cut = text.size() >= 2 ? text.size() - 2 : 0;
      months[i].name = text.substr(0, std::min<std::size_t>(cut, 12));
      months[i].days = std::atoi(text.substr(cut).c_str());
    }
    return months;
  }();
  return table;
}

const std::array<std::string, 7>& WeekdayNames() {
  static const std::array<std::string, 7> names = [] {
    std::array<std::string, 7> days;
    for (unsigned i = 0; i < 7; ++i)
      days[i] = std::string(StringText(StringId::kFirstWeekday + i)).substr(0, 10);
    return days;
  }();
  return names;
}

int DaysInMonth(int month, int year) {
  if (month < 1 || month > 12) return 0;
  const int days = MonthTable()[static_cast<std::size_t>(month - 1)].days;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? days + 1 : days;
}

int WeekRows(int month, int year) {
  const int first = platform::DayOfWeek(year, month, 1);
  // The blanks before the first count too, and adding 6 rounds up: first = 6 with 31 days gives 43
  // / 7 = 6 rows.
  return (first + DaysInMonth(month, year) + 6) / 7;
}

CalendarLayout LayOutCalendar(const platform::Rect& client, int h, int month, int year) {
  CalendarLayout l;
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  l.header = {L + 2, T + 1, R - 1, T + 2 * h + 4};
  const int s = std::min(l.header.right / 10, l.header.bottom / 2 - 3);
  l.buttonSize = s;
  l.previousMonth = {l.header.left, l.header.top + 1, s, l.header.bottom / 2 - 3};
  l.previousYear = l.previousMonth.Offsetted(l.header.right / 2 + 4, 0);
  l.nextMonth = l.previousYear.Offsetted(-s, 0);
  l.nextYear = l.nextMonth.Offsetted(l.header.right / 2 - 5, 0);
  l.monthText = {l.previousMonth.right + 2, l.previousMonth.top, l.nextMonth.left - 1,
                 l.previousMonth.bottom};
  l.yearText = {l.previousYear.right + 2, l.previousYear.top, l.nextYear.left - 1,
                l.previousYear.bottom};
  const int column = l.header.Width() / 7;
  for (int c = 0; c < 7; ++c)
    l.weekdays[static_cast<std::size_t>(c)] = {l.header.left + c * column, l.header.bottom - h,
                                               l.header.left + (c + 1) * column, l.header.bottom};
  l.grid = {L + 3, T + 2 * h + 4, R - 1, B - 1};

  const int first = platform::DayOfWeek(year, month, 1);
  const int days = DaysInMonth(month, year);
  const int rows = WeekRows(month, year);
  const int rh = l.grid.Height() / rows;
  const int w = l.grid.Width() / 7;
  for (int i = 0; i < 42; ++i) {
    DayCell& cell = l.cells[static_cast<std::size_t>(i)];
    const int k = i / 7, c = i % 7;
    // With first = 3, cell 3 becomes day 1, while cells 0 to 2 give -2 to 0 and stay blank.
    const int day = i - first + 1;
    // Cells below the last week keep their default rectangle.
    if (k < rows)
      cell.rect = {l.grid.left + c * w - 1, l.grid.top + k * rh, l.grid.left + (c + 1) * w,
                   l.grid.top + (k + 1) * rh};
    if (day >= 1 && day <= days) {
      cell.day = day;
      cell.text = std::to_string(day);
    }
  }
  return l;
}

}  // namespace scheduler
