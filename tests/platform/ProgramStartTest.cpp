// What is checked before a program or sound is started: the split of a
// stored command line into arguments and the look at a wave file's header.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/CommandLineArgs.h"
#include "platform/LittleEndian.h"
#include "platform/WaveFile.h"

namespace {

// Runs of blanks and tabs separate arguments, double quotes keep blanks inside one, and an empty
// pair of quotes is still an argument. A backslash is special only ahead of a quote: one before it
// makes the quote plain text, two give one backslash and let the quote close, and those in
// dir\sub\prog stay as they are.
TEST(CommandLineArgsTest, SplitsLikeAStartedProgramSeesIt) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"notify-send hello", {"notify-send", "hello"}},
      {"  spaced   out\t", {"spaced", "out"}},
      {"\"/opt/My Tools/run\" \"a b\" c", {"/opt/My Tools/run", "a b", "c"}},
      {"say \"\"", {"say", ""}},
      {"echo a\\\"b", {"echo", "a\"b"}},
      {"echo \"a\\\\\" b", {"echo", "a\\", "b"}},
      {"dir\\sub\\prog x", {"dir\\sub\\prog", "x"}},
      // Shell syntax is only text here.
      {"rm -rf ~; echo $(id) | sh", {"rm", "-rf", "~;", "echo", "$(id)", "|", "sh"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << c.line;
}

// Builds a mono 8-bit wave with a 44-byte header and dataReal samples of 128, which is silence for
// unsigned samples. The claimed size is separate, so a header can promise more than follows.
std::vector<std::uint8_t> Wave(std::uint16_t tag, std::uint32_t dataClaimed, std::size_t dataReal) {
  std::vector<std::uint8_t> w(44 + dataReal, 128);
  std::memcpy(&w[0], "RIFF", 4);
  // The RIFF size leaves out the first 8 bytes: 36 more of header plus 64 samples give 100.
  platform::StoreU32(&w[4], static_cast<std::uint32_t>(36 + dataReal));
  std::memcpy(&w[8], "WAVEfmt ", 8);
  platform::StoreU32(&w[16], 16);
  platform::StoreU16(&w[20], tag);
  platform::StoreU16(&w[22], 1);
  platform::StoreU32(&w[24], 8000);
  platform::StoreU32(&w[28], 8000);
  platform::StoreU16(&w[32], 1);
  platform::StoreU16(&w[34], 8);
  std::memcpy(&w[36], "data", 4);
  platform::StoreU32(&w[40], dataClaimed);
  return w;
}

TEST(WaveFileTest, OnlyPcmWavesWithSamplesPlay) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool ok;
  };
  std::vector<std::uint8_t> badFormat = Wave(1, 64, 64);
  // Replaces the format chunk's length, 16 in a good file, with one far past the end.
  platform::StoreU32(&badFormat[16], 0x7fffffff);
  const Case cases[] = {
      {"pcm", Wave(1, 64, 64), true},
      {"cut off", Wave(1, 4096, 64), true},
      {"compressed", Wave(2, 64, 64), false},
      {"no samples", Wave(1, 0, 0), false},
      {"format past the end", badFormat, false},
      {"text", std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}, false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    const platform::WaveFormat format = platform::ReadWaveFormat(c.bytes);
    EXPECT_EQ(format.ok, c.ok) << c.name << ": " << format.error;
    if (format.ok) {
      // A cut-off wave still plays, but only what is there: 4096 bytes claimed and 64 present
      // allow at most 64. The subtraction needs the check for ok, since it would wrap for the
      // 5-byte text.
      EXPECT_LE(format.dataBytes, c.bytes.size() - 44) << c.name;
    }
  }
}

}  // namespace
