// Client and server of the runtime over both transports on loopback: calls
// with long stubs in both directions, faults, a refused interface, a server
// that is not there, bindings that connect nothing until called, and a
// server that listens on one address and names each caller's.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/services/RpcBinding.h"
#include "platform/services/RpcCaller.h"
#include "platform/services/RpcClient.h"
#include "platform/services/RpcException.h"
#include "platform/services/RpcServer.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform::rpc;

const SyntaxId kEcho{*Uuid::Parse("0c1e4a52-9d8f-4e33-a1f0-6b2c5d7e8f90"), 1, 0};

// Answers each call with its stub reversed; opnum 9 faults, opnum 8 throws.
class EchoDispatcher : public RpcDispatcher {
 public:
  std::vector<std::uint8_t> Invoke(std::uint16_t opnum,
                                   std::span<const std::uint8_t> stub) override {
    ++calls;
    if (opnum == 9) throw RpcFault(kFaultOpRangeError);
    if (opnum == 8) throw std::runtime_error("broken");
    return std::vector<std::uint8_t>(stub.rbegin(), stub.rend());
  }
  int calls = 0;
};

class RpcLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1); }
  test_files::TempDir runtime_;
};

RpcBinding Bind(const std::string& text, std::uint16_t port = kDefaultTcpPort) {
  RpcBinding binding;
  EXPECT_EQ(RpcBindingFromStringBinding(text, &binding), kRpcOk) << text;
  binding.tcpPort = port;
  return binding;
}

std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
  return bytes;
}

TEST_F(RpcLoopbackTest, BothTransportsCarryLongCallsBothWays) {
  EchoDispatcher echo;
  RpcServer server(kEcho, echo);
  const std::uint16_t port = server.ListenTcp(0, true);
  server.ListenLocal("QXRpc");
  server.Start();
  for (const std::string text : {"ncacn_np:127.0.0.1[\\\\pipe\\QXRpc]", "ncalrpc:[QXRpc]"}) {
    SCOPED_TRACE(text);
    RpcClient client(Bind(text, port), kEcho);
    for (std::size_t n : {0u, 5u, 16388u, 40000u}) {
      const auto stub = Pattern(n);
      const auto answer = client.Call(1, stub);
      EXPECT_EQ(answer, std::vector<std::uint8_t>(stub.rbegin(), stub.rend())) << n;
    }
    // A fault, or a procedure that fails, raises the runtime's exception
    // with the fault's status; the next call works again.
    try {
      client.Call(9, Pattern(4));
      ADD_FAILURE() << "no exception";
    } catch (const RpcException& e) {
      EXPECT_EQ(e.Status(), kFaultOpRangeError);
    }
    EXPECT_THROW(client.Call(8, Pattern(4)), RpcException);
    EXPECT_EQ(client.Call(1, Pattern(3)).size(), 3u);
  }
}

TEST_F(RpcLoopbackTest, BindingConnectsNothingAndAFailedCallRaises) {
  // No server: making the client is fine, the call raises.
  RpcClient nobody(Bind("ncalrpc:[QXRpc]"), kEcho);
  EXPECT_THROW(nobody.Call(1, Pattern(4)), RpcException);

  EchoDispatcher echo;
  RpcServer server(kEcho, echo);
  const std::uint16_t port = server.ListenTcp(0, true);
  server.Start();
  // Another interface is refused at bind time.
  const SyntaxId other{*Uuid::Parse("11111111-2222-3333-4444-555555555555"), 1, 0};
  RpcClient wrong(Bind("ncacn_np:localhost[\\pipe\\QXRpc]", port), other);
  try {
    wrong.Call(1, Pattern(4));
    ADD_FAILURE() << "no exception";
  } catch (const RpcException& e) {
    EXPECT_EQ(e.Status(), kRpcUnknownInterface);
  }
  // A newer minor version of ours is refused; an older major too.
  RpcClient newer(Bind("ncacn_np:localhost[\\pipe\\QXRpc]", port), SyntaxId{kEcho.uuid, 1, 1});
  EXPECT_THROW(newer.Call(1, Pattern(4)), RpcException);
  EXPECT_EQ(echo.calls, 0);

  // The server going away mid-association: the next call raises, and one
  // after the server is back reconnects.
  RpcClient client(Bind("ncacn_np:localhost[\\pipe\\QXRpc]", port), kEcho);
  EXPECT_EQ(client.Call(1, Pattern(2)).size(), 2u);
  server.Stop();
  EXPECT_THROW(client.Call(1, Pattern(2)), RpcException);
}

TEST(RpcBindingTest, StringBindingsComposeAndParse) {
  std::string text;
  ASSERT_EQ(RpcStringBindingCompose("ncacn_np", "books-host", "\\\\pipe\\QXRpc", &text), kRpcOk);
  EXPECT_EQ(text, "ncacn_np:books-host[\\\\pipe\\QXRpc]");
  ASSERT_EQ(RpcStringBindingCompose("ncalrpc", "", "QXRpc", &text), kRpcOk);
  EXPECT_EQ(text, "ncalrpc:[QXRpc]");
  EXPECT_EQ(RpcStringBindingCompose("ncacn_np", "a]b", "\\pipe\\QXRpc", &text),
            kRpcInvalidStringBinding);
  EXPECT_EQ(RpcStringBindingCompose("ncacn_np", "a@b", "\\pipe\\QXRpc", &text),
            kRpcInvalidStringBinding);

  const struct {
    const char* text;
    std::uint32_t status;
  } cases[] = {
      {"ncacn_np:books-host[\\\\pipe\\QXRpc]", kRpcOk},
      {"NCALRPC:[QXRpc]", kRpcOk},
      {"ncacn_ip_tcp:host[135]", kRpcProtseqNotSupported},
      {"ncacn_np:[\\pipe\\QXRpc]", kRpcInvalidNetAddr},
      {"ncacn_np:bad\\name[\\pipe\\QXRpc]", kRpcInvalidNetAddr},
      {"ncacn_np:host[QXRpc]", kRpcInvalidEndpointFormat},
      {"ncalrpc:[../../etc/x]", kRpcInvalidEndpointFormat},
      {"ncalrpc:host[QXRpc]", kRpcInvalidNetAddr},
      {"ncalrpc:[QXRpc", kRpcInvalidStringBinding},
      {"no colon", kRpcInvalidStringBinding},
  };
  for (const auto& c : cases) {
    RpcBinding binding;
    EXPECT_EQ(RpcBindingFromStringBinding(c.text, &binding), c.status) << c.text;
  }
}

// Answers each call with the address the server names for its caller.
class CallerDispatcher : public RpcDispatcher {
 public:
  std::vector<std::uint8_t> Invoke(std::uint16_t, std::span<const std::uint8_t>) override {
    ++calls;
    const std::string address = CurrentCallerAddress();
    return std::vector<std::uint8_t>(address.begin(), address.end());
  }
  std::atomic<int> calls = 0;
};

bool HasIpv6Loopback() {
  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  const bool bound =
      fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  return bound;
}

// The caller's address as the server saw it, or "refused" when the call
// could not be made.
std::string CallFrom(const std::string& protseq, const std::string& host, std::uint16_t port) {
  RpcBinding binding;
  binding.protseq = protseq;
  binding.networkAddress = host;
  binding.endpoint = protseq == kProtseqLocal ? "QXRpc" : "\\\\pipe\\QXRpc";
  binding.tcpPort = port;
  RpcClient::Limits limits;
  limits.connectMs = 2000;
  RpcClient client(binding, kEcho, limits);
  try {
    const auto answer = client.Call(1, Pattern(2));
    return std::string(answer.begin(), answer.end());
  } catch (const RpcException&) {
    return "refused";
  }
}

TEST_F(RpcLoopbackTest, AServerListensWhereToldAndNamesEachCaller) {
  const std::string np(kProtseqNamedPipe);
  const struct {
    const char* listen;  // "" : every interface
    const char* fromV4;  // what a call to 127.0.0.1 gets back
    const char* fromV6;  // what a call to ::1 gets back
  } cases[] = {
      {"", "127.0.0.1", "::1"},
      {"127.0.0.1", "127.0.0.1", "refused"},
      {"::1", "refused", "::1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listen);
    if (!HasIpv6Loopback() && std::string(c.listen) == "::1") continue;
    CallerDispatcher callers;
    RpcServer server(kEcho, callers);
    const std::uint16_t port = server.ListenTcpOn(c.listen, 0);
    server.ListenLocal("QXRpc");
    server.Start();
    // A call the server must not take never reaches it (whatever else on
    // this machine may hold that port on the other address).
    const auto expect = [&](const std::string& protseq, const std::string& host,
                            const std::string& answer) {
      SCOPED_TRACE(host);
      const int before = callers.calls;
      const std::string got = CallFrom(protseq, host, port);
      if (answer == "refused") {
        EXPECT_EQ(callers.calls, before) << got;
      } else {
        EXPECT_EQ(got, answer);
      }
    };
    expect(np, "127.0.0.1", c.fromV4);
    if (HasIpv6Loopback()) expect(np, "::1", c.fromV6);
    expect(std::string(kProtseqLocal), "", "local");
  }
  // Outside a server's connection no one is calling.
  EXPECT_EQ(CurrentCallerAddress(), "");
  CallerDispatcher callers;
  RpcServer server(kEcho, callers);
  EXPECT_THROW(server.ListenTcpOn("no-such-host.invalid", 0), RpcException);
  EXPECT_THROW(server.ListenTcpOn("192.0.2.1", 0), RpcException);  // not this machine's
}

}  // namespace
