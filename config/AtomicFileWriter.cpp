/*
 * Replaces a file in one step by writing a temporary file beside it and renaming that over the
 * target. Data gathers in a buffer and reaches the descriptor through WriteAll; the first error is
 * kept in error_, stops further writing and is returned by Commit. Open must come first, and
 * without a successful Commit the destructor removes the temporary file, leaving the old one as it
 * was.
 */
#include "config/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace config {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

std::error_code LastError() {
  return std::error_code(errno, std::generic_category());
}

// The mode a file created at `path` would get: the old file's, or the usual
// one for a new file.
mode_t TargetMode(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  // umask() returns the old mask only while setting a new one, so it is put back at once. A mask
  // of 022 gives mode 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
  Discard();
}

std::error_code AtomicFileWriter::Open(const std::string& path) {
  Discard();
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  path_ = path;
  tempPath_ = path + ".tmpXXXXXX";
  // The name is filled in over the X's in place. Being in the target's folder keeps the later
  // rename within one directory. The file is created with mode 0600, hence the fchmod below.
  fd_ = ::mkostemp(tempPath_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    std::error_code error = LastError();
    tempPath_.clear();
    return error;
  }
  // A directory or a file we may not replace shows up here rather than at rename.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    Discard();
    return std::make_error_code(std::errc::is_a_directory);
  }
  ::fchmod(fd_, TargetMode(path));
  buffer_.resize(kBufferSize);
  used_ = 0;
  error_.clear();
  return {};
}

void AtomicFileWriter::WriteSlow(const char* data, std::size_t size) {
  FlushBuffer();
  // A block that would fill the whole buffer is written directly, after the flush so that the byte
  // order holds.
  if (size >= buffer_.size()) {
    WriteAll(data, size);
  } else {
    std::memcpy(buffer_.data(), data, size);
    used_ = size;
  }
}

void AtomicFileWriter::FlushBuffer() {
  WriteAll(buffer_.data(), used_);
  used_ = 0;
}

void AtomicFileWriter::WriteAll(const char* data, std::size_t size) {
  if (fd_ < 0 && !error_) error_ = std::make_error_code(std::errc::bad_file_descriptor);
  // write() may take only part of the data: if 4 of 10 bytes go out, the next pass sends the other
  // 6.
  while (size > 0 && !error_) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = LastError();
    } else {
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }
}

std::error_code AtomicFileWriter::Commit() {
  if (fd_ < 0 && !error_) error_ = std::make_error_code(std::errc::bad_file_descriptor);
  FlushBuffer();
  // The data is forced to disk before the rename, so that a crash cannot leave the target's name
  // on contents not yet written.
  if (!error_ && ::fsync(fd_) != 0) error_ = LastError();
  if (fd_ >= 0 && ::close(fd_) != 0 && !error_) error_ = LastError();
  // Cleared even when close failed, so that Discard does not close the same descriptor again.
  fd_ = -1;
  if (!error_ && ::rename(tempPath_.c_str(), path_.c_str()) != 0) error_ = LastError();
  std::error_code result = error_;
  if (result) {
    Discard();
  } else {
    tempPath_.clear();
  }
  return result;
}

// May be called repeatedly; error_ is left alone.
void AtomicFileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  used_ = 0;
}

std::error_code WriteWholeFile(const std::string& path, std::string_view bytes) {
  AtomicFileWriter writer;
  if (std::error_code error = writer.Open(path)) return error;
  // A failed write is not checked here because Commit reports it.
  writer.Write(bytes);
  return writer.Commit();
}

}  // namespace config
