#pragma once
// Files are replaced whole: the new content goes to a temporary file in the
// same folder, which is flushed to disk and only then renamed over the old
// file, so a failed or interrupted write never leaves a half-written file.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  // Abandons an uncommitted write: the temporary file is removed.
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the temporary file beside path. A new file gets mode 0644; an
  // existing one keeps its mode.
  bool Open(const std::string& path);
  bool Write(std::string_view bytes);
  // Flushes, closes and renames over the target. After a failure the target
  // is unchanged.
  bool Commit();
  void Abandon();
  // What went wrong last, for messages and logs.
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const char* what);

  std::string path_;
  std::string tempPath_;
  int fd_ = -1;
  bool failed_ = false;
  std::string error_;
};

// The whole file through an AtomicFileWriter.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);

// The whole content of a file; an empty text for a file that does not exist,
// nothing when it exists but cannot be read.
std::optional<std::string> ReadFileOrEmpty(const std::string& path, std::string* error = nullptr);

}  // namespace platform
