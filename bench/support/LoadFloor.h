#pragma once
// The physical floor of loading a book: the whole file read() in 1 MiB steps
// into memory mapped afresh for it, so that its first-touch page faults count
// as the store's do. Memory from malloc() would not do: after big frees glibc
// raises its mapping threshold and hands back pages the process already has,
// which reads a 20 MB file several times faster than fresh memory allows.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

namespace bench_support {

// Seconds the read took; the mapping is made inside the timed part and
// removed outside it. Negative when the file could not be read whole.
inline double LoadFloorSeconds(const std::string& path) {
  const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
  const auto start = std::chrono::steady_clock::now();
  void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return -1;
  auto* bytes = static_cast<char*>(mapped);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::size_t done = 0;
  while (fd >= 0 && done < size) {
    const ssize_t got = ::read(fd, bytes + done, std::min<std::size_t>(size - done, 1 << 20));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (fd >= 0) ::close(fd);
  // Touched through a volatile read: the copy cannot be left out.
  if (size > 0) (void)*static_cast<volatile char*>(bytes + done / 2);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  ::munmap(mapped, size);
  return done == size ? took.count() : -1;
}

}  // namespace bench_support
