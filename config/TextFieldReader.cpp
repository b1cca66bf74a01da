#include "config/TextFieldReader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "config/TextRules.h"

namespace config {
namespace {
constexpr int kEndOfFileByte = 0x1A;

bool IsLineEndOrBlank(char c) {
  return c == ' ' || c == '\r' || c == '\n';
}

// Bytes that can neither end a field body nor change how it ends: printable
// and no delimiter. For Multiple Spaces every blank is left to the careful
// step, which looks at the byte before it. The last row serves an entry
// without a known delimiter, which only an unprintable byte ends.
struct BodyRunTable {
  static constexpr int kRows = kComma - kMultipleSpaces + 2;
  bool runs[kRows][256] = {};
  // The one printable byte of each row that is no run byte (0 for none), so
  // that eight bytes at a time can be tested against the row.
  unsigned char printableStop[kRows] = {};
  BodyRunTable() {
    for (int d = kMultipleSpaces; d < kMultipleSpaces + kRows; ++d) {
      for (int c = 0; c < 256; ++c) {
        char text[2] = {static_cast<char>(c), static_cast<char>(c)};
        bool delimiterLike = IsDelimiter({1, d}, text, 1) || (d == kMultipleSpaces && c == ' ');
        runs[d - kMultipleSpaces][c] =
            IsPrintableChar(static_cast<unsigned char>(c)) && !delimiterLike;
        if (IsPrintableChar(static_cast<unsigned char>(c)) && delimiterLike) {
          printableStop[d - kMultipleSpaces] = static_cast<unsigned char>(c);
        }
      }
    }
  }
};
const BodyRunTable kBodyRuns;

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// A mark in the high bit of each byte of `word` that ends a run: below 0x20,
// 0x7E or 0x7F (not printable), or equal to `stop`. Marks above the first
// such byte may be wrong; the lowest one is exact.
inline std::uint64_t RunEnds(std::uint64_t word, std::uint64_t stops) {
  const std::uint64_t control = (word - 0x20 * kOnes) & ~word;
  const std::uint64_t tilde = (word ^ 0x7E * kOnes) & (0xFE * kOnes);
  const std::uint64_t stop = word ^ stops;
  return (control | ((tilde - kOnes) & ~tilde) | ((stop - kOnes) & ~stop)) & kHighBits;
}

// The length of the run of body bytes at the start of `from`, at most
// `limit`: eight bytes at a time while the limit allows.
inline std::size_t RunLength(const unsigned char* from, std::size_t limit, const bool* runs,
                             unsigned char printableStop) {
  std::size_t n = 0;
  const std::uint64_t stops = printableStop * kOnes;
  while (n + 8 <= limit) {
    std::uint64_t word;
    std::memcpy(&word, from + n, 8);
    const std::uint64_t ends = RunEnds(word, stops);
    if (ends != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return n + static_cast<std::size_t>(std::countr_zero(ends)) / 8;
      } else {
        break;
      }
    }
    n += 8;
  }
  while (n < limit && runs[from[n]]) ++n;
  return n;
}

int RunRow(const FieldOrderEntry& entry) {
  return IsKnownDelimiter(entry.delimiter) ? entry.delimiter - kMultipleSpaces
                                           : BodyRunTable::kRows - 1;
}
}  // namespace

inline TextFieldReader::ReadState TextFieldReader::ReadByte(TextInput& input, char* buffer,
                                                            int position, int maximum) {
  int c = input.Next();
  if (c < 0 || c == kEndOfFileByte) {
    buffer[position] = '\0';
    endOfFile_ = true;
    return ReadState::Ended;
  }
  buffer[position] = static_cast<char>(c);
  return position >= maximum ? ReadState::Full : ReadState::More;
}

void TextFieldReader::SkipLineFeed(TextInput& input) {
  int c = input.Next();
  if (c < 0 || c == kEndOfFileByte) {
    endOfFile_ = true;
  } else if (c != '\n') {
    input.Back();  // a lone carriage return: the byte after it starts the next field
  }
}

std::size_t TextFieldReader::SimpleField(const TextInput& input, int maximum,
                                         const FieldOrderEntry& entry,
                                         std::size_t* consumed) const {
  // Under these delimiters the byte after a run of body bytes is the
  // delimiter or one that is not printable, and either ends the field.
  // Multiple Spaces and Non Alpha Numeric need the careful steps, and so do a
  // field that starts with a blank or a byte to skip, one that may reach the
  // maximum and the byte 0x1A.
  if (endOfFile_ || !(entry.delimiter == kComma || entry.delimiter == kTab ||
                      entry.delimiter == kCrLf || entry.delimiter == kSingleSpace)) {
    return 0;
  }
  if (maximum < 1 || input.Available() <= static_cast<std::size_t>(maximum) + 1) return 0;
  const int row = RunRow(entry);
  const bool* runs = kBodyRuns.runs[row];
  const unsigned char* at = input.Current();
  if (at[0] == ' ' || !runs[at[0]]) return 0;
  std::size_t length =
      RunLength(at, static_cast<std::size_t>(maximum), runs, kBodyRuns.printableStop[row]);
  if (length >= static_cast<std::size_t>(maximum) || at[length] == kEndOfFileByte) return 0;
  *consumed = length + 1;
  // The run holds no line ends, and its first byte is no blank.
  while (at[length - 1] == ' ') --length;
  return length;
}

void TextFieldReader::PassSimpleField(TextInput& input, std::size_t consumed) {
  const bool carriageReturn = input.Current()[consumed - 1] == '\r';
  input.Skip(consumed);
  if (carriageReturn) SkipLineFeed(input);
}

int TextFieldReader::ReadCleanField(char* b, TextInput& input, int maximum,
                                    const FieldOrderEntry& entry, std::size_t* cleaned) {
  std::size_t consumed = 0;
  if (const std::size_t length = SimpleField(input, maximum, entry, &consumed)) {
    // Cleaned straight from the input's bytes.
    *cleaned =
        CopyWithoutQuotesCapitalised(b, reinterpret_cast<const char*>(input.Current()), length);
    PassSimpleField(input, consumed);
    return static_cast<int>(length);
  }
  const int n = ReadField(b, input, maximum, entry);
  *cleaned = n > 0 && b[0] != '\0' ? RemoveQuotesAndCapitalise(b, static_cast<std::size_t>(n)) : 0;
  return n;
}

int TextFieldReader::ReadField(char* b, TextInput& input, int maximum,
                               const FieldOrderEntry& entry) {
  if (endOfFile_) return 0;

  std::size_t consumed = 0;
  if (const std::size_t length = SimpleField(input, maximum, entry, &consumed)) {
    std::memcpy(b, input.Current(), length);
    b[length] = '\0';
    PassSimpleField(input, consumed);
    return static_cast<int>(length);
  }
  const int row = RunRow(entry);
  const bool* runs = kBodyRuns.runs[row];
  const unsigned char printableStop = kBodyRuns.printableStop[row];

  // Leading bytes: blanks and bytes that cannot start a field are skipped.
  ReadState state;
  for (;;) {
    state = ReadByte(input, b, 0, maximum);
    if (state == ReadState::Ended) return 0;
    auto c = static_cast<unsigned char>(b[0]);
    if (c == ' ') continue;
    if (entry.delimiter == kCrLf && !IsPlainChar(c)) continue;
    if (IsDelimiter(entry, b, 0)) {
      b[0] = '\0';
      if (c == '\r') SkipLineFeed(input);
      return 1;
    }
    if (!IsPrintableChar(c)) continue;
    break;
  }

  // Body: printable bytes up to the delimiter. The byte that ends the body is
  // not kept.
  int position = 0;
  bool atDelimiter = false;
  while (state == ReadState::More && IsPrintableChar(static_cast<unsigned char>(b[position]))) {
    // The buffered bytes that go on the body as they are, copied in one run;
    // the byte after the run takes the careful step below.
    const unsigned char* run = input.Current();
    std::size_t limit =
        std::min(input.Available(), static_cast<std::size_t>(maximum - 1 - position));
    const std::size_t n = RunLength(run, limit, runs, printableStop);
    std::memcpy(b + position + 1, run, n);
    position += static_cast<int>(n);
    input.Skip(n);
    ++position;
    state = ReadByte(input, b, position, maximum);
    if (state != ReadState::Ended && IsDelimiter(entry, b, position)) {
      atDelimiter = true;
      break;
    }
  }

  // Overflow: the rest of the field up to its delimiter is dropped. Multiple
  // Spaces looks at the dropped bytes themselves, not at the kept text.
  if (state == ReadState::Full && !atDelimiter) {
    for (;;) {
      char previous = b[position];
      state = ReadByte(input, b, position, maximum);
      if (state == ReadState::Ended) break;
      bool delimiter = entry.delimiter == kMultipleSpaces ? (b[position] == ' ' && previous == ' ')
                                                          : IsDelimiter(entry, b, position);
      if (delimiter) break;
    }
  }

  if (state != ReadState::Ended && b[position] == '\r') SkipLineFeed(input);

  if (entry.delimiter == kNonAlphaNumeric) {
    while (!endOfFile_) {
      int c = input.Next();
      if (c < 0 || c == kEndOfFileByte) {
        endOfFile_ = true;
      } else if (IsPrintableChar(static_cast<unsigned char>(c))) {
        input.Back();
        break;
      }
    }
  }

  // Clean-up: trailing blanks and line ends go, then leading bytes outside
  // the plain set while more than one character is left.
  int length = position;
  while (length > 0 && IsLineEndOrBlank(b[length - 1])) --length;
  b[length] = '\0';
  int start = 0;
  while (length - start > 1 && !IsPlainChar(static_cast<unsigned char>(b[start]))) ++start;
  if (start > 0) std::memmove(b, b + start, static_cast<std::size_t>(length - start) + 1);
  return length - start;
}

}  // namespace config
