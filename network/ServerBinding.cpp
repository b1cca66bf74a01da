/*
 * Reads the port and listen address from the settings and turns a server name into a binding in
 * two steps: RpcComposeBinding picks protocol and endpoint and writes the string, then
 * RpcBindServer makes the binding from it and adds the port.
 */
#include "network/ServerBinding.h"

#include <algorithm>

#include "common/Settings.h"
#include "network/ServerRpcTypes.h"
#include "resources/StringTable.h"

namespace network {

std::uint16_t ServerTcpPort() {
  const int port = CSettings().GetInt(StringId::kSettingsSection, StringId::kServerPort,
                                      platform::rpc::kDefaultTcpPort);
  // The range is checked before the cast, which would otherwise turn 65537 into port 1.
  return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port)
                                  : platform::rpc::kDefaultTcpPort;
}

std::string ServerListenAddress() {
  std::string address =
      CSettings().GetText(StringId::kSettingsSection, StringId::kServerListenAddress, "", 255);
  const auto first = address.find_first_not_of(" \t");
  // Blank text leaves here, so the trim below finds a last character to keep.
  if (first == std::string::npos) return {};
  address.erase(0, first);
  address.erase(address.find_last_not_of(" \t") + 1);
  return address;
}

bool IsLocalServerName(std::string_view serverName) {
  constexpr std::string_view kLocal = "local";
  // Setting bit 0x20 maps 'L' (0x4C) to 'l' (0x6C); for these letters no third byte matches.
  return serverName.size() == kLocal.size() &&
         std::equal(serverName.begin(), serverName.end(), kLocal.begin(),
                    [](char a, char b) { return (a | 0x20) == b; });
}

std::uint32_t RpcComposeBinding(std::string_view serverName, std::string* stringBinding) {
  if (IsLocalServerName(serverName)) {
    return platform::rpc::RpcStringBindingCompose(platform::rpc::kProtseqLocal, "", kLocalEndpoint,
                                                  stringBinding);
  }
  return platform::rpc::RpcStringBindingCompose(platform::rpc::kProtseqNamedPipe, serverName,
                                                kPipeEndpoint, stringBinding);
}

std::uint32_t RpcBindServer(std::string_view stringBinding, std::uint16_t tcpPort,
                            platform::rpc::RpcBinding* binding) {
  const std::uint32_t status = platform::rpc::RpcBindingFromStringBinding(stringBinding, binding);
  // The composed string carries no port, so it is set here, and only on a binding that was made.
  if (status == 0) binding->tcpPort = tcpPort;
  return status;
}

}  // namespace network
