// The modem line's reader of the modem's replies: any bytes give a code or
// none, never a read past the reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/services/ModemLineProvider.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  const int code = platform::services::ModemLineProvider::ResultCode(reply);
  if (code < -1 || code > 999) std::abort();
  platform::services::ModemLineProvider::DialableAddress(reply);
  return 0;
}
