// The reader of a record's remote-access field: any text splits into parts
// that come from the field, never past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "telephony/RasField.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view field(reinterpret_cast<const char*>(data), size);
  telephony::RasFieldParts parts;
  telephony::ParseRasField(field, parts);
  const std::size_t read = field.size() < 254 ? field.size() : 254;
  if (parts.number.size() + parts.user.size() + parts.password.size() > read) std::abort();
  if (field.substr(0, parts.number.size()) != parts.number) std::abort();
  return 0;
}
