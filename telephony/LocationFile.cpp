/*
 * Reads a location file from memory: a fixed header, then items made of a chain number, a text
 * length and the text. Damage to an item discards the items read so far but leaves the header
 * filled in, so callers need to look at error before they use the contents.
 */
#include "telephony/LocationFile.h"

#include "platform/LittleEndian.h"

namespace telephony {

LocationFileContents ParseLocationFile(std::string_view bytes) {
  LocationFileContents contents;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (bytes.size() < kLocationHeaderSize) {
    contents.error = LocationReadError::ShortHeader;
    return contents;
  }
  contents.header = LocationFileHeader::FromBytes(data);
  std::size_t at = kLocationHeaderSize;
  // at does not pass bytes.size(), so the subtraction cannot wrap. Leftover bytes too few for an
  // item header are ignored.
  while (bytes.size() - at >= kLocationItemHeaderSize) {
    const std::int32_t chain = platform::LoadI32(data + at);
    // A chain number out of range ends the list without an error, and the items before it are
    // kept.
    if (chain < 0 || chain >= kChainCount) break;
    const std::int32_t length = platform::LoadI32(data + at + 4);
    if (length < 0 || static_cast<std::size_t>(length) > kMaxLocationItemText) {
      contents.error = LocationReadError::BadItemLength;
      contents.items.clear();
      return contents;
    }
    at += kLocationItemHeaderSize;
    const auto n = static_cast<std::size_t>(length);
    if (bytes.size() - at < n) {
      contents.error = LocationReadError::CutItemText;
      contents.items.clear();
      return contents;
    }
    contents.items.push_back({chain, std::string(bytes.substr(at, n))});
    at += n;
  }
  return contents;
}

const char* LocationReadErrorText(LocationReadError error) {
  switch (error) {
    case LocationReadError::None:
      return "";
    case LocationReadError::ShortHeader:
      return "The file is too short for a location header.";
    case LocationReadError::BadItemLength:
      return "An item of the file has an invalid length.";
    case LocationReadError::CutItemText:
      return "The file ends inside an item.";
  }
  return "";
}

}  // namespace telephony
