/*
 * Walks the chunks of a wave file held in memory, and returns at the first "data" chunk or the
 * first fault. The format chunk must come before the samples; other chunks are skipped.
 */
#include "platform/WaveFile.h"

#include <cstring>

#include "platform/LittleEndian.h"

namespace platform {
namespace {

WaveFormat Bad(const char* why) {
  WaveFormat format;
  format.error = why;
  return format;
}

}  // namespace

WaveFormat ReadWaveFormat(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return Bad("not a wave file");
  WaveFormat format;
  bool haveFormat = false;
  std::size_t at = 12;
  // The subtraction cannot wrap, because at never exceeds the size when the loop continues.
  while (bytes.size() - at >= 8) {
    const std::uint8_t* chunk = bytes.data() + at;
    const std::uint32_t size = LoadU32(chunk + 4);
    const std::size_t left = bytes.size() - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // The fields read below end with the bits per sample, at bytes 14 and 15 of the chunk's
      // body.
      if (size < 16 || size > left) return Bad("a damaged format chunk");
      const std::uint16_t tag = LoadU16(chunk + 8);
      format.channels = LoadU16(chunk + 10);
      format.sampleRate = static_cast<int>(LoadU32(chunk + 12));
      format.bitsPerSample = LoadU16(chunk + 22);
      // Plain PCM, or the extensible form that wraps it.
      if (tag != 1 && tag != 0xFFFE) return Bad("not PCM samples");
      if (format.channels < 1 || format.sampleRate < 1 || format.bitsPerSample < 8)
        return Bad("a damaged format chunk");
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return Bad("samples before their format");
      // A data chunk may claim more than a cut-off file holds; what is there
      // still plays.
      format.dataBytes = size > left ? static_cast<std::uint32_t>(left) : size;
      format.ok = format.dataBytes > 0;
      if (!format.ok) format.error = "no samples";
      return format;
    }
    if (size > left) break;
    // Chunks start at even offsets, so an odd size is followed by a pad byte: a size of 5 advances
    // by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
    if (at > bytes.size()) break;
  }
  return Bad("no samples");
}

}  // namespace platform
