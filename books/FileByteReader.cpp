/*
 * Read copies out of one buffer and calls Fill for the next block only when begin_ meets end_, so
 * small requests seldom reach the descriptor.
 */
#include "books/FileByteReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace books {

FileByteReader::FileByteReader(int fd, std::size_t bufferSize) : fd_(fd), buffer_(bufferSize) {}

bool FileByteReader::Fill() {
  begin_ = 0;
  end_ = 0;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    if (got <= 0) return false;
    end_ = static_cast<std::size_t>(got);
    return true;
  }
}

std::ptrdiff_t FileByteReader::Read(void* destination, std::size_t n) {
  auto* out = static_cast<std::uint8_t*>(destination);
  std::size_t copied = 0;
  while (copied < n) {
    if (begin_ == end_ && !Fill()) break;
    const std::size_t take = std::min(n - copied, end_ - begin_);
    std::memcpy(out + copied, buffer_.data() + begin_, take);
    begin_ += take;
    copied += take;
  }
  // The flag is never reset, so after an error each call gives -1, even when bytes were copied
  // first; end of file just gives a short count.
  if (failed_) return -1;
  return static_cast<std::ptrdiff_t>(copied);
}

}  // namespace books
