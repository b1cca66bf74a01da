/*
 * Hands out a descriptor's bytes in order through one window, buffer_[begin_, end_), of bytes
 * fetched but not yet taken. Read refills it when empty, ReadDirect drains it and then reads into
 * the caller's memory, and Unread extends it at the front. An error sets failed_, which stops
 * further read() calls.
 */
#include "books/FileByteReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace books {

// A size of 0 becomes 1: read() of no bytes returns 0, which Fill takes for the end.
FileByteReader::FileByteReader(int fd, std::size_t bufferSize)
    : fd_(fd), bufferSize_(std::max<std::size_t>(bufferSize, 1)) {}

bool FileByteReader::Fill() {
  begin_ = 0;
  end_ = 0;
  if (failed_) return false;
  if (buffer_.size() < bufferSize_) buffer_.resize(bufferSize_);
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
  // After an error a short count becomes -1, though bytes were copied; a request met in full still
  // succeeds.
  if (failed_ && copied < n) return -1;
  return static_cast<std::ptrdiff_t>(copied);
}

std::size_t FileByteReader::ReadDirect(void* destination, std::size_t n) {
  auto* out = static_cast<std::uint8_t*>(destination);
  std::size_t copied = std::min(n, end_ - begin_);
  if (copied != 0) {
    std::memcpy(out, buffer_.data() + begin_, copied);
    begin_ += copied;
  }
  while (copied < n && !failed_) {
    const ssize_t got = ::read(fd_, out + copied, n - copied);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    if (got <= 0) break;
    copied += static_cast<std::size_t>(got);
  }
  return copied;
}

void FileByteReader::Unread(const void* bytes, std::size_t n) {
  if (n == 0) return;
  if (begin_ >= n) {
    begin_ -= n;
    std::memcpy(buffer_.data() + begin_, bytes, n);
    return;
  }
  // With begin_ 2, end_ 5 and n 4, the 3 waiting bytes move to offset 4, overlapping their old
  // place, and end_ becomes 7.
  const std::size_t rest = end_ - begin_;
  if (buffer_.size() < rest + n) buffer_.resize(rest + n);
  if (rest != 0) std::memmove(buffer_.data() + n, buffer_.data() + begin_, rest);
  std::memcpy(buffer_.data(), bytes, n);
  begin_ = 0;
  end_ = rest + n;
}

}  // namespace books
