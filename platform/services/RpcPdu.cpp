/*
 * Converts between PDU structs and their wire bytes, and splits and rejoins stub data that exceeds
 * one fragment. Encoders append to a PduBuilder, which writes the header first and patches the
 * length in at the end. Decoders pass through HeaderOf, then walk the body with a PduCursor,
 * testing the remaining size before they read. Outgoing stubs go through Fragment; incoming
 * fragments are decoded one by one and handed to a FragmentJoiner, which needs them in order and a
 * Reset before it is used for another call.
 */
#include "platform/services/RpcPdu.h"

#include <algorithm>
#include <cstdio>

#include "platform/LittleEndian.h"

namespace platform::rpc {
namespace {

constexpr std::uint8_t kVersion = 5;
constexpr std::uint8_t kVersionMinor = 0;
constexpr std::size_t kSyntaxSize = 20;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes little-endian values into a growing PDU.
class PduBuilder {
 public:
  PduBuilder(PduType type, std::uint8_t flags, std::uint32_t callId) {
    // The resize zeroes the header, which leaves the authentication length at offset 10 and the
    // unused representation bytes at 0. The length at offset 8 stays 0 until Finish.
    bytes_.resize(kHeaderSize);
    bytes_[0] = kVersion;
    bytes_[1] = kVersionMinor;
    bytes_[2] = static_cast<std::uint8_t>(type);
    bytes_[3] = flags;
    bytes_[4] = 0x10;  // little-endian integers, ASCII characters
    StoreU32(bytes_.data() + 12, callId);
  }
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) {
    const std::size_t at = Grow(2);
    StoreU16(bytes_.data() + at, v);
  }
  void U32(std::uint32_t v) {
    const std::size_t at = Grow(4);
    StoreU32(bytes_.data() + at, v);
  }
  // Writes kSyntaxSize bytes: 4 + 2 + 2 + 8 + 2 + 2 = 20. The eight bytes of rest go out in order,
  // without byte swapping.
  void Syntax(const SyntaxId& s) {
    U32(s.uuid.timeLow);
    U16(s.uuid.timeMid);
    U16(s.uuid.timeHiAndVersion);
    bytes_.insert(bytes_.end(), s.uuid.rest.begin(), s.uuid.rest.end());
    U16(s.major);
    U16(s.minor);
  }
  void Bytes(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  // Alignment counts from the start of the PDU, as bytes_ includes the header.
  void Align(std::size_t n) {
    while (bytes_.size() % n != 0) bytes_.push_back(0);
  }
  std::vector<std::uint8_t> Finish() {
    // The length field has 16 bits, so the whole PDU must stay below 65536 bytes. The buffer is
    // moved out, so a builder is finished once.
    StoreU16(bytes_.data() + 8, static_cast<std::uint16_t>(bytes_.size()));
    return std::move(bytes_);
  }

 private:
  // Returns an offset rather than a pointer, because the resize may move the buffer.
  std::size_t Grow(std::size_t n) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + n);
    return at;
  }
  std::vector<std::uint8_t> bytes_;
};

// Reads a PDU's body with a bound check on every step.
class PduCursor {
 public:
  explicit PduCursor(std::span<const std::uint8_t> pdu) : pdu_(pdu), at_(kHeaderSize) {}
  // The readers below do not check bounds themselves; a caller must get true from Has for all the
  // bytes it is about to read. Testing at_ first keeps the subtraction from wrapping.
  bool Has(std::size_t n) const { return at_ <= pdu_.size() && n <= pdu_.size() - at_; }
  std::uint8_t U8() { return pdu_[at_++]; }
  std::uint16_t U16() {
    const std::uint16_t v = LoadU16(pdu_.data() + at_);
    at_ += 2;
    return v;
  }
  std::uint32_t U32() {
    const std::uint32_t v = LoadU32(pdu_.data() + at_);
    at_ += 4;
    return v;
  }
  SyntaxId Syntax() {
    SyntaxId s;
    s.uuid.timeLow = U32();
    s.uuid.timeMid = U16();
    s.uuid.timeHiAndVersion = U16();
    std::copy_n(pdu_.data() + at_, 8, s.uuid.rest.begin());
    at_ += 8;
    s.major = U16();
    s.minor = U16();
    return s;
  }
  const std::uint8_t* Here() const { return pdu_.data() + at_; }
  void Skip(std::size_t n) { at_ += n; }
  bool Align(std::size_t n) {
    // At offset 27 with n = 4 this is (4 - 3) % 4 = 1; at 28 the outer modulo turns 4 into 0.
    const std::size_t padding = (n - at_ % n) % n;
    if (!Has(padding)) return false;
    at_ += padding;
    return true;
  }
  std::size_t Left() const { return pdu_.size() - at_; }

 private:
  std::span<const std::uint8_t> pdu_;
  std::size_t at_;
};

// The header of a PDU that a decoder was handed: it must be whole and of the
// expected type.
std::optional<PduHeader> HeaderOf(std::span<const std::uint8_t> pdu, PduType type) {
  auto header = ParseHeader(pdu);
  // The length must match exactly, so both a truncated PDU and one with trailing bytes are
  // refused.
  if (!header || header->type != type || header->fragmentLength != pdu.size()) return std::nullopt;
  return header;
}

// Splits a stub in order. With maxFragment 64 the room is (64 - 24) / 8 * 8 = 40, so 100 bytes
// become 40, 40 and 20, with hints 100, 60 and 20; the first piece gets the first flag, the middle
// none, the last the last flag.
std::vector<std::vector<std::uint8_t>> Fragment(bool request, std::uint32_t callId,
                                                std::uint16_t contextId, std::uint16_t opnum,
                                                std::span<const std::uint8_t> stub,
                                                std::uint16_t maxFragment) {
  // Without this floor a tiny limit would wrap the subtraction below or give no room, and the loop
  // would never advance.
  maxFragment = std::max(maxFragment, kMinFragment);
  // Stub data of each fragment but the last is a multiple of 8 bytes.
  const std::size_t room = (maxFragment - kRequestHeaderSize) / 8 * 8;
  std::vector<std::vector<std::uint8_t>> fragments;
  std::size_t at = 0;
  // The body runs once even for an empty stub, giving a single fragment with both flags set.
  do {
    CallFragment f;
    f.callId = callId;
    f.contextId = contextId;
    f.opnum = opnum;
    f.allocHint = static_cast<std::uint32_t>(stub.size() - at);
    const std::size_t n = std::min(room, stub.size() - at);
    f.flags = 0;
    if (at == 0) f.flags |= kFirstFragment;
    if (at + n == stub.size()) f.flags |= kLastFragment;
    f.stub.assign(stub.begin() + static_cast<std::ptrdiff_t>(at),
                  stub.begin() + static_cast<std::ptrdiff_t>(at + n));
    fragments.push_back(request ? EncodeRequestFragment(f) : EncodeResponseFragment(f));
    at += n;
  } while (at < stub.size());
  return fragments;
}

}  // namespace

std::optional<Uuid> Uuid::Parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  std::array<std::uint8_t, 16> b{};
  std::size_t n = 0;
  // The groups have 8, 4, 4, 4 and 12 digits, all even, so a digit pair never straddles a hyphen
  // position. The last pair starts at 34, so text[i + 1] stays within the 36 characters, and
  // exactly 16 bytes are filled.
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int hi = HexValue(text[i]);
    const int lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    b[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
    i += 2;
  }
  Uuid u;
  // The text puts the high byte first: "8a885d04" becomes 0x8a885d04. PduBuilder later sends that
  // number as 04 5d 88 8a.
  u.timeLow =
      (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
  u.timeMid = static_cast<std::uint16_t>((b[4] << 8) | b[5]);
  u.timeHiAndVersion = static_cast<std::uint16_t>((b[6] << 8) | b[7]);
  std::copy(b.begin() + 8, b.end(), u.rest.begin());
  return u;
}

std::string Uuid::ToString() const {
  // 36 characters and the terminating zero. Hex digits come out in lower case, whatever case Parse
  // was given.
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", timeLow,
                timeMid, timeHiAndVersion, rest[0], rest[1], rest[2], rest[3], rest[4], rest[5],
                rest[6], rest[7]);
  return text;
}

SyntaxId NdrSyntax() {
  // The dereference needs no test because the literal is well formed; an edit that broke its
  // format would make it undefined behaviour.
  return SyntaxId{*Uuid::Parse("8a885d04-1ceb-11c9-9fe8-08002b104860"), 2, 0};
}

std::optional<PduHeader> ParseHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  if (bytes[0] != kVersion || bytes[1] != kVersionMinor) return std::nullopt;
  // Only the little-endian, ASCII, IEEE representation is spoken.
  if (bytes[4] != 0x10 || bytes[5] != 0) return std::nullopt;
  if (LoadU16(bytes.data() + 10) != 0) return std::nullopt;  // no authentication
  PduHeader h;
  // Unknown type bytes are not refused here; they fail the type comparison in HeaderOf.
  h.type = static_cast<PduType>(bytes[2]);
  h.flags = bytes[3];
  h.fragmentLength = LoadU16(bytes.data() + 8);
  h.callId = LoadU32(bytes.data() + 12);
  // The length is not compared with bytes.size(), so the 16 header bytes alone are enough to
  // parse. Decoders make that comparison through HeaderOf.
  if (h.fragmentLength < kHeaderSize) return std::nullopt;
  return h;
}

std::vector<std::uint8_t> EncodeBind(const BindPdu& pdu) {
  PduBuilder b(PduType::Bind, kFirstFragment | kLastFragment, pdu.callId);
  b.U16(pdu.maxTransmit);
  b.U16(pdu.maxReceive);
  b.U32(pdu.associationGroup);
  // The counts of contexts and of transfer syntaxes are one byte each, so neither list may exceed
  // 255 entries.
  b.U8(static_cast<std::uint8_t>(pdu.contexts.size()));
  b.U8(0);
  b.U16(0);
  for (const PresentationContext& c : pdu.contexts) {
    b.U16(c.id);
    b.U8(static_cast<std::uint8_t>(c.transferSyntaxes.size()));
    b.U8(0);
    b.Syntax(c.abstractSyntax);
    for (const SyntaxId& t : c.transferSyntaxes) b.Syntax(t);
  }
  return b.Finish();
}

std::optional<BindPdu> DecodeBind(std::span<const std::uint8_t> pdu) {
  const auto header = HeaderOf(pdu, PduType::Bind);
  if (!header) return std::nullopt;
  PduCursor c(pdu);
  // The fixed part is 2 + 2 + 4 + 1 bytes and 3 reserved ones.
  if (!c.Has(12)) return std::nullopt;
  BindPdu out;
  out.callId = header->callId;
  out.maxTransmit = c.U16();
  out.maxReceive = c.U16();
  out.associationGroup = c.U32();
  const std::uint8_t contexts = c.U8();
  c.Skip(3);
  for (std::uint8_t i = 0; i < contexts; ++i) {
    // Contexts vary in length with their transfer syntaxes, so each is checked in two steps: the
    // fixed 24 bytes, then the list once its count is known.
    if (!c.Has(4 + kSyntaxSize)) return std::nullopt;
    PresentationContext ctx;
    ctx.id = c.U16();
    const std::uint8_t transfers = c.U8();
    c.Skip(1);
    ctx.abstractSyntax = c.Syntax();
    if (!c.Has(std::size_t{transfers} * kSyntaxSize)) return std::nullopt;
    for (std::uint8_t t = 0; t < transfers; ++t) ctx.transferSyntaxes.push_back(c.Syntax());
    out.contexts.push_back(std::move(ctx));
  }
  return out;
}

std::vector<std::uint8_t> EncodeBindAck(const BindAckPdu& pdu) {
  PduBuilder b(PduType::BindAck, kFirstFragment | kLastFragment, pdu.callId);
  b.U16(pdu.maxTransmit);
  b.U16(pdu.maxReceive);
  b.U32(pdu.associationGroup);
  const std::string_view address(pdu.secondaryAddress);
  // The length includes the terminating zero, so an empty address is sent as length 1 and a single
  // zero byte. That ends at offset 27, and Align pads to 28.
  b.U16(static_cast<std::uint16_t>(address.size() + 1));
  b.Bytes({reinterpret_cast<const std::uint8_t*>(address.data()), address.size()});
  b.U8(0);
  b.Align(4);
  b.U8(static_cast<std::uint8_t>(pdu.results.size()));
  b.U8(0);
  b.U16(0);
  for (const ContextAnswer& r : pdu.results) {
    b.U16(static_cast<std::uint16_t>(r.result));
    b.U16(r.reason);
    b.Syntax(r.transferSyntax);
  }
  return b.Finish();
}

std::optional<BindAckPdu> DecodeBindAck(std::span<const std::uint8_t> pdu) {
  const auto header = HeaderOf(pdu, PduType::BindAck);
  if (!header) return std::nullopt;
  PduCursor c(pdu);
  if (!c.Has(10)) return std::nullopt;
  BindAckPdu out;
  out.callId = header->callId;
  out.maxTransmit = c.U16();
  out.maxReceive = c.U16();
  out.associationGroup = c.U32();
  const std::uint16_t addressLength = c.U16();
  if (!c.Has(addressLength)) return std::nullopt;
  if (addressLength > 0) {
    const char* text = reinterpret_cast<const char*>(c.Here());
    // Copies up to the first zero, or the whole field if it has none. A length of 0 skips this
    // block and leaves the address empty.
    out.secondaryAddress.assign(text, std::find(text, text + addressLength, '\0'));
    c.Skip(addressLength);
  }
  if (!c.Align(4) || !c.Has(4)) return std::nullopt;
  const std::uint8_t results = c.U8();
  c.Skip(3);
  // Answers have a fixed 24 bytes each, so one test covers the loop. The count is widened before
  // the multiplication.
  if (!c.Has(std::size_t{results} * (4 + kSyntaxSize))) return std::nullopt;
  for (std::uint8_t i = 0; i < results; ++i) {
    ContextAnswer r;
    // Values outside the enumeration are kept as they came, so compare with Acceptance rather than
    // listing the rejections.
    r.result = static_cast<ContextResult>(c.U16());
    r.reason = c.U16();
    r.transferSyntax = c.Syntax();
    out.results.push_back(r);
  }
  return out;
}

std::vector<std::uint8_t> EncodeBindNak(const BindNakPdu& pdu) {
  PduBuilder b(PduType::BindNak, kFirstFragment | kLastFragment, pdu.callId);
  b.U16(pdu.reason);
  b.U8(1);  // one protocol version supported: 5.0
  b.U8(kVersion);
  b.U8(kVersionMinor);
  // The body ends at offset 21 and is padded to 24.
  b.Align(4);
  return b.Finish();
}

std::optional<BindNakPdu> DecodeBindNak(std::span<const std::uint8_t> pdu) {
  const auto header = HeaderOf(pdu, PduType::BindNak);
  if (!header) return std::nullopt;
  PduCursor c(pdu);
  // Only the reason is required; the list of supported versions after it is not read.
  if (!c.Has(2)) return std::nullopt;
  BindNakPdu out;
  out.callId = header->callId;
  out.reason = c.U16();
  return out;
}

std::vector<std::uint8_t> EncodeFault(const FaultPdu& pdu) {
  PduBuilder b(PduType::Fault, kFirstFragment | kLastFragment | 0x20 /* did not execute */,
               pdu.callId);
  // The body adds 4 + 2 + 1 + 1 + 4 + 4 = 16 bytes to the header, which makes the PDU kFaultSize
  // long.
  b.U32(0);
  b.U16(pdu.contextId);
  b.U8(0);
  b.U8(0);
  b.U32(pdu.status);
  b.U32(0);
  return b.Finish();
}

std::optional<FaultPdu> DecodeFault(std::span<const std::uint8_t> pdu) {
  const auto header = HeaderOf(pdu, PduType::Fault);
  if (!header) return std::nullopt;
  PduCursor c(pdu);
  // Covers the fields up to and including the status; the last four bytes that EncodeFault writes
  // may be absent.
  if (!c.Has(12)) return std::nullopt;
  FaultPdu out;
  out.callId = header->callId;
  c.U32();
  out.contextId = c.U16();
  c.Skip(2);
  out.status = c.U32();
  return out;
}

std::vector<std::uint8_t> EncodeRequestFragment(const CallFragment& f) {
  // The mask drops kObjectUuidFlag among others. No object id is written here, and with that flag
  // set DecodeRequestFragment would skip the first 16 stub bytes as one.
  PduBuilder b(PduType::Request, f.flags & (kFirstFragment | kLastFragment), f.callId);
  b.U32(f.allocHint);
  b.U16(f.contextId);
  b.U16(f.opnum);
  b.Bytes(f.stub);
  return b.Finish();
}

std::vector<std::uint8_t> EncodeResponseFragment(const CallFragment& f) {
  PduBuilder b(PduType::Response, f.flags & (kFirstFragment | kLastFragment), f.callId);
  b.U32(f.allocHint);
  b.U16(f.contextId);
  // Two single bytes stand where a request has its opnum, so the stub starts at offset 24 in both
  // kinds.
  b.U8(0);
  b.U8(0);
  b.Bytes(f.stub);
  return b.Finish();
}

std::optional<CallFragment> DecodeRequestFragment(std::span<const std::uint8_t> pdu) {
  const auto header = HeaderOf(pdu, PduType::Request);
  if (!header) return std::nullopt;
  PduCursor c(pdu);
  if (!c.Has(8)) return std::nullopt;
  CallFragment f;
  f.callId = header->callId;
  f.flags = header->flags;
  f.allocHint = c.U32();
  f.contextId = c.U16();
  f.opnum = c.U16();
  // The object id is stepped over and not reported; without the skip its 16 bytes would be taken
  // for stub data.
  if (header->flags & kObjectUuidFlag) {
    if (!c.Has(16)) return std::nullopt;
    c.Skip(16);
  }
  f.stub.assign(c.Here(), c.Here() + c.Left());
  return f;
}

std::optional<CallFragment> DecodeResponseFragment(std::span<const std::uint8_t> pdu) {
  const auto header = HeaderOf(pdu, PduType::Response);
  if (!header) return std::nullopt;
  PduCursor c(pdu);
  if (!c.Has(8)) return std::nullopt;
  CallFragment f;
  f.callId = header->callId;
  f.flags = header->flags;
  f.allocHint = c.U32();
  f.contextId = c.U16();
  c.Skip(2);
  // The stub is whatever remains, possibly nothing. allocHint is passed on without being compared
  // to it, and opnum stays 0, so the joiner's opnum test always holds for responses.
  f.stub.assign(c.Here(), c.Here() + c.Left());
  return f;
}

std::vector<std::vector<std::uint8_t>> EncodeRequest(std::uint32_t callId, std::uint16_t contextId,
                                                     std::uint16_t opnum,
                                                     std::span<const std::uint8_t> stub,
                                                     std::uint16_t maxFragment) {
  return Fragment(true, callId, contextId, opnum, stub, maxFragment);
}

std::vector<std::vector<std::uint8_t>> EncodeResponse(std::uint32_t callId, std::uint16_t contextId,
                                                      std::span<const std::uint8_t> stub,
                                                      std::uint16_t maxFragment) {
  return Fragment(false, callId, contextId, 0, stub, maxFragment);
}

FragmentJoiner::Step FragmentJoiner::Add(CallFragment&& fragment) {
  const bool first = (fragment.flags & kFirstFragment) != 0;
  // Before the start only a fragment with the first flag is accepted; afterwards a second first
  // flag or any changed id is an error. Errors return before call_ is touched, so the data joined
  // so far stays as it was.
  if (started_ ? (first || fragment.callId != call_.callId || fragment.opnum != call_.opnum ||
                  fragment.contextId != call_.contextId)
               : !first) {
    return Step::Error;
  }
  // The subtraction cannot wrap, since earlier calls kept the joined stub within maxStub_. With a
  // limit of 1000 and 960 bytes held, 40 more fit and 41 fail.
  if (fragment.stub.size() > maxStub_ - (started_ ? call_.stub.size() : 0)) return Step::Error;
  if (!started_) {
    call_ = std::move(fragment);
    started_ = true;
  } else {
    call_.stub.insert(call_.stub.end(), fragment.stub.begin(), fragment.stub.end());
    // Merging the flags lets the last flag of a later fragment show in call_, which the return
    // below tests. A lone fragment with both flags completes at once.
    call_.flags |= fragment.flags;
  }
  return (call_.flags & kLastFragment) ? Step::Complete : Step::More;
}

// Needed after Complete too: started_ stays true, so the first fragment of a new call would
// otherwise be an error. The size limit is kept.
void FragmentJoiner::Reset() {
  started_ = false;
  call_ = CallFragment{};
}

}  // namespace platform::rpc
