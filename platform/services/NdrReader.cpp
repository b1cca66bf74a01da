/*
 * Reads values in sequence from a byte span through a single position. Take() alone checks the
 * bounds and moves that position; the other readers align first where needed and then go through
 * it. Alignment counts from the start of the span, not from the memory address.
 */
#include "platform/services/NdrReader.h"

#include <cstring>

#include "platform/LittleEndian.h"

namespace platform::rpc {

bool NdrReader::Take(std::size_t n, const std::uint8_t** at) {
  // Subtracting from the size avoids the overflow that adding a huge n to the position could
  // cause.
  if (!ok_ || n > bytes_.size() - position_) {
    ok_ = false;
    return false;
  }
  *at = bytes_.data() + position_;
  position_ += n;
  return true;
}

bool NdrReader::Align(std::size_t n) {
  // At position 5 with n 4 this gives 3; at position 8 it gives 0.
  const std::size_t padding = (n - position_ % n) % n;
  const std::uint8_t* at = nullptr;
  return Take(padding, &at);
}

std::uint32_t NdrReader::UInt32() {
  const std::uint8_t* at = nullptr;
  if (!Align(4) || !Take(4, &at)) return 0;
  return LoadU32(at);
}

std::int32_t NdrReader::Int32() {
  return static_cast<std::int32_t>(UInt32());
}

bool NdrReader::Block(std::uint8_t* destination, std::size_t n) {
  const std::uint8_t* at = nullptr;
  if (!Align(4) || !Take(n, &at)) {
    std::memset(destination, 0, n);
    return false;
  }
  if (n != 0) std::memcpy(destination, at, n);
  return true;
}

std::optional<std::string> NdrReader::ConformantString(std::size_t maxCount) {
  const std::uint32_t maximum = UInt32();
  const std::uint32_t offset = UInt32();
  const std::uint32_t actual = UInt32();
  if (!ok_ || offset != 0 || actual != maximum || actual == 0 || actual > maxCount) {
    ok_ = false;
    return std::nullopt;
  }
  const std::uint8_t* at = nullptr;
  if (!Take(actual, &at)) return std::nullopt;
  const char* text = reinterpret_cast<const char*>(at);
  // The count was checked to be at least 1, so the index can't wrap.
  if (text[actual - 1] != '\0' || std::memchr(text, 0, actual - 1) != nullptr) {
    ok_ = false;
    return std::nullopt;
  }
  return std::string(text, actual - 1);
}

bool NdrReader::Finished() const {
  return ok_ && bytes_.size() - position_ < 8;
}

}  // namespace platform::rpc
