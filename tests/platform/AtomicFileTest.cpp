// Replacing files whole: through symbolic links, never over a read-only
// file, keeping the mode of a replaced file and the umask for a new one, with
// messages that name the file, with the temporary files of killed writers
// cleaned up by the next write, and with several processes saving one file at
// once.
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/ProfileFile.h"
#include "tests/platform/AtomicSaverContent.h"

extern char** environ;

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

class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

// A running copy of atomic_saver with its standard output on a pipe.
class Saver {
 public:
  explicit Saver(std::vector<std::string> args) {
    args.insert(args.begin(), ATOMIC_SAVER);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (posix_spawn(&pid_, ATOMIC_SAVER, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
  }
  ~Saver() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (out_ >= 0) ::close(out_);
  }
  bool Started() const { return pid_ > 0; }
  // What it printed up to and including the first line break, or until it
  // ended.
  std::string Line() {
    std::string line;
    char c = 0;
    while (line.find('\n') == std::string::npos && ::read(out_, &c, 1) == 1) line += c;
    return line;
  }
  void Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }
  // The exit status, -1 when it did not exit by itself.
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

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
    const ScopedUmask umask(022);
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

TEST_F(AtomicFileTest, ANewFileTakesTheUmaskAReplacedOneKeepsItsMode) {
  struct Case {
    mode_t umask;
    mode_t existing;  // 0: no file yet
    mode_t expected;
  };
  const Case cases[] = {
      {077, 0, 0600}, {022, 0, 0644}, {002, 0, 0664}, {0, 0, 0666},
      {077, 0640, 0640}, {022, 0600, 0600}, {077, 0664, 0664},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.umask << " file " << c.existing);
    const std::string book = In("book.zq");
    fs::remove(book);
    if (c.existing != 0) {
      Write(book, "old");
      ASSERT_EQ(::chmod(book.c_str(), c.existing), 0);
    }
    const ScopedUmask umask(c.umask);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(book, "new", &error)) << error;
    EXPECT_EQ(Read(book), "new");
    EXPECT_EQ(ModeOf(book), c.expected);
  }
}

TEST_F(AtomicFileTest, ProcessesSavingOneFileAtOnceNeverFailEachOther) {
  const std::string book = In("book.zq");
  Write(book, "old");
  // Half of the copies save through a link: the link stays one.
  ASSERT_EQ(::symlink("book.zq", In("link.zq").c_str()), 0);
  // A save killed part way leaves its temporary file behind.
  {
    Saver killed({"hold", book});
    ASSERT_TRUE(killed.Started());
    ASSERT_EQ(killed.Line(), "ready\n");
    killed.Kill();
    EXPECT_EQ(killed.Wait(), -1);
  }
  ASSERT_EQ(OtherNames({"book.zq", "link.zq"}).size(), 1u);

  constexpr int kSaves = 1500;
  const std::string letters = "abcd";
  std::vector<std::unique_ptr<Saver>> savers;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    savers.push_back(std::make_unique<Saver>(std::vector<std::string>{
        "save", i % 2 == 0 ? book : In("link.zq"), std::to_string(kSaves),
        std::string(1, letters[i])}));
    ASSERT_TRUE(savers.back()->Started());
  }
  for (std::size_t i = 0; i < savers.size(); ++i) {
    EXPECT_EQ(savers[i]->Line(), "0 \n") << "copy " << letters[i];
    EXPECT_EQ(savers[i]->Wait(), 0) << "copy " << letters[i];
  }

  // Whole: the content of one save, none mixed or cut short.
  const std::string content = Read(book);
  ASSERT_EQ(content.size(), atomic_saver::kContentSize);
  EXPECT_NE(letters.find(content[0]), std::string::npos);
  EXPECT_EQ(content, atomic_saver::Content(content[0]));
  EXPECT_TRUE(fs::is_symlink(In("link.zq")));
  // Neither the killed save's temporary file nor any other is left.
  EXPECT_EQ(OtherNames({"book.zq", "link.zq"}), std::vector<std::string>{});
}

TEST_F(AtomicFileTest, ProcessesWritingOneSettingsFileAtOnceKeepEachOthersKeys) {
  const std::string settings = In("Corvella.ini");
  constexpr int kKeys = 150;
  const std::vector<std::string> prefixes = {"First", "Second", "Third"};
  std::vector<std::unique_ptr<Saver>> writers;
  for (const std::string& prefix : prefixes) {
    writers.push_back(std::make_unique<Saver>(
        std::vector<std::string>{"settings", settings, std::to_string(kKeys), prefix}));
    ASSERT_TRUE(writers.back()->Started());
  }
  for (auto& writer : writers) {
    EXPECT_EQ(writer->Line(), "0 \n");
    EXPECT_EQ(writer->Wait(), 0);
  }
  // Each rewrite read the file after the other copies' last one.
  int missing = 0;
  for (const std::string& prefix : prefixes) {
    for (int i = 0; i < kKeys; ++i)
      missing += ReadProfileInt(settings, "Corvella", prefix + std::to_string(i), -1) != i;
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(OtherNames({"Corvella.ini"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace platform
