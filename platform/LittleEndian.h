#pragma once
// Little-endian numbers in byte buffers: every fixed-layout file, clipboard
// and wire format is read and written through these, never by struct casts.

#include <cstdint>

#include "platform/Rect.h"

namespace platform {

inline std::uint16_t LoadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t LoadI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(LoadU32(p));
}
inline void StoreU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void StoreI32(std::uint8_t* p, std::int32_t v) {
  StoreU32(p, static_cast<std::uint32_t>(v));
}

// A rectangle as four 32-bit numbers: left, top, right, bottom.
inline Rect LoadRect(const std::uint8_t* p) {
  return Rect{LoadI32(p), LoadI32(p + 4), LoadI32(p + 8), LoadI32(p + 12)};
}
inline void StoreRect(std::uint8_t* p, const Rect& rect) {
  StoreI32(p, rect.left);
  StoreI32(p + 4, rect.top);
  StoreI32(p + 8, rect.right);
  StoreI32(p + 12, rect.bottom);
}

}  // namespace platform
