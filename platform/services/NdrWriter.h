#pragma once
// Marshals parameters in the Network Data Representation, little-endian
// integers and ASCII characters: each value aligned to its own size from the
// start of the stub data.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::rpc {

class NdrWriter {
 public:
  void Align(std::size_t n);
  void Int32(std::int32_t value);
  void UInt32(std::uint32_t value);
  // A fixed-size structure of plain bytes (already in little-endian order),
  // aligned to 4 as its largest member.
  void Block(const std::uint8_t* data, std::size_t n);
  // A [string] parameter: a conformant and varying array of characters whose
  // counts include the terminating zero, which is written after the text.
  void ConformantString(std::string_view text);

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace platform::rpc
