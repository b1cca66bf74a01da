#pragma once
// Opening a file that a user or a stored text names. Only a regular file is
// opened, and the open itself never waits: a FIFO, a device or a folder is
// refused before any read could block or run without end.

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// A descriptor (close-on-exec, blocking reads) of the regular file at path,
// opened with flags (O_RDONLY, O_RDWR); -1 with errno set otherwise (EINVAL
// for a path that names no regular file).
int OpenRegularFile(const std::string& path, int flags);

// Whether path names a regular file that can be opened for reading.
bool IsReadableRegularFile(const std::string& path);

enum class FileReadError {
  None,
  Missing,     // no such file
  NotRegular,  // a FIFO, a device, a folder, ...
  TooLarge,    // more than the format allows
  CannotRead,  // any other failure to open or read
};

struct FileRead {
  std::string bytes;
  FileReadError error = FileReadError::None;
};

// The whole regular file, when it holds at most maxBytes.
FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes);
// The first maxBytes of a regular file (all of a shorter one), for formats
// whose readers ignore what follows.
FileRead ReadRegularFileStart(const std::string& path, std::size_t maxBytes);

}  // namespace platform
