#pragma once
// What each atomic_saver writes: a file of one letter, so a file mixed from
// two saves, or cut short, shows.
#include <cstddef>
#include <string>

namespace atomic_saver {

inline constexpr std::size_t kContentSize = 8192;

inline std::string Content(char letter) {
  return std::string(kContentSize, letter);
}

}  // namespace atomic_saver
