// The whole book reader: kind check, either header layout, and the loader
// over the records that follow, into a store and a recording window.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "books/BookFile.h"
#include "books/RecordingBookWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("book", MFD_CLOEXEC);
  if (fd < 0) return 0;
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) {
      close(fd);
      return 0;
    }
    done += static_cast<std::size_t>(n);
  }
  {
    books::CBookFile book("/proc/self/fd/" + std::to_string(fd));
    books::RecordingBookWindow window;
    if (book.Open(&window)) book.Workers().JoinAll();

    // Whatever was kept is a sound chain of sound images.
    books::RecordStore& store = book.Store();
    std::uint32_t walked = 0;
    for (books::RecordId id = store.Head(); id != 0; ++walked) {
      const std::uint8_t* image = store.RecordData(id);
      if (image == nullptr || walked > store.RecordCount()) __builtin_trap();
      const std::size_t available = books::kRecordHeaderSize + books::ImageDataLength(image);
      if (books::CheckStoredRecord(image, available) != books::ImageCheck::Ok) __builtin_trap();
      id = books::ImageNextId(image);
    }
    if (walked != store.RecordCount()) __builtin_trap();
    if (book.Header().columnCount < 0 || book.Header().columnCount > books::kMaxColumns) {
      __builtin_trap();
    }
  }
  close(fd);
  return 0;
}
