#pragma once
// A picture of a bitmap item, read from a BMP file: the 40-byte header (a
// 12-byte header is widened to it), the colour table of 4-byte entries and
// the pixel bits. Every header value is checked before any bits are taken.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Rect.h"

namespace reports {

inline constexpr std::size_t kPictureFileHeaderSize = 14;
inline constexpr std::size_t kPictureCoreHeaderSize = 12;
inline constexpr std::size_t kPictureInfoHeaderSize = 40;
inline constexpr std::uint32_t kMaxPictureColors = 256;
inline constexpr std::int32_t kMaxPictureSide = 32768;
inline constexpr std::uint64_t kMaxPictureBits = 256u << 20;

inline constexpr std::string_view kErrorOpeningPicture = "Error oepning file %s";
inline constexpr std::string_view kErrorLoadingPicture = "Error loading bitmap %s";

// A bitmap item still named "BITMAP" (any case) has no picture to read.
bool ItemNeedsPicture(std::string_view itemName);

struct PictureHeader {
  bool coreForm = false;  // read from a 12-byte header
  std::int32_t width = 0;
  std::int32_t height = 0;  // negative: rows from the top
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::int32_t xPelsPerMeter = 0;
  std::int32_t yPelsPerMeter = 0;
  std::uint32_t colorsUsed = 0;
  std::uint32_t colorsImportant = 0;
};

// Colour-table entries: bit counts 1, 4 and 8 give 2, 16 and 256, others
// none; a 40-byte header's colours-used value wins when not zero.
std::uint32_t PictureColorCount(const PictureHeader& header);
// Bytes of the table in the file: 3 per entry for the 12-byte form, else 4.
std::size_t PictureColorTableSize(const PictureHeader& header);

enum class PictureReadError {
  None,
  CannotOpen,
  BadHeader,      // no 12- or 40-byte header
  BadColorCount,  // more than 256 entries
  BadSize,        // width, height, bit count or image size out of range
  CutShort,       // the table or the bits run past the end of the file
};

struct PictureReadResult;

class PictureBlock {
 public:
  // Reads a whole BMP file's bytes, with or without the 14-byte file header.
  static PictureReadResult Parse(std::string_view bytes);

  const PictureHeader& Header() const { return header_; }
  // The block: header, colour table of 4-byte entries, bits.
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::size_t BitsOffset() const { return bitsOffset_; }
  std::uint32_t ColorCount() const { return colorCount_; }

 private:
  PictureHeader header_;
  std::vector<std::uint8_t> bytes_;
  std::size_t bitsOffset_ = 0;
  std::uint32_t colorCount_ = 0;
};

struct PictureReadResult {
  PictureReadError error = PictureReadError::None;
  PictureBlock picture;  // only when error is None
};

// Reads the file named path (opened for reading only); anything but a
// regular file cannot be opened.
PictureReadResult ReadPictureFile(const std::string& path);

const char* PictureReadErrorText(PictureReadError error);

// Shrinks rect to the picture's proportions; the top-left corner stays.
platform::Rect FitRectToPicture(const platform::Rect& rect, int width, int height);

}  // namespace reports
