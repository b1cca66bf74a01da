// The BMP reader of bitmap items: any bytes are read or refused without
// harm, and a picture read has its header, table and bits inside its block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/LittleEndian.h"
#include "reports/PictureBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const reports::PictureReadResult read =
      reports::PictureBlock::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (read.error != reports::PictureReadError::None) return 0;
  const reports::PictureBlock& p = read.picture;
  if (p.ColorCount() > reports::kMaxPictureColors) std::abort();
  if (p.BitsOffset() != 40 + 4 * static_cast<std::size_t>(p.ColorCount())) std::abort();
  if (p.Bytes().size() != p.BitsOffset() + p.Header().imageSize) std::abort();
  if (platform::LoadU32(p.Bytes().data()) != 40) std::abort();
  if (p.Header().width <= 0 || p.Header().height == 0) std::abort();
  return 0;
}
