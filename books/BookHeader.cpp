/*
 * Converts a book header between its fixed byte layouts and a BookHeader. Both readers go through
 * ReadLayout, which takes the differing positions from a Layout table, so a rule added there holds
 * for the two formats alike. Write knows just the current layout, so a header read from the older
 * one is written back in the newer shape. The text setters keep the character arrays zero-filled
 * and terminated, which Write relies on when it copies them whole.
 */
#include "books/BookHeader.h"

#include <algorithm>
#include <cstring>

#include "books/StoredRecord.h"

namespace books {

namespace {

// The parts both layouts share, at the offsets each gives them.
struct Layout {
  std::size_t columnCount, pitchAndFamily, height, weight, faceName, childRect, mainRect;
  std::size_t fieldDefs, columnEntries;
  int fieldCount;
};

// The values follow the member order of Layout. The parts must tile the header: definitions at 78
// take 30 * 28 bytes up to 918, and columns there take 30 * 12 up to 1278, which is kSize.
constexpr Layout kCurrent{10, 14, 18, 22, 26, 46, 62, 78, 918, 30};
// Here the arrays come first: 10 + 29 * 28 = 822, and 822 + 29 * 12 = 1170, where the column count
// starts.
constexpr Layout kQ72{1170, 1174, 1178, 1182, 1186, 1206, 1222, 10, 822, 29};

BookHeader ReadLayout(const std::uint8_t* bytes, const Layout& at) {
  BookHeader header;
  std::memcpy(header.magic, bytes, sizeof header.magic);
  header.magic[3] = 0;
  header.reserved4 = LoadU32(bytes + 4);
  header.reserved8 = LoadU16(bytes + 8);
  // A stored -1 becomes 0 and 31 becomes 30, so the count can bound loops over columns.
  header.columnCount = std::clamp(LoadI32(bytes + at.columnCount), 0, kMaxColumns);
  header.pitchAndFamily = LoadU32(bytes + at.pitchAndFamily);
  header.fontHeight = LoadI32(bytes + at.height);
  header.fontWeight = LoadI32(bytes + at.weight);
  std::memcpy(header.faceName, bytes + at.faceName, BookHeader::kFaceNameSize);
  header.faceName[BookHeader::kFaceNameSize - 1] = 0;
  header.childRect = platform::LoadRect(bytes + at.childRect);
  header.mainRect = platform::LoadRect(bytes + at.mainRect);
  // With 29 fields the last definition and column keep their zero defaults.
  for (int i = 0; i < at.fieldCount; ++i) {
    header.fields.defs[i] = FieldDef::Read(bytes + at.fieldDefs + i * kFieldDefSize);
    header.columns[i].width = LoadI32(bytes + at.columnEntries + i * ColumnEntry::kSize);
  }
  return header;
}

}  // namespace

BookHeader BookHeader::Read(const std::uint8_t* bytes) {
  return ReadLayout(bytes, kCurrent);
}

BookHeader BookHeader::ReadQ72(const std::uint8_t* bytes) {
  return ReadLayout(bytes, kQ72);
}

void BookHeader::Write(std::uint8_t* bytes) const {
  // Clearing first is what writes the two reserved words of each column entry as 0, since the loop
  // below stores just the width.
  std::memset(bytes, 0, kSize);
  std::memcpy(bytes, magic, sizeof magic);
  StoreU32(bytes + 4, reserved4);
  StoreU16(bytes + 8, reserved8);
  StoreI32(bytes + kCurrent.columnCount, columnCount);
  StoreU32(bytes + kCurrent.pitchAndFamily, pitchAndFamily);
  StoreI32(bytes + kCurrent.height, fontHeight);
  StoreI32(bytes + kCurrent.weight, fontWeight);
  std::memcpy(bytes + kCurrent.faceName, faceName, kFaceNameSize);
  platform::StoreRect(bytes + kCurrent.childRect, childRect);
  platform::StoreRect(bytes + kCurrent.mainRect, mainRect);
  for (int i = 0; i < kBookFieldCount; ++i) {
    fields.defs[i].Write(bytes + kCurrent.fieldDefs + i * kFieldDefSize);
    StoreI32(bytes + kCurrent.columnEntries + i * ColumnEntry::kSize, columns[i].width);
  }
}

std::string BookHeader::FaceName() const {
  // The length is bounded because faceName is a public array that may be filled without a
  // terminator.
  return std::string(faceName, strnlen(faceName, kFaceNameSize));
}

void BookHeader::SetFaceName(std::string_view name) {
  std::memset(faceName, 0, sizeof faceName);
  // At most 19 characters are copied, so the last zero from the memset ends the name. An empty
  // view may hold a null pointer, which memcpy must not be given.
  if (!name.empty()) std::memcpy(faceName, name.data(), std::min(name.size(), kFaceNameSize - 1));
}

void BookHeader::SetMagic(std::string_view text) {
  std::memset(magic, 0, sizeof magic);
  if (!text.empty()) std::memcpy(magic, text.data(), std::min<std::size_t>(text.size(), 3));
}

}  // namespace books
