#include "config/TextInput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace config {
namespace {
constexpr std::size_t kChunkSize = 1 << 20;
}

TextInput::TextInput(std::string_view bytes)
    : cur_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(cur_ + bytes.size()) {}

TextInput::~TextInput() {
  if (fd_ >= 0) ::close(fd_);
}

std::error_code TextInput::Open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  cur_ = end_ = nullptr;
  error_.clear();
  if (fd_ < 0) return std::error_code(errno, std::generic_category());
  // Byte 0 keeps the last byte of the previous chunk, so Back works across a refill.
  buffer_.resize(kChunkSize + 1);
  cur_ = end_ = buffer_.data() + 1;
  return {};
}

int TextInput::Refill() {
  if (fd_ < 0) return -1;
  unsigned char* base = buffer_.data();
  if (end_ > base + 1) base[0] = end_[-1];
  for (;;) {
    ssize_t n = ::read(fd_, base + 1, kChunkSize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error_ = std::error_code(errno, std::generic_category());
      ::close(fd_);
      fd_ = -1;
      cur_ = end_ = base + 1;
      return -1;
    }
    cur_ = base + 1;
    end_ = cur_ + n;
    return *cur_++;
  }
}

}  // namespace config
