// The "Postal.Codes" reader: any bytes are read or rejected without harm, and
// what is read writes back to bytes that read to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "postal/PostalFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  postal::PostalTable table;
  std::string error;
  if (!postal::ReadPostalFile(std::span(data, size), table, error)) return 0;
  const std::vector<std::uint8_t> written = postal::WritePostalFile(table);
  postal::PostalTable reread;
  if (!postal::ReadPostalFile(written, reread, error)) std::abort();
  if (postal::WritePostalFile(reread) != written) std::abort();
  return 0;
}
