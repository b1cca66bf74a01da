/*
 * Converts text between Windows-1252 bytes and UTF-8. Towards UTF-8 each byte is looked up by
 * itself; the way back is a small state machine that keeps an unfinished sequence in its members,
 * so a text can be fed in pieces. The whole-string conversion and the UTF-8 test both drive that
 * machine: Convert for each piece, then Finish once, without which a sequence cut off at the end
 * would go unnoticed.
 */
#include "platform/AnsiText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Code points of bytes 0x80-0x9F; the rest of the code page is Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t CodePointOfByte(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

// Three bytes are enough here: the largest code point that CodePointOfByte returns is 0x2122. Byte
// 0x80, for example, becomes 0x20AC and is written as E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char ByteOfCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// How many bytes from the start of text are below 0x80.
std::size_t AsciiRunLength(const char* text, std::size_t n) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t run = 0;
  // Tests eight bytes at once; a word with any high bit set ends this loop, and the byte loop
  // below finds the exact place. The memcpy allows text at any alignment.
  for (; run + 8 <= n; run += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + run, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (run < n && static_cast<unsigned char>(text[run]) < 0x80) ++run;
  return run;
}

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (char c : ansi) AppendUtf8(out, CodePointOfByte(static_cast<unsigned char>(c)));
  return out;
}

// Closes the sequence before judging it, so the next byte starts afresh. The minimum catches
// overlong forms: C0 80 decodes to 0, below 0x80. A well-formed character that 1252 lacks also
// becomes '?', but leaves valid_ true.
char Utf8ToAnsiConverter::Complete() {
  const char32_t cp = codePoint_;
  length_ = 0;
  if (cp < minimum_ || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    valid_ = false;
    return '?';
  }
  return ByteOfCodePoint(cp);
}

std::size_t Utf8ToAnsiConverter::Convert(const char* piece, std::size_t n, char* out) {
  char* const start = out;
  for (std::size_t i = 0; i < n; ++i) {
    // Only between sequences: an ASCII byte inside an open one must first reach the check below
    // that ends it with '?'.
    if (length_ == 0) {
      // Runs of ASCII, most of most texts, are copied as they are.
      const std::size_t run = AsciiRunLength(piece + i, n - i);
      if (run != 0) {
        std::memcpy(out, piece + i, run);
        out += run;
        i += run;
        if (i == n) break;
      }
    }
    const auto byte = static_cast<unsigned char>(piece[i]);
    if (length_ != 0) {
      if (IsContinuation(byte)) {
        codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
        if (++taken_ == length_) *out++ = Complete();
        continue;
      }
      // Cut short: the open sequence is one '?', and this byte starts anew.
      *out++ = '?';
      length_ = 0;
      valid_ = false;
    }
    if (byte < 0x80) {
      *out++ = static_cast<char>(byte);
      continue;
    }
    sawNonAscii_ = true;
    if ((byte & 0xE0) == 0xC0) {
      length_ = 2, codePoint_ = byte & 0x1F, minimum_ = 0x80;
    } else if ((byte & 0xF0) == 0xE0) {
      length_ = 3, codePoint_ = byte & 0x0F, minimum_ = 0x800;
    } else if ((byte & 0xF8) == 0xF0) {
      length_ = 4, codePoint_ = byte & 0x07, minimum_ = 0x10000;
    } else {
      *out++ = '?';  // stray continuation byte or invalid lead byte
      valid_ = false;
      continue;
    }
    // The lead byte counts as the first one taken. For E2 82 AC, codePoint_ goes 0x2, 0x82,
    // 0x20AC, and at the third byte Complete returns 0x80.
    taken_ = 1;
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t Utf8ToAnsiConverter::Finish(char* out) {
  if (length_ == 0) return 0;
  length_ = 0;
  valid_ = false;
  *out = '?';
  return 1;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string out(utf8.size() + 1, '\0');
  Utf8ToAnsiConverter converter;
  std::size_t n = converter.Convert(utf8.data(), utf8.size(), out.data());
  n += converter.Finish(out.data() + n);
  out.resize(n);
  return out;
}

bool IsUtf8BeyondAscii(std::string_view text) {
  Utf8ToAnsiConverter converter;
  // One byte more than a piece, because a sequence left open by the previous piece can add a '?'
  // before this piece's own 4096 bytes.
  char scratch[4097];
  for (std::size_t at = 0; at < text.size() && converter.Valid(); at += 4096) {
    const std::size_t n = std::min<std::size_t>(4096, text.size() - at);
    converter.Convert(text.data() + at, n, scratch);
  }
  char last;
  converter.Finish(&last);
  return converter.Valid() && converter.SawNonAscii();
}

}  // namespace platform
