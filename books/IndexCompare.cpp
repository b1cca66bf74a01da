/*
 * Orders index cells by reading the stored text directly. Date texts are parsed from the end into
 * numbers and compared from year down to second; other texts compare as bytes. CompareIndexTexts
 * settles empty cells before choosing between the two, and CompareIndexRows feeds it the fields of
 * two records.
 */
#include "books/IndexCompare.h"

#include <algorithm>
#include <cstring>

#include "books/DateStamp.h"

namespace books {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Decimal digits from pos up to the first non-digit; saturates instead of
// wrapping on absurdly long numbers.
std::uint32_t NumberAt(std::string_view text, std::size_t pos) {
  std::uint64_t value = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    value = value * 10 + static_cast<unsigned>(text[pos] - '0');
    // Tested after each digit, so value is at most UINT32_MAX before the next step and the 64-bit
    // product cannot overflow.
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<std::uint32_t>(value);
}

// Compares rather than subtracts, because an unsigned difference wraps: 1 - 2 would come out as
// 4294967295.
int Sign(std::uint32_t a, std::uint32_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

DateTimeParts ParseDateTimeText(std::string_view text) {
  DateTimeParts parts;
  enum Stage { kSeconds, kMinutes, kHour, kYear, kDay, kDone };
  int stage = kSeconds;
  // Stages advance strictly in order, so a text without a ':' leaves every part 0. For 3/14/99
  // 08:05:09 the scan yields second 9, minute 5, hour 8, then the year, day 14 and month 3.
  for (std::size_t i = text.size(); i-- > 1 && stage != kDone;) {
    const char c = text[i];
    switch (stage) {
      case kSeconds:
        if (c == ':') {
          parts.second = NumberAt(text, i + 1);
          stage = kMinutes;
        }
        break;
      case kMinutes:
        if (c == ':') {
          parts.minute = NumberAt(text, i + 1);
          stage = kHour;
        }
        break;
      case kHour:
        if (c == ' ' && i + 3 < text.size() && text[i + 3] == ':') {
          parts.hour = NumberAt(text, i + 1);
          stage = kYear;
        }
        break;
      case kYear:
        if (c == '/') {
          parts.year = StampYearSince1900(NumberAt(text, i + 1));
          stage = kDay;
        }
        break;
      case kDay:
        if (c == '/') {
          parts.day = NumberAt(text, i + 1);
          parts.month = NumberAt(text, 0);
          stage = kDone;
        }
        break;
    }
  }
  return parts;
}

int CompareDateTimeText(std::string_view a, std::string_view b) {
  const DateTimeParts pa = ParseDateTimeText(a);
  const DateTimeParts pb = ParseDateTimeText(b);
  if (int s = Sign(pa.year, pb.year)) return s;
  if (int s = Sign(pa.month, pb.month)) return s;
  if (int s = Sign(pa.day, pb.day)) return s;
  if (int s = Sign(pa.hour, pb.hour)) return s;
  if (int s = Sign(pa.minute, pb.minute)) return s;
  return Sign(pa.second, pb.second);
}

int CompareIndexTexts(std::string_view a, std::string_view b, bool dateOrder) {
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
  if (dateOrder) {
    // Swapped arguments turn earliest first into newest first; the empty test above is not
    // swapped, so empty cells stay last here too.
    if (int s = CompareDateTimeText(b, a)) return s;
    return a.size() == b.size() ? 0 : (a.size() > b.size() ? -1 : 1);
  }
  const std::size_t common = std::min(a.size(), b.size());
  if (int s = std::memcmp(a.data(), b.data(), common)) return s < 0 ? -1 : 1;
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareIndexRows(const RecordStore& store, RecordId a, RecordId b, int field, bool dateOrder) {
  return CompareIndexTexts(store.FieldText(a, field), store.FieldText(b, field), dateOrder);
}

bool IsDateStampField(const BookFields& fields, int field) {
  // A negative field never counts as a date column, whatever the lookups return.
  if (field < 0) return false;
  for (std::uint32_t code : {kCodeLastCall, kCodeLastUpdate, kCodeLastFax, kCodeLastEMail}) {
    if (fields.FindFieldByCode(code) == field) return true;
  }
  return false;
}

}  // namespace books
