#pragma once
// Buffered reading of an open file descriptor, so that loading a book costs
// one read() per megabyte instead of two per record. A reader that knows
// where the bytes are to stay (the record store) reads them straight there
// (ReadDirect) and puts back what it read ahead (Unread).

#include <vector>

#include "books/ByteReader.h"

namespace books {

class FileByteReader final : public ByteReader {
 public:
  // Reads from fd's current position; does not take ownership of fd.
  explicit FileByteReader(int fd, std::size_t bufferSize = 1 << 20);

  std::ptrdiff_t Read(void* destination, std::size_t n) override;

  // Copies up to n bytes, those put back or buffered first, the rest read()
  // straight into destination. Fewer than n only at the end of the file or
  // once reading has failed (Failed()).
  std::size_t ReadDirect(void* destination, std::size_t n);
  // Puts n bytes back in front of the bytes still to come: the next reads
  // return them first.
  void Unread(const void* bytes, std::size_t n);
  bool Failed() const { return failed_; }

 private:
  bool Fill();

  int fd_;
  std::size_t bufferSize_;
  std::vector<std::uint8_t> buffer_;  // sized on first use: ReadDirect needs none
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
};

}  // namespace books
