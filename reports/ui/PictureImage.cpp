/*
 * Turns a picture block into a QImage by rebuilding the BMP file in memory and letting Qt's BMP
 * reader decode it.
 */
#include "reports/ui/PictureImage.h"

#include <QByteArray>
#include <cstdint>

namespace reports::ui {

namespace {

// Lowest byte first, as BMP stores its numbers: 0x436 in four bytes becomes 36 04 00 00.
void PutLittleEndian(QByteArray& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

QImage PictureImage(const PictureBlock& picture) {
  // The block is a BMP file less its 14-byte file header: put one before it.
  const std::vector<std::uint8_t>& block = picture.Bytes();
  if (block.size() < kPictureInfoHeaderSize) return {};
  QByteArray file;
  file.reserve(static_cast<qsizetype>(kPictureFileHeaderSize + block.size()));
  file.append('B');
  file.append('M');
  PutLittleEndian(file, static_cast<std::uint32_t>(kPictureFileHeaderSize + block.size()), 4);
  PutLittleEndian(file, 0, 4);
  // This offset counts from the start of the file, so the header just added is included.
  PutLittleEndian(file, static_cast<std::uint32_t>(kPictureFileHeaderSize + picture.BitsOffset()),
                  4);
  file.append(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
  QImage image;
  // A failed load leaves the image null, which callers test before drawing.
  image.loadFromData(file, "BMP");
  return image;
}

}  // namespace reports::ui
