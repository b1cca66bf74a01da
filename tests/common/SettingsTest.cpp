/*
 * Checks that settings survive the trip through an ini file and that missing, long or odd values
 * are read in a defined way. Each test points the program directory at a fresh temporary folder,
 * writes or reads the raw file there, and compares it with what CSettings gives. Many checks make
 * a new CSettings for each call, so a value must come from the file and not from the object that
 * wrote it. The program directory has to be set before the first CSettings is made, and the folder
 * is removed at the end.
 */
#include "common/Settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Paths.h"
#include "resources/StringTable.h"

namespace {

using platform::Rect;
// Sections, like keys, are passed as string ids. This one's text is the "Corvella" heading seen in
// the files below.
constexpr unsigned kSection = StringId::kSettingsSection;

// Each test gets a program folder of its own, so the settings file is new.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/settingstestXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    platform::SetProgramDirectoryForTesting(folder_);
  }
  void TearDown() override {
    platform::SetProgramPathForTesting("");
    std::filesystem::remove_all(folder_);
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // next CSettings reads it. Binary mode keeps line ends as given.
  void WriteFile(const std::string& text) {
    std::ofstream(folder_ + "/Corvella.ini", std::ios::binary) << text;
  }
  // A file that cannot be opened reads as empty text, so a missing file shows up as a plain
  // mismatch.
  std::string ReadFile() const {
    std::ifstream in(folder_ + "/Corvella.ini", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string folder_;
};

TEST_F(SettingsTest, FileInTheSettingsFolderWithKeysNamedByStringId) {
  CSettings settings;
  EXPECT_EQ(settings.Path(), folder_ + "/Corvella.ini");
  EXPECT_TRUE(settings.PutInt(kSection, StringId::kTagRecordView, 0));
  EXPECT_TRUE(settings.PutString(kSection, StringId::kLastSearch, "Smith"));
  EXPECT_TRUE(
      settings.SaveWindowRect(kSection, StringId::kLastWindowPosition, Rect{-4, -4, 1028, 772}));
  // Entries stand in the order they were first written, and a rectangle is stored as its four
  // numbers separated by spaces.
  EXPECT_EQ(ReadFile(),
            "[Corvella]\n"
            "Tag Record View=0\n"
            "Last Search=Smith\n"
            "Last Window Position=-4 -4 1028 772\n");
  // The default of 1 differs from the stored 0, so a lookup that fails cannot pass for one that
  // succeeds.
  EXPECT_EQ(CSettings().GetInt(kSection, StringId::kTagRecordView, 1), 0);
  EXPECT_EQ(CSettings().GetInt(kSection, StringId::kCheckPostalFields, 0), 0);
  EXPECT_EQ(CSettings().GetInt(kSection, StringId::kCheckPostalFields, 7), 7);
}

TEST_F(SettingsTest, StringForms) {
  // The section and the mail key are in lower case here and must still be found, so names match
  // regardless of case.
  WriteFile("[corvella]\nlast mail subject=Quarterly report\nServer=" + std::string(300, 's') +
            "\n");
  CSettings settings;
  char buffer[10];
  // Ten bytes hold nine characters and the terminator. "Quarterly report" is cut to "Quarterly",
  // and the result is the length copied, not the full length.
  EXPECT_EQ(settings.GetString(kSection, StringId::kLastMailSubject, 0, buffer, sizeof buffer), 9);
  EXPECT_STREQ(buffer, "Quarterly");
  // Absent: the default string's text, or empty for id 0.
  char big[365];
  EXPECT_EQ(
      settings.GetString(kSection, StringId::kLastFaxSubject, StringId::kSchedule, big, sizeof big),
      8);
  EXPECT_STREQ(big, "Schedule");
  EXPECT_EQ(settings.GetString(kSection, StringId::kLastFaxSubject, 0, big, sizeof big), 0);
  EXPECT_STREQ(big, "");
  // This form takes the default as text instead of a string id. A single blank comes back
  // untrimmed.
  EXPECT_EQ(settings.GetDefaultString(kSection, StringId::kLastReport, " ", big, sizeof big), 1);
  EXPECT_STREQ(big, " ");
  // With a size of 0 there is no room even for a terminator, so the result is 0 although the
  // stored value is long.
  EXPECT_EQ(settings.GetString(kSection, StringId::kServer, 0, big, 0), 0);

  std::string text = "stale";
  // The string form has a limit of its own: of the 300 characters stored it returns the first 254.
  EXPECT_EQ(settings.GetString(kSection, StringId::kServer, text), 254);
  EXPECT_EQ(text, std::string(254, 's'));
  // An absent key empties the string, so the caller never sees what was in it before.
  EXPECT_EQ(settings.GetString(kSection, StringId::kFrom, text), 0);
  EXPECT_EQ(text, "");
}

TEST_F(SettingsTest, Rectangles) {
  struct Case {
    const char* stored;
    Rect rect;
  };
  // Commas, semicolons and an x between blanks separate numbers as spaces do. A number too large
  // for an int is clamped: 99999999999 reads as 2147483647. The smallest int is written as a
  // subtraction because its digits alone do not fit an int.
  const Case cases[] = {
      {"-4 -4 1028 772", {-4, -4, 1028, 772}},
      {"0 0 0 0", {0, 0, 0, 0}},
      {"10,20;30 x 40", {10, 20, 30, 40}},
      {"5 6", {5, 6, 0, 0}},  // missing values read 0
      // Longer than 19 characters: read whole.
      {"-2147483648 -2147483648 2147483647 2147483647",
       {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}},
      {"-1200 -1200 -100000 -100000", {-1200, -1200, -100000, -100000}},
      {"99999999999 0 0 0", {2147483647, 0, 0, 0}},
  };
  const Rect fallback{1, 2, 3, 4};
  for (const Case& c : cases) {
    WriteFile(std::string("[Corvella]\nLast Window Position=") + c.stored + "\n");
    Rect rect{};
    // The result is the length of the stored text, not the number of values: "5 6" gives 3.
    EXPECT_EQ(CSettings().GetRect(kSection, StringId::kLastWindowPosition, rect, fallback),
              static_cast<int>(std::strlen(c.stored)));
    EXPECT_EQ(rect, c.rect) << c.stored;
  }
  // A key with an empty value counts as absent: both give 0 and the whole fallback.
  for (const char* absent : {"", "Last Window Position=\n"}) {
    WriteFile(std::string("[Corvella]\n") + absent);
    Rect rect{};
    EXPECT_EQ(CSettings().GetRect(kSection, StringId::kLastWindowPosition, rect, fallback), 0);
    EXPECT_EQ(rect, fallback);
  }
}

TEST_F(SettingsTest, SaveWindowRectTakesTheOwnersRectangle) {
  struct Window : SettingsOwnerWindow {
    Rect ScreenRect() const override { return Rect{-8, -8, 1928, 1048}; }
  } window;
  // Without an owner window there is no rectangle to take, so the short form fails.
  EXPECT_FALSE(CSettings().SaveWindowRect(kSection, StringId::kLastWindowPosition));
  EXPECT_TRUE(CSettings(&window).SaveWindowRect(kSection, StringId::kLastWindowPosition));
  Rect rect{};
  // The fallback is an empty rectangle, so only a stored one can match the window's.
  CSettings().GetRect(kSection, StringId::kLastWindowPosition, rect, Rect{});
  EXPECT_EQ(rect, window.ScreenRect());
}

TEST_F(SettingsTest, DataDirectory) {
  CSettings settings;
  char buffer[CSettings::kPathBufferSize];
  // With no directory set, this form and the one returning a string fall back to the program's
  // folder. The form filling a string gives 0 and empties it, so it can be used to tell whether a
  // directory is set.
  EXPECT_EQ(settings.GetDataDirectory(buffer, sizeof buffer), static_cast<int>(folder_.size()));
  EXPECT_EQ(buffer, folder_);
  std::string directory = "stale";
  EXPECT_EQ(settings.GetDataDirectory(directory), 0);
  EXPECT_EQ(directory, "");
  EXPECT_EQ(settings.GetDataDirectory(), folder_);

  EXPECT_TRUE(settings.SetDataDirectoryFromPath("/Data/Books/home.zq"));
  EXPECT_EQ(settings.GetDataDirectory(), "/Data/Books");
  EXPECT_FALSE(settings.SetDataDirectoryFromPath("home.zq"));  // no folder: kept
  EXPECT_EQ(settings.GetDataDirectory(directory), 11);
  EXPECT_EQ(directory, "/Data/Books");

  // This path has 402 characters, well over the 254 at which the string form of GetString cuts.
  const std::string deep = "/" + std::string(300, 'd') + "/" + std::string(100, 'e');
  EXPECT_TRUE(settings.SetDataDirectoryFromPath(deep + "/x.zq"));
  EXPECT_EQ(settings.GetDataDirectory(), deep);  // a cut path would be another folder

  std::string sound = "/media/sounds/chime.wav";
  // The argument is also an output: on success it is shortened to the folder, and on failure it is
  // left alone.
  EXPECT_TRUE(settings.SetDirectoryFromPath(StringId::kSoundsFolder, sound));
  EXPECT_EQ(sound, "/media/sounds");
  EXPECT_EQ(settings.GetText(kSection, StringId::kSoundsFolder), "/media/sounds");
  std::string bare = "chime.wav";
  EXPECT_FALSE(settings.SetDirectoryFromPath(StringId::kCommandsFolder, bare));
  EXPECT_EQ(bare, "chime.wav");
}

TEST_F(SettingsTest, ChangeToDataDirectory) {
  // The current directory belongs to the whole process. It is restored at the end, before TearDown
  // removes the folder it points into.
  const std::string before = platform::CurrentDirectory();
  CSettings settings;
  EXPECT_TRUE(settings.ChangeToDataDirectory());
  // Both sides are resolved first, since the temporary folder may be reached through a symbolic
  // link.
  EXPECT_EQ(std::filesystem::canonical(platform::CurrentDirectory()),
            std::filesystem::canonical(folder_));
  std::filesystem::create_directory(folder_ + "/data");
  settings.SetDataDirectoryFromPath(folder_ + "/data/home.zq");
  EXPECT_TRUE(settings.ChangeToDataDirectory());
  EXPECT_EQ(std::filesystem::canonical(platform::CurrentDirectory()),
            std::filesystem::canonical(folder_ + "/data"));
  platform::ChangeCurrentDirectory(before);
}

TEST_F(SettingsTest, KeyWithoutANameUsesTheEmptyName) {
  constexpr unsigned kUnnamed = 9999;
  ASSERT_TRUE(StringText(kUnnamed).empty());
  CSettings settings;
  EXPECT_TRUE(settings.PutInt(kSection, kUnnamed, 5));
  EXPECT_EQ(settings.GetInt(kSection, kUnnamed, 0), 5);
  // Ids without a text all share the empty key, so a value stored under one is read back under
  // another.
  EXPECT_EQ(settings.GetInt(kSection, kUnnamed + 1, 0), 5);  // the same entry
  EXPECT_EQ(ReadFile(), "[Corvella]\n=5\n");
}

TEST_F(SettingsTest, OtherContentOfTheFileSurvivesWrites) {
  // The comment, the foreign section and the CRLF line ends must come through unchanged. The
  // existing key is replaced where it stands, and the new one joins the end of its section with
  // the same line end.
  const std::string handEdited =
      "; written by hand\r\n"
      "[Recent File List]\r\n"
      "File1=/a.zq\r\n"
      "\r\n"
      "[Corvella]\r\n"
      "Data Directory=/books\r\n";
  WriteFile(handEdited);
  CSettings().PutString(kSection, StringId::kDataDirectory, "/other");
  CSettings().PutInt(kSection, StringId::kCheckPostalFields, 1);
  EXPECT_EQ(ReadFile(),
            "; written by hand\r\n"
            "[Recent File List]\r\n"
            "File1=/a.zq\r\n"
            "\r\n"
            "[Corvella]\r\n"
            "Data Directory=/other\r\n"
            "Check Postal Fields=1\r\n");
}

}  // namespace

// A portable copy's settings file beside the program gives the starting
// values once; afterwards the settings folder's own file holds them.
TEST_F(SettingsTest, FileBesideTheProgramSeedsTheSettingsOnce) {
  // The name differs from the settings file's only in case, so the two are separate files on a
  // case-sensitive file system.
  const std::string beside = folder_ + "/corvella.ini";
  std::ofstream(beside, std::ios::binary) << "[Corvella]\nLast Search=Jones\n";
  EXPECT_EQ(CSettings().Path(), folder_ + "/Corvella.ini");
  EXPECT_EQ(CSettings().GetText(kSection, StringId::kLastSearch), "Jones");
  CSettings().PutString(kSection, StringId::kLastSearch, "Smith");
  // The file beside the program is changed after the first write. Its new value must not show, as
  // the settings file already exists.
  std::ofstream(beside, std::ios::binary) << "[Corvella]\nLast Search=Brown\n";
  EXPECT_EQ(CSettings().GetText(kSection, StringId::kLastSearch), "Smith");
  EXPECT_EQ(ReadFile(), "[Corvella]\nLast Search=Smith\n");
}

// The settings folder is made on the first write, however deep it lies.
TEST_F(SettingsTest, FirstWriteMakesTheSettingsFolder) {
  const std::string nested = folder_ + "/config/Corvella";
  platform::SetProgramDirectoryForTesting(nested);
  // The path is known before the folder exists. Neither of its two levels has been made yet.
  EXPECT_EQ(CSettings().Path(), nested + "/Corvella.ini");
  EXPECT_TRUE(CSettings().PutInt(kSection, StringId::kTagRecordView, 0));
  EXPECT_EQ(CSettings().GetInt(kSection, StringId::kTagRecordView, 1), 0);
}

// An installed program's folder belongs to the system: without a data
// directory set, the user's data folder stands in for it.
TEST_F(SettingsTest, InstalledProgramKeepsItsDataInTheUsersFolder) {
  // A bin folder with share/corvella next to it is what makes the program count as installed.
  std::filesystem::create_directories(folder_ + "/share/corvella");
  std::filesystem::create_directories(folder_ + "/bin");
  platform::SetProgramDirectoryForTesting(folder_ + "/bin");
  ASSERT_TRUE(platform::IsInstalledProgram());
  EXPECT_EQ(std::filesystem::path(platform::ShippedDataDirectory()),
            std::filesystem::canonical(folder_ + "/share/corvella"));
  const std::string expected = platform::UserDataDirectory();
  EXPECT_EQ(CSettings().GetDataDirectory(), expected);
  // Asking for the data directory leaves the folder in place, so a caller can use it at once.
  EXPECT_TRUE(std::filesystem::is_directory(expected));
  // A directory that has been set takes precedence over the user's folder.
  CSettings().SetDataDirectoryFromPath("/Data/Books/home.zq");
  EXPECT_EQ(CSettings().GetDataDirectory(), "/Data/Books");
}
