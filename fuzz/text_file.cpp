// The delimited-text file layer: bytes from outside read from a file in
// chunks of a size the input chooses (UTF-8 sequences and put-back bytes
// meet chunk borders), field by field under delimiters the input chooses.
// Every field, its length and the end must be what reading the same bytes
// from memory gives.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "config/TextFieldReader.h"
#include "config/TextInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t chunk = 1 + data[0] % 16;
  const int maximum = 1 + data[1] % config::kImportFieldMaximum;
  const std::size_t delimiters = 1 + data[2] % 4;
  if (size < 3 + delimiters) return 0;
  config::Delimiter order[4];
  for (std::size_t k = 0; k < delimiters; ++k) {
    order[k] = static_cast<config::Delimiter>(config::kMultipleSpaces + data[3 + k] % 6);
  }
  const std::string_view text(reinterpret_cast<const char*>(data) + 3 + delimiters,
                              size - 3 - delimiters);

  const int fd = memfd_create("text", MFD_CLOEXEC);
  if (fd < 0) return 0;
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      close(fd);
      return 0;
    }
    done += static_cast<std::size_t>(n);
  }
  config::TextInput file;
  if (file.Open("/proc/self/fd/" + std::to_string(fd), chunk)) __builtin_trap();
  config::TextInput memory(text);
  if (file.IsUtf8() != memory.IsUtf8()) __builtin_trap();

  config::TextFieldReader fromFile, fromMemory;
  char a[config::kImportFieldMaximum + 1], b[config::kImportFieldMaximum + 1];
  for (std::size_t k = 0;; k = (k + 1) % delimiters) {
    const config::FieldOrderEntry entry{1, order[k]};
    const int n = fromFile.ReadField(a, file, maximum, entry);
    if (n != fromMemory.ReadField(b, memory, maximum, entry)) __builtin_trap();
    if (n == 0) break;
    // The length is the text's, an empty field counting 1.
    const std::size_t length = std::strlen(a);
    if (n > maximum || (n == 1 ? length > 1 : length != static_cast<std::size_t>(n)))
      __builtin_trap();
    if (std::strcmp(a, b) != 0) __builtin_trap();
  }
  if (fromFile.EndOfFile() != fromMemory.EndOfFile() || file.error()) __builtin_trap();
  close(fd);
  return 0;
}
