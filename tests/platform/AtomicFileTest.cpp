// Replacing files whole: through symbolic links, never over a read-only
// file, keeping the mode, with messages that name the file and with the
// temporary files of killed writers cleaned up by the next write.
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvella-atomic-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string In(const std::string& name) const { return folder_ + "/" + name; }
  // Every name in the folder but the ones given.
  std::vector<std::string> OtherNames(const std::vector<std::string>& known) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (std::find(known.begin(), known.end(), name) == known.end()) names.push_back(name);
    }
    return names;
  }

  std::string folder_;
};

TEST_F(AtomicFileTest, ReplacesThroughLinksAndKeepsTheMode) {
  struct Case {
    const char* name;
    const char* link;    // the path written; nullptr: the file itself
    const char* target;  // what the link names (relative to the folder, or absolute)
    bool exists;
  };
  const Case cases[] = {
      {"plain file", nullptr, nullptr, true},
      {"relative link", "link.zq", "book.zq", true},
      {"absolute link", "link.zq", "", true},  // "" : the book's absolute path
      {"link to a link", "link2.zq", "link.zq", true},
      {"dangling link", "link.zq", "book.zq", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    const std::string book = In("book.zq");
    if (c.exists) {
      Write(book, "old");
      ::chmod(book.c_str(), 0640);
    }
    std::string path = book;
    if (c.link != nullptr) {
      if (std::string(c.link) == "link2.zq") {
        ASSERT_EQ(::symlink("book.zq", In("link.zq").c_str()), 0);
      }
      const std::string target = *c.target == '\0' ? book : std::string(c.target);
      path = In(c.link);
      ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    }
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(path, "new", &error)) << error;
    EXPECT_EQ(Read(book), "new");
    EXPECT_EQ(ModeOf(book), c.exists ? 0640u : 0644u);
    if (c.link != nullptr) {
      EXPECT_TRUE(fs::is_symlink(path));
    }
    EXPECT_EQ(OtherNames({"book.zq", "link.zq", "link2.zq"}), std::vector<std::string>{});
  }
}

TEST_F(AtomicFileTest, RefusesWhatMayNotBeWrittenAndNamesIt) {
  const std::string book = In("book.zq");
  Write(book, "old");
  ::chmod(book.c_str(), 0444);
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(book, "new", &error));
  EXPECT_EQ(error, "cannot write " + book + ": Permission denied");
  EXPECT_EQ(Read(book), "old");
  EXPECT_EQ(ModeOf(book), 0444u);

  // Through a link the link's name is the one the caller knows.
  ASSERT_EQ(::symlink("book.zq", In("link.zq").c_str()), 0);
  EXPECT_FALSE(WriteFileAtomically(In("link.zq"), "new", &error));
  EXPECT_EQ(error, "cannot write " + In("link.zq") + ": Permission denied");

  fs::create_directory(In("folder.zq"));
  EXPECT_FALSE(WriteFileAtomically(In("folder.zq"), "new", &error));
  EXPECT_EQ(error, "cannot replace " + In("folder.zq") + ": not a plain file");
  EXPECT_EQ(OtherNames({"book.zq", "link.zq", "folder.zq"}), std::vector<std::string>{});
}

TEST_F(AtomicFileTest, AFailedWriteNamesTheFileNotItsTemporary) {
  const std::string book = In("book.zq");
  Write(book, "old");
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  std::string error;
  const bool written = WriteFileAtomically(book, std::string(10000, 'x'), &error);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "cannot write " + book + ": File too large");
  EXPECT_EQ(Read(book), "old");
  EXPECT_EQ(OtherNames({"book.zq"}), std::vector<std::string>{});
}

TEST_F(AtomicFileTest, TheNextWriteRemovesWhatAKilledWriterLeft) {
  const std::string book = In("book.zq");
  Write(book, "old");
  // Held by a writer still running (another copy of the program).
  AtomicFileWriter running;
  ASSERT_TRUE(running.Open(book));
  // Left by a writer that was killed: nobody holds it.
  Write(In(".book.zq.save-Ab12Cd"), "half");
  // Not the book's: another file's, and a name that only looks alike.
  Write(In(".other.zq.save-Ab12Cd"), "other");
  Write(In(".book.zq.save-toolong"), "mine");
  const std::vector<std::string> before = OtherNames({"book.zq"});
  ASSERT_EQ(before.size(), 4u);

  ASSERT_TRUE(WriteFileAtomically(book, "new"));
  EXPECT_EQ(Read(book), "new");
  // Only the abandoned one went.
  std::vector<std::string> gone = before;
  for (const std::string& name : OtherNames({"book.zq"}))
    gone.erase(std::remove(gone.begin(), gone.end(), name), gone.end());
  EXPECT_EQ(gone, std::vector<std::string>{".book.zq.save-Ab12Cd"});
  EXPECT_EQ(OtherNames({"book.zq"}).size(), 3u);

  // The running writer still finishes.
  ASSERT_TRUE(running.Write("last"));
  ASSERT_TRUE(running.Commit());
  EXPECT_EQ(Read(book), "last");
}

}  // namespace
}  // namespace platform
