#pragma once
// A look at a wave file's header before it is handed to the sound device, so
// that a file that cannot be played is known at once (and a beep can sound in
// its place): "RIFF" with its "WAVE" form, a "fmt " chunk of PCM samples and
// a "data" chunk, every chunk inside the file.

#include <cstdint>
#include <span>
#include <string>

namespace platform {

struct WaveFormat {
  bool ok = false;
  std::string error;  // why not, when not ok
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  std::uint32_t dataBytes = 0;
};

WaveFormat ReadWaveFormat(std::span<const std::uint8_t> bytes);

}  // namespace platform
