// UTF-8 from outside (an imported text file) converted to Windows-1252: in
// pieces split where the input chooses, the result and the verdict on the
// text equal those of the whole text; the result is never longer than the
// text; and every byte string survives the way back and forth.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/AnsiText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t first = text.empty() ? 0 : data[0] % (text.size() + 1);
  const std::size_t step = 1 + data[1] % 7;

  const std::string whole = platform::Utf8ToAnsi(text);
  if (whole.size() > text.size()) __builtin_trap();

  platform::Utf8ToAnsiConverter converter;
  std::string pieces(text.size() + 2, '\0');
  std::size_t n = converter.Convert(text.data(), first, pieces.data());
  for (std::size_t at = first; at < text.size(); at += step) {
    const std::size_t take = std::min(step, text.size() - at);
    n += converter.Convert(text.data() + at, take, pieces.data() + n);
  }
  n += converter.Finish(pieces.data() + n);
  pieces.resize(n);
  if (pieces != whole) __builtin_trap();
  if ((converter.Valid() && converter.SawNonAscii()) != platform::IsUtf8BeyondAscii(text))
    __builtin_trap();

  // Valid text without a '?' of its own converts back to itself exactly
  // when each of its characters has a 1252 form (no '?' appeared).
  if (converter.Valid() && whole.find('?') == std::string::npos &&
      platform::AnsiToUtf8(whole) != text)
    __builtin_trap();
  if (platform::Utf8ToAnsi(platform::AnsiToUtf8(text)) != text) __builtin_trap();
  return 0;
}
