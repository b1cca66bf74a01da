#pragma once
// Bytes of a text file to import, read in large chunks. One byte can be put
// back after it was read, which the Non Alpha Numeric delimiter needs.
//
// The bytes are the book's Windows-1252 text. A file that is valid UTF-8 and
// holds characters beyond ASCII (what Linux programs write) is converted to
// Windows-1252 as it is read, characters without a 1252 form becoming '?',
// and a leading byte-order mark dropped; any other file is taken as it is.

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/AnsiText.h"

namespace config {

class TextInput {
 public:
  static constexpr std::size_t kDefaultChunk = 1 << 20;

  TextInput() = default;
  // Reads from bytes the caller keeps alive (converted into a copy of the
  // input's own when they are UTF-8).
  explicit TextInput(std::string_view bytes);
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;
  ~TextInput();

  // Reads the file once to tell UTF-8 from Windows-1252, then from its start
  // in chunks of chunkSize bytes.
  std::error_code Open(const std::string& path, std::size_t chunkSize = kDefaultChunk);

  // Whether the input is being converted from UTF-8.
  bool IsUtf8() const { return utf8_; }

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
  // Reads up to n bytes of the file; -1 on an error (noted in error_).
  std::ptrdiff_t ReadSome(unsigned char* into, std::size_t n);
  void CloseFile();

  int fd_ = -1;
  std::size_t chunk_ = kDefaultChunk;
  bool utf8_ = false;
  bool finished_ = false;  // the converter has been given the end
  platform::Utf8ToAnsiConverter converter_;
  std::vector<unsigned char> buffer_;
  std::vector<unsigned char> raw_;  // a chunk as read, before converting
  std::string converted_;           // UTF-8 bytes from memory, converted
  const unsigned char* cur_ = nullptr;
  const unsigned char* end_ = nullptr;
  std::error_code error_;
};

}  // namespace config
