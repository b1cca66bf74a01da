// Field-order files from outside: every entry that survives decoding must be
// one the text engine can use, and the image must survive a round trip.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/FieldOrderFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  config::FieldOrder order = config::DecodeFieldOrder(bytes);
  int length = config::FieldOrderLength(order);
  for (int k = 0; k < config::kFieldOrderEntries; ++k) {
    bool inUse = k < length;
    if (inUse != config::IsUsableEntry(order[k])) std::abort();
    if (!inUse && !(order[k] == config::FieldOrderEntry{})) std::abort();
  }
  std::string image = config::EncodeFieldOrder(order);
  if (image.size() != config::kFieldOrderFileSize) std::abort();
  if (!(config::DecodeFieldOrder(image) == order)) std::abort();
  return 0;
}
