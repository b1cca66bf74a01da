#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

int OpenRegularFile(const std::string& path, int flags) {
  // A device is not even opened (opening some has effects of its own).
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  // O_NONBLOCK: opening a FIFO without a writer (or a device that waits for
  // a line) returns at once instead of waiting.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  // The name may have been given to something else meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

bool IsReadableRegularFile(const std::string& path) {
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

namespace {

FileRead Read(const std::string& path, std::size_t maxBytes, bool cutAtMax) {
  FileRead result;
  const int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) {
    result.error = errno == ENOENT    ? FileReadError::Missing
                   : errno == EINVAL ? FileReadError::NotRegular
                                     : FileReadError::CannotRead;
    return result;
  }
  char buffer[65536];
  for (;;) {
    std::size_t wanted = sizeof buffer;
    if (cutAtMax) {
      wanted = std::min(wanted, maxBytes - result.bytes.size());
      if (wanted == 0) break;
    }
    const ssize_t got = ::read(fd, buffer, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      result.error = FileReadError::CannotRead;
      break;
    }
    if (got == 0) break;
    // The file may grow while it is read: the bound holds for what is read.
    if (result.bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
      result.error = FileReadError::TooLarge;
      break;
    }
    result.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (result.error != FileReadError::None) result.bytes.clear();
  return result;
}

}  // namespace

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
  return Read(path, maxBytes, false);
}

FileRead ReadRegularFileStart(const std::string& path, std::size_t maxBytes) {
  return Read(path, maxBytes, true);
}

}  // namespace platform
