#include "config/TextInput.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/RegularFile.h"

namespace config {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TextInput::TextInput(std::string_view bytes) {
  if (platform::IsUtf8BeyondAscii(bytes)) {
    utf8_ = true;
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    converted_ = platform::Utf8ToAnsi(bytes);
    // The window will point into converted_, so that string must stay unchanged while it is read.
    // fd_ stays -1, which makes Refill end the input once the window is used up.
    bytes = converted_;
  }
  cur_ = reinterpret_cast<const unsigned char*>(bytes.data());
  end_ = cur_ + bytes.size();
}

TextInput::~TextInput() {
  CloseFile();
}

void TextInput::CloseFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::ptrdiff_t TextInput::ReadSome(unsigned char* into, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd_, into, n);
    // A signal interrupted the call before any byte was read; without the retry the input would
    // end early.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error_ = std::error_code(errno, std::generic_category());
    return got;
  }
}

std::error_code TextInput::Open(const std::string& path, std::size_t chunkSize) {
  CloseFile();
  cur_ = end_ = nullptr;
  error_.clear();
  utf8_ = false;
  finished_ = false;
  converter_ = {};
  converted_.clear();
  chunk_ = chunkSize == 0 ? 1 : chunkSize;
  fd_ = platform::OpenRegularFile(path, O_RDONLY);
  if (fd_ < 0) return std::error_code(errno, std::generic_category());
  // Byte 0 keeps the last byte of the previous chunk, so Back works across a
  // refill; a converted chunk may be one byte longer than the chunk read.
  buffer_.resize(chunk_ + 2);
  cur_ = end_ = buffer_.data() + 1;

  // The first reading only decides how the text is read.
  raw_.resize(chunk_ + 1);
  platform::Utf8ToAnsiConverter check;
  std::string head;  // the first bytes, for the byte-order mark
  for (;;) {
    const std::ptrdiff_t got = ReadSome(raw_.data(), chunk_);
    if (got < 0) {
      CloseFile();
      return error_;
    }
    if (got == 0) break;
    const auto n = static_cast<std::size_t>(got);
    if (head.size() < kByteOrderMark.size()) {
      head.append(reinterpret_cast<const char*>(raw_.data()),
                  std::min(n, kByteOrderMark.size() - head.size()));
    }
    check.Convert(reinterpret_cast<const char*>(raw_.data()), n,
                  reinterpret_cast<char*>(buffer_.data() + 1));
    if (!check.Valid()) break;
  }
  check.Finish(reinterpret_cast<char*>(buffer_.data() + 1));
  utf8_ = check.Valid() && check.SawNonAscii();
  const off_t start = utf8_ && head == kByteOrderMark ? static_cast<off_t>(head.size()) : 0;
  if (::lseek(fd_, start, SEEK_SET) < 0) {
    error_ = std::error_code(errno, std::generic_category());
    CloseFile();
    return error_;
  }
  if (!utf8_) raw_ = {};
  return {};
}

int TextInput::Refill() {
  if (fd_ < 0) return -1;
  unsigned char* base = buffer_.data();
  // Must come before the read, which overwrites the chunk. Before the first chunk end_ equals base
  // + 1 and there is no byte to keep.
  if (end_ > base + 1) base[0] = end_[-1];
  for (;;) {
    std::size_t produced = 0;
    if (!utf8_) {
      const std::ptrdiff_t n = ReadSome(base + 1, chunk_);
      produced = n > 0 ? static_cast<std::size_t>(n) : 0;
    } else if (!finished_) {
      const std::ptrdiff_t n = ReadSome(raw_.data(), chunk_);
      if (n > 0) {
        produced =
            converter_.Convert(reinterpret_cast<const char*>(raw_.data()),
                               static_cast<std::size_t>(n), reinterpret_cast<char*>(base + 1));
        // With a chunk size of 1, the two bytes C3 BC arrive in two reads and the first yields
        // nothing; without the retry that 0 would be taken for the end.
        if (produced == 0) continue;  // only the start of a sequence
      } else {
        // Finish may still yield output, which is delivered first; the next Refill then skips both
        // branches and closes the file. After a read error nothing is flushed.
        finished_ = true;
        if (n == 0) produced = converter_.Finish(reinterpret_cast<char*>(base + 1));
      }
    }
    if (produced == 0) {
      CloseFile();
      cur_ = end_ = base + 1;
      return -1;
    }
    cur_ = base + 1;
    end_ = cur_ + produced;
    return *cur_++;
  }
}

}  // namespace config
