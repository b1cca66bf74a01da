#include "platform/AnsiText.h"

#include <gtest/gtest.h>

namespace {

using platform::AnsiToUtf8;
using platform::Utf8ToAnsi;

TEST(AnsiText, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  all += '\0';
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(AnsiText, TableOfBytes) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xE2\x82\xAC"},  // euro sign
      {0x81, "\xC2\x81"},
      {0x8D, "\xC2\x8D"},
      {0x8F, "\xC2\x8F"},
      {0x90, "\xC2\x90"},
      {0x9D, "\xC2\x9D"},
      {0x8A, "\xC5\xA0"},      // S caron
      {0x85, "\xE2\x80\xA6"},  // ellipsis
      {0x99, "\xE2\x84\xA2"},  // trade mark
      {0x9F, "\xC5\xB8"},
      {0xA0, "\xC2\xA0"},
      {0xE9, "\xC3\xA9"},
      {0xFF, "\xC3\xBF"},
  };
  for (const Case& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(AnsiToUtf8(byte), c.utf8) << int(c.byte);
    EXPECT_EQ(Utf8ToAnsi(c.utf8), byte) << int(c.byte);
  }
}

TEST(AnsiText, UnmappableAndMalformedBecomeQuestionMarks) {
  struct Case {
    const char* utf8;
    const char* ansi;
  };
  const Case cases[] = {
      {"a\xE4\xB8\xAD"
       "b",
       "a?b"},                    // CJK, no 1252 byte
      {"\xF0\x9F\x98\x80", "?"},  // emoji
      {"\xC2\x80", "?"},          // U+0080 is not in 1252
      {"\xC2\x9E", "?"},          // nor U+009E
      {"\x80x", "?x"},            // stray continuation byte
      {"x\xC3", "x?"},            // truncated at the end
      {"\xE2\x82"
       "A",
       "?A"},                     // truncated before an ASCII byte
      {"\xC0\x80", "?"},          // overlong NUL
      {"\xE0\x80\xAF", "?"},      // overlong '/'
      {"\xED\xA0\x80", "?"},      // surrogate
      {"\xF4\x90\x80\x80", "?"},  // beyond U+10FFFF
      {"\xFF\xFE", "??"},         // never valid
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
      {"Abcdefghijklmnopqr\xC3\xA9stuvwxyz0123456789", "Abcdefghijklmnopqr\xE9stuvwxyz0123456789"},
      {"Abcdefghijklmnopqr\xE2\x82"
       "stuvwxyz0123456789",
       "Abcdefghijklmnopqr?stuvwxyz0123456789"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
}

// A text converted in pieces, split anywhere (inside a sequence too), gives
// what the whole text gives, and the same verdict on whether it is UTF-8.
TEST(AnsiText, PiecesConvertAsTheWholeText) {
  struct Case {
    std::string text;
    bool utf8BeyondAscii;
  };
  const Case cases[] = {
      {"M\xC3\xBCller, \xC3\x85sa \xE2\x82\xAC \xF0\x9F\x98\x80 \xC5\x81", true},
      {"plain ASCII only", false},
      {"", false},
      {"\xEF\xBB\xBFwith a mark", true},
      {"M\xFCller", false},                  // Windows-1252
      {"ok \xC3\xA9 then \xE2\x82", false},  // cut at the end
      {"\xC3(", false},
      {"\xED\xA0\x80", false},  // surrogate
      // Long ASCII runs around sequences, and a sequence cut short by one.
      {"Abcdefghijklmnopqr\xC3\xA9stuvwxyz0123456789\xE2\x82\xAC"
       "ABCDEFGHIJKLMNOPQ",
       true},
      {"Abcdefghijklmnopqr\xE2\x82"
       "stuvwxyz0123456789",
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::IsUtf8BeyondAscii(c.text), c.utf8BeyondAscii) << c.text;
    const std::string whole = Utf8ToAnsi(c.text);
    for (std::size_t split = 0; split <= c.text.size(); ++split) {
      for (std::size_t second = split; second <= c.text.size(); second += 3) {
        platform::Utf8ToAnsiConverter converter;
        std::string out(c.text.size() + 3, '\0');
        std::size_t n = converter.Convert(c.text.data(), split, out.data());
        n += converter.Convert(c.text.data() + split, second - split, out.data() + n);
        n += converter.Convert(c.text.data() + second, c.text.size() - second, out.data() + n);
        n += converter.Finish(out.data() + n);
        out.resize(n);
        ASSERT_EQ(out, whole) << c.text << " split at " << split << ", " << second;
        EXPECT_EQ(converter.Valid() && converter.SawNonAscii(), c.utf8BeyondAscii);
      }
    }
  }
}

}  // namespace
