#pragma once
// A server of the network interface inside the test's process: an in-memory
// host, the server library, an optional misbehaviour (HostileProcedures.h)
// and the runtime's server on the local endpoint and a loopback TCP port.

#include <string>

#include "network/ServerLibrary.h"
#include "network/ServerRpcDispatch.h"
#include "network/ServerRpcTypes.h"
#include "platform/services/RpcServer.h"
#include "tests/network/HostileProcedures.h"
#include "tests/network/TestServerHost.h"

namespace network_test {

struct TestServer {
  explicit TestServer(const std::string& mode = {}, bool local = true,
                      platform::rpc::RpcServer::Limits limits = {})
      : hostile(library, mode), server(network::ServerInterface(), dispatch, limits) {
    if (local) server.ListenLocal(network::kLocalEndpoint);
    port = server.ListenTcp(0, true);
    server.Start();
  }
  TestServerHost host;
  network::ServerLibrary library{host};
  HostileProcedures hostile;
  network::ServerRpcDispatch dispatch{hostile};
  platform::rpc::RpcServer server;
  std::uint16_t port = 0;
};

}  // namespace network_test
