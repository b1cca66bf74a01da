#pragma once
// One stream connection of the runtime (TCP or Unix-domain) that sends
// whole PDUs and receives them one at a time. Every failure throws
// RpcException; a received PDU is whole and no longer than its header says,
// unless its header announces more than the receiver takes: then the header
// comes alone, so that the PDU can be refused without waiting for the rest.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/services/RpcBinding.h"

namespace platform::rpc {

class RpcSocket {
 public:
  // Connects to the binding's server within timeoutMs.
  static RpcSocket Connect(const RpcBinding& binding, int timeoutMs);

  explicit RpcSocket(int fd) : fd_(fd) {}
  ~RpcSocket();
  RpcSocket(RpcSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  RpcSocket& operator=(RpcSocket&& other) noexcept;
  RpcSocket(const RpcSocket&) = delete;
  RpcSocket& operator=(const RpcSocket&) = delete;

  int Fd() const { return fd_; }
  // timeoutMs < 0 waits without limit.
  void Send(std::span<const std::uint8_t> bytes, int timeoutMs);
  // One PDU, whole within timeoutMs. A peer that closes between PDUs ends
  // with RpcException too.
  std::vector<std::uint8_t> ReceivePdu(int timeoutMs, std::size_t maxLength = 0xFFFF);
  // Whether bytes (or the peer's end) arrive within timeoutMs.
  bool WaitReadable(int timeoutMs);
  // Wakes a thread blocked in Send or ReceivePdu (from another thread).
  void Shutdown();

 private:
  void ReceiveExactly(std::uint8_t* to, std::size_t n, int timeoutMs);
  int fd_ = -1;
};

}  // namespace platform::rpc
