#pragma once
// The orders of the index: the date-stamp comparison and the comparison of two
// rows by one field, both on the stored texts in place.

#include <cstdint>
#include <string_view>

#include "books/FieldFormat.h"
#include "books/RecordStore.h"

namespace books {

// The six parts of a date-time text; a part the text does not give is 0.
struct DateTimeParts {
  std::uint32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;

  friend auto operator<=>(const DateTimeParts&, const DateTimeParts&) = default;
};

// Scans from the last character toward the second: seconds after the first
// ':', minutes after the second, the hour after the first blank with a ':'
// three characters on, the year after the next '/', the day after the one
// before it; then the month at the start. The year is given as years since
// 1900 whichever form the stamp wrote it in (StampYearSince1900), so stamps
// with two-digit years from 2000 on and older ones with 100 and above order
// by their dates.
DateTimeParts ParseDateTimeText(std::string_view text);

// Negative when a is earlier than b, 0 when equal, positive when later.
int CompareDateTimeText(std::string_view a, std::string_view b);

// The order of two cells of one column: empty cells last; in date order the
// newest first (at an equal time the longer text first); otherwise byte order,
// case-sensitive, a prefix before the longer text.
int CompareIndexTexts(std::string_view a, std::string_view b, bool dateOrder);

// The same for the field of two records of a store (a record that is not
// there counts as empty). The caller holds the store's lock.
int CompareIndexRows(const RecordStore& store, RecordId a, RecordId b, int field, bool dateOrder);

// Whether the column of a field sorts as date stamps: the field is the one
// that the lookup by code finds for Last Call, Last Update, Last Fax or Last
// EMail.
bool IsDateStampField(const BookFields& fields, int field);

}  // namespace books
