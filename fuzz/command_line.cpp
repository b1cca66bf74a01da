// The raw command line split into the books to open: at most twelve names,
// none empty, only the first-opened-last (the leftmost) holding a '|', and
// the names joined back in command-line order are the raw text, or its end
// when an empty name cut the list short.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/CommandLineNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> names = SplitCommandLineBooks(raw);
  if (names.size() > 12) __builtin_trap();
  std::string joined;
  for (std::size_t i = names.size(); i-- > 0;) {
    if (names[i].empty()) __builtin_trap();
    if (i + 1 < names.size() && names[i].find('|') != std::string::npos) __builtin_trap();
    if (!joined.empty()) joined += '|';
    joined += names[i];
  }
  if (raw.size() < joined.size() || raw.substr(raw.size() - joined.size()) != joined)
    __builtin_trap();
  return 0;
}
