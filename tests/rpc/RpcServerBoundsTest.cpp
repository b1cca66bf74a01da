// What peers can make the runtime's server hold, over real sockets: silent
// and half-sent connections beside a client that must still get through,
// the bounds that close them, fragments longer than negotiated, and a
// client that rests past the server's idle bound.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/services/RpcBinding.h"
#include "platform/services/RpcClient.h"
#include "platform/services/RpcException.h"
#include "platform/services/RpcServer.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform::rpc;
using Clock = std::chrono::steady_clock;

const SyntaxId kEcho{*Uuid::Parse("0c1e4a52-9d8f-4e33-a1f0-6b2c5d7e8f90"), 1, 0};

class EchoDispatcher : public RpcDispatcher {
 public:
  std::vector<std::uint8_t> Invoke(std::uint16_t, std::span<const std::uint8_t> stub) override {
    return std::vector<std::uint8_t>(stub.rbegin(), stub.rend());
  }
};

// A raw connection, closed with the object.
class Peer {
 public:
  // TCP to the loopback port from source (another 127.x address is another peer).
  static Peer Tcp(std::uint16_t port, const char* source = "127.0.0.1") {
    Peer p(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    EXPECT_EQ(::bind(p.fd_, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(p.fd_, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    return p;
  }
  static Peer Local(const std::string& path) {
    Peer p(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un to{};
    to.sun_family = AF_UNIX;
    std::strncpy(to.sun_path, path.c_str(), sizeof to.sun_path - 1);
    EXPECT_EQ(::connect(p.fd_, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    return p;
  }
  Peer(Peer&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  int fd() const { return fd_; }
  ~Peer() {
    if (fd_ >= 0) ::close(fd_);
  }
  void Send(const std::vector<std::uint8_t>& bytes) const {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // One whole PDU, or what arrived before the server closed (closed) or
  // timeoutMs passed.
  std::vector<std::uint8_t> Read(int timeoutMs, bool* closed) const {
    std::vector<std::uint8_t> got;
    *closed = false;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (got.size() >= kHeaderSize && got.size() >= platform::LoadU16(got.data() + 8)) return got;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return got;
      std::uint8_t byte = 0;
      if (::recv(fd_, &byte, 1, 0) <= 0) {
        *closed = true;
        return got;
      }
      got.push_back(byte);
    }
  }
  bool ClosedWithin(int timeoutMs) const {
    bool closed = false;
    while (!closed && !Read(timeoutMs, &closed).empty()) {
    }
    return closed;
  }

 private:
  explicit Peer(int fd) : fd_(fd) {}
  int fd_;
};

// Polls until done() holds or a generous deadline passes; returns done().
bool Eventually(const std::function<bool()>& done) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (!done() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

std::vector<std::uint8_t> Bind(std::uint32_t callId = 1) {
  BindPdu bind;
  bind.callId = callId;
  bind.contexts.push_back(PresentationContext{0, kEcho, {NdrSyntax()}});
  return EncodeBind(bind);
}

// The first bytes of a PDU whose header announces `length`.
std::vector<std::uint8_t> Announcing(PduType type, std::uint16_t length, std::size_t sent,
                                     std::uint32_t callId = 7) {
  CallFragment f;
  f.callId = callId;
  f.stub.assign(64, 0);
  std::vector<std::uint8_t> pdu = EncodeRequestFragment(f);
  pdu[2] = static_cast<std::uint8_t>(type);
  platform::StoreU16(pdu.data() + 8, length);
  pdu.resize(sent);
  return pdu;
}

RpcBinding Binding(const std::string& text, std::uint16_t port) {
  RpcBinding binding;
  EXPECT_EQ(RpcBindingFromStringBinding(text, &binding), kRpcOk);
  binding.tcpPort = port;
  return binding;
}

class RpcServerBoundsTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1); }
  test_files::TempDir runtime_;
  EchoDispatcher echo_;
};

TEST_F(RpcServerBoundsTest, AClientGetsThroughBesideAHundredIdleAndHalfSentConnections) {
  // The bounds on connections as shipped; the held ones are held for far
  // longer than the client waits, however slow the machine.
  RpcServer::Limits limits;
  limits.idleMs = 10 * 60 * 1000;
  limits.receiveMs = 10 * 60 * 1000;
  RpcServer server(kEcho, echo_, limits);
  const std::uint16_t port = server.ListenTcp(0, true);
  server.ListenLocal("QXRpc");
  server.Start();
  const std::string localPath = LocalEndpointPath("QXRpc");
  struct Case {
    const char* name;
    bool local;
    bool fromManyAddresses;
  } cases[] = {
      {"one TCP address", false, false},
      {"eight TCP addresses", false, true},
      {"local endpoint", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Peer> held;
    for (int i = 0; i < 100; ++i) {
      const std::string source = "127.0.0." + std::to_string(c.fromManyAddresses ? 2 + i % 8 : 1);
      held.push_back(c.local ? Peer::Local(localPath) : Peer::Tcp(port, source.c_str()));
      // Every other one bound and then sent half a request; the rest say nothing.
      if (i % 2 == 1) {
        held.back().Send(Bind());
        held.back().Send(Announcing(PduType::Request, 200, 28));
      }
    }
    // A client that binds and calls at once, several times over, each
    // through a new connection; it gives up long before any held one would
    // be let go.
    RpcClient::Limits quick;
    quick.connectMs = 20 * 1000;
    quick.callMs = 20 * 1000;
    const RpcBinding binding =
        c.local ? Binding("ncalrpc:[QXRpc]", port)
                : Binding("ncacn_np:127.0.0.1[\\\\pipe\\QXRpc]", port);
    for (int attempt = 0; attempt < 5; ++attempt) {
      RpcClient client(binding, kEcho, quick);
      EXPECT_NO_THROW(EXPECT_EQ(client.Call(1, {{1, 2, 3}}), (std::vector<std::uint8_t>{3, 2, 1})))
          << "attempt " << attempt;
    }
    EXPECT_LE(server.ConnectionCount(), 64u);
  }
}

TEST_F(RpcServerBoundsTest, SilentSlowAndHalfSentPeersAreClosed) {
  RpcServer::Limits limits;
  limits.idleMs = 400;
  limits.receiveMs = 300;
  RpcServer server(kEcho, echo_, limits);
  const std::uint16_t port = server.ListenTcp(0, true);
  server.Start();

  // Silent, bound and silent, half a header, half a PDU, the first of two
  // fragments without the second, and a PDU dribbled a byte at a time.
  const Peer silent = Peer::Tcp(port);
  const Peer bound = Peer::Tcp(port);
  bound.Send(Bind());
  const Peer halfHeader = Peer::Tcp(port);
  halfHeader.Send(Announcing(PduType::Request, 100, 10));
  const Peer halfPdu = Peer::Tcp(port);
  halfPdu.Send(Bind());
  halfPdu.Send(Announcing(PduType::Request, 100, 28));
  const Peer firstFragment = Peer::Tcp(port);
  firstFragment.Send(Bind());
  CallFragment first;
  first.callId = 2;
  first.flags = kFirstFragment;
  first.stub.assign(16, 1);
  firstFragment.Send(EncodeRequestFragment(first));
  const Peer dribble = Peer::Tcp(port);
  dribble.Send(Bind());
  std::thread dribbling([&] {
    CallFragment whole;
    whole.callId = 3;
    whole.stub.assign(200, 1);
    for (std::uint8_t byte : EncodeRequestFragment(whole)) {
      if (::send(dribble.fd(), &byte, 1, MSG_NOSIGNAL) != 1) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  // Far past the bounds (without them none would close), however slow the machine.
  for (const Peer* p : {&silent, &bound, &halfHeader, &halfPdu, &firstFragment, &dribble}) {
    EXPECT_TRUE(p->ClosedWithin(20000));
  }
  dribbling.join();
  // A peer sees the close before the server's thread marks its connection ended.
  EXPECT_TRUE(Eventually([&] { return server.ConnectionCount() == 0; }));

  // A client that rests past the idle bound (the server has closed its
  // connection) binds afresh and carries on.
  RpcClient client(Binding("ncacn_np:127.0.0.1[\\\\pipe\\QXRpc]", port), kEcho);
  EXPECT_EQ(client.Call(1, {{1, 2}}).size(), 2u);
  std::this_thread::sleep_for(std::chrono::milliseconds(limits.idleMs + 300));
  ASSERT_TRUE(Eventually([&] { return server.ConnectionCount() == 0; }));
  EXPECT_NO_THROW(EXPECT_EQ(client.Call(1, {{1, 2, 3}}).size(), 3u));
}

TEST_F(RpcServerBoundsTest, AFragmentLongerThanNegotiatedIsRefusedOnItsHeader) {
  // A PDU is given a minute here, so a refusal well inside that came on the
  // header, however slow the machine.
  RpcServer::Limits limits;
  limits.receiveMs = 60 * 1000;
  RpcServer server(kEcho, echo_, limits);
  const std::uint16_t port = server.ListenTcp(0, true);
  server.Start();
  constexpr int kAtOnceMs = 20 * 1000;
  struct Case {
    const char* name;
    bool bindFirst;
    PduType type;
    std::uint16_t length;
    PduType answer;  // Request: none, the connection just closes
  } cases[] = {
      {"bind of 65535 bytes", false, PduType::Bind, 65535, PduType::BindNak},
      {"request of 65535 bytes before the bind", false, PduType::Request, 65535, PduType::Fault},
      {"request one byte over, after the bind", true, PduType::Request, kMaxFragment + 1,
       PduType::Fault},
      {"response of 65535 bytes", true, PduType::Response, 65535, PduType::Request},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Peer peer = Peer::Tcp(port);
    bool closed = false;
    if (c.bindFirst) {
      peer.Send(Bind());
      const auto ack = peer.Read(kAtOnceMs, &closed);
      ASSERT_TRUE(DecodeBindAck(ack).has_value());
      EXPECT_EQ(DecodeBindAck(ack)->maxReceive, kMaxFragment);
    }
    peer.Send(Announcing(c.type, c.length, 28, 9));
    const auto answer = peer.Read(kAtOnceMs, &closed);
    EXPECT_TRUE(closed || peer.ClosedWithin(kAtOnceMs));
    if (c.answer == PduType::BindNak) {
      ASSERT_TRUE(DecodeBindNak(answer).has_value());
      EXPECT_EQ(DecodeBindNak(answer)->reason, kRejectLocalLimitExceeded);
    } else if (c.answer == PduType::Fault) {
      ASSERT_TRUE(DecodeFault(answer).has_value());
      EXPECT_EQ(DecodeFault(answer)->callId, 9u);
      EXPECT_EQ(DecodeFault(answer)->status, kFaultProtocolError);
    } else {
      EXPECT_TRUE(answer.empty());
    }
  }
  // A fragment of exactly the negotiated size is served.
  const Peer peer = Peer::Tcp(port);
  peer.Send(Bind());
  bool closed = false;
  ASSERT_TRUE(DecodeBindAck(peer.Read(kAtOnceMs, &closed)).has_value());
  CallFragment full;
  full.callId = 4;
  full.stub.assign(kMaxFragment - kRequestHeaderSize, 5);
  ASSERT_EQ(EncodeRequestFragment(full).size(), kMaxFragment);
  peer.Send(EncodeRequestFragment(full));
  const auto answer = peer.Read(kAtOnceMs, &closed);
  EXPECT_FALSE(closed);
  ASSERT_GE(answer.size(), kRequestHeaderSize);
  EXPECT_EQ(ParseHeader(answer)->type, PduType::Response);
}

}  // namespace
