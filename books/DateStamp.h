#pragma once
// Years of date stamps in their three written forms. Stamps from 2000 on are
// written with a two-digit year (so 2026 gives "26"), which is what the
// 19-position date-time mask holds. Books written before kept year - 1900 for
// those years ("102" for 2002), and texts from elsewhere may carry the full
// year; every reader of stamps goes through here so that all three forms
// mean the same date.

#include <cstdint>
#include <string>
#include <string_view>

namespace books {

// Two-digit years below this are 2000 and later; from it up, 1970-1999.
inline constexpr std::uint32_t kTwoDigitYearPivot = 70;

// The year of a stamp as years since 1900: two digits by the pivot, 100-999
// as written (years since 1900), 1900-9999 as a full year.
std::uint32_t StampYearSince1900(std::uint32_t written);

// The two digits a stamp writes for a year since 1900 (its last two).
std::uint32_t TwoDigitStampYear(std::uint32_t sinceNineteenHundred);

// A text that begins like a date ("m/d/" and a year) with the year in the
// three- or four-digit form, rewritten with the two-digit year when that
// keeps its meaning (1970-2069); every other text unchanged. What a date
// mask of two year positions needs, or it would shift the rest of the text.
std::string WithTwoDigitYear(std::string_view text);

}  // namespace books
