#include "config/TextRules.h"

#include <array>
#include <bit>
#include <cstdint>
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

// A byte at the start of a word: lower-cased, then made a capital.
constexpr std::array<unsigned char, 256> MakeLowerThenStart() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = kWordStart[kLower[c]];
  return table;
}
constexpr std::array<unsigned char, 256> kLowerThenStart = MakeLowerThenStart();

// Neither table turns any byte into a blank, nor a blank into anything else,
// so a word starts wherever the original text has a blank.
constexpr bool KeepsBlanks() {
  for (int c = 0; c < 256; ++c) {
    if ((kLower[c] == ' ') != (c == ' ') || (kLowerThenStart[c] == ' ') != (c == ' ')) return false;
  }
  return true;
}
static_assert(KeepsBlanks());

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

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;

// Eight bytes capitalised at once (little-endian order), `before` being the
// byte before the first of them as it was. ASCII goes without the tables:
// A-Z made small, then a-z at word starts made capitals, as the tables do.
inline std::uint64_t CapitaliseWord(std::uint64_t word, unsigned char before) {
  if ((word & kHigh) != 0) {
    std::uint64_t result = 0;
    for (int j = 0; j < 8; ++j) {
      const auto c = static_cast<unsigned char>(word >> (8 * j));
      result |= std::uint64_t{before == ' ' ? kLowerThenStart[c] : kLower[c]} << (8 * j);
      before = c;
    }
    return result;
  }
  const std::uint64_t atLeastA = word + (0x80 - 'A') * kOnes;
  const std::uint64_t beyondZ = word + (0x80 - 'Z' - 1) * kOnes;
  const std::uint64_t lowered = word | ((atLeastA & ~beyondZ & kHigh) >> 2);
  // Exact marks of the blanks: no carry crosses bytes below 0x80.
  const std::uint64_t blankBits = word ^ (' ' * kOnes);
  const std::uint64_t blanks = ~(((blankBits & kLow7) + kLow7) | blankBits) & kHigh;
  const std::uint64_t starts = (blanks << 8) | (before == ' ' ? 0x80u : 0u);
  const std::uint64_t atLeastSmallA = lowered + (0x80 - 'a') * kOnes;
  const std::uint64_t beyondSmallZ = lowered + (0x80 - 'z' - 1) * kOnes;
  return lowered & ~((atLeastSmallA & ~beyondSmallZ & starts) >> 2);
}

// Capitalises `size` bytes from `from` into `to`, which is `from` itself, one
// byte before it (a leading quote dropped on the way) or apart from it.
// Whether a byte starts a word depends on the byte before it as it was, not
// on what the previous step made of it.
void CapitaliseInto(char* to, const char* from, std::size_t size) {
  if (std::endian::native != std::endian::little || size < 8) {
    unsigned char before = ' ';
    for (std::size_t i = 0; i < size; ++i) {
      const auto c = static_cast<unsigned char>(from[i]);
      to[i] = static_cast<char>(before == ' ' ? kLowerThenStart[c] : kLower[c]);
      before = c;
    }
    return;
  }
  // The last eight bytes, taken before `to` overwrites any of them, end the
  // text in one word that may overlap the one before it.
  std::uint64_t last;
  std::memcpy(&last, from + size - 8, 8);
  const unsigned char beforeLast = size > 8 ? static_cast<unsigned char>(from[size - 9]) : ' ';
  unsigned char before = ' ';
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, from + i, 8);
    const std::uint64_t result = CapitaliseWord(word, before);
    std::memcpy(to + i, &result, 8);
    before = static_cast<unsigned char>(word >> 56);
  }
  if (i < size) {
    const std::uint64_t result = CapitaliseWord(last, beforeLast);
    std::memcpy(to + size - 8, &result, 8);
  }
}

}  // namespace

void CapitaliseWords(char* text, std::size_t size) {
  CapitaliseInto(text, text, size);
}

std::size_t RemoveQuotesAndCapitalise(char* text, std::size_t size) {
  if (size == 0 || text[0] != '"') {
    CapitaliseInto(text, text, size);
    return size;
  }
  std::size_t kept = size - 1;
  if (kept > 0 && text[size - 1] == '"') --kept;
  CapitaliseInto(text, text + 1, kept);
  text[kept] = '\0';
  return kept;
}

std::size_t CopyWithoutQuotesCapitalised(char* to, const char* from, std::size_t size) {
  std::size_t kept = size;
  if (size > 0 && from[0] == '"') {
    ++from;
    --kept;
    if (kept > 0 && from[kept - 1] == '"') --kept;
  }
  CapitaliseInto(to, from, kept);
  to[kept] = '\0';
  return kept;
}

void CapitaliseWords(char* text) {
  CapitaliseWords(text, std::strlen(text));
}

void CapitaliseWords(std::string& text) {
  CapitaliseWords(text.data(), text.size());
}

}  // namespace config
