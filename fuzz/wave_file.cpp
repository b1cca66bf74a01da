// The wave-header check before a sound is played: any bytes are judged
// without reading past them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::WaveFormat format = platform::ReadWaveFormat(std::span(data, size));
  if (format.ok && (format.dataBytes == 0 || format.dataBytes > size)) std::abort();
  return 0;
}
