#pragma once
// The client side of one binding: the first call connects and binds the
// interface (NDR 2.0), later calls reuse the association. Every failure
// (no server, a rejected bind, a broken or misbehaving connection, a fault)
// throws RpcException and drops the connection, so the next call starts
// afresh. An association that the server has closed, or that has rested
// longer than reuseMs (well inside the server's idle bound), is not reused:
// the next call binds afresh, so that a client which rests between calls
// never meets the server's bound. A fragment longer than this side receives
// is refused on its header.

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/services/RpcBinding.h"
#include "platform/services/RpcPdu.h"

namespace platform::rpc {

class RpcSocket;

class RpcClient {
 public:
  struct Limits {
    int connectMs = 10000;
    int callMs = 30000;                      // whole call, all fragments
    std::size_t maxResponseStub = 1u << 20;  // longer answers are refused
    int reuseMs = 30000;
  };

  RpcClient(RpcBinding binding, SyntaxId interface);
  RpcClient(RpcBinding binding, SyntaxId interface, Limits limits);
  ~RpcClient();
  RpcClient(const RpcClient&) = delete;
  RpcClient& operator=(const RpcClient&) = delete;

  const RpcBinding& Binding() const { return binding_; }
  // The answer's stub data.
  std::vector<std::uint8_t> Call(std::uint16_t opnum, std::span<const std::uint8_t> stub);
  void Disconnect();

 private:
  void Connect(int deadlineMs);

  RpcBinding binding_;
  SyntaxId interface_;
  Limits limits_;
  std::unique_ptr<RpcSocket> socket_;
  std::uint16_t maxTransmit_ = kMaxFragment;
  std::uint32_t nextCallId_ = 1;
  std::chrono::steady_clock::time_point lastUsed_;
};

}  // namespace platform::rpc
