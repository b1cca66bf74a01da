#pragma once
// One item slot of a report layout, 610 bytes in the layout block and file.
// Texts are kept as the fixed byte arrays of the file so that a layout saved
// again is the same bytes; the accessors never read past the last byte of an
// array, and Read() puts a terminator in the last byte of each text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Rect.h"

namespace reports {

inline constexpr std::size_t kReportItemSize = 610;
inline constexpr std::size_t kItemTextSize = 255;  // name and text, with their zero
inline constexpr std::size_t kFaceNameSize = 32;
inline constexpr std::size_t kLogFontSize = 60;

enum ReportItemKind : std::uint8_t {
  kFieldItem = 1,
  kBitmapItem = 2,
  kTextItem = 3,
  kDuplicateItem = 4,
  kVacantItem = 5,
};

// A font as the layout stores it; all zero means the item has no font.
struct ReportFont {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::array<char, kFaceNameSize> faceName{};

  std::string_view FaceName() const;
  void SetFaceName(std::string_view face);
  friend bool operator==(const ReportFont&, const ReportFont&) = default;
};

struct ReportItem {
  std::uint8_t kind = 0;
  std::uint8_t placed = 0;
  platform::Rect rect;
  std::array<char, kItemTextSize> name{};
  std::array<char, kItemTextSize> text{};
  std::uint8_t alignment = 0;  // 0 left, 1 centre, 2 right
  std::uint8_t showPrefix = 0;
  std::uint8_t duplicateSource = 0;  // field 0-29, slot 38 only
  std::array<std::uint8_t, 3> reserved{};
  ReportFont font;
  std::uint32_t color = 0;
  std::int32_t reservedWord = 0;
  // Only a slot of the file layout; the designer keeps pictures elsewhere.
  std::uint32_t pictureHandle = 0;
  std::uint32_t bitsOffset = 0;

  // The texts up to their zero, at most kItemTextSize - 1 characters.
  std::string_view Name() const;
  std::string_view Text() const;
  // Longer texts are cut to kItemTextSize - 1 characters; the rest of the
  // array is zeroed.
  void SetName(std::string_view value);
  void SetText(std::string_view value);

  void Read(const std::uint8_t* bytes);
  void Write(std::uint8_t* bytes) const;
  friend bool operator==(const ReportItem&, const ReportItem&) = default;
};

}  // namespace reports
