/*
 * Checks how report layouts are named, listed, found, saved and opened, using real files in a
 * scratch folder. The fixture makes that folder the program directory too, so the "Last Report"
 * setting lives beside the layouts and starts out absent in each test. Good files are the bytes of
 * a fresh layout; bad ones are the same bytes with one changed or the end cut off. Most tests
 * check the setting along with the result, because saving and opening both update it and failures
 * must leave it right.
 */
#include "reports/ReportLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "tests/support/TempDir.h"

namespace {

class ReportLibraryTest : public ::testing::Test {
 protected:
  // Settings are kept in the program directory, so this isolates "Last Report" as well as the
  // layout files.
  void SetUp() override { platform::SetProgramDirectoryForTesting(dir.path().string()); }
  void TearDown() override { platform::SetProgramPathForTesting(""); }

  void Write(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(platform::WriteFileAtomically(dir.File(name), bytes));
  }
  std::string Read(const std::string& name) {
    return platform::ReadFileOrEmpty(dir.File(name)).value();
  }
  // Each call builds the same layout, so its bytes can be compared with a file written from an
  // earlier call.
  static reports::ReportLayout Fresh() {
    reports::ReportLayout layout;
    layout.Reset({"Name", "Company"});
    return layout;
  }
  // The fallback text shows up only while the setting has never been written, which tells that
  // state from any stored value.
  std::string LastReport() { return reports::LastReport("<none>"); }

  test_files::TempDir dir;
  // Built from the folder's path, so it has to be declared after the folder.
  reports::ReportLibrary library{dir.path().string()};
};

TEST_F(ReportLibraryTest, FreshLayoutSavedAsAbGivesTheWholeFileAndRemembersIt) {
  const std::string name = library.SaveFileName("ab");
  EXPECT_EQ(name, "ab.RPT");
  std::string error;
  ASSERT_TRUE(library.Save(name, Fresh(), &error)) << error;
  const std::string bytes = Read("ab.RPT");
  EXPECT_EQ(bytes, Fresh().Bytes());
  EXPECT_EQ(bytes.size(), 23844u);
  EXPECT_EQ(LastReport(), "ab.RPT");

  // The designer upper-cases the name; the file is still found.
  const reports::ReportLoadResult load = library.Load(reports::UpperCaseAscii("ab.RPT"));
  ASSERT_EQ(load.error, reports::ReportLoadError::None);
  // The result carries the name as it is on disk, not the upper-case one asked for.
  EXPECT_EQ(load.fileName, "ab.RPT");
  EXPECT_EQ(load.layout.Bytes(), bytes);
}

TEST_F(ReportLibraryTest, SaveFileNames) {
  Write("Old.rpt", Fresh().Bytes());
  // A name without the ending gets ".RPT", but a file already there in another case lends its own
  // spelling: "old" becomes "old.RPT", which matches Old.rpt. "x.rptx" does not end in ".rpt" and
  // so is extended. An overlong name is cut to 254 characters before the ending is added.
  const struct {
    std::string text;
    std::string file;
  } cases[] = {
      {"a", "a.RPT"},
      {"abc", "abc.RPT"},
      {"x.rpt", "x.rpt"},
      {"x.Rpt", "x.Rpt"},
      {"x.rptx", "x.rptx.RPT"},
      {"old", "Old.rpt"},
      {"OLD.RPT", "Old.rpt"},
      {"rpt", "rpt.RPT"},
      {std::string(300, 'n'), std::string(254, 'n') + ".RPT"},
  };
  for (const auto& c : cases) EXPECT_EQ(library.SaveFileName(c.text), c.file) << c.text;
}

TEST_F(ReportLibraryTest, ListMatchesTheEndingInAnyCaseAndSkipsFolders) {
  for (const char* name : {"b.RPT", "a.rpt", "c.Rpt", "notes.txt", "rpt"}) Write(name, "x");
  std::filesystem::create_directory(dir.path() / "d.rpt");
  EXPECT_EQ(library.List(), (std::vector<std::string>{"a.rpt", "b.RPT", "c.Rpt"}));
  EXPECT_EQ(library.FirstLoadableReport(), std::nullopt);  // "x" is no layout
  Write("c.Rpt", Fresh().Bytes());
  // The search goes in list order, past a.rpt and b.RPT, whose contents are refused, and it does
  // not touch the setting.
  EXPECT_EQ(library.FirstLoadableReport(), "c.Rpt");
  EXPECT_EQ(LastReport(), "<none>");
}

TEST(ReportListSelectionTest, TheFirstEntryBeginningWithLastReportInAnyCase) {
  // The entry must begin with the setting, not the other way round: "ABC.RPT" skips ab.RPT and
  // selects entry 1, while "ab.RPTX" is longer than the entry it resembles and selects nothing.
  const std::vector<std::string> names = {"ab.RPT", "abc.rpt", "Zed.rpt"};
  const struct {
    std::string last;
    std::optional<std::size_t> index;
  } cases[] = {{"AB.RPT", 0}, {"ABC.RPT", 1}, {"zed", 2}, {"", 0}, {" ", std::nullopt},
               {"ab.RPTX", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(reports::ReportListSelection(names, c.last), c.index) << c.last;
}

TEST_F(ReportLibraryTest, NoReportLeavesLastReportUnwritten) {
  EXPECT_EQ(library.FirstLoadableReport(), std::nullopt);
  EXPECT_FALSE(library.Open("").loaded);
  EXPECT_EQ(LastReport(), "<none>");
}

// A refused layout is named once; the next start, which opens "Last Report",
// passes over it to a layout that loads.
TEST_F(ReportLibraryTest, ARefusedLayoutIsForgottenAndNotMetAgain) {
  std::string badVersion = Fresh().Bytes();
  // One changed byte keeps the length right, so the refusal comes from the version check and not
  // from the size.
  badVersion[8] = '3';
  Write("a.rpt", badVersion);
  Write("b.rpt", Fresh().Bytes());
  // Differs in case from the file a.rpt; the refusal must still recognise the setting as naming
  // it.
  reports::SetLastReport("A.RPT");
  const reports::ReportOpenResult refused = library.Open(reports::LastReport());
  EXPECT_FALSE(refused.loaded);
  EXPECT_EQ(refused.message, "Invalid report version for report A.RPT");
  EXPECT_EQ(LastReport(), "");

  // The search now meets a.rpt again but passes over it without a message and loads b.rpt. The
  // name is reported and stored in upper case, though the file keeps its own.
  const reports::ReportOpenResult next = library.Open(reports::LastReport());
  EXPECT_TRUE(next.loaded);
  EXPECT_EQ(next.name, "B.RPT");
  EXPECT_EQ(next.message, "");
  EXPECT_EQ(LastReport(), "B.RPT");

  // Refusing a file that "Last Report" does not name leaves it alone.
  EXPECT_FALSE(library.Open("a.rpt").loaded);
  EXPECT_EQ(LastReport(), "B.RPT");
}

TEST_F(ReportLibraryTest, FindPrefersTheExactNameAndRefusesPaths) {
  // Needs a file system that tells case apart; elsewhere the second write would replace the first
  // file.
  Write("Ab.rpt", "1");
  Write("ab.rpt", "2");
  EXPECT_EQ(library.Find("ab.rpt"), "ab.rpt");
  // Neither file matches exactly, so case is ignored and Ab.rpt, first in byte order, is taken.
  EXPECT_EQ(library.Find("AB.RPT"), "Ab.rpt");
  std::filesystem::create_directory(dir.path() / "sub");
  // A valid layout, so that its refusal below can only be due to the path in the name.
  Write("sub/x.rpt", Fresh().Bytes());
  for (const char* bad : {"", ".", "..", "sub/x.rpt", "../x.rpt"}) {
    EXPECT_EQ(library.Find(bad), std::nullopt) << bad;
    EXPECT_EQ(library.Load(bad).error, reports::ReportLoadError::CannotOpen) << bad;
  }
  std::string error;
  EXPECT_FALSE(library.Save("../x.rpt", Fresh(), &error));
}

TEST_F(ReportLibraryTest, BadFilesAreRefusedWithTheirReason) {
  const std::string good = Fresh().Bytes();
  std::string other = good;
  other[8] = '1';
  Write("version.rpt", other);
  // The front of the file, with its version, is intact; only the missing end (23000 of 23844
  // bytes) makes it damaged.
  Write("short.rpt", good.substr(0, 23000));
  const struct {
    const char* name;
    reports::ReportLoadError error;
  } cases[] = {
      {"missing.rpt", reports::ReportLoadError::CannotOpen},
      {"VERSION.RPT", reports::ReportLoadError::WrongVersion},
      {"SHORT.RPT", reports::ReportLoadError::Damaged},
  };
  for (const auto& c : cases) EXPECT_EQ(library.Load(c.name).error, c.error) << c.name;
}

TEST_F(ReportLibraryTest, AFailedSaveKeepsTheTargetAndTheSetting) {
  // A folder in the way makes the final rename fail, for root as well.
  std::filesystem::create_directory(dir.path() / "kept.rpt");
  // Gives the folder contents, so the test can show that the failed save left them alone.
  Write("kept.rpt/inside", "old");
  reports::SetLastReport("before.rpt");
  std::string error;
  EXPECT_FALSE(library.Save("kept.rpt", Fresh(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Read("kept.rpt/inside"), "old");
  // The setting may change only once the file is in place; otherwise it would name a report that
  // was never saved.
  EXPECT_EQ(LastReport(), "before.rpt");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);  // the folder and the settings file: no temporary file left
}

TEST_F(ReportLibraryTest, OpenFallsBackToTheFirstLayoutThatLoadsAndNamesWhatItRefused) {
  std::string badVersion = Fresh().Bytes();
  badVersion[0] = 'v';
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string name;
    bool loaded;
    std::string opened;
    std::string message;
    std::string lastReport;
  };
  const std::string good = Fresh().Bytes();
  // A named file that is missing gives way to the first layout that loads, and its message appears
  // only if there is none. A named file that exists but is refused does not: with old.rpt of a
  // wrong version, the good a.rpt stays unopened and the message names OLD.RPT.
  const Case cases[] = {
      {"no layouts at all", {}, "", false, "", "", "<none>"},
      {"gone, nothing else",
       {},
       "gone.rpt",
       false,
       "GONE.RPT",
       "Cannot open report GONE.RPT",
       "<none>"},
      {"gone, another present", {{"b.rpt", good}}, "gone.rpt", true, "B.RPT", "", "B.RPT"},
      {"empty name", {{"b.rpt", good}, {"a.rpt", good}}, "", true, "A.RPT", "", "A.RPT"},
      {"named in lower case",
       {{"a.rpt", good}, {"Mine.Rpt", good}},
       "mine.rpt",
       true,
       "MINE.RPT",
       "",
       "MINE.RPT"},
      {"wrong version",
       {{"a.rpt", good}, {"old.rpt", badVersion}},
       "old.rpt",
       false,
       "OLD.RPT",
       "Invalid report version for report OLD.RPT",
       "<none>"},
      {"cut short",
       {{"cut.rpt", good.substr(0, 100)}},
       "cut.rpt",
       false,
       "CUT.RPT",
       "Error loading report",
       "<none>"},
      {"empty name, a refused layout first",
       {{"a.rpt", badVersion}, {"b.rpt", good}},
       "",
       true,
       "B.RPT",
       "",
       "B.RPT"},
      {"empty name, only refused layouts", {{"a.rpt", badVersion}}, "", false, "", "", "<none>"},
      {"gone, only a refused layout",
       {{"a.rpt", badVersion}},
       "gone.rpt",
       false,
       "GONE.RPT",
       "Cannot open report GONE.RPT",
       "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, made the program directory below, keeps one case's files and
    // "Last Report" out of the next.
    test_files::TempDir folder;
    platform::SetProgramDirectoryForTesting(folder.path().string());
    for (const auto& [name, bytes] : c.files)
      ASSERT_TRUE(platform::WriteFileAtomically(folder.File(name), bytes));
    const reports::ReportOpenResult open =
        reports::ReportLibrary(folder.path().string()).Open(c.name);
    EXPECT_EQ(open.loaded, c.loaded);
    EXPECT_EQ(open.name, c.opened);
    EXPECT_EQ(open.message, c.message);
    EXPECT_EQ(LastReport(), c.lastReport);
    if (open.loaded) {
      // Every good file in the table holds these same bytes, so one comparison serves whichever
      // was opened.
      EXPECT_EQ(open.layout.Bytes(), good);
    }
  }
}

}  // namespace
