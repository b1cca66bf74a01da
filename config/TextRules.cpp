/*
 * Changes the case of Windows-1252 text through two 256-entry tables built at compile time, strips
 * enclosing quotes in place, and gives the text written for each delimiter. Capitalising passes
 * every byte through kLower and then, at the start of a word, through kWordStart, so the second
 * table always meets lower-case letters. No function here makes a text longer, so the caller's
 * buffer is large enough.
 */
#include "config/TextRules.h"

#include <array>
#include <cstring>

namespace config {
namespace {

// Windows-1252 letters and their cases.
constexpr bool IsAnsiLetter(unsigned char c) {
  // 0xD7 and 0xF7 are the multiplication and division signs, which lie in the middle of the
  // accented letters.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0x83 || c == 0x8A || c == 0x8C ||
         c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F || c == 0xAA || c == 0xB5 ||
         c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

constexpr unsigned char AnsiLower(unsigned char c) {
  // In these ranges the two cases are 32 apart, as in 0xC4 to 0xE4. The pairs in the switch do not
  // follow that rule.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  switch (c) {
    case 0x8A:
      return 0x9A;
    case 0x8C:
      return 0x9C;
    case 0x8E:
      return 0x9E;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

// Upper case of a lower-case letter; letters without a capital (sharp s,
// f hook, ordinal indicators, micro) stay as they are.
constexpr unsigned char AnsiUpper(unsigned char c) {
  // 0xFF stays out of the range because 0xFF - 32 is 0xDF, the sharp s; its capital is 0x9F.
  // Without the 0xF7 test the division sign would turn into the multiplication sign.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  switch (c) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

constexpr std::array<unsigned char, 256> MakeLower() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = AnsiLower(static_cast<unsigned char>(c));
  return table;
}
constexpr std::array<unsigned char, 256> kLower = MakeLower();

// The capital of each lower-case letter; every other byte maps to itself.
constexpr std::array<unsigned char, 256> MakeWordStart() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    auto u = static_cast<unsigned char>(c);
    table[c] = IsAnsiLetter(u) ? AnsiUpper(u) : u;
  }
  return table;
}
constexpr std::array<unsigned char, 256> kWordStart = MakeWordStart();

}  // namespace

const std::array<unsigned char, 256>& AnsiUpperTable() {
  return kWordStart;
}

std::string_view DelimiterText(const FieldOrderEntry& entry) {
  switch (entry.delimiter) {
    case kMultipleSpaces:
    case kSingleSpace:
      return " ";
    case kTab:
      return "\t";
    case kCrLf:
      return "\r\n";
    case kNonAlphaNumeric:
      // A byte below 0x20, so IsDelimiter accepts it as a field end under the same delimiter.
      return "\x01";
    case kComma:
      return ",";
    default:
      return {};
  }
}

void RemoveQuotes(std::string& text) {
  if (text.empty() || text.front() != '"') return;
  text.erase(0, 1);
  // A text of one lone quote is empty by now, and back() on an empty string is undefined.
  if (!text.empty() && text.back() == '"') text.pop_back();
}

void RemoveQuotes(char* text) {
  RemoveQuotes(text, std::strlen(text));
}

std::size_t RemoveQuotes(char* text, std::size_t size) {
  if (size == 0 || text[0] != '"') return size;
  // The ranges overlap, hence memmove. For "ab" in quotes, size 4, it moves a, b, the closing
  // quote and the terminator; size becomes 3, then 2 when the closing quote is cut.
  std::memmove(text, text + 1, size);  // moves the terminator too
  --size;
  if (size > 0 && text[size - 1] == '"') text[--size] = '\0';
  return size;
}

void CapitaliseWords(char* text, std::size_t size) {
  bool wordStart = true;
  for (std::size_t i = 0; i < size; ++i) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    unsigned char c = kLower[static_cast<unsigned char>(text[i])];
    if (wordStart) c = kWordStart[c];
    text[i] = static_cast<char>(c);
    // Only a blank starts a new word: "anna-marie SMITH" becomes "Anna-marie Smith".
    wordStart = c == ' ';
  }
}

void CapitaliseWords(char* text) {
  CapitaliseWords(text, std::strlen(text));
}

void CapitaliseWords(std::string& text) {
  CapitaliseWords(text.data(), text.size());
}

}  // namespace config
