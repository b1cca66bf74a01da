#pragma once
// String bindings and what they resolve to. "ncacn_np" to a server name goes
// over TCP to that name on a fixed port (a setting, not part of the string);
// "ncalrpc" goes over a Unix-domain socket named after the endpoint in the
// user's runtime folder. Making a binding checks the string and connects
// nothing: the first call connects.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::rpc {

inline constexpr std::string_view kProtseqNamedPipe = "ncacn_np";
inline constexpr std::string_view kProtseqLocal = "ncalrpc";
// The TCP port when the settings name none.
inline constexpr std::uint16_t kDefaultTcpPort = 4745;

struct RpcBinding {
  std::string protseq;
  std::string networkAddress;
  std::string endpoint;
  std::uint16_t tcpPort = kDefaultTcpPort;
};

// "protseq:address[endpoint]" (no object id, no options). Returns 0, or
// kRpcInvalidStringBinding when a part holds a character that would change
// the string's meaning.
std::uint32_t RpcStringBindingCompose(std::string_view protseq, std::string_view networkAddress,
                                      std::string_view endpoint, std::string* binding);

// Parses a string binding: 0 and the binding, or the status of the fault
// (unknown protocol sequence, bad network address or endpoint).
std::uint32_t RpcBindingFromStringBinding(std::string_view text, RpcBinding* binding);

// The folder of local endpoints: $XDG_RUNTIME_DIR/corvella-rpc, or
// /tmp/corvella-rpc-<uid> without a runtime folder.
std::string LocalEndpointFolder();
// The socket path of a local endpoint.
std::string LocalEndpointPath(std::string_view endpoint);

}  // namespace platform::rpc
