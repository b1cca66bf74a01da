#pragma once
// Files are replaced whole: the new content goes to a temporary file in the
// same folder, which is flushed to disk and only then renamed over the old
// file, so a failed or interrupted write never leaves a half-written file.
//
// The file replaced is the one the path finally names: a symbolic link is
// followed to its target and stays a link. A file that may not be written
// (no write permission, or none of its write bits set) is refused, as an
// in-place write would be. The replacement keeps the old file's mode and, as
// far as the process may set them, its owner and group.
//
// Temporary files are named ".<name>.save-XXXXXX" beside the file and held
// locked from before they are written until after the rename. One left
// behind by a writer that was killed part way is removed by the next write of
// the same file; one still locked by a running writer (another copy of the
// program) is left alone, so two writers of one file both succeed, the later
// rename winning.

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

  // Checks that the file may be written and creates the temporary file
  // beside it. A new file gets mode 0666 less the umask.
  bool Open(const std::string& path);
  bool Write(std::string_view bytes);
  // Flushes, closes and renames over the target. After a failure the target
  // is unchanged.
  bool Commit();
  void Abandon();
  // What went wrong last, naming the file as the caller named it (never the
  // temporary file), for messages and logs.
  const std::string& Error() const { return error_; }
  // The file that is replaced: the path with its symbolic links followed.
  const std::string& Target() const { return target_; }

  // The temporary-file names of path's file: ".<name>.save-" and six
  // characters, in the same folder.
  static bool IsTemporaryNameOf(std::string_view fileName, std::string_view targetName);

 private:
  bool Fail(const char* what);

  std::string path_;    // as the caller named it
  std::string target_;  // with its links followed
  std::string tempPath_;
  int fd_ = -1;
  bool failed_ = false;
  std::string error_;
};

// The path with every symbolic link along its last component followed (the
// target need not exist); the path itself when it is no link.
std::string FollowSymbolicLinks(const std::string& path);

// The whole file through an AtomicFileWriter.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);

// The whole content of a file; an empty text for a file that does not exist,
// nothing when it exists but cannot be read.
std::optional<std::string> ReadFileOrEmpty(const std::string& path, std::string* error = nullptr);

}  // namespace platform
