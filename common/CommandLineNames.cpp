/*
 * Cuts the string from its end, so "a|b|c" gives c, b, a.
 */
#include "common/CommandLineNames.h"

namespace {

constexpr std::size_t kMaxNames = 12;

}  // namespace

std::vector<std::string> SplitCommandLineBooks(std::string_view raw) {
  std::vector<std::string> names;
  if (raw.empty()) return names;
  std::size_t end = raw.size();
  // Backwards from the last character down to the second.
  for (std::size_t i = raw.size() - 1; i >= 1 && names.size() < kMaxNames - 1; --i) {
    if (raw[i] != '|') continue;
    names.emplace_back(raw.substr(i + 1, end - i - 1));
    end = i;
  }
  // A '|' at index 0 never separates: "|a" stays one name.
  names.emplace_back(raw.substr(0, end));
  // "a||c" was split into c, an empty name and a; only c remains.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) {
      names.resize(i);
      break;
    }
  }
  return names;
}
