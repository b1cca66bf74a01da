#include "platform/services/NdrWriter.h"

#include "platform/LittleEndian.h"

namespace platform::rpc {

void NdrWriter::Align(std::size_t n) {
  while (bytes_.size() % n != 0) bytes_.push_back(0);
}

void NdrWriter::UInt32(std::uint32_t value) {
  Align(4);
  const std::size_t at = bytes_.size();
  bytes_.resize(at + 4);
  StoreU32(bytes_.data() + at, value);
}

void NdrWriter::Int32(std::int32_t value) {
  UInt32(static_cast<std::uint32_t>(value));
}

void NdrWriter::Block(const std::uint8_t* data, std::size_t n) {
  Align(4);
  bytes_.insert(bytes_.end(), data, data + n);
}

void NdrWriter::ConformantString(std::string_view text) {
  // A text cannot carry its own zero: it ends at the first one.
  text = text.substr(0, text.find('\0'));
  const auto count = static_cast<std::uint32_t>(text.size() + 1);
  UInt32(count);  // maximum count
  UInt32(0);      // offset
  UInt32(count);  // actual count
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  bytes_.push_back(0);
}

}  // namespace platform::rpc
