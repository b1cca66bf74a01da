/*
 * Converts the interface's structures to and from their wire blocks and guards the fixed text
 * areas inside them. Encode and Decode use the same hand-written offsets, so a change to one must
 * be made in the other and in kSize. The setters go through one helper that cuts and zero-fills,
 * and the getters stop at the first zero or at the end of the area.
 */
#include "network/ServerRpcTypes.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace network {
namespace {

using platform::LoadI32;
using platform::LoadU32;
using platform::StoreI32;
using platform::StoreU32;

// Cuts at the first zero, at max or at N - 1, whichever comes first; without a zero, find gives
// npos and drops out of the minimum. A 200-character title for the 180-byte area is cut to 179,
// and byte 179 stays zero. The fill comes first because the whole area crosses the wire, and
// remains of a longer earlier text would go with it.
template <std::size_t N>
void SetText(std::array<char, N>& field, std::string_view text, std::size_t max) {
  field.fill(0);
  text = text.substr(0, std::min({text.find('\0'), max, N - 1}));
  std::copy(text.begin(), text.end(), field.begin());
}

template <std::size_t N>
std::string TextOf(const std::array<char, N>& field) {
  const auto end = std::find(field.begin(), field.end(), '\0');
  return std::string(field.begin(), end);
}

}  // namespace

platform::rpc::SyntaxId ServerInterface() {
  return {*platform::rpc::Uuid::Parse(kServerInterfaceUuid), 1, 0};
}

void ServerFileInfo::SetTitle(std::string_view text) {
  network::SetText(title, text, kTitleSize - 1);
}
std::string ServerFileInfo::Title() const {
  return TextOf(title);
}

std::array<std::uint8_t, ServerFileInfo::kSize> ServerFileInfo::Encode() const {
  std::array<std::uint8_t, kSize> b{};
  StoreI32(b.data(), number);
  std::memcpy(b.data() + 4, title.data(), kTitleSize);
  return b;
}

ServerFileInfo ServerFileInfo::Decode(const std::uint8_t* bytes) {
  ServerFileInfo info;
  info.number = LoadI32(bytes);
  std::memcpy(info.title.data(), bytes + 4, kTitleSize);
  // A peer may fill all 180 bytes; the last is then lost and the title reads as 179 characters.
  info.title[kTitleSize - 1] = 0;
  return info;
}

// k must be 0 to 29, as it indexes the array directly.
void ServerFieldList::SetName(int k, std::string_view text) {
  network::SetText(fields[static_cast<std::size_t>(k)].name, text, kNameSize - 1);
}
std::string ServerFieldList::Name(int k) const {
  return TextOf(fields[static_cast<std::size_t>(k)].name);
}

std::array<std::uint8_t, ServerFieldList::kSize> ServerFieldList::Encode() const {
  std::array<std::uint8_t, kSize> b{};
  StoreI32(b.data(), fileNumber);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    // Each field takes 24 bytes, 4 of flags and 20 of name, after the 4-byte file number. Field 29
    // has its flags at 700 and its name at 704 to 723, which ends the 724-byte block.
    StoreU32(b.data() + 4 + 24 * k, fields[k].flags);
    std::memcpy(b.data() + 8 + 24 * k, fields[k].name.data(), kNameSize);
  }
  return b;
}

ServerFieldList ServerFieldList::Decode(const std::uint8_t* bytes) {
  ServerFieldList list;
  list.fileNumber = LoadI32(bytes);
  for (std::size_t k = 0; k < list.fields.size(); ++k) {
    list.fields[k].flags = LoadU32(bytes + 4 + 24 * k);
    std::memcpy(list.fields[k].name.data(), bytes + 8 + 24 * k, kNameSize);
    list.fields[k].name[kNameSize - 1] = 0;
  }
  return list;
}

void ServerSearchRequest::SetText(std::string_view value) {
  network::SetText(text, value, kTextSize);
}

// Looks through all 256 bytes, filler included, so a text of exactly 255 characters still counts
// as terminated.
bool ServerSearchRequest::TextTerminated() const {
  return std::find(text.begin(), text.end(), '\0') != text.end();
}

// Searches only the first 255 bytes, so even a text without a zero gives at most 255 characters.
std::string ServerSearchRequest::Text() const {
  const auto end = std::find(text.begin(), text.begin() + kTextSize, '\0');
  return std::string(text.begin(), end);
}

std::array<std::uint8_t, ServerSearchRequest::kSize> ServerSearchRequest::Encode() const {
  std::array<std::uint8_t, kSize> b{};
  StoreI32(b.data(), clientNumber);
  StoreI32(b.data() + 4, fileNumber);
  std::memcpy(b.data() + 8, text.data(), text.size());
  // The text area runs from 8 to 263, so the match count is at 264, the 30 selections at 268 to
  // 387 and the total at 388, for 392 bytes in all.
  StoreI32(b.data() + 264, matches);
  for (std::size_t k = 0; k < selection.size(); ++k) StoreI32(b.data() + 268 + 4 * k, selection[k]);
  StoreI32(b.data() + 388, byteTotal);
  return b;
}

ServerSearchRequest ServerSearchRequest::Decode(const std::uint8_t* bytes) {
  ServerSearchRequest r;
  r.clientNumber = LoadI32(bytes);
  r.fileNumber = LoadI32(bytes + 4);
  std::memcpy(r.text.data(), bytes + 8, r.text.size());
  r.matches = LoadI32(bytes + 264);
  for (std::size_t k = 0; k < r.selection.size(); ++k)
    r.selection[k] = LoadI32(bytes + 268 + 4 * k);
  r.byteTotal = LoadI32(bytes + 388);
  return r;
}

}  // namespace network
