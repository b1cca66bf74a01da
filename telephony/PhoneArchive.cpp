#include "telephony/PhoneArchive.h"

#include "platform/LittleEndian.h"
#include "resources/StringTable.h"

namespace telephony {
namespace {

// Window flag, two rectangles, then six 32-bit numbers: 4 + 16 + 16 + 24 = 60 bytes.
constexpr std::size_t kHeaderSize = 4 + 16 + 16 + 4 * 6;
// The smallest call: three empty texts, the time and the status.
constexpr std::size_t kMinCallSize = 3 + 4 + 4;

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Has(std::size_t n) const { return bytes_.size() - at_ >= n; }
  std::size_t Left() const { return bytes_.size() - at_; }
  std::uint32_t U32() {
    const std::uint32_t v = platform::LoadU32(bytes_.data() + at_);
    at_ += 4;
    return v;
  }
  std::uint16_t U16() {
    const std::uint16_t v = platform::LoadU16(bytes_.data() + at_);
    at_ += 2;
    return v;
  }
  platform::Rect Rect() {
    const platform::Rect r = platform::LoadRect(bytes_.data() + at_);
    at_ += 16;
    return r;
  }
  // A length-prefixed text, as long as the bytes left allow.
  PhoneReadError Text(std::string* out) {
    if (!Has(1)) return PhoneReadError::Truncated;
    std::uint32_t length = bytes_[at_++];
    if (length == 0xFF) {
      if (!Has(2)) return PhoneReadError::Truncated;
      length = U16();
      // 0xFFFE marks wide text, which a call log never holds.
      if (length == 0xFFFE) return PhoneReadError::BadText;
      if (length == 0xFFFF) {
        if (!Has(4)) return PhoneReadError::Truncated;
        length = U32();
      }
    }
    if (!Has(length)) return PhoneReadError::Truncated;
    out->assign(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += length;
    return PhoneReadError::None;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  platform::StoreU32(out.data() + at, v);
}

void PutRect(std::vector<std::uint8_t>& out, const platform::Rect& r) {
  const std::size_t at = out.size();
  out.resize(at + 16);
  platform::StoreRect(out.data() + at, r);
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
  if (text.size() > 0xFFFFFFFFu) text = text.substr(0, 0xFFFFFFFFu);
  // One length byte below 255; then 0xFF and 16 bits below 0xFFFE (which
  // marks wide text); then 0xFF, 0xFFFF and 32 bits.
  if (text.size() < 0xFF) {
    out.push_back(static_cast<std::uint8_t>(text.size()));
  } else if (text.size() < 0xFFFE) {
    out.push_back(0xFF);
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.push_back(static_cast<std::uint8_t>(text.size() >> 8));
  } else {
    out.insert(out.end(), {0xFF, 0xFF, 0xFF});
    PutU32(out, static_cast<std::uint32_t>(text.size()));
  }
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

// Fills a local archive and moves it to out only at the very end, so out keeps its old content on
// any error.
PhoneReadError ReadPhoneArchive(std::span<const std::uint8_t> bytes, PhoneArchive* out) {
  Reader in(bytes);
  // This one check covers all the fixed fields read below, up to the first call.
  if (!in.Has(kHeaderSize)) return PhoneReadError::Truncated;
  PhoneArchive read;
  read.debugWindowOpen = static_cast<std::int32_t>(in.U32());
  read.frameRect = in.Rect();
  read.debugRect = in.Rect();
  read.debugCaption = static_cast<std::int32_t>(in.U32());
  // The call count sits between the debug caption and the port index, ahead of four more fields,
  // so it is kept until the calls are reached.
  const std::uint32_t count = in.U32();
  read.portIndex = static_cast<std::int32_t>(in.U32());
  read.reserved = static_cast<std::int32_t>(in.U32());
  read.popupMatched = static_cast<std::int32_t>(in.U32());
  read.buildUnmatched = static_cast<std::int32_t>(in.U32());
  // The count must fit the bytes left before anything is reserved for it.
  if (count > in.Left() / kMinCallSize) return PhoneReadError::Truncated;
  // The test above bounds this: each call takes at least 11 bytes, so 22 bytes left admit a count
  // of 2, and a count of 3 is Truncated.
  read.calls.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    CallEntry call;
    // Number, name, book is the stored order, which the writer follows too.
    for (std::string* text : {&call.number, &call.name, &call.book}) {
      if (const PhoneReadError error = in.Text(text); error != PhoneReadError::None) return error;
    }
    // Room for the time and the status, four bytes each.
    if (!in.Has(8)) return PhoneReadError::Truncated;
    call.time = in.U32();
    call.status = static_cast<std::int32_t>(in.U32());
    read.calls.push_back(std::move(call));
  }
  // The calls must end exactly at the end of the data; even one byte over rejects the archive.
  if (in.Left() != 0) return PhoneReadError::TrailingBytes;
  *out = std::move(read);
  return PhoneReadError::None;
}

std::vector<std::uint8_t> WritePhoneArchive(const PhoneArchive& archive) {
  std::vector<std::uint8_t> out;
  // 32 bytes per call is only an estimate to save reallocations; the vector still grows for longer
  // texts.
  out.reserve(kHeaderSize + archive.calls.size() * 32);
  PutU32(out, static_cast<std::uint32_t>(archive.debugWindowOpen));
  PutRect(out, archive.frameRect);
  PutRect(out, archive.debugRect);
  PutU32(out, static_cast<std::uint32_t>(archive.debugCaption));
  // The count is taken from the list itself, so it agrees with the calls written below.
  PutU32(out, static_cast<std::uint32_t>(archive.calls.size()));
  PutU32(out, static_cast<std::uint32_t>(archive.portIndex));
  PutU32(out, static_cast<std::uint32_t>(archive.reserved));
  PutU32(out, static_cast<std::uint32_t>(archive.popupMatched));
  PutU32(out, static_cast<std::uint32_t>(archive.buildUnmatched));
  for (const CallEntry& call : archive.calls) {
    PutText(out, call.number);
    PutText(out, call.name);
    PutText(out, call.book);
    PutU32(out, call.time);
    PutU32(out, static_cast<std::uint32_t>(call.status));
  }
  return out;
}

// Matches whole values, not bits: a status of 3 gives an empty text, not a mix of 1 and 2.
std::string_view CallStatusText(int status) {
  switch (status) {
    case 1:
      return StringText(StringId::kCallAnswered);
    case 2:
      return StringText(StringId::kCallError);
    case 4:
      return StringText(StringId::kCallMessage);
    case 8:
      return StringText(StringId::kCallFax);
    default:
      // 16 names string 49, which has no text.
      return {};
  }
}

}  // namespace telephony
