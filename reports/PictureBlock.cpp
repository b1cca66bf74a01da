/*
 * Reads bitmap files into one uniform memory block: a 40-byte header, colour entries of four
 * bytes, then the pixel bits. ReadPictureFile loads the file under a size limit and passes the
 * bytes to Parse, which checks the header, works out the row and table sizes, settles where the
 * bits start and only then allocates and copies. Each failure leaves through Failed with its
 * reason and an empty picture. The remaining functions decide whether an item has a picture at all
 * and fit its rectangle to the picture's proportions.
 */
#include "reports/PictureBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/LittleEndian.h"
#include "platform/RegularFile.h"

namespace reports {
namespace {

constexpr std::uint16_t kBitmapFileType = 0x4D42;  // "BM"
constexpr std::uint32_t kUncompressed = 0;
constexpr std::uint32_t kBitFields = 3;
// Larger files are no pictures of a label.
constexpr std::uint64_t kMaxPictureFileSize = kMaxPictureBits + (1u << 20);

bool KnownBitCount(std::uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

PictureReadResult Failed(PictureReadError error) {
  PictureReadResult result;
  result.error = error;
  return result;
}

}  // namespace

bool ItemNeedsPicture(std::string_view itemName) {
  constexpr std::string_view kReset = "BITMAP";
  return !(itemName.size() == kReset.size() &&
           std::equal(itemName.begin(), itemName.end(), kReset.begin(), [](char a, char b) {
             // Only ASCII letters are folded, so the comparison does not depend on the locale.
             return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) == b;
           }));
}

std::uint32_t PictureColorCount(const PictureHeader& header) {
  // The 12-byte header has no such value, so its count comes from the bit count alone. With the
  // longer header, an 8-bit picture that states 16 colours has a table of 16 entries, not 256.
  if (!header.coreForm && header.colorsUsed != 0) return header.colorsUsed;
  switch (header.bitCount) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

std::size_t PictureColorTableSize(const PictureHeader& header) {
  return static_cast<std::size_t>(PictureColorCount(header)) * (header.coreForm ? 3 : 4);
}

PictureReadResult PictureBlock::Parse(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t pos = 0;
  std::uint32_t fileBitsOffset = 0;
  // The file header is optional. Without it pos stays 0 and the bits are taken to follow the
  // colour table. As pos moves only when 14 bytes are present, size - pos below cannot wrap
  // around.
  if (size >= kPictureFileHeaderSize && platform::LoadU16(data) == kBitmapFileType) {
    fileBitsOffset = platform::LoadU32(data + 10);
    pos = kPictureFileHeaderSize;
  }
  if (size - pos < 4) return Failed(PictureReadError::BadHeader);
  PictureHeader header;
  const std::uint32_t headerSize = platform::LoadU32(data + pos);
  if (headerSize == kPictureCoreHeaderSize) {
    if (size - pos < kPictureCoreHeaderSize) return Failed(PictureReadError::BadHeader);
    const std::uint8_t* h = data + pos;
    header.coreForm = true;
    header.width = platform::LoadU16(h + 4);
    header.height = platform::LoadU16(h + 6);
    header.planes = platform::LoadU16(h + 8);
    header.bitCount = platform::LoadU16(h + 10);
    pos += kPictureCoreHeaderSize;
  } else if (headerSize == kPictureInfoHeaderSize) {
    if (size - pos < kPictureInfoHeaderSize) return Failed(PictureReadError::BadHeader);
    const std::uint8_t* h = data + pos;
    header.width = platform::LoadI32(h + 4);
    header.height = platform::LoadI32(h + 8);
    header.planes = platform::LoadU16(h + 12);
    header.bitCount = platform::LoadU16(h + 14);
    header.compression = platform::LoadU32(h + 16);
    header.imageSize = platform::LoadU32(h + 20);
    header.xPelsPerMeter = platform::LoadI32(h + 24);
    header.yPelsPerMeter = platform::LoadI32(h + 28);
    header.colorsUsed = platform::LoadU32(h + 32);
    header.colorsImportant = platform::LoadU32(h + 36);
    pos += kPictureInfoHeaderSize;
  } else {
    return Failed(PictureReadError::BadHeader);
  }

  const std::uint32_t colors = PictureColorCount(header);
  // Checked before the count is used to size the table or the block, which bounds both.
  if (colors > kMaxPictureColors) return Failed(PictureReadError::BadColorCount);
  if (!KnownBitCount(header.bitCount) || header.width <= 0 || header.width > kMaxPictureSide ||
      header.height == 0 || header.height < -kMaxPictureSide || header.height > kMaxPictureSide)
    return Failed(PictureReadError::BadSize);
  // The range check above has to come first: it keeps the most negative integer, which has no
  // positive counterpart, away from abs.
  const std::uint64_t rows = static_cast<std::uint64_t>(std::abs(header.height));
  // Rows are padded to a multiple of four bytes. A 24-bit row of 5 pixels has 120 bits, (120 + 31)
  // / 32 gives 4 words, so 16 bytes. The sums are in 64 bits because the largest permitted
  // picture, 32768 square at 32 bits, comes to 2^32 bytes.
  const std::uint64_t stride =
      (static_cast<std::uint64_t>(header.bitCount) * static_cast<std::uint64_t>(header.width) +
       31) /
      32 * 4;
  const std::uint64_t plainSize = stride * rows;
  const bool plainBits = header.compression == kUncompressed || header.compression == kBitFields;
  // Zero is accepted for plain bits, whose size follows from the dimensions, and is what a 12-byte
  // header leaves here. A compressed picture must state its size, since it cannot be calculated.
  if (header.imageSize == 0) {
    if (!plainBits || plainSize > kMaxPictureBits) return Failed(PictureReadError::BadSize);
    header.imageSize = static_cast<std::uint32_t>(plainSize);
  }
  // Painting reads a whole row per line of plain bits.
  if (header.imageSize > kMaxPictureBits || (plainBits && header.imageSize < plainSize))
    return Failed(PictureReadError::BadSize);
  // Makes the stored header state the table length explicitly, such as 256 for an 8-bit picture
  // that left it zero. The 12-byte form keeps zero here and gets its count when the block is
  // written.
  if (!header.coreForm && header.colorsUsed == 0) header.colorsUsed = colors;

  const std::size_t tableBytes = PictureColorTableSize(header);
  if (size - pos < tableBytes) return Failed(PictureReadError::CutShort);

  std::size_t bitsPos = pos + tableBytes;
  // The offset counts from the start of the file, not from pos, and takes precedence over the end
  // of the table.
  if (fileBitsOffset != 0) {
    if (fileBitsOffset > size) return Failed(PictureReadError::CutShort);
    bitsPos = fileBitsOffset;
  }
  // The block never holds more than the file: an image size past its end is
  // cut to the rows themselves when they are all there.
  const std::size_t available = size - bitsPos;
  // Example: a 10 by 10 picture at 24 bits needs 320 bytes. If its header claims 322 and 320
  // remain, the size becomes 320; if only 319 remain, the picture is refused.
  if (header.imageSize > available) {
    if (!plainBits || available < plainSize) return Failed(PictureReadError::CutShort);
    header.imageSize = static_cast<std::uint32_t>(plainSize);
  }

  PictureReadResult result;
  PictureBlock& block = result.picture;
  block.colorCount_ = colors;
  // The bits start after the widened table, so 256 colours put them at 40 + 1024 = 1064, whatever
  // the offset was in the file.
  block.bitsOffset_ = kPictureInfoHeaderSize + 4 * static_cast<std::size_t>(colors);
  // The zero fill matters for 3-byte colour entries, whose fourth byte is never written below.
  block.bytes_.assign(block.bitsOffset_ + header.imageSize, 0);
  std::uint8_t* out = block.bytes_.data();
  platform::StoreU32(out, kPictureInfoHeaderSize);
  platform::StoreI32(out + 4, header.width);
  platform::StoreI32(out + 8, header.height);
  platform::StoreU16(out + 12, header.planes);
  platform::StoreU16(out + 14, header.bitCount);
  platform::StoreU32(out + 16, header.compression);
  platform::StoreU32(out + 20, header.imageSize);
  platform::StoreI32(out + 24, header.xPelsPerMeter);
  platform::StoreI32(out + 28, header.yPelsPerMeter);
  platform::StoreU32(out + 32, header.coreForm ? colors : header.colorsUsed);
  platform::StoreU32(out + 36, header.colorsImportant);
  // Source entries advance by three or four bytes, but the block's entries are always four apart.
  const std::size_t entrySize = header.coreForm ? 3 : 4;
  for (std::uint32_t i = 0; i < colors; ++i)
    std::memcpy(out + kPictureInfoHeaderSize + 4 * i, data + pos + entrySize * i, entrySize);
  std::memcpy(out + block.bitsOffset_, data + bitsPos, header.imageSize);
  block.header_ = header;
  return result;
}

PictureReadResult ReadPictureFile(const std::string& path) {
  const platform::FileRead read = platform::ReadRegularFile(path, kMaxPictureFileSize);
  // An oversized file is reported as a bad size, while other read failures count as a file that
  // cannot be opened.
  if (read.error == platform::FileReadError::TooLarge) return Failed(PictureReadError::BadSize);
  if (read.error != platform::FileReadError::None) return Failed(PictureReadError::CannotOpen);
  return PictureBlock::Parse(read.bytes);
}

const char* PictureReadErrorText(PictureReadError error) {
  switch (error) {
    case PictureReadError::None:
      return "no error";
    case PictureReadError::CannotOpen:
      return "the file cannot be opened";
    case PictureReadError::BadHeader:
      return "not a 12- or 40-byte bitmap header";
    case PictureReadError::BadColorCount:
      return "too many colours";
    case PictureReadError::BadSize:
      return "width, height, bit count or image size out of range";
    case PictureReadError::CutShort:
      return "the file ends inside the picture";
  }
  return "unknown error";
}

platform::Rect FitRectToPicture(const platform::Rect& rect, int width, int height) {
  if (width <= 0 || height <= 0) return rect;
  // The smaller ratio makes both sides fit. A 200 by 200 picture in a 100 by 50 rectangle gives
  // the ratios 0.5 and 0.25, so the result is 50 by 50. Nothing caps the ratio at 1, so a small
  // picture's rectangle is scaled up to fill the space.
  const double scale = std::min(static_cast<double>(rect.right - rect.left) / width,
                                static_cast<double>(rect.bottom - rect.top) / height);
  platform::Rect fitted = rect;
  fitted.right = rect.left + static_cast<int>(width * scale);
  fitted.bottom = rect.top + static_cast<int>(height * scale);
  return fitted;
}

}  // namespace reports
