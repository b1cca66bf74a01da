// The ".Net" server-file reader: any bytes are read or refused without harm,
// and what is read writes back to bytes that read to the same server data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "network/ServerFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const network::ServerFileResult read = network::ReadServerFile(std::span(data, size));
  if (!read.ok) return 0;
  const std::vector<std::uint8_t> bytes = network::ServerFileBytes(read.data);
  const network::ServerFileResult again = network::ReadServerFile(bytes);
  if (!again.ok || !(again.data == read.data)) std::abort();
  if (network::ServerFileBytes(again.data) != bytes) std::abort();
  return 0;
}
