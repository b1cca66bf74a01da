#pragma once
// A private folder under /tmp for one benchmark process, removed when the
// process exits.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench_support {

// The folder made from prefix + "XXXXXX" on the first call; later calls give
// the same one, whatever prefix they pass.
inline const std::string& ScratchFolder(const char* prefix) {
  // Never destroyed: the removal at exit runs after static destructors would.
  static const std::string* folder = [prefix] {
    std::string pattern = std::string(prefix) + "XXXXXX";
    auto* made = new std::string(::mkdtemp(pattern.data()));
    std::atexit([] { std::filesystem::remove_all(*folder); });
    return made;
  }();
  return *folder;
}

}  // namespace bench_support
