/*
 * Reads and rewrites the year of date stamps. StampYearSince1900 brings the written forms to one
 * scale and TwoDigitStampYear goes back to two digits. WithTwoDigitYear finds the year behind two
 * slash-ended parts and uses both, changing the text just where the short year reads back as the
 * same date.
 */
#include "books/DateStamp.h"

namespace books {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The end of a run of one or two digits from pos followed by '/', or npos.
std::size_t SkipDatePart(std::string_view text, std::size_t pos) {
  // In "3/14/102" a start at 0 returns 2 and a start at 2 returns 5. A third digit fails the slash
  // test.
  std::size_t end = pos;
  while (end < text.size() && end - pos < 2 && IsDigit(text[end])) ++end;
  if (end == pos || end >= text.size() || text[end] != '/') return std::string_view::npos;
  return end + 1;
}

}  // namespace

std::uint32_t StampYearSince1900(std::uint32_t written) {
  // So 26 gives 126, while 70 and 102 stay as they are and 2002 gives 102.
  if (written < kTwoDigitYearPivot) return written + 100;
  if (written >= 1900 && written <= 9999) return written - 1900;
  return written;
}

std::uint32_t TwoDigitStampYear(std::uint32_t sinceNineteenHundred) {
  return sinceNineteenHundred % 100;
}

std::string WithTwoDigitYear(std::string_view text) {
  std::size_t year = SkipDatePart(text, 0);
  if (year != std::string_view::npos) year = SkipDatePart(text, year);
  if (year == std::string_view::npos) return std::string(text);
  std::size_t end = year;
  std::uint32_t value = 0;
  // Reading up to five digits lets a longer run be told from a four-digit year, and keeps value
  // far from overflow.
  while (end < text.size() && end - year < 5 && IsDigit(text[end])) {
    value = value * 10 + static_cast<std::uint32_t>(text[end] - '0');
    ++end;
  }
  const std::size_t digits = end - year;
  if (digits != 3 && digits != 4) return std::string(text);
  if (end < text.size() && IsDigit(text[end])) return std::string(text);
  // "3/14/102 9:05" gives 102 and ends as "3/14/02 9:05". 1969 gives 69 and 2070 gives 170; both
  // stay unchanged, as "69" would read as 2069 and "70" as 1970.
  const std::uint32_t since = StampYearSince1900(value);
  // Only years that the two digits give back unchanged.
  if (since < kTwoDigitYearPivot || since >= kTwoDigitYearPivot + 100) return std::string(text);
  const std::uint32_t two = TwoDigitStampYear(since);
  std::string out(text.substr(0, year));
  out.push_back(static_cast<char>('0' + two / 10));
  out.push_back(static_cast<char>('0' + two % 10));
  out.append(text.substr(end));
  return out;
}

}  // namespace books
