#include "platform/services/RpcClient.h"

#include <chrono>

#include "platform/services/RpcException.h"
#include "platform/services/RpcSocket.h"

namespace platform::rpc {
namespace {

constexpr std::uint16_t kContextId = 0;

// Holds a fixed end point, so successive waits share one budget: of 30000 ms, a step starting
// after 12000 ms gets 18000. Left returns at least 1, since a remainder under a millisecond
// truncates to 0 and throws.
class Deadline {
 public:
  explicit Deadline(int ms)
      : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
  int Left() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end_ - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) throw RpcException(kRpcCallFailed, "call timed out");
    return static_cast<int>(left);
  }

 private:
  std::chrono::steady_clock::time_point end_;
};

[[noreturn]] void Protocol(const char* what) {
  throw RpcException(kRpcProtocolError, what);
}

}  // namespace

RpcClient::RpcClient(RpcBinding binding, SyntaxId interface)
    : RpcClient(std::move(binding), interface, Limits{}) {}

RpcClient::RpcClient(RpcBinding binding, SyntaxId interface, Limits limits)
    : binding_(std::move(binding)), interface_(interface), limits_(limits) {}

// Defined here because the header only forward-declares RpcSocket, and unique_ptr needs the
// complete type to delete it.
RpcClient::~RpcClient() = default;

void RpcClient::Disconnect() {
  socket_.reset();
}

void RpcClient::Connect(int deadlineMs) {
  socket_ = std::make_unique<RpcSocket>(RpcSocket::Connect(binding_, limits_.connectMs));
  BindPdu bind;
  bind.callId = nextCallId_++;
  bind.contexts.push_back(PresentationContext{kContextId, interface_, {NdrSyntax()}});
  const Deadline deadline(deadlineMs);
  socket_->Send(EncodeBind(bind), deadline.Left());
  const std::vector<std::uint8_t> answer = socket_->ReceivePdu(deadline.Left(), kMaxFragment);
  const auto header = ParseHeader(answer);
  if (header && header->type == PduType::BindNak) {
    throw RpcException(kRpcServerUnavailable, "bind refused");
  }
  const auto ack = DecodeBindAck(answer);
  if (!ack || ack->callId != bind.callId || ack->results.empty()) Protocol("bad bind answer");
  const ContextAnswer& result = ack->results.front();
  if (result.result != ContextResult::Acceptance) {
    throw RpcException(kRpcUnknownInterface, "interface not served");
  }
  if (!(result.transferSyntax == NdrSyntax())) Protocol("transfer syntax not NDR");
  if (ack->maxReceive < kMinFragment) Protocol("fragment size too small");
  maxTransmit_ = std::min(ack->maxReceive, kMaxFragment);
}

std::vector<std::uint8_t> RpcClient::Call(std::uint16_t opnum, std::span<const std::uint8_t> stub) {
  try {
    const Deadline deadline(limits_.callMs);
    if (socket_ && (std::chrono::steady_clock::now() - lastUsed_ >
                        std::chrono::milliseconds(limits_.reuseMs) ||
                    socket_->WaitReadable(0))) {
      // Rested too long, or the server has closed it (or spoke unasked).
      socket_.reset();
    }
    if (!socket_) Connect(deadline.Left());
    const std::uint32_t callId = nextCallId_++;
    for (const auto& fragment : EncodeRequest(callId, kContextId, opnum, stub, maxTransmit_)) {
      socket_->Send(fragment, deadline.Left());
    }
    FragmentJoiner joiner(limits_.maxResponseStub);
    for (;;) {
      const std::vector<std::uint8_t> pdu = socket_->ReceivePdu(deadline.Left(), kMaxFragment);
      const auto header = ParseHeader(pdu);
      if (!header || header->callId != callId) Protocol("answer to another call");
      if (header->type == PduType::Fault) {
        const auto fault = DecodeFault(pdu);
        if (!fault) Protocol("bad fault");
        throw RpcException(fault->status, "server fault");
      }
      auto fragment = DecodeResponseFragment(pdu);
      if (!fragment) Protocol("bad response");
      switch (joiner.Add(std::move(*fragment))) {
        case FragmentJoiner::Step::More:
          break;
        case FragmentJoiner::Step::Complete:
          lastUsed_ = std::chrono::steady_clock::now();
          return joiner.Call().stub;
        case FragmentJoiner::Step::Error:
          Protocol("bad response fragments");
      }
    }
  } catch (...) {
    // A failed call leaves the connection in an unknown state.
    socket_.reset();
    throw;
  }
}

}  // namespace platform::rpc
