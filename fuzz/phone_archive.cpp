// The ".phone" call-log reader: any bytes are read or refused without harm,
// and what is read writes bytes that read back to the same archive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "telephony/PhoneArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  telephony::PhoneArchive archive;
  if (telephony::ReadPhoneArchive(std::span(data, size), &archive) !=
      telephony::PhoneReadError::None)
    return 0;
  const std::vector<std::uint8_t> written = telephony::WritePhoneArchive(archive);
  telephony::PhoneArchive again;
  if (telephony::ReadPhoneArchive(written, &again) != telephony::PhoneReadError::None) std::abort();
  if (telephony::WritePhoneArchive(again) != written) std::abort();
  return 0;
}
