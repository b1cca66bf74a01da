#pragma once
// Pictures made in memory for the label tests and benchmarks: bitmap blocks
// of a 40-byte header and pixels, without the file header.

#include <cstdint>
#include <string>

namespace test_support {

// v in size little-endian bytes, at the end of s.
inline void PutLittleEndian(std::string& s, std::uint32_t v, int size) {
  for (int i = 0; i < size; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 24-bit picture of width x height pixels of noise, which no compression
// shrinks much.
inline std::string NoisyBitmap(int width, int height) {
  const int stride = (24 * width + 31) / 32 * 4;
  std::string s;
  PutLittleEndian(s, 40, 4);
  PutLittleEndian(s, static_cast<std::uint32_t>(width), 4);
  PutLittleEndian(s, static_cast<std::uint32_t>(height), 4);
  PutLittleEndian(s, 1, 2);
  PutLittleEndian(s, 24, 2);
  for (int i = 0; i < 6; ++i) PutLittleEndian(s, 0, 4);
  std::uint32_t seed = 12345;
  for (int i = 0; i < stride * height; ++i) {
    seed = seed * 1103515245 + 12345;
    s += static_cast<char>(seed >> 24);
  }
  return s;
}

}  // namespace test_support
