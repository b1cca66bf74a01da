#pragma once
// Reading the bytes of a ".location" file: the 326-byte header, then items of
// a 16-byte header (chain, text length, next and previous handle) and their
// text. Reading stops without error where a file ends inside an item header
// or an item names no chain 0-8; a length that is negative, over the item
// limit or runs past the end of the file is an error, and nothing read is
// then used.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "telephony/LocationFileHeader.h"

namespace telephony {

inline constexpr std::size_t kLocationItemHeaderSize = 16;
// The dialing rules and pages copy item texts into 255-byte buffers.
inline constexpr std::size_t kMaxLocationItemText = 255;

struct LocationFileItem {
  int chain = 0;
  std::string text;  // the stored bytes, zeros included
};

enum class LocationReadError {
  None,
  ShortHeader,    // fewer than 326 bytes
  BadItemLength,  // negative, or over kMaxLocationItemText
  CutItemText,    // the file ends inside an item's text
};

struct LocationFileContents {
  LocationReadError error = LocationReadError::None;
  LocationFileHeader header;
  std::vector<LocationFileItem> items;  // in file order
};

LocationFileContents ParseLocationFile(std::string_view bytes);

// A few words on what was wrong, for the message.
const char* LocationReadErrorText(LocationReadError error);

}  // namespace telephony
