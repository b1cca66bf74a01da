#pragma once
// Writes a file so that it is either replaced whole or left as it was: the
// bytes go to a temporary file in the same folder, which is flushed to disk
// and renamed over the target only when every byte was written.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace config {

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  // An uncommitted temporary file is removed; the target stays untouched.
  ~AtomicFileWriter();

  // Creates the temporary file beside `path`. Fails when the folder cannot
  // take a new file.
  std::error_code Open(const std::string& path);

  // Buffered; the first failure is kept and reported by Commit.
  void Write(const char* data, std::size_t size) {
    if (size <= buffer_.size() - used_) {
      std::memcpy(buffer_.data() + used_, data, size);
      used_ += size;
    } else {
      WriteSlow(data, size);
    }
  }
  void Write(std::string_view text) { Write(text.data(), text.size()); }

  // Flushes, syncs and renames over the target. On failure the target is left
  // as it was and the temporary file removed.
  std::error_code Commit();

  void Discard();

 private:
  void WriteSlow(const char* data, std::size_t size);
  void FlushBuffer();
  void WriteAll(const char* data, std::size_t size);

  int fd_ = -1;
  std::string path_;
  std::string tempPath_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::error_code error_;
};

// Writes `bytes` as the whole new content of `path` through an AtomicFileWriter.
std::error_code WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace config
