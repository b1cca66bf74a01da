#pragma once
// How a server name becomes the process's binding to a server: "local" (in
// any case) over the local endpoint, any other name over TCP to that name
// on the port of the settings key "Server Port".

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/services/RpcBinding.h"

namespace network {

// The port of the settings (the runtime's default when the key is absent or
// out of range).
std::uint16_t ServerTcpPort();
// The address the server listens on, from the settings key "Server Listen
// Address": empty (the key absent or blank) for every interface.
std::string ServerListenAddress();

bool IsLocalServerName(std::string_view serverName);

// The two steps of a bind, each with its own failure: composing the string
// binding, then making the binding from it. Both return 0 or the status.
std::uint32_t RpcComposeBinding(std::string_view serverName, std::string* stringBinding);
std::uint32_t RpcBindServer(std::string_view stringBinding, std::uint16_t tcpPort,
                            platform::rpc::RpcBinding* binding);

}  // namespace network
