#include "platform/Paths.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex& PathMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& ProgramPathOverride() {
  static std::string path;
  return path;
}

std::string ReadExecutablePath() {
  std::vector<char> buffer(PATH_MAX + 1);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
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
  static const std::string executable = ReadExecutablePath();
  return executable;
}

std::string ProgramDirectory() {
  return FolderOfPath(ProgramPath());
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
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool ChangeCurrentDirectory(const std::string& directory) {
  return !directory.empty() && chdir(directory.c_str()) == 0;
}

}  // namespace platform
