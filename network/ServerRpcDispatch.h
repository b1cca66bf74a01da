#pragma once
// The server stubs of the interface: unmarshal each request by operation
// number (exact lengths, strings within bounds), call the procedure and
// marshal its [out] values and result. A request that does not fit its
// procedure is answered with a stub-data fault; an unknown operation number
// with a range fault.

#include "network/ServerProcedures.h"
#include "platform/services/RpcDispatcher.h"

namespace network {

class ServerRpcDispatch : public platform::rpc::RpcDispatcher {
 public:
  // The longest user or computer name taken from the wire, terminator
  // included; the procedures cut them further to their fields.
  static constexpr std::size_t kMaxNameCount = 256;

  explicit ServerRpcDispatch(ServerProcedures& procedures) : procedures_(procedures) {}
  std::vector<std::uint8_t> Invoke(std::uint16_t opnum,
                                   std::span<const std::uint8_t> stub) override;

 private:
  ServerProcedures& procedures_;
};

}  // namespace network
