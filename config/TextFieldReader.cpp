#include "config/TextFieldReader.h"

#include <algorithm>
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
  BodyRunTable() {
    for (int d = kMultipleSpaces; d < kMultipleSpaces + kRows; ++d) {
      for (int c = 0; c < 256; ++c) {
        char text[2] = {static_cast<char>(c), static_cast<char>(c)};
        bool delimiterLike = IsDelimiter({1, d}, text, 1) || (d == kMultipleSpaces && c == ' ');
        runs[d - kMultipleSpaces][c] =
            IsPrintableChar(static_cast<unsigned char>(c)) && !delimiterLike;
      }
    }
  }
};
const BodyRunTable kBodyRuns;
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

int TextFieldReader::ReadField(char* b, TextInput& input, int maximum,
                               const FieldOrderEntry& entry) {
  if (endOfFile_) return 0;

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
  const bool* runs =
      kBodyRuns.runs[IsKnownDelimiter(entry.delimiter) ? entry.delimiter - kMultipleSpaces
                                                       : BodyRunTable::kRows - 1];
  while (state == ReadState::More && IsPrintableChar(static_cast<unsigned char>(b[position]))) {
    // The buffered bytes that go on the body as they are, copied in one run;
    // the byte after the run takes the careful step below.
    const unsigned char* run = input.Current();
    std::size_t limit =
        std::min(input.Available(), static_cast<std::size_t>(maximum - 1 - position));
    char* to = b + position + 1;
    std::size_t n = 0;
    while (n < limit && runs[run[n]]) {
      to[n] = static_cast<char>(run[n]);
      ++n;
    }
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
