/*
 * Reads and writes the fields of the header in place, straight in its byte array. Numbers go
 * through Int and SetInt, which check no offset, so the chain-indexed pair tests its range first:
 * an unknown chain reads as 0 and is ignored on writing.
 */
#include "telephony/LocationFileHeader.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace telephony {

LocationFileHeader LocationFileHeader::FromBytes(const std::uint8_t* bytes) {
  LocationFileHeader header;
  std::memcpy(header.bytes_.data(), bytes, kLocationHeaderSize);
  return header;
}

void LocationFileHeader::SetMagic() {
  // Clears all 11 bytes before the name, so the 10-character magic is followed by a zero.
  std::fill_n(bytes_.begin(), kNameOffset, std::uint8_t{0});
  std::memcpy(bytes_.data(), kLocationMagic.data(), kLocationMagic.size());
}

std::string LocationFileHeader::Name() const {
  const auto* begin = reinterpret_cast<const char*>(bytes_.data() + kNameOffset);
  const std::size_t n = strnlen(begin, kLocationNameSize - 1);
  return std::string(begin, n);
}

void LocationFileHeader::SetName(std::string_view name) {
  // Without a zero in the name, find gives npos and the 254 limit wins, which leaves the field's
  // last byte zero.
  name = name.substr(0, std::min(name.find('\0'), kLocationNameSize - 1));
  std::fill_n(bytes_.begin() + kNameOffset, kLocationNameSize, std::uint8_t{0});
  std::memcpy(bytes_.data() + kNameOffset, name.data(), name.size());
}

int LocationFileHeader::Selected(int chain) const {
  if (chain < 0 || chain >= kChainCount) return 0;
  // Chain 8 lands at 290 + 4 * 8 = 322, the last four bytes of the header.
  return Int(kSelectedOffset + 4 * static_cast<std::size_t>(chain));
}

void LocationFileHeader::SetSelected(int chain, int v) {
  if (chain < 0 || chain >= kChainCount) return;
  SetInt(kSelectedOffset + 4 * static_cast<std::size_t>(chain), v);
}

int LocationFileHeader::Int(std::size_t offset) const {
  return platform::LoadI32(bytes_.data() + offset);
}

void LocationFileHeader::SetInt(std::size_t offset, int value) {
  platform::StoreI32(bytes_.data() + offset, value);
}

}  // namespace telephony
