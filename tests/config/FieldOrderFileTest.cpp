/*
 * Checks how a field order is turned into a 400-byte file and back, how the file gets its name,
 * and what happens when reading or writing fails. An order is a fixed array of 50 entries, each a
 * field number and a delimiter, and its length is the number of valid entries before the first bad
 * or empty one. Decoding is tested on byte images pieced together by Entry, and the file functions
 * run in a temporary folder.
 */
#include "config/FieldOrderFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/config/TempDir.h"

namespace config {
namespace {

using config_test::ReadAll;
using config_test::TempDir;
using config_test::WriteAll;

// Encodes an order with one entry and keeps its first 8 bytes, two 32-bit numbers, so that tests
// can join entries into images of any length, bad ones included.
std::string Entry(std::int32_t field, std::int32_t delimiter) {
  FieldOrder order{};
  order[0] = {field, delimiter};
  return EncodeFieldOrder(order).substr(0, 8);
}

TEST(FieldOrderFileTest, SavesLastCommaFirstCrLfAsExact400Bytes) {
  TempDir dir;
  FieldOrder order{};
  order[0] = {4, kComma};  // Last
  order[1] = {2, kCrLf};   // First
  std::string path = FieldOrderFileName(dir.File("names"));
  EXPECT_EQ(path, dir.File("names.Format"));
  ASSERT_TRUE(WriteFieldOrderFile(path, order));

  // The explicit length 16 is needed because the literal holds zero bytes; without it the string
  // would end after the first byte. The numbers are stored low byte first, so 0x60 is the comma
  // and 0x5e the line end.
  std::string expected("\x04\0\0\0\x60\0\0\0\x02\0\0\0\x5e\0\0\0", 16);
  expected.resize(400, '\0');
  EXPECT_EQ(ReadAll(path), expected);

  FieldOrder back{};
  back[7] = {9, kTab};  // replaced whole by the read
  ASSERT_TRUE(ReadFieldOrderFile(path, back));
  EXPECT_EQ(back, order);
  EXPECT_EQ(FieldOrderLength(back), 2);
}

// The extension is compared without regard to case and appended, not swapped, when another one is
// present. A bare "Format" has no dot and so counts as a name.
TEST(FieldOrderFileTest, FormatExtensionIsKeptWhateverItsCase) {
  EXPECT_EQ(FieldOrderFileName("a.FORMAT"), "a.FORMAT");
  EXPECT_EQ(FieldOrderFileName("a.format"), "a.format");
  EXPECT_EQ(FieldOrderFileName("a.txt"), "a.txt.Format");
  EXPECT_EQ(FieldOrderFileName("Format"), "Format.Format");
}

TEST(FieldOrderFileTest, ShortImageIsPaddedAndLongImageCut) {
  // The image is 12 bytes long: one whole entry and the field number of a second, whose missing
  // delimiter is read as 0.
  FieldOrder order = DecodeFieldOrder(Entry(31, kTab) + Entry(30, kComma).substr(0, 4));
  EXPECT_EQ(order[0], (FieldOrderEntry{31, kTab}));
  EXPECT_TRUE(order[0].IsDiscard());
  EXPECT_EQ(FieldOrderLength(order), 1);  // the cut entry has delimiter 0

  std::string full;
  // Fields cycle through 1 to 29. The last entry, k = 49, holds 1 + 49 % 29 = 21, which equals the
  // 50 % 29 expected below.
  for (int k = 0; k < 50; ++k) full += Entry(1 + k % 29, kSingleSpace);
  full += Entry(5, kComma);  // a 51st entry is beyond the file
  order = DecodeFieldOrder(full);
  EXPECT_EQ(FieldOrderLength(order), 50);
  EXPECT_EQ(order[49], (FieldOrderEntry{50 % 29, kSingleSpace}));
}

// Entries that would index outside the record or name no delimiter end the
// order; nothing after them is used.
TEST(FieldOrderFileTest, BadEntryEndsTheOrder) {
  // Fields 1 to 31 are valid, so 0 and 32 lie just outside.
  struct Case {
    std::int32_t field, delimiter;
  } cases[] = {{0, kComma}, {32, kComma}, {-1, kComma}, {1000000, kTab},      {5, 90},
               {5, 97},     {5, -96},     {5, 0},       {0x7FFFFFFF, kComma}, {5, 0x7FFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << "/" << c.delimiter);
    // The bad entry stands between two good ones, so the third shows that decoding clears what
    // follows instead of skipping over the bad one.
    FieldOrder order =
        DecodeFieldOrder(Entry(3, kComma) + Entry(c.field, c.delimiter) + Entry(6, kCrLf));
    EXPECT_EQ(FieldOrderLength(order), 1);
    EXPECT_EQ(order[1], FieldOrderEntry{});
    EXPECT_EQ(order[2], FieldOrderEntry{});
  }
}

TEST(FieldOrderFileTest, MissingFileLeavesTheOrder) {
  TempDir dir;
  FieldOrder order{};
  order[0] = {4, kComma};
  EXPECT_FALSE(ReadFieldOrderFile(dir.File("none.Format"), order));
  EXPECT_FALSE(ReadFieldOrderFile(dir.path().string(), order));  // a folder
  EXPECT_EQ(FieldOrderLength(order), 1);
}

// Write permission is taken from the folder, not from the file. Overwriting the file in place
// would still succeed, so the refusal depends on the writer needing a new entry in the folder.
TEST(FieldOrderFileTest, UnwritableFolderReportsAndKeepsOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  TempDir dir;
  std::string path = dir.File("kept.Format");
  WriteAll(path, "old");
  ::chmod(dir.path().c_str(), 0500);
  FieldOrder order{};
  order[0] = {4, kComma};
  EXPECT_FALSE(WriteFieldOrderFile(path, order));
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(ReadAll(path), "old");
}

TEST(FieldOrderFileTest, FailedWriteLeavesNoFileBehind) {
  TempDir dir;
  EXPECT_FALSE(WriteFieldOrderFile("/proc/corvella-test.Format", FieldOrder{}));
  EXPECT_FALSE(WriteFieldOrderFile(dir.File("missing/x.Format"), FieldOrder{}));
  // A folder in the target's place cannot be replaced.
  std::filesystem::create_directory(dir.File("sub.Format"));
  EXPECT_FALSE(WriteFieldOrderFile(dir.File("sub.Format"), FieldOrder{}));
  int files = 0;
  // Counts regular files, so the folder made above adds 0 and a leftover partial file would add 1.
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 0);
}

}  // namespace
}  // namespace config
