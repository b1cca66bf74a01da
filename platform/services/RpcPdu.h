#pragma once
// The connection-oriented PDUs of DCE RPC that this runtime speaks: bind,
// bind_ack, bind_nak, request, response and fault, each with the 16-byte
// common header, little-endian data representation and no authentication.
// Encoders build whole PDUs; decoders take one whole PDU (as its header's
// fragment length says) and check every count and length against it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::rpc {

struct Uuid {
  std::uint32_t timeLow = 0;
  std::uint16_t timeMid = 0;
  std::uint16_t timeHiAndVersion = 0;
  std::array<std::uint8_t, 8> rest{};

  // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; nullopt when malformed.
  static std::optional<Uuid> Parse(std::string_view text);
  std::string ToString() const;
  bool operator==(const Uuid&) const = default;
};

// An interface or transfer syntax and its version.
struct SyntaxId {
  Uuid uuid;
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  bool operator==(const SyntaxId&) const = default;
};

// The transfer syntax this runtime marshals: NDR 2.0.
SyntaxId NdrSyntax();

enum class PduType : std::uint8_t {
  Request = 0,
  Response = 2,
  Fault = 3,
  Bind = 11,
  BindAck = 12,
  BindNak = 13,
};

inline constexpr std::uint8_t kFirstFragment = 0x01;
inline constexpr std::uint8_t kLastFragment = 0x02;
inline constexpr std::uint8_t kObjectUuidFlag = 0x80;

inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kRequestHeaderSize = 24;  // also response, before stub data
inline constexpr std::size_t kFaultSize = 32;
// The fragment size both sides offer; every fragment received may be as long
// as the 16-bit length allows.
inline constexpr std::uint16_t kMaxFragment = 5840;
inline constexpr std::uint16_t kMinFragment = 64;

struct PduHeader {
  PduType type = PduType::Request;
  std::uint8_t flags = 0;
  std::uint16_t fragmentLength = 0;
  std::uint32_t callId = 0;
};

// Reads the common header: version 5.0, little-endian integers, ASCII and
// IEEE floats, no authentication, a fragment length of at least the header.
std::optional<PduHeader> ParseHeader(std::span<const std::uint8_t> bytes);

struct PresentationContext {
  std::uint16_t id = 0;
  SyntaxId abstractSyntax;
  std::vector<SyntaxId> transferSyntaxes;
};

struct BindPdu {
  std::uint32_t callId = 0;
  std::uint16_t maxTransmit = kMaxFragment;
  std::uint16_t maxReceive = kMaxFragment;
  std::uint32_t associationGroup = 0;
  std::vector<PresentationContext> contexts;
};

enum class ContextResult : std::uint16_t {
  Acceptance = 0,
  UserRejection = 1,
  ProviderRejection = 2
};
// Reasons of a provider rejection of one context.
inline constexpr std::uint16_t kAbstractSyntaxNotSupported = 1;
inline constexpr std::uint16_t kTransferSyntaxesNotSupported = 2;

struct ContextAnswer {
  ContextResult result = ContextResult::Acceptance;
  std::uint16_t reason = 0;
  SyntaxId transferSyntax;  // zeroes when rejected
};

struct BindAckPdu {
  std::uint32_t callId = 0;
  std::uint16_t maxTransmit = kMaxFragment;
  std::uint16_t maxReceive = kMaxFragment;
  std::uint32_t associationGroup = 0;
  std::string secondaryAddress;  // without its terminating zero
  std::vector<ContextAnswer> results;
};

// Reasons of a bind_nak.
inline constexpr std::uint16_t kRejectNotSpecified = 0;
inline constexpr std::uint16_t kRejectLocalLimitExceeded = 2;
inline constexpr std::uint16_t kRejectProtocolVersion = 4;

struct BindNakPdu {
  std::uint32_t callId = 0;
  std::uint16_t reason = kRejectNotSpecified;
};

// One fragment of a request or response.
struct CallFragment {
  std::uint32_t callId = 0;
  std::uint8_t flags = kFirstFragment | kLastFragment;
  std::uint32_t allocHint = 0;
  std::uint16_t contextId = 0;
  std::uint16_t opnum = 0;  // requests only
  std::vector<std::uint8_t> stub;
};

struct FaultPdu {
  std::uint32_t callId = 0;
  std::uint16_t contextId = 0;
  std::uint32_t status = 0;
};

std::vector<std::uint8_t> EncodeBind(const BindPdu& pdu);
std::vector<std::uint8_t> EncodeBindAck(const BindAckPdu& pdu);
std::vector<std::uint8_t> EncodeBindNak(const BindNakPdu& pdu);
std::vector<std::uint8_t> EncodeFault(const FaultPdu& pdu);
std::vector<std::uint8_t> EncodeRequestFragment(const CallFragment& fragment);
std::vector<std::uint8_t> EncodeResponseFragment(const CallFragment& fragment);

// Splits stub data into fragments of at most maxFragment bytes each (at least
// kMinFragment), the first and last flagged; an empty stub is one fragment.
std::vector<std::vector<std::uint8_t>> EncodeRequest(std::uint32_t callId, std::uint16_t contextId,
                                                     std::uint16_t opnum,
                                                     std::span<const std::uint8_t> stub,
                                                     std::uint16_t maxFragment);
std::vector<std::vector<std::uint8_t>> EncodeResponse(std::uint32_t callId, std::uint16_t contextId,
                                                      std::span<const std::uint8_t> stub,
                                                      std::uint16_t maxFragment);

// Each decoder takes one whole PDU of its type; nullopt when any count or
// length does not fit in it.
std::optional<BindPdu> DecodeBind(std::span<const std::uint8_t> pdu);
std::optional<BindAckPdu> DecodeBindAck(std::span<const std::uint8_t> pdu);
std::optional<BindNakPdu> DecodeBindNak(std::span<const std::uint8_t> pdu);
std::optional<FaultPdu> DecodeFault(std::span<const std::uint8_t> pdu);
std::optional<CallFragment> DecodeRequestFragment(std::span<const std::uint8_t> pdu);
std::optional<CallFragment> DecodeResponseFragment(std::span<const std::uint8_t> pdu);

// Joins the fragments of one call in order: the first must carry the first
// flag, all the same call id, the whole stub no longer than maxStub.
class FragmentJoiner {
 public:
  explicit FragmentJoiner(std::size_t maxStub) : maxStub_(maxStub) {}
  enum class Step { More, Complete, Error };
  Step Add(CallFragment&& fragment);
  const CallFragment& Call() const { return call_; }
  // A call's first fragment has come and its last not yet.
  bool Started() const { return started_; }
  void Reset();

 private:
  std::size_t maxStub_;
  bool started_ = false;
  CallFragment call_;
};

}  // namespace platform::rpc
