#pragma once
// Sequential byte sources for the readers of stored records: a book file on
// disk (FileByteReader) or bytes already in memory (MemoryByteReader).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace books {

class ByteReader {
 public:
  virtual ~ByteReader() = default;
  // Copies up to n bytes; fewer than n only at the end of the input. -1 when
  // the input cannot be read.
  virtual std::ptrdiff_t Read(void* destination, std::size_t n) = 0;
};

class MemoryByteReader final : public ByteReader {
 public:
  explicit MemoryByteReader(std::string_view bytes) : bytes_(bytes) {}
  MemoryByteReader(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  std::ptrdiff_t Read(void* destination, std::size_t n) override {
    const std::size_t count = n < bytes_.size() - position_ ? n : bytes_.size() - position_;
    // No bytes may mean no storage at all (data() null), which memcpy must not see.
    if (count == 0) return 0;
    std::memcpy(destination, bytes_.data() + position_, count);
    position_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

}  // namespace books
