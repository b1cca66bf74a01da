// The start command line: books split at '|', last first, at most twelve;
// the OLE-server switches.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

using Names = std::vector<std::string>;

// The split works from the end of the line, which is why "a.zq|" gives nothing: the empty name
// after the trailing bar is met first. In "a.zq||c.zq", c.zq is taken before the empty name drops
// a.zq.
TEST(CommandLineTest, SplitsAtBarsLastNameFirst) {
  struct Case {
    const char* raw;
    Names names;
  };
  const Case cases[] = {
      {"", {}},
      {"home.zq", {"home.zq"}},
      {"a.zq|b.zq|c.zq", {"c.zq", "b.zq", "a.zq"}},
      {"/data/my books/a.zq|b.zq", {"b.zq", "/data/my books/a.zq"}},
      // An empty name ends the list.
      {"a.zq||c.zq", {"c.zq"}},
      {"a.zq|", {}},
      // The first character is never a separator.
      {"|a.zq", {"|a.zq"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLineBooks(c.raw), c.names) << c.raw;
}

// The twelfth name takes whatever is left, bars included: n13 down to n3 fill eleven places, so
// "n1|n2" stays whole in the last.
TEST(CommandLineTest, ThirteenNamesGiveTwelveWithTheFirstTwoJoined) {
  std::string raw;
  for (int i = 1; i <= 13; ++i) raw += (i > 1 ? "|" : "") + std::string("n") + std::to_string(i);
  const Names names = SplitCommandLineBooks(raw);
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names.front(), "n13");
  EXPECT_EQ(names[10], "n3");
  EXPECT_EQ(names.back(), "n1|n2");
}

// A space inside an argument survives, and a bar inside one passes through unchanged, to split
// names later just like a joining bar.
TEST(CommandLineTest, ArgumentsJoinAsOneRawLineWithoutSwitches) {
  EXPECT_EQ(RawCommandLine({"a.zq", "-Embedding", "b c.zq"}), "a.zq|b c.zq");
  EXPECT_EQ(RawCommandLine({"x.zq|y.zq"}), "x.zq|y.zq");
  EXPECT_EQ(RawCommandLine({}), "");
}

TEST(CommandLineTest, ServerSwitches) {
  for (const char* s : {"-Embedding", "/Embedding", "--embedding", "-AUTOMATION", "/automation"})
    EXPECT_TRUE(IsServerSwitch(s)) << s;
  // A leading slash alone makes no switch, so absolute paths still count as books.
  for (const char* s : {"Embedding", "-Embed", "/home/a.zq", "-", ""})
    EXPECT_FALSE(IsServerSwitch(s)) << s;
  EXPECT_TRUE(HasServerSwitch({"a.zq", "-Automation"}));
  EXPECT_FALSE(HasServerSwitch({"a.zq"}));
}

}  // namespace
