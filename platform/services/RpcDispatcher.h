#pragma once
// What a server runs for each complete request: the interface's dispatch,
// which unmarshals the stub data by operation number, calls the procedure
// and marshals the answer. Throwing RpcFault answers with that fault status;
// any other exception answers with a fault too.

#include <cstdint>
#include <span>
#include <vector>

namespace platform::rpc {

class RpcDispatcher {
 public:
  virtual ~RpcDispatcher() = default;
  virtual std::vector<std::uint8_t> Invoke(std::uint16_t opnum,
                                           std::span<const std::uint8_t> stub) = 0;
};

}  // namespace platform::rpc
