/*
 * Checks the in-place capitalisation of words, through both its string and its character-pointer
 * form, and the program directory lookup with and without a caller's buffer.
 */
#include "common/ShellHelpers.h"

#include <gtest/gtest.h>

#include "platform/Paths.h"

namespace {

TEST(ProperCase, Table) {
  struct Case {
    const char* text;
    const char* proper;
  };
  // Only a space starts a new word here: the letters after an apostrophe, hyphen, digit or tab
  // come out in lower case, so MCDONALD-SMITH gives Mcdonald-smith.
  const Case cases[] = {
      {"main STREET west", "Main Street West"},
      {"o'neil", "O'neil"},
      {"  main street", "  Main Street"},
      {"2nd avenue", "2nd Avenue"},
      {"MCDONALD-SMITH", "Mcdonald-smith"},
      {"a  b", "A  B"},
      {"tab\tsep", "Tab\tsep"},
      {"\xE9"
       "mile \xC9"
       "COLE",
       "\xE9"
       "mile \xC9"
       "cole"},  // 1252 letters are left alone
      {"", ""},
      {"x", "X"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ProperCase(text);
    EXPECT_EQ(text, c.proper) << c.text;
    std::string buffer = c.text;
    ProperCase(buffer.data());
    EXPECT_EQ(buffer, c.proper);
  }
}

TEST(GetProgramDirectory, BufferForm) {
  platform::SetProgramDirectoryForTesting("/opt/corvella");
  EXPECT_EQ(GetProgramDirectory(), "/opt/corvella");
  char buffer[365];
  EXPECT_EQ(GetProgramDirectory(buffer, sizeof buffer), 13);
  EXPECT_STREQ(buffer, "/opt/corvella");
  // Five bytes hold four characters and the terminator, so the path is cut to /opt and the count
  // returned is 4.
  char small[5];
  EXPECT_EQ(GetProgramDirectory(small, sizeof small), 4);
  EXPECT_STREQ(small, "/opt");
  platform::SetProgramPathForTesting("");
}

}  // namespace
