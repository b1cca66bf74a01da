/*
 * Turns each received PDU into the PDUs to send back, starting unbound. Receive checks the header,
 * then passes a bind to OnBind, which settles the context id and the size of answer fragments, or
 * a request to OnRequest, which joins fragments and calls the dispatcher once the last one is in.
 * A request needs an accepted bind before it. A malformed PDU or a request before the bind sets
 * closed_, after which Receive answers nothing, while a fault raised by the called procedure
 * leaves the association usable.
 */
#include "platform/services/RpcServerAssociation.h"

#include <algorithm>
#include <new>

#include "platform/services/RpcException.h"

namespace platform::rpc {

RpcServerAssociation::RpcServerAssociation(SyntaxId interface, RpcDispatcher& dispatcher,
                                           std::string secondaryAddress)
    : interface_(interface),
      dispatcher_(dispatcher),
      secondaryAddress_(std::move(secondaryAddress)) {}

std::vector<std::vector<std::uint8_t>> RpcServerAssociation::Receive(
    std::span<const std::uint8_t> pdu) {
  if (closed_) return {};
  const auto header = ParseHeader(pdu);
  // This test comes before the size check because an oversized PDU is passed in as its header
  // alone, so its size differs from the announced length. In the other order it would be closed
  // without a bind_nak or fault.
  if (header && header->fragmentLength > MaxReceiveFragment()) return RefuseTooLong(*header);
  if (!header || header->fragmentLength != pdu.size()) {
    closed_ = true;
    return {};
  }
  switch (header->type) {
    case PduType::Bind:
      return OnBind(pdu);
    case PduType::Request:
      return OnRequest(pdu);
    default:
      closed_ = true;
      return {};
  }
}

std::vector<std::vector<std::uint8_t>> RpcServerAssociation::OnBind(
    std::span<const std::uint8_t> pdu) {
  const auto bind = DecodeBind(pdu);
  const std::uint32_t callId = ParseHeader(pdu)->callId;
  if (!bind || bound_ || bind->maxReceive < kMinFragment) {
    // A second bind would be an alter-context, which this runtime does not do.
    closed_ = true;
    return {EncodeBindNak(BindNakPdu{callId, kRejectNotSpecified})};
  }
  BindAckPdu ack;
  ack.callId = callId;
  ack.maxTransmit = kMaxFragment;
  ack.maxReceive = kMaxFragment;
  ack.associationGroup = 0x12345;
  ack.secondaryAddress = secondaryAddress_;
  for (const PresentationContext& context : bind->contexts) {
    ContextAnswer answer;
    // The major version must match and the client's minor must not exceed the server's: a server
    // of 1.2 takes 1.0 to 1.2, but not 1.3 or 2.0.
    const bool sameInterface = context.abstractSyntax.uuid == interface_.uuid &&
                               context.abstractSyntax.major == interface_.major &&
                               context.abstractSyntax.minor <= interface_.minor;
    const bool ndr = std::find(context.transferSyntaxes.begin(), context.transferSyntaxes.end(),
                               NdrSyntax()) != context.transferSyntaxes.end();
    // The first fitting context wins, and later ones are refused even for the same interface. If
    // context 0 names another interface while 1 and 2 both fit, the answers are refusal,
    // acceptance, refusal, and contextId_ becomes 1. When none fits, the ack still goes out and
    // bound_ stays false, so another bind may follow.
    if (bound_ || !sameInterface) {
      answer.result = ContextResult::ProviderRejection;
      answer.reason = kAbstractSyntaxNotSupported;
    } else if (!ndr) {
      answer.result = ContextResult::ProviderRejection;
      answer.reason = kTransferSyntaxesNotSupported;
    } else {
      answer.transferSyntax = NdrSyntax();
      bound_ = true;
      contextId_ = context.id;
      maxTransmit_ = std::min(bind->maxReceive, kMaxFragment);
    }
    // The client matches answers to its contexts by position, so each context gets one, in the
    // order offered.
    ack.results.push_back(answer);
  }
  if (ack.results.empty()) {
    closed_ = true;
    return {EncodeBindNak(BindNakPdu{callId, kRejectNotSpecified})};
  }
  return {EncodeBindAck(ack)};
}

std::vector<std::vector<std::uint8_t>> RpcServerAssociation::FaultAndClose(std::uint32_t callId,
                                                                           std::uint32_t status) {
  closed_ = true;
  return {EncodeFault(FaultPdu{callId, contextId_, status})};
}

std::vector<std::vector<std::uint8_t>> RpcServerAssociation::RefuseTooLong(
    const PduHeader& header) {
  closed_ = true;
  joiner_.Reset();
  switch (header.type) {
    case PduType::Bind:
      if (!bound_) return {EncodeBindNak(BindNakPdu{header.callId, kRejectLocalLimitExceeded})};
      return {};
    case PduType::Request:
      return {EncodeFault(FaultPdu{header.callId, contextId_, kFaultProtocolError})};
    default:
      return {};
  }
}

std::vector<std::vector<std::uint8_t>> RpcServerAssociation::OnRequest(
    std::span<const std::uint8_t> pdu) {
  const std::uint32_t callId = ParseHeader(pdu)->callId;
  if (!bound_) return FaultAndClose(callId, kFaultProtocolError);
  auto fragment = DecodeRequestFragment(pdu);
  if (!fragment) return FaultAndClose(callId, kFaultProtocolError);
  // A wrong context id costs only this call: fragments gathered so far are dropped, but the
  // connection stays open.
  if (fragment->contextId != contextId_) {
    joiner_.Reset();
    return {EncodeFault(FaultPdu{callId, fragment->contextId, kFaultUnknownInterface})};
  }
  switch (joiner_.Add(std::move(*fragment))) {
    case FragmentJoiner::Step::More:
      return {};
    case FragmentJoiner::Step::Error:
      joiner_.Reset();
      return FaultAndClose(callId, kFaultProtocolError);
    case FragmentJoiner::Step::Complete:
      break;
  }
  const CallFragment call = joiner_.Call();
  // Resetting before the dispatch leaves the joiner ready for the next request even if Invoke
  // throws.
  joiner_.Reset();
  std::uint32_t status = 0;
  // Exceptions from the dispatcher end here as a fault for this call, with closed_ untouched.
  // EncodeResponse is inside the try as well, so running out of memory while building the answer
  // is reported the same way.
  try {
    const std::vector<std::uint8_t> answer = dispatcher_.Invoke(call.opnum, call.stub);
    return EncodeResponse(callId, contextId_, answer, maxTransmit_);
  } catch (const RpcFault& fault) {
    status = fault.Status();
  } catch (const std::bad_alloc&) {
    status = kFaultRemoteNoMemory;
  } catch (...) {
    status = kFaultStubData;
  }
  return {EncodeFault(FaultPdu{callId, contextId_, status})};
}

}  // namespace platform::rpc
