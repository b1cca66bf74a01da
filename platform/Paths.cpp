/*
 * Works out where the program, its settings and its data lie, from /proc/self/exe, the XDG
 * variables and HOME, and wraps a few POSIX file calls. The program's folder and the shipped data
 * folder derive from ProgramPath(). One override string, guarded by one mutex, replaces the
 * executable's path and moves the settings folder with it, while the user data folder ignores it.
 * The path helpers at the end work on text alone, apart from the two that read and change the
 * current directory.
 */
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex& PathMutex() {
  static std::mutex mutex;
  return mutex;
}

// Use the reference only while holding PathMutex(). An empty string means that no override is set.
std::string& ProgramPathOverride() {
  static std::string path;
  return path;
}

std::string ReadExecutablePath() {
  std::vector<char> buffer(PATH_MAX + 1);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink cuts a long target short without an error, so a result that fills the buffer may be
    // incomplete and is read again with twice the room. It adds no closing zero either, hence the
    // explicit length.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string ProgramPath() {
  {
    std::lock_guard lock(PathMutex());
    if (!ProgramPathOverride().empty()) return ProgramPathOverride();
  }
  // Read once and kept for the life of the process, an empty result of a failed read included.
  static const std::string executable = ReadExecutablePath();
  return executable;
}

std::string ProgramDirectory() {
  return FolderOfPath(ProgramPath());
}

namespace {

// $variable when it holds an absolute path, else home + fallback; the
// program's own folder name is added to either.
std::string XdgFolder(const char* variable, const char* home, std::string_view fallback) {
  std::string base;
  if (variable != nullptr && variable[0] == '/') {
    base = variable;
  } else {
    // Without a usable HOME the root stands in: ".config" then gives "/.config/Corvella".
    base = JoinPath(home != nullptr && home[0] != '\0' ? home : "/", fallback);
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return JoinPath(base, "Corvella");
}

}  // namespace

std::string ConfigDirectoryFor(const char* xdgConfigHome, const char* home) {
  return XdgFolder(xdgConfigHome, home, ".config");
}

std::string UserDataDirectoryFor(const char* xdgDataHome, const char* home) {
  return XdgFolder(xdgDataHome, home, ".local/share");
}

std::string ConfigDirectory() {
  {
    std::lock_guard lock(PathMutex());
    // Takes the override directly, since ProgramPath() would lock the same non-recursive mutex
    // again.
    if (!ProgramPathOverride().empty()) return FolderOfPath(ProgramPathOverride());
  }
  return ConfigDirectoryFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string UserDataDirectory() {
  return UserDataDirectoryFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

namespace {

std::string InstalledDataDirectory() {
#ifdef CORVELLA_DATA_FROM_BIN
  return JoinPath(ProgramDirectory(), CORVELLA_DATA_FROM_BIN);
#else
  return JoinPath(ProgramDirectory(), "../share/corvella");
#endif
}

}  // namespace

bool IsInstalledProgram() {
  return DirectoryExists(InstalledDataDirectory());
}

std::string ShippedDataDirectory() {
  const std::string installed = InstalledDataDirectory();
  if (!DirectoryExists(installed)) return ProgramDirectory();
  // "/usr/bin/../share/corvella" reads better as "/usr/share/corvella".
  char* resolved = ::realpath(installed.c_str(), nullptr);
  // Given a null buffer, realpath allocates the result with malloc, so it is copied and then
  // released with free.
  if (resolved == nullptr) return installed;
  std::string folder(resolved);
  std::free(resolved);
  return folder;
}

bool FileExists(const std::string& path) {
  // stat follows symbolic links, so a link to a regular file counts as one.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  // Device and inode together identify a file, so hard links and symbolic links to it match too.
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool DirectoryExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDirectories(const std::string& directory) {
  if (directory.empty()) return false;
  if (DirectoryExists(directory)) return true;
  const std::string parent = FolderOfPath(directory);
  // Parents come first: for "a/b", "a" is made before "b". The recursion ends at an existing
  // folder or at a name without '/', whose parent is empty.
  if (!parent.empty() && parent != directory && !MakeDirectories(parent)) return false;
  // mkdir also fails when another process has just made the folder; the second look turns that
  // into success.
  return ::mkdir(directory.c_str(), 0777) == 0 || DirectoryExists(directory);
}

void SetProgramPathForTesting(std::string path) {
  std::lock_guard lock(PathMutex());
  ProgramPathOverride() = std::move(path);
}

void SetProgramDirectoryForTesting(const std::string& directory) {
  SetProgramPathForTesting(JoinPath(directory, "corvella"));
}

std::string JoinPath(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  // An empty b still leaves the separator: "a" and "" give "a/".
  std::string joined(a);
  if (joined.back() != '/') joined += '/';
  joined += b;
  return joined;
}

std::string FolderOfPath(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string FileNameOfPath(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  // A dot before the last '/' belongs to a folder: with "txt", "/a.b/c" becomes "/a.b/c.txt",
  // while "/a/c.tar.gz" becomes "/a/c.tar.txt".
  const bool dotInName =
      dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
  std::string result(dotInName ? path.substr(0, dot) : path);
  result += '.';
  result += extension;
  return result;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    // ERANGE means the buffer was too small; a larger one would not cure other errors.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool ChangeCurrentDirectory(const std::string& directory) {
  // The current directory belongs to the whole process, so relative paths change meaning in its
  // other threads as well.
  return !directory.empty() && chdir(directory.c_str()) == 0;
}

}  // namespace platform
