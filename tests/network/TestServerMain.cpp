// A server of the network interface for tests and for trying the import by
// hand: it serves books made from its arguments until its input closes or it
// is told to stop.
//
//   corvella_test_server [--local] [--port N] [--hostile MODE]
//                        [--book TITLE=LAST1,LAST2,...]... [--stream TITLE=BYTES]...
//
// It prints "ready PORT" once it listens. MODE makes it misbehave (see
// HostileProcedures.h).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "network/ServerLibrary.h"
#include "network/ServerRpcDispatch.h"
#include "network/ServerRpcTypes.h"
#include "platform/services/RpcException.h"
#include "platform/services/RpcServer.h"
#include "tests/network/HostileProcedures.h"
#include "tests/network/TestServerHost.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  network_test::TestServerHost host;
  bool local = false;
  int port = -1;
  std::string hostile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string value = i + 1 < argc ? argv[i + 1] : "";
    if (arg == "--local") {
      local = true;
    } else if (arg == "--port" && i + 1 < argc) {
      port = std::atoi(value.c_str());
      ++i;
    } else if (arg == "--hostile" && i + 1 < argc) {
      hostile = value;
      ++i;
    } else if ((arg == "--book" || arg == "--stream") && i + 1 < argc) {
      const std::size_t eq = value.find('=');
      const std::string title = value.substr(0, eq);
      const std::string rest = eq == std::string::npos ? "" : value.substr(eq + 1);
      if (arg == "--stream") {
        host.AddBookOfStreamSize(title, std::strtoul(rest.c_str(), nullptr, 10));
      } else {
        std::vector<test_books::TestRecord> records;
        if (!rest.empty()) {
          for (const std::string& last : Split(rest, ','))
            records.push_back({{1, "Ann"}, {3, last}});
        }
        host.AddBook(title, records);
      }
      ++i;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      return 2;
    }
  }

  network::ServerLibrary library(host);
  network_test::HostileProcedures procedures(library, hostile);
  network::ServerRpcDispatch dispatch(procedures);
  try {
    platform::rpc::RpcServer server(network::ServerInterface(), dispatch);
    int bound = 0;
    if (port >= 0) bound = server.ListenTcp(static_cast<std::uint16_t>(port));
    if (local) server.ListenLocal(network::kLocalEndpoint);
    server.Start();
    std::printf("ready %d\n", bound);
    std::fflush(stdout);
    // Runs until its input ends (the test or the user closes it).
    char buffer[256];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
    server.Stop();
  } catch (const platform::rpc::RpcException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
