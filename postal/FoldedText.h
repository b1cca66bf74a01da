#pragma once
// Comparing names without regard to case, as the address checks do: only the
// ASCII letters fold; other Windows-1252 bytes compare as they are.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace postal {

inline char FoldAsciiChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

inline std::string FoldAscii(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldAsciiChar(c);
  return folded;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiChar(a[i]) != FoldAsciiChar(b[i])) return false;
  }
  return true;
}

// Hash and equality of names without regard to case, usable with string_view
// keys so that a lookup copies nothing.
struct FoldedHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text)
      hash = (hash ^ static_cast<unsigned char>(FoldAsciiChar(c))) * 1099511628211ull;
    return static_cast<std::size_t>(hash);
  }
};
struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};

// Name -> first index holding a name equal to it without regard to case.
using FoldedIndexMap = std::unordered_map<std::string, int, FoldedHash, FoldedEqual>;

}  // namespace postal
