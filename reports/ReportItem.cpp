/*
 * Converts a report item to and from a packed record of 610 bytes with little-endian numbers at
 * fixed offsets, and keeps its texts terminated within their arrays. Read and Write use the same
 * offsets and must change together, or stored layouts no longer load. Neither knows the buffer's
 * length, so the caller must supply the full 610 bytes.
 */
#include "reports/ReportItem.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace reports {
namespace {

// Searches the first N - 1 characters only, so the view stays inside the array even without a
// terminator. It points into the array and changes with it.
template <std::size_t N>
std::string_view BoundedText(const std::array<char, N>& chars) {
  const auto end = std::find(chars.begin(), chars.begin() + (N - 1), '\0');
  return std::string_view(chars.data(), static_cast<std::size_t>(end - chars.begin()));
}

// Clearing first removes the rest of a longer old text and leaves a terminator after at most N - 1
// characters. value must not view the same array, as it would be cleared before the copy.
template <std::size_t N>
void SetBoundedText(std::array<char, N>& chars, std::string_view value) {
  chars.fill('\0');
  std::copy_n(value.begin(), std::min(value.size(), N - 1), chars.begin());
}

// Takes 60 bytes: five 4-byte numbers, eight single bytes, then the face name from byte 28.
void ReadFont(const std::uint8_t* p, ReportFont& font) {
  font.height = platform::LoadI32(p);
  font.width = platform::LoadI32(p + 4);
  font.escapement = platform::LoadI32(p + 8);
  font.orientation = platform::LoadI32(p + 12);
  font.weight = platform::LoadI32(p + 16);
  font.italic = p[20];
  font.underline = p[21];
  font.strikeOut = p[22];
  font.charSet = p[23];
  font.outPrecision = p[24];
  font.clipPrecision = p[25];
  font.quality = p[26];
  font.pitchAndFamily = p[27];
  std::memcpy(font.faceName.data(), p + 28, kFaceNameSize);
  // Stored bytes may fill the whole array, so the terminator is forced.
  font.faceName.back() = '\0';
}

void WriteFont(std::uint8_t* p, const ReportFont& font) {
  platform::StoreI32(p, font.height);
  platform::StoreI32(p + 4, font.width);
  platform::StoreI32(p + 8, font.escapement);
  platform::StoreI32(p + 12, font.orientation);
  platform::StoreI32(p + 16, font.weight);
  p[20] = font.italic;
  p[21] = font.underline;
  p[22] = font.strikeOut;
  p[23] = font.charSet;
  p[24] = font.outPrecision;
  p[25] = font.clipPrecision;
  p[26] = font.quality;
  p[27] = font.pitchAndFamily;
  std::memcpy(p + 28, font.faceName.data(), kFaceNameSize);
}

}  // namespace

std::string_view ReportFont::FaceName() const {
  return BoundedText(faceName);
}
void ReportFont::SetFaceName(std::string_view face) {
  SetBoundedText(faceName, face);
}

std::string_view ReportItem::Name() const {
  return BoundedText(name);
}
std::string_view ReportItem::Text() const {
  return BoundedText(text);
}
void ReportItem::SetName(std::string_view value) {
  SetBoundedText(name, value);
}
void ReportItem::SetText(std::string_view value) {
  SetBoundedText(text, value);
}

// Fields adjoin without padding: the rectangle fills bytes 2 to 17, the name starts at 18 and the
// text at 273. Values such as kind and duplicateSource are taken as stored, so users of them must
// check the range.
void ReportItem::Read(const std::uint8_t* p) {
  kind = p[0];
  placed = p[1];
  rect = platform::LoadRect(p + 2);
  std::memcpy(name.data(), p + 18, kItemTextSize);
  std::memcpy(text.data(), p + 273, kItemTextSize);
  // Texts of a damaged file may run to the end of their array.
  name.back() = '\0';
  text.back() = '\0';
  alignment = p[528];
  showPrefix = p[529];
  duplicateSource = p[530];
  // Kept only so that Write can put the same bytes back.
  std::memcpy(reserved.data(), p + 531, reserved.size());
  ReadFont(p + 534, font);
  color = platform::LoadU32(p + 594);
  reservedWord = platform::LoadI32(p + 598);
  pictureHandle = platform::LoadU32(p + 602);
  bitsOffset = platform::LoadU32(p + 606);
}

void ReportItem::Write(std::uint8_t* p) const {
  p[0] = kind;
  p[1] = placed;
  platform::StoreRect(p + 2, rect);
  std::memcpy(p + 18, name.data(), kItemTextSize);
  std::memcpy(p + 273, text.data(), kItemTextSize);
  p[528] = alignment;
  p[529] = showPrefix;
  p[530] = duplicateSource;
  std::memcpy(p + 531, reserved.data(), reserved.size());
  // The font block runs from 534 up to the colour at 594.
  WriteFont(p + 534, font);
  platform::StoreU32(p + 594, color);
  platform::StoreI32(p + 598, reservedWord);
  platform::StoreU32(p + 602, pictureHandle);
  platform::StoreU32(p + 606, bitsOffset);
}

}  // namespace reports
