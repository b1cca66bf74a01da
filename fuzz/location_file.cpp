// The ".location" reader: any bytes are read or refused without harm, and
// what is read writes back to bytes that read to the same chains.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "telephony/LocationFile.h"
#include "telephony/PhoneLocation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const telephony::LocationFileContents read = telephony::ParseLocationFile(bytes);
  if (read.error != telephony::LocationReadError::None) {
    if (!read.items.empty()) std::abort();
    return 0;
  }
  telephony::CPhoneLocation location(0, nullptr, false);
  location.Header() = read.header;
  for (const auto& item : read.items) {
    if (location.AppendItem(item.chain, item.text) == 0) std::abort();
  }
  const std::string written = location.FileBytes(false);
  const telephony::LocationFileContents again = telephony::ParseLocationFile(written);
  if (again.error != telephony::LocationReadError::None) std::abort();
  if (again.header.Bytes() != read.header.Bytes()) std::abort();
  // Chains keep their order; the file may have held them interleaved.
  for (int chain = 0; chain < telephony::kChainCount; ++chain) {
    std::string a, b;
    for (const auto& item : read.items)
      if (item.chain == chain) a += item.text + '\n';
    for (const auto& item : again.items)
      if (item.chain == chain) b += item.text + '\n';
    if (a != b) std::abort();
  }
  std::string areaCode;
  location.TranslateNumber(areaCode, "");
  location.OwnAreaCode();
  return 0;
}
