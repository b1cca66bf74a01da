#pragma once
// The exception every failed remote call raises: no server, a broken
// connection, a peer that breaks the protocol, or a fault the server sent.
// Callers treat any of them as the call having failed.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform::rpc {

// Status values, numbered as the callers' messages show them.
enum RpcStatus : std::uint32_t {
  kRpcOk = 0,
  kRpcInvalidStringBinding = 1700,
  kRpcProtseqNotSupported = 1703,
  kRpcInvalidEndpointFormat = 1706,
  kRpcInvalidNetAddr = 1707,
  kRpcUnknownInterface = 1717,
  kRpcServerUnavailable = 1722,
  kRpcCallFailed = 1726,
  kRpcProtocolError = 1728,
  kRpcBadStubData = 1783,
  // Fault statuses of the connection-oriented protocol.
  kFaultOpRangeError = 0x1C010002,
  kFaultUnknownInterface = 0x1C010003,
  kFaultProtocolError = 0x1C01000B,
  kFaultRemoteNoMemory = 0x1C00001B,
  kFaultStubData = 0x000006F7,
};

class RpcException : public std::runtime_error {
 public:
  RpcException(std::uint32_t status, const std::string& what)
      : std::runtime_error(what), status_(status) {}
  std::uint32_t Status() const { return status_; }

 private:
  std::uint32_t status_;
};

// What a server's procedure throws to answer with a fault PDU.
class RpcFault : public std::runtime_error {
 public:
  explicit RpcFault(std::uint32_t status) : std::runtime_error("fault"), status_(status) {}
  std::uint32_t Status() const { return status_; }

 private:
  std::uint32_t status_;
};

}  // namespace platform::rpc
