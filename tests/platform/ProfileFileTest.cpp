/*
 * Checks the settings file reader and writer, first on text in memory and then on real files. The
 * memory tests parse a text, query or change it and compare the serialized result byte for byte,
 * since an edit may touch nothing but its own line. The disk tests go through the functions that
 * take a path, each in a fresh temporary folder, and look at what is left there after success,
 * failure and concurrent writes.
 */
#include "platform/ProfileFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using platform::ParseProfileInt;
using platform::ProfileFile;

TEST(ProfileFile, NamesMatchWithoutCaseAndValuesAreTrimmed) {
  const auto file = ProfileFile::Parse(
      "; settings\n"
      "[Other]\n"
      "Server=elsewhere\n"
      "[  corvella ]\n"
      "  SERVER  =   main host  \n"
      "Quoted=\"  padded  \"\n"
      "Single='x'\n"
      "Half=\"open\n"
      "Empty=\n"
      ";Server=commented out\n"
      "NoEquals\n"
      "Server=second, ignored\n");
  // The blanks inside "[  corvella ]" and around the key are ignored, and the first of two equal
  // keys wins.
  EXPECT_EQ(file.GetString("Corvella", "server", "?"), "main host");
  EXPECT_EQ(file.GetString("OTHER", "Server", "?"), "elsewhere");
  // Blanks are trimmed before one matching pair of quotes is removed, so the blanks inside the
  // quotes survive. Half has no closing quote and keeps its opening one.
  EXPECT_EQ(file.GetString("Corvella", "Quoted", "?"), "  padded  ");
  EXPECT_EQ(file.GetString("Corvella", "Single", "?"), "x");
  EXPECT_EQ(file.GetString("Corvella", "Half", "?"), "\"open");
  // A key with nothing after the equals sign exists and gives an empty text, not the default. A
  // line without an equals sign is no entry, so the default comes back.
  EXPECT_EQ(file.GetString("Corvella", "Empty", "?"), "");
  EXPECT_EQ(file.GetString("Corvella", "NoEquals", "?"), "?");
  EXPECT_EQ(file.GetString("Corvella", "Missing", "dflt"), "dflt");
  EXPECT_EQ(file.GetString("Nowhere", "Server", "dflt"), "dflt");
  EXPECT_FALSE(file.Find("Corvella", ";Server").has_value());
}

TEST(ProfileFile, IntegersReadLikeGetPrivateProfileInt) {
  struct Case {
    const char* value;
    int result;
  };
  const Case cases[] = {
      {"42", 42},
      {"  17", 17},
      {"-4", -4},
      {"+8", 8},
      {"12abc", 12},
      {"abc", 0},
      {"-", 0},
      {"0x1F", 0},
      {"007", 7},
      {"1 2", 1},
      {"2147483647", 2147483647},
      {"4294967295", -1},  // wraps at 32 bits like the Windows reader
      {"-2147483648", -2147483647 - 1},
  };
  // Reading skips leading blanks, takes one sign and stops at the first character that is no
  // digit: "12abc" gives 12, and "0x1F" stops at the x and gives 0. The value 4294967295 is 2^32 -
  // 1, which is -1 in 32 bits.
  for (const Case& c : cases) EXPECT_EQ(ParseProfileInt(c.value), c.result) << c.value;

  const auto file = ProfileFile::Parse("[S]\nn=5\nempty=\nword=yes\n");
  EXPECT_EQ(file.GetInt("s", "N", 9), 5);
  EXPECT_EQ(file.GetInt("S", "missing", 9), 9);
  // An empty value counts as missing for a number and gives the default, while a word without
  // digits gives 0.
  EXPECT_EQ(file.GetInt("S", "empty", 9), 9);
  EXPECT_EQ(file.GetInt("S", "word", 9), 0);
}

TEST(ProfileFile, WritingOneKeyKeepsEverythingElse) {
  const std::string original =
      "; top comment\n"
      "[Corvella]\n"
      "Data Directory = /old\n"
      "Sounds=/snd\n"
      "\n"
      "[Other]\n"
      "Key=1\n";
  auto file = ProfileFile::Parse(original);
  // The value alone is replaced: the line keeps the spelling of its name and the blanks around its
  // equals sign.
  file.SetString("CORVELLA", "data directory", "/new");
  // A new key goes below the last entry of its section and above the blank line, so the gap before
  // the next section stays.
  file.SetString("Corvella", "Last Search", "smith");
  file.SetInt("Other", "Count", -12);
  file.SetString("Fresh", "A", "b");
  EXPECT_EQ(file.Serialize(),
            "; top comment\n"
            "[Corvella]\n"
            "Data Directory = /new\n"
            "Sounds=/snd\n"
            "Last Search=smith\n"
            "\n"
            "[Other]\n"
            "Key=1\n"
            "Count=-12\n"
            "[Fresh]\n"
            "A=b\n");
  EXPECT_EQ(ProfileFile::Parse(original).Serialize(), original);
}

TEST(ProfileFile, LineEndingsAndAMissingLastNewline) {
  auto crlf = ProfileFile::Parse("[S]\r\nA=1\r\n");
  EXPECT_EQ(crlf.GetString("S", "A", ""), "1");
  crlf.SetString("S", "A", "2");
  // An added line takes the line ending the file already uses.
  crlf.SetString("S", "B", "3");
  EXPECT_EQ(crlf.Serialize(), "[S]\r\nA=2\r\nB=3\r\n");

  auto open = ProfileFile::Parse("[S]\nA=1");
  EXPECT_EQ(open.Serialize(), "[S]\nA=1");
  // The last line gets its missing line break when something is added below it. Without that, the
  // new entry would run into the value of A.
  open.SetString("S", "B", "2");
  EXPECT_EQ(open.Serialize(), "[S]\nA=1\nB=2\n");
  auto other = ProfileFile::Parse("[S]\nA=1");
  other.SetString("T", "B", "2");
  EXPECT_EQ(other.Serialize(), "[S]\nA=1\n[T]\nB=2\n");
}

TEST(ProfileFile, ValuesCannotBreakTheirLine) {
  ProfileFile file;
  // A value is cut at its first line break, or the rest would be read back as a section and a key
  // of its own.
  file.SetString("S", "Subject", "hello\n[Evil]\nData Directory=/etc");
  // The length of 5 puts the NUL inside the string. The value is cut there, which leaves "ab".
  file.SetString("S", "Nul", std::string("ab\0cd", 5));
  EXPECT_EQ(file.Serialize(), "[S]\nSubject=hello\nNul=ab\n");
  EXPECT_FALSE(ProfileFile::Parse(file.Serialize()).Find("Evil", "Data Directory"));
}

TEST(ProfileFile, EmptyKeyNamesAreEntriesToo) {
  ProfileFile file;
  file.SetString("Corvella", "", "unnamed");
  EXPECT_EQ(file.Serialize(), "[Corvella]\n=unnamed\n");
  EXPECT_EQ(file.GetString("Corvella", "", "?"), "unnamed");
}

TEST(ProfileFile, OddBytesAreKept) {
  std::string bytes = "\xEF\xBB\xBFjunk\n[S]\nA=";
  bytes += std::string(100000, 'x');
  bytes += "\n\0\0garbage\x01\n[";
  bytes += '\0';
  bytes += "\nB=\xE9t\xE9";
  auto file = ProfileFile::Parse(bytes);
  EXPECT_EQ(file.Serialize(), bytes);
  // Long values come back whole, with no cut at a fixed buffer size.
  EXPECT_EQ(file.GetString("S", "A", "").size(), 100000u);
  file.SetString("S", "C", "new");
  const std::string rewritten = file.Serialize();
  EXPECT_NE(rewritten.find(std::string(100000, 'x')), std::string::npos);
  EXPECT_NE(rewritten.find("C=new\n"), std::string::npos);
  EXPECT_NE(rewritten.find("B=\xE9t\xE9"), std::string::npos);
}

// Gives each test its own folder, so that a count of its entries shows any temporary file a write
// left behind.
class ProfileFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a modifiable array.
    char pattern[] = "/tmp/profiletestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/corvella.ini";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Reads the raw bytes without the profile reader, so an error there cannot hide one in the
  // writer.
  std::string Content() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::size_t FilesInFolder() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder_),
                                                  std::filesystem::directory_iterator()));
  }
  std::string folder_;
  std::string path_;
};

TEST_F(ProfileFileOnDisk, MissingFileReadsEmptyAndWritingCreatesIt) {
  EXPECT_EQ(platform::ReadProfileString(path_, "Corvella", "Server", "d"), "d");
  EXPECT_EQ(platform::ReadProfileInt(path_, "Corvella", "N", 3), 3);
  ASSERT_TRUE(platform::WriteProfileInt(path_, "Corvella", "N", 77));
  ASSERT_TRUE(platform::WriteProfileString(path_, "Corvella", "Server", "host"));
  EXPECT_EQ(Content(), "[Corvella]\nN=77\nServer=host\n");
  EXPECT_EQ(platform::ReadProfileInt(path_, "corvella", "n", 3), 77);
  EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file left behind
  struct stat info {};
  ASSERT_EQ(stat(path_.c_str(), &info), 0);
  // The umask can be read only by setting it, so it is set to 0 and put back at once. With 022 the
  // new file must have mode 0644.
  const mode_t umask = ::umask(0);
  ::umask(umask);
  EXPECT_EQ(info.st_mode & 0777, 0666u & ~umask);
}

TEST_F(ProfileFileOnDisk, UnreadableFileIsNeverReplaced) {
  // Reading a folder as a file fails for root too, which taking away rights would not achieve.
  std::filesystem::create_directory(path_);  // a folder where the file should be
  EXPECT_EQ(platform::ReadProfileString(path_, "S", "K", "d"), "d");
  // A file that is there but cannot be read must not pass for a missing one, or the write would
  // replace it with this single key.
  EXPECT_FALSE(platform::WriteProfileString(path_, "S", "K", "v"));
  EXPECT_TRUE(std::filesystem::is_directory(path_));
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ProfileFileOnDisk, WriteIntoAMissingFolderFails) {
  EXPECT_FALSE(platform::WriteProfileString(folder_ + "/none/corvella.ini", "S", "K", "v"));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/none"));
}

TEST_F(ProfileFileOnDisk, WriteFailsCleanlyInAFolderWithoutRights) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  ASSERT_TRUE(platform::WriteProfileString(path_, "S", "K", "old"));
  // The file keeps its own mode. The folder alone refuses new names, and that is enough to make
  // the write fail.
  chmod(folder_.c_str(), 0555);
  EXPECT_FALSE(platform::WriteProfileString(path_, "S", "K", "new"));
  // Gives the rights back before TearDown, which could not empty the folder otherwise.
  chmod(folder_.c_str(), 0755);
  EXPECT_EQ(Content(), "[S]\nK=old\n");
}

// Four threads write 25 different keys each into one file. A writer that started from outdated
// content would drop a key of another thread, and that key would read as -1 below.
TEST_F(ProfileFileOnDisk, ConcurrentWritersLoseNothing) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([this, t] {
      for (int i = 0; i < 25; ++i) {
        platform::WriteProfileInt(path_, "S", "K" + std::to_string(t) + "_" + std::to_string(i), i);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  const auto file = ProfileFile::Parse(Content());
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 25; ++i) {
      EXPECT_EQ(file.GetInt("S", "K" + std::to_string(t) + "_" + std::to_string(i), -1), i);
    }
  }
}

}  // namespace
