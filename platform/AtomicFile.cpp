#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "platform/RegularFile.h"

namespace platform {
namespace {

constexpr std::string_view kTemporaryInfix = ".save-";
constexpr std::size_t kTemporaryUniqueChars = 6;
// Fresh temporary names tried when another writer's clean-up takes the one
// just made before it is locked.
constexpr int kTemporaryAttempts = 100;
// Links followed before the path is taken as it is (the kernel's own limit).
constexpr int kMaxLinks = 40;

// Reads errno, so it has to run before another call can change it.
std::string ErrnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// The folder in a form that can be opened and prefixed to a name: "a" gives ".", "/a" gives "/",
// and "/x/a" gives "/x".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The open file still has the name: no clean-up has removed it.
bool StillNamed(int fd, const std::string& path) {
  struct stat opened {}, named {};
  return fstat(fd, &opened) == 0 && opened.st_nlink > 0 && lstat(path.c_str(), &named) == 0 &&
         SameFile(opened, named);
}

std::string UniqueChars() {
  static constexpr char kChars[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random(
      std::random_device{}() ^ static_cast<std::uint64_t>(getpid()) ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  std::string chars(kTemporaryUniqueChars, ' ');
  for (char& c : chars) c = kChars[pick(random)];
  return chars;
}

// Temporary files of the same target that no running writer holds: what a
// save that was killed part way left behind. A running writer holds its
// temporary file locked from before it writes until after it has renamed it.
void RemoveAbandonedTemporaries(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (!AtomicFileWriter::IsTemporaryNameOf(entry->d_name, name)) continue;
    const std::string path = folder + "/" + entry->d_name;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    // The name is checked again under the lock: a writer that renamed its
    // file away after it was opened here has left the name to nobody.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        StillNamed(fd, path)) {
      unlink(path.c_str());
    }
    close(fd);
  }
  closedir(dir);
}

}  // namespace

std::string FollowSymbolicLinks(const std::string& path) {
  std::string current = path;
  // The bound ends a circle of links; the path reached by then is returned.
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    // Some file systems report size 0 for a link, hence the floor of 255. The extra byte shows
    // truncation: a result that fills the buffer may be cut short and is not used.
    std::vector<char> target(static_cast<std::size_t>(std::max<off_t>(status.st_size, 255)) + 1);
    const ssize_t n = readlink(current.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return current;
    const std::string link(target.data(), static_cast<std::size_t>(n));
    // A relative target counts from the link's own folder: /a/b pointing to c gives /a/c.
    current = link.front() == '/' ? link : FolderOf(current) + "/" + link;
  }
  return current;
}

bool AtomicFileWriter::IsTemporaryNameOf(std::string_view fileName, std::string_view targetName) {
  // For "a.txt" the prefix ".a.txt.save-" has 1 + 5 + 6 = 12 characters, so only names of 18
  // match. Testing the size first also keeps front and substr within the name.
  const std::size_t prefix = 1 + targetName.size() + kTemporaryInfix.size();
  return fileName.size() == prefix + kTemporaryUniqueChars && fileName.front() == '.' &&
         fileName.substr(1, targetName.size()) == targetName &&
         fileName.substr(1 + targetName.size(), kTemporaryInfix.size()) == kTemporaryInfix;
}

AtomicFileWriter::~AtomicFileWriter() {
  Abandon();
}

bool AtomicFileWriter::Fail(const char* what) {
  error_ = ErrnoText(what, path_);
  failed_ = true;
  return false;
}

bool AtomicFileWriter::Open(const std::string& path) {
  Abandon();
  path_ = path;
  failed_ = false;
  error_.clear();
  target_ = FollowSymbolicLinks(path);

  struct stat existing {};
  const bool exists = stat(target_.c_str(), &existing) == 0;
  if (exists) {
    if (!S_ISREG(existing.st_mode)) {
      error_ = "cannot replace " + path_ + ": not a plain file";
      failed_ = true;
      return false;
    }
    // A read-only file stays as it is, also for a user whom permissions do
    // not stop; otherwise the open-for-writing check decides.
    if ((existing.st_mode & 0222) == 0) {
      errno = EACCES;
      return Fail("cannot write");
    }
    const int probe = open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return Fail("cannot write");
    close(probe);
  }

  const std::string folder = FolderOf(target_);
  const std::string name = NameOf(target_);
  RemoveAbandonedTemporaries(folder, name);
  for (int attempt = 0; attempt < kTemporaryAttempts && fd_ < 0; ++attempt) {
    const std::string candidate =
        folder + "/." + name + std::string(kTemporaryInfix) + UniqueChars();
    // A new file gets 0666 less the umask, from the kernel; a replaced one
    // its old mode below, and no one else may open it before that.
    const int fd = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        exists ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Fail("cannot create a temporary file for");
    }
    // Until it is locked another writer's clean-up may take it for
    // abandoned: then that writer holds it or has removed it, and a fresh
    // one is made.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int lockError = errno;
      close(fd);
      if (lockError == EWOULDBLOCK) continue;
      errno = lockError;
      return Fail("cannot lock a temporary file for");
    }
    if (!StillNamed(fd, candidate)) {
      close(fd);
      continue;
    }
    fd_ = fd;
    tempPath_ = candidate;
  }
  if (fd_ < 0) {
    errno = EWOULDBLOCK;
    return Fail("cannot lock a temporary file for");
  }
  if (exists) {
    // Before the mode: a change of owner clears the set-id bits. Who may not
    // give the file away keeps it as their own.
    if (fchown(fd_, existing.st_uid, existing.st_gid) != 0 &&
        fchown(fd_, static_cast<uid_t>(-1), existing.st_gid) != 0) {
      errno = 0;
    }
    fchmod(fd_, existing.st_mode & 07777);
  }
  return true;
}

bool AtomicFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  // write may take only part of the bytes; the loop goes on with the rest and repeats a call that
  // a signal interrupted.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Fail("cannot write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool AtomicFileWriter::Commit() {
  if (fd_ < 0 || failed_) return false;
  if (fsync(fd_) != 0) return Fail("cannot flush");
  // Renamed while still locked: another writer's clean-up leaves it alone.
  if (std::rename(tempPath_.c_str(), target_.c_str()) != 0) return Fail("cannot replace");
  tempPath_.clear();
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) return Fail("cannot close");
  // Make the rename itself durable.
  const int dir = open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

void AtomicFileWriter::Abandon() {
  // Removed while still locked, so no clean-up of another writer meets it
  // half gone.
  if (!tempPath_.empty()) {
    unlink(tempPath_.c_str());
    tempPath_.clear();
  }
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  AtomicFileWriter writer;
  const bool ok = writer.Open(path) && writer.Write(bytes) && writer.Commit();
  if (!ok && error) *error = writer.Error();
  return ok;
}

std::optional<std::string> ReadFileOrEmpty(const std::string& path, std::string* error) {
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT) return std::string();
    if (error) *error = ErrnoText("cannot open", path);
    return std::nullopt;
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (error) *error = ErrnoText("cannot read", path);
      close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return content;
}

}  // namespace platform
