/*
 * Converts a ServerData to the bytes of the server file and back, and moves those bytes to and
 * from disk. ServerFileBytes appends the values in a fixed order and ReadServerFile takes them
 * back in that same order through a Reader, so a change to one needs the matching change in the
 * other. The first shortage found ends the read with a reason and no partial data.
 */
#include "network/ServerFile.h"

#include <optional>

#include "platform/AtomicFile.h"
#include "platform/LittleEndian.h"

namespace network {

namespace {

// The smallest account: an empty name's one-byte prefix and three numbers.
constexpr std::size_t kMinAccountSize = 1 + 3 * 4;

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t bytes[4];
  platform::StoreU32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

void AppendI32(std::vector<std::uint8_t>& out, std::int32_t value) {
  // The cast keeps the bit pattern, so a height of -11 is stored as F5 FF FF FF.
  AppendU32(out, static_cast<std::uint32_t>(value));
}

// A cursor over bytes it does not own, which must outlive it. Each read checks Left() before it
// advances, so position_ never passes the end and the subtraction in Left() cannot wrap. A number
// that does not fit gives nullopt and leaves the position where it was.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Left() const { return bytes_.size() - position_; }

  std::optional<std::uint32_t> U32() {
    if (Left() < 4) return std::nullopt;
    const std::uint32_t value = platform::LoadU32(bytes_.data() + position_);
    position_ += 4;
    return value;
  }
  std::optional<std::int32_t> I32() {
    const std::optional<std::uint32_t> value = U32();
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);
  }
  std::optional<std::uint16_t> U16() {
    if (Left() < 2) return std::nullopt;
    const std::uint16_t value = platform::LoadU16(bytes_.data() + position_);
    position_ += 2;
    return value;
  }
  std::optional<std::uint8_t> U8() {
    if (Left() < 1) return std::nullopt;
    return bytes_[position_++];
  }
  // A length-prefixed text, of which the first keep characters are kept.
  std::optional<std::string> Text(std::size_t keep) {
    const std::optional<std::uint8_t> first = U8();
    if (!first) return std::nullopt;
    std::uint64_t length = *first;
    // 0xFF is never a length itself but announces a wider one: the bytes FF 2C 01 give 0x012C, a
    // text of 300 characters.
    if (*first == 0xFF) {
      const std::optional<std::uint16_t> second = U16();
      if (!second) return std::nullopt;
      length = *second;
      if (*second == 0xFFFF) {
        const std::optional<std::uint32_t> third = U32();
        if (!third) return std::nullopt;
        length = *third;
      }
    }
    // Tested before the pointer is used, so a false length cannot lead to a read past the end.
    if (length > Left()) return std::nullopt;
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + position_);
    // Skips the whole text and not just the kept part, or the next value would be read from the
    // middle of it. With length 60 and keep 49, 49 characters come back and the position moves by
    // 60.
    position_ += static_cast<std::size_t>(length);
    return std::string(start, static_cast<std::size_t>(length < keep ? length : keep));
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

ServerFileResult Fail(std::string reason) {
  ServerFileResult result;
  result.reason = std::move(reason);
  return result;
}

}  // namespace

// The limits are strict because 0xFF and 0xFFFF serve as marks. A length of 254 is written as FE,
// 255 as FF FF 00, and 65535 as FF FF FF FF FF 00 00.
void AppendArchiveString(std::vector<std::uint8_t>& out, std::string_view text) {
  const std::size_t length = text.size();
  if (length < 0xFF) {
    out.push_back(static_cast<std::uint8_t>(length));
  } else {
    out.push_back(0xFF);
    if (length < 0xFFFF) {
      out.push_back(static_cast<std::uint8_t>(length));
      out.push_back(static_cast<std::uint8_t>(length >> 8));
    } else {
      out.push_back(0xFF);
      out.push_back(0xFF);
      AppendU32(out, static_cast<std::uint32_t>(length));
    }
  }
  out.insert(out.end(), text.begin(), text.end());
}

std::vector<std::uint8_t> ServerFileBytes(const ServerData& data) {
  std::vector<std::uint8_t> out;
  AppendU32(out, static_cast<std::uint32_t>(data.pitchAndFamily));
  AppendI32(out, data.height);
  AppendI32(out, data.weight);
  AppendI32(out, data.reserved2);
  // The same cut is made on reading, so a name longer than its field is shortened here and not
  // refused later.
  AppendArchiveString(out, std::string_view(data.faceName).substr(0, kFaceNameMax));
  AppendI32(out, data.frameRect.left);
  AppendI32(out, data.frameRect.top);
  AppendI32(out, data.frameRect.right);
  AppendI32(out, data.frameRect.bottom);
  AppendI32(out, data.reserved1);
  AppendU32(out, static_cast<std::uint32_t>(data.accounts.size()));
  for (const ServerAccount& account : data.accounts) {
    AppendArchiveString(out, std::string_view(account.name).substr(0, kAccountNameMax));
    AppendI32(out, account.initialDay);
    AppendI32(out, account.lastDay);
    AppendI32(out, account.retrieved);
  }
  return out;
}

ServerFileResult ReadServerFile(std::span<const std::uint8_t> bytes) {
  Reader in(bytes);
  ServerData data;
  const auto pitch = in.U32();
  const auto height = in.I32();
  const auto weight = in.I32();
  const auto reserved2 = in.I32();
  // One test after the four reads is enough: once a 4-byte read fails the position stays put, and
  // the others fail too.
  if (!pitch || !height || !weight || !reserved2) return Fail("the font is cut short");
  std::optional<std::string> face = in.Text(kFaceNameMax);
  if (!face) return Fail("the face name reaches past the end");
  const auto left = in.I32();
  const auto top = in.I32();
  const auto right = in.I32();
  const auto bottom = in.I32();
  const auto reserved1 = in.I32();
  const auto count = in.U32();
  if (!left || !top || !right || !bottom || !reserved1 || !count)
    return Fail("the frame or the account count is cut short");
  // Dividing the bytes left avoids the overflow that multiplying the count could bring. With 30
  // bytes left, 30 / 13 allows 2 accounts and a count of 3 is refused. This also bounds the
  // reserve below; longer names can still run out of bytes, so the loop checks each account again.
  if (*count > in.Left() / kMinAccountSize) return Fail("more accounts than the file holds");
  data.pitchAndFamily = static_cast<std::int32_t>(*pitch);
  data.height = *height;
  data.weight = *weight;
  data.reserved2 = *reserved2;
  data.faceName = std::move(*face);
  data.frameRect = platform::Rect{*left, *top, *right, *bottom};
  data.reserved1 = *reserved1;
  data.accounts.reserve(*count);
  for (std::uint32_t i = 0; i < *count; ++i) {
    std::optional<std::string> name = in.Text(kAccountNameMax);
    if (!name) return Fail("an account name reaches past the end");
    const auto initial = in.I32();
    const auto last = in.I32();
    const auto retrieved = in.I32();
    if (!initial || !last || !retrieved) return Fail("an account is cut short");
    data.accounts.push_back(ServerAccount{std::move(*name), *initial, *last, *retrieved});
  }
  // The data is handed over only after the last account was read; a failure above returns a
  // default ServerData.
  ServerFileResult result;
  result.ok = true;
  result.data = std::move(data);
  return result;
}

ServerFileResult LoadServerFile(const std::string& path) {
  std::string error;
  const std::optional<std::string> content = platform::ReadFileOrEmpty(path, &error);
  // Empty content passes this test but is then refused by ReadServerFile, which needs 16 bytes for
  // the font alone.
  if (!content) return Fail(error);
  return ReadServerFile(
      std::span(reinterpret_cast<const std::uint8_t*>(content->data()), content->size()));
}

bool SaveServerFile(const std::string& path, const ServerData& data, std::string* error) {
  const std::vector<std::uint8_t> bytes = ServerFileBytes(data);
  return platform::WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

}  // namespace network
