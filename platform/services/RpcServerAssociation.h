#pragma once
// The server side of one connection as a state machine over whole PDUs, so
// that it can be driven without sockets: a bind for the served interface and
// NDR is accepted, requests are joined from their fragments, dispatched and
// answered in fragments of the negotiated size; anything else gets a fault
// or a bind_nak. After a protocol error the connection is to be closed.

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

  // The PDUs to send back for one PDU received.
  std::vector<std::vector<std::uint8_t>> Receive(std::span<const std::uint8_t> pdu);
  bool Closed() const { return closed_; }

 private:
  std::vector<std::vector<std::uint8_t>> OnBind(std::span<const std::uint8_t> pdu);
  std::vector<std::vector<std::uint8_t>> OnRequest(std::span<const std::uint8_t> pdu);
  std::vector<std::vector<std::uint8_t>> FaultAndClose(std::uint32_t callId, std::uint32_t status);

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
