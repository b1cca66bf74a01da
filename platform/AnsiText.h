#pragma once
// Windows-1252 <-> UTF-8. Stored, clipboard and wire text stays 1252 bytes;
// these two convert at the widget edge only.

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

}  // namespace platform
