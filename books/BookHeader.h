#pragma once
// The header of a book file: 1278 bytes in the current layout ("Q73"), 1238
// in the older one ("Q72"), read and written through explicit byte offsets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "books/FieldFormat.h"
#include "platform/Rect.h"

namespace books {

inline constexpr int kMaxColumns = 30;

// Width of the index column at one position; the two reserved words that
// follow it in the file are written as 0.
struct ColumnEntry {
  static constexpr std::size_t kSize = 12;
  std::int32_t width = 0;
};

struct BookHeader {
  static constexpr std::size_t kSize = 1278;
  static constexpr std::size_t kQ72Size = 1238;
  static constexpr std::size_t kFaceNameSize = 20;

  char magic[4] = {};
  std::uint32_t reserved4 = 0;  // carried as read
  std::uint16_t reserved8 = 0;  // carried as read
  std::int32_t columnCount = 0;
  std::uint32_t pitchAndFamily = 0;  // the low byte is used
  std::int32_t fontHeight = 0;       // negative = character height
  std::int32_t fontWeight = 0;       // 0 = default
  char faceName[kFaceNameSize] = {};
  platform::Rect childRect;  // screen coordinates
  platform::Rect mainRect;
  BookFields fields;
  std::array<ColumnEntry, kMaxColumns> columns{};

  // Both readers clamp the column count to 0..30 and terminate the face name
  // and the field names, whatever the bytes say.
  static BookHeader Read(const std::uint8_t* bytes);  // kSize bytes
  static BookHeader ReadQ72(
      const std::uint8_t* bytes);         // kQ72Size bytes; field 29 and column 29 stay zero
  void Write(std::uint8_t* bytes) const;  // kSize bytes

  std::string FaceName() const;
  void SetFaceName(std::string_view name);
  void SetMagic(std::string_view text);
};

}  // namespace books
