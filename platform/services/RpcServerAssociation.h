#pragma once
// The server side of one connection as a state machine over whole PDUs, so
// that it can be driven without sockets: a bind for the served interface and
// NDR is accepted, requests are joined from their fragments, dispatched and
// answered in fragments of the negotiated size; anything else gets a fault
// or a bind_nak. After a protocol error the connection is to be closed.
//
// No fragment may be longer than the server said it receives (the size its
// bind_ack gives, offered before the bind too): one whose header announces
// more is refused on its header alone, with a bind_nak before the bind and a
// fault after it, and the connection closes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/services/RpcDispatcher.h"
#include "platform/services/RpcPdu.h"

namespace platform::rpc {

class RpcServerAssociation {
 public:
  // The longest request stub accepted (the interface's largest is 16 KiB).
  static constexpr std::size_t kMaxRequestStub = 65536;

  RpcServerAssociation(SyntaxId interface, RpcDispatcher& dispatcher, std::string secondaryAddress);

  // The PDUs to send back for one PDU received (or for the header alone of
  // one longer than MaxReceiveFragment()).
  std::vector<std::vector<std::uint8_t>> Receive(std::span<const std::uint8_t> pdu);
  bool Closed() const { return closed_; }
  static constexpr std::uint16_t MaxReceiveFragment() { return kMaxFragment; }
  // A request's first fragment has come and its last not yet.
  bool InCall() const { return joiner_.Started(); }

 private:
  std::vector<std::vector<std::uint8_t>> OnBind(std::span<const std::uint8_t> pdu);
  std::vector<std::vector<std::uint8_t>> OnRequest(std::span<const std::uint8_t> pdu);
  std::vector<std::vector<std::uint8_t>> FaultAndClose(std::uint32_t callId, std::uint32_t status);
  std::vector<std::vector<std::uint8_t>> RefuseTooLong(const PduHeader& header);

  SyntaxId interface_;
  RpcDispatcher& dispatcher_;
  std::string secondaryAddress_;
  bool bound_ = false;
  bool closed_ = false;
  std::uint16_t contextId_ = 0;
  std::uint16_t maxTransmit_ = kMaxFragment;
  FragmentJoiner joiner_{kMaxRequestStub};
};

}  // namespace platform::rpc
