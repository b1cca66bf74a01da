#pragma once
// Unmarshals stub data written in the Network Data Representation (see
// NdrWriter). Every read checks the bytes left; the first one that does not
// fit marks the reader failed, and later reads return zeros, so a caller
// checks Ok() once at the end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::rpc {

class NdrReader {
 public:
  explicit NdrReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Align(std::size_t n);
  std::int32_t Int32();
  std::uint32_t UInt32();
  // Copies n bytes of a fixed-size structure, aligned to 4.
  bool Block(std::uint8_t* destination, std::size_t n);
  // A [string] parameter: maximum count, offset 0, actual count equal to the
  // maximum, at most maxCount characters with the terminating zero, and no
  // zero before the last one. The text comes back without its terminator.
  std::optional<std::string> ConformantString(std::size_t maxCount);

  bool Ok() const { return ok_; }
  // True when the reader has not failed and every byte was taken (up to
  // alignment padding of fewer than 8 bytes).
  bool Finished() const;

 private:
  bool Take(std::size_t n, const std::uint8_t** at);

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace platform::rpc
