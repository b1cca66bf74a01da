#pragma once
// The byte rules of delimited text: which bytes a field may hold, which end
// it under each delimiter, what export writes after a field, and the clean-up
// applied to imported texts. Text is Windows-1252 bytes.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "config/FieldOrderEntry.h"

namespace config {

// Bytes from 0x80 up are text: the letters of names such as "Müller" and
// "Ærø" must neither end nor start a field's cleaning.
namespace detail {
constexpr std::array<bool, 256> MakePrintableTable() {
  std::array<bool, 256> table{};
  for (int c = 0x20; c <= 0x7D; ++c) table[c] = true;
  for (int c = 0x80; c <= 0xFF; ++c) table[c] = true;
  return table;
}
inline constexpr std::array<bool, 256> kPrintableTable = MakePrintableTable();
}  // namespace detail

// 0x20-0x7D and 0x80-0xFF; 0x7E is not printable.
inline bool IsPrintableChar(unsigned char c) {
  return detail::kPrintableTable[c];
}

// 0x20-0x7E, 0x80-0xFF, carriage return and line feed.
inline bool IsPlainChar(unsigned char c) {
  return (c >= 0x20 && c != 0x7F) || c == '\r' || c == '\n';
}

// Whether text[position] ends a field under the entry's delimiter. Multiple
// Spaces needs a blank at `position` and one before it.
inline bool IsDelimiter(const FieldOrderEntry& entry, const char* text, int position) {
  auto c = static_cast<unsigned char>(text[position]);
  switch (entry.delimiter) {
    case kMultipleSpaces:
      return position > 0 && c == ' ' && text[position - 1] == ' ';
    case kSingleSpace:
      return c == ' ';
    case kTab:
      return c == '\t';
    case kCrLf:
      return c == '\r' || c == '\n';
    case kNonAlphaNumeric:  // a control byte; letters from 0x80 up are text
      return c < 0x20;
    case kComma:
      return c == ',';
    default:
      return false;
  }
}

// What export writes after a field of this entry; empty for an unknown id.
std::string_view DelimiterText(const FieldOrderEntry& entry);

// A leading double quote is removed, and with it a closing one at the end.
void RemoveQuotes(std::string& text);
void RemoveQuotes(char* text);
// The same on a terminated text of known length; returns the new length.
std::size_t RemoveQuotes(char* text, std::size_t size);

// Lower-cases the text, then upper-cases every letter that starts it or
// follows a blank.
void CapitaliseWords(char* text);
void CapitaliseWords(std::string& text);
void CapitaliseWords(char* text, std::size_t size);
// RemoveQuotes and then CapitaliseWords on a terminated text of known length,
// in one pass; returns the new length.
std::size_t RemoveQuotesAndCapitalise(char* text, std::size_t size);
// The same on `size` bytes of `from`, written with a terminator to `to`
// (room for size + 1, apart from `from`).
std::size_t CopyWithoutQuotesCapitalised(char* to, const char* from, std::size_t size);

// The Windows-1252 upper case of every byte: each lower-case letter that has
// a capital maps to it, every other byte to itself.
const std::array<unsigned char, 256>& AnsiUpperTable();

}  // namespace config
