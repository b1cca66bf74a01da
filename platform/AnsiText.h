#pragma once
// Windows-1252 <-> UTF-8. Stored, clipboard and wire text stays 1252 bytes;
// these two convert at the widget edge only.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Every byte maps to one code point; the five bytes that 1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, as Windows does, so any byte string survives a round trip.
std::string AnsiToUtf8(std::string_view ansi);

// Code points without a 1252 byte and malformed UTF-8 (bad or truncated
// sequences, overlong forms, surrogates) each become '?'.
std::string Utf8ToAnsi(std::string_view utf8);

// Utf8ToAnsi over a text that arrives in pieces (a file read in chunks): a
// sequence split between two pieces converts as if the text were whole. It
// also tells whether the text so far is valid UTF-8 and holds a character
// beyond ASCII, which decides whether a file from outside is read as UTF-8.
class Utf8ToAnsiConverter {
 public:
  // Converts the n bytes of piece into out, which has room for n + 1 bytes
  // (a sequence completed from the previous piece may add one); returns the
  // bytes written. A sequence left open at the end waits for the next piece.
  std::size_t Convert(const char* piece, std::size_t n, char* out);
  // Ends the text: a sequence still open becomes '?'. At most one byte.
  std::size_t Finish(char* out);

  // No malformed sequence so far (one still open does not count until Finish).
  bool Valid() const { return valid_; }
  bool SawNonAscii() const { return sawNonAscii_; }

 private:
  char Complete();

  char32_t codePoint_ = 0;
  char32_t minimum_ = 0;
  int length_ = 0;  // bytes of the open sequence; 0 when none is open
  int taken_ = 0;
  bool valid_ = true;
  bool sawNonAscii_ = false;
};

// Whether the whole text is valid UTF-8 with at least one character beyond
// ASCII: what a file written as UTF-8 by another program looks like, as
// opposed to one in Windows-1252 or plain ASCII.
bool IsUtf8BeyondAscii(std::string_view text);

}  // namespace platform
