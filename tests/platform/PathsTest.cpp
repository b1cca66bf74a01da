/*
 * Checks how the program finds its own path, how path strings are joined and split, and which
 * settings and data folders follow from given variables. Most expectations are fixed strings, but
 * the folder and current directory tests work on the real file system. The program path override,
 * the umask and the current directory belong to the whole process, so a test that changes one puts
 * it back for the tests that run after it.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

using namespace platform;

TEST(Paths, ProgramDirectoryIsTheExecutablesFolder) {
  const std::string path = ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  // The name of the running test binary, so renaming that binary breaks this line and the one in
  // the next test.
  EXPECT_EQ(FileNameOfPath(path), "platform_tests");
  EXPECT_EQ(ProgramDirectory(), FolderOfPath(path));
  EXPECT_NE(ProgramDirectory().back(), '/');
}

TEST(Paths, TestsCanMoveTheProgram) {
  SetProgramDirectoryForTesting("/tmp/corvella-test");
  EXPECT_EQ(ProgramPath(), "/tmp/corvella-test/corvella");
  EXPECT_EQ(ProgramDirectory(), "/tmp/corvella-test");
  // An empty path drops the override and the real executable shows again. Without this, the build
  // tree test at the end would be judged by the made-up folder.
  SetProgramPathForTesting("");
  EXPECT_EQ(FileNameOfPath(ProgramPath()), "platform_tests");
}

TEST(Paths, Helpers) {
  EXPECT_EQ(JoinPath("/data", "Postal.Codes"), "/data/Postal.Codes");
  // A slash on both sides still gives a single one in the result.
  EXPECT_EQ(JoinPath("/data/", "/Postal.Codes"), "/data/Postal.Codes");
  EXPECT_EQ(JoinPath("/", "x"), "/x");
  EXPECT_EQ(JoinPath("", "x"), "x");

  EXPECT_EQ(FolderOfPath("/Data/Books/home.zq"), "/Data/Books");
  EXPECT_EQ(FolderOfPath("/home.zq"), "/");
  EXPECT_EQ(FolderOfPath("home.zq"), "");
  EXPECT_EQ(FileNameOfPath("/Data/Books/home.zq"), "home.zq");
  EXPECT_EQ(FileNameOfPath("home.zq"), "home.zq");

  EXPECT_EQ(ReplaceExtension("/Apps/book.exe", "ini"), "/Apps/book.ini");
  EXPECT_EQ(ReplaceExtension("/opt/corvella", "ini"), "/opt/corvella.ini");
  // The dot in a folder name starts no extension, so ini is appended here. With several
  // extensions, as below, just the last is replaced.
  EXPECT_EQ(ReplaceExtension("/opt/app.d/corvella", "ini"), "/opt/app.d/corvella.ini");
  EXPECT_EQ(ReplaceExtension("/a/b.tar.gz", "ini"), "/a/b.tar.ini");
}

TEST(Paths, NewFoldersTakeTheUmask) {
  char pattern[] = "/tmp/corvella-paths-XXXXXX";
  const std::string root = ::mkdtemp(pattern);
  for (const mode_t umask : {mode_t{077}, mode_t{022}, mode_t{002}}) {
    // The umask goes into the name in decimal, so 077 gives a63, 022 gives a18 and 002 gives a2.
    // Each round therefore starts without its folders.
    const std::string folder = root + "/a" + std::to_string(umask) + "/b";
    const mode_t previous = ::umask(umask);
    const bool made = MakeDirectories(folder);
    ::umask(previous);
    // Comes after the umask is restored, because a failed ASSERT leaves the test at once.
    ASSERT_TRUE(made) << folder;
    struct stat info {};
    // One call had to make both levels, and the umask applies to both: 022 gives 0755 for the
    // parent as well as for the leaf.
    for (const std::string& path : {FolderOfPath(folder), folder}) {
      ASSERT_EQ(::stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0777 & ~umask) << path;
    }
  }
  std::filesystem::remove_all(root);
}

TEST(Paths, CurrentDirectory) {
  const std::string before = CurrentDirectory();
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(ChangeCurrentDirectory("/tmp"));
  char buffer[4096];
  ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
  // Compared with what getcwd reports and not with "/tmp", which is a symbolic link on some
  // systems.
  EXPECT_EQ(CurrentDirectory(), buffer);
  EXPECT_FALSE(ChangeCurrentDirectory("/no/such/folder/anywhere"));
  EXPECT_FALSE(ChangeCurrentDirectory(""));
  EXPECT_TRUE(ChangeCurrentDirectory(before));
}

}  // namespace

namespace {

TEST(Paths, SettingsAndDataFoldersFollowTheDesktopsVariables) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* config;
    const char* data;
  } cases[] = {
      {"/cfg", "/home/ann", "/cfg/Corvella", "/cfg/Corvella"},
      {"/cfg/", "/home/ann", "/cfg/Corvella", "/cfg/Corvella"},
      {nullptr, "/home/ann", "/home/ann/.config/Corvella", "/home/ann/.local/share/Corvella"},
      {"", "/home/ann", "/home/ann/.config/Corvella", "/home/ann/.local/share/Corvella"},
      // A relative value is not valid for these variables and is ignored.
      {"cfg", "/home/ann", "/home/ann/.config/Corvella", "/home/ann/.local/share/Corvella"},
      {nullptr, nullptr, "/.config/Corvella", "/.local/share/Corvella"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    // The last case shows that a missing home counts as empty text, which leaves
    // "/.config/Corvella".
    EXPECT_EQ(platform::ConfigDirectoryFor(c.xdg, c.home), c.config);
    EXPECT_EQ(platform::UserDataDirectoryFor(c.xdg, c.home), c.data);
  }
}

TEST(Paths, ProgramInTheBuildTreeFindsItsDataBesideItself) {
  EXPECT_FALSE(platform::IsInstalledProgram());
  EXPECT_EQ(platform::ShippedDataDirectory(), platform::ProgramDirectory());
}

}  // namespace
