#pragma once
// Buffered reading of an open file descriptor, so that loading a book costs
// one read() per megabyte instead of two per record.

#include <vector>

#include "books/ByteReader.h"

namespace books {

class FileByteReader final : public ByteReader {
 public:
  // Reads from fd's current position; does not take ownership of fd.
  explicit FileByteReader(int fd, std::size_t bufferSize = 1 << 20);

  std::ptrdiff_t Read(void* destination, std::size_t n) override;

 private:
  bool Fill();

  int fd_;
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
};

}  // namespace books
