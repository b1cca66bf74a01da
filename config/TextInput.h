#pragma once
// Bytes of a text file to import, read in large chunks. One byte can be put
// back after it was read, which the Non Alpha Numeric delimiter needs.

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace config {

class TextInput {
 public:
  TextInput() = default;
  // Reads from bytes the caller keeps alive.
  explicit TextInput(std::string_view bytes);
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;
  ~TextInput();

  std::error_code Open(const std::string& path);

  // The next byte, or -1 at the end of the input (or after a read error).
  int Next() {
    if (cur_ < end_) return *cur_++;
    return Refill();
  }
  // Puts back the byte the last Next returned.
  void Back() { --cur_; }

  // The bytes already buffered, for scanning runs without a call per byte.
  const unsigned char* Current() const { return cur_; }
  std::size_t Available() const { return static_cast<std::size_t>(end_ - cur_); }
  void Skip(std::size_t count) { cur_ += count; }

  // A read error met on the way; the input then ends early.
  std::error_code error() const { return error_; }

 private:
  int Refill();

  int fd_ = -1;
  std::vector<unsigned char> buffer_;
  const unsigned char* cur_ = nullptr;
  const unsigned char* end_ = nullptr;
  std::error_code error_;
};

}  // namespace config
