#include "platform/services/RpcServer.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "platform/services/RpcBinding.h"
#include "platform/services/RpcCaller.h"
#include "platform/services/RpcException.h"
#include "platform/services/RpcServerAssociation.h"
#include "platform/services/RpcSocket.h"

namespace platform::rpc {

// One instance serves the associations of all connections. It only refers to the inner dispatcher,
// which must therefore outlive the server.
class RpcServer::LockedDispatcher : public RpcDispatcher {
 public:
  explicit LockedDispatcher(RpcDispatcher& inner) : inner_(inner) {}
  std::vector<std::uint8_t> Invoke(std::uint16_t opnum,
                                   std::span<const std::uint8_t> stub) override {
    std::lock_guard lock(mutex_);
    return inner_.Invoke(opnum, stub);
  }

 private:
  RpcDispatcher& inner_;
  std::mutex mutex_;
};

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowTicks() {
  return Clock::now().time_since_epoch().count();
}

int MsUntil(Clock::time_point when) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// The address a connection comes from, as bytes: all local endpoint peers
// are one.
std::string PeerOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
    return std::string(reinterpret_cast<const char*>(a.s6_addr), sizeof a.s6_addr);
  }
  if (address.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(address).sin_addr;
    return std::string(reinterpret_cast<const char*>(&a.s_addr), sizeof a.s_addr);
  }
  return "local";
}

}  // namespace

struct RpcServer::Connection {
  Connection(int fd, std::string peerAddress) : socket(fd), peer(std::move(peerAddress)) {}
  RpcSocket socket;
  const std::string peer;
  std::thread thread;
  // When it last received a whole PDU or sent its answers (steady clock).
  std::atomic<std::int64_t> lastActivity{NowTicks()};
  std::atomic<bool> dispatching{false};
  std::atomic<bool> closing{false};  // made to give way
  std::atomic<bool> finished{false};
};

namespace {

// Reads errno, so callers that detect a problem themselves set errno first.
[[noreturn]] void Fail(const std::string& what) {
  throw RpcException(kRpcServerUnavailable, what + ": " + std::strerror(errno));
}

}  // namespace

RpcServer::RpcServer(SyntaxId interface, RpcDispatcher& dispatcher)
    : RpcServer(interface, dispatcher, Limits{}) {}

RpcServer::RpcServer(SyntaxId interface, RpcDispatcher& dispatcher, Limits limits)
    : interface_(interface),
      limits_(limits),
      dispatcher_(std::make_unique<LockedDispatcher>(dispatcher)) {
  if (::pipe2(wake_, O_CLOEXEC) != 0) Fail("pipe");
}

RpcServer::~RpcServer() {
  Stop();
  CloseEndpoints();
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::uint16_t RpcServer::ListenTcp(std::uint16_t port, bool loopbackOnly) {
  const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) Fail("socket");
  int zero = 0;
  int one = 1;
  ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(port);
  if (loopbackOnly) {
    // The IPv4 loopback as a mapped address, so "127.0.0.1" and "localhost" both reach it.
    address.sin6_addr.s6_addr[10] = 0xff;
    address.sin6_addr.s6_addr[11] = 0xff;
    address.sin6_addr.s6_addr[12] = 127;
    address.sin6_addr.s6_addr[15] = 1;
  } else {
    address.sin6_addr = in6addr_any;
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 64) != 0) {
    ::close(fd);
    Fail("cannot listen on TCP port " + std::to_string(port));
  }
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  listeners_.push_back(fd);
  return ntohs(address.sin6_port);
}

std::uint16_t RpcServer::ListenTcpOn(std::string_view address, std::uint16_t port) {
  if (address.empty()) return ListenTcp(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string host(address);
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    errno = EADDRNOTAVAIL;
    Fail("cannot listen on " + host);
  }
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    ::freeaddrinfo(found);
    Fail("socket");
  }
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const bool bound = ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, 64) == 0;
  ::freeaddrinfo(found);
  if (!bound) {
    const int error = errno;
    ::close(fd);
    errno = error;
    Fail("cannot listen on " + host + " port " + std::to_string(port));
  }
  sockaddr_storage local{};
  socklen_t size = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
  listeners_.push_back(fd);
  return local.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in&>(local).sin_port)
                                    : ntohs(reinterpret_cast<sockaddr_in6&>(local).sin6_port);
}

void RpcServer::ListenLocal(std::string_view endpoint) {
  const std::string folder = LocalEndpointFolder();
  ::mkdir(folder.c_str(), 0700);
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0) {
    errno = EACCES;
    Fail("local endpoint folder " + folder + " is not private");
  }
  const std::string path = LocalEndpointPath(endpoint);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    Fail("local endpoint");
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // A socket file nobody answers on is left over from a server that ended.
  {
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool live = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    if (live) {
      errno = EADDRINUSE;
      Fail("local endpoint " + path + " is served already");
    }
    ::unlink(path.c_str());
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) Fail("socket");
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 64) != 0) {
    ::close(fd);
    Fail("cannot listen on " + path);
  }
  listeners_.push_back(fd);
  localPath_ = path;
}

void RpcServer::Start() {
  if (running_) return;
  running_ = true;
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

void RpcServer::Stop() {
  if (!running_.exchange(false)) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
  acceptor_.join();
  // Nobody is left waiting in a backlog that no one will accept.
  CloseEndpoints();
  std::list<std::unique_ptr<Connection>> connections;
  {
    std::lock_guard lock(connectionsMutex_);
    connections.swap(connections_);
  }
  for (auto& c : connections) c->socket.Shutdown();
  for (auto& c : connections) c->thread.join();
  char drain[16];
  while (::read(wake_[0], drain, sizeof drain) == static_cast<ssize_t>(sizeof drain)) {
  }
}

void RpcServer::CloseEndpoints() {
  for (int fd : listeners_) ::close(fd);
  listeners_.clear();
  if (!localPath_.empty()) ::unlink(localPath_.c_str());
  localPath_.clear();
}

// Moves finished connections out under the lock and joins them after releasing it. The flag is the
// last thing Serve sets, so a join is short; the sockets close when the local list goes.
void RpcServer::ReapFinished() {
  std::list<std::unique_ptr<Connection>> done;
  {
    std::lock_guard lock(connectionsMutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if ((*it)->finished) {
        done.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : done) c->thread.join();
}

void RpcServer::AcceptLoop() {
  std::vector<pollfd> fds;
  fds.push_back({wake_[0], POLLIN, 0});
  for (int fd : listeners_) fds.push_back({fd, POLLIN, 0});
  while (running_) {
    for (auto& p : fds) p.revents = 0;
    if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;
    ReapFinished();
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      // Every connection waiting now (the listeners do not block), so that
      // a burst does not fill the backlog.
      for (;;) {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        const int fd =
            ::accept4(fds[i].fd, reinterpret_cast<sockaddr*>(&address), &size, SOCK_CLOEXEC);
        if (fd < 0) break;
        Admit(fd, PeerOf(address));
      }
    }
  }
}

void RpcServer::Admit(int fd, std::string peer) {
  std::lock_guard lock(connectionsMutex_);
  int open = 0;
  int ofPeer = 0;
  Connection* idlest = nullptr;
  Connection* idlestOfPeer = nullptr;
  for (const auto& c : connections_) {
    if (c->closing || c->finished) continue;
    ++open;
    const bool samePeer = c->peer == peer;
    ofPeer += samePeer;
    if (c->dispatching) continue;
    if (idlest == nullptr || c->lastActivity < idlest->lastActivity) idlest = c.get();
    if (samePeer && (idlestOfPeer == nullptr || c->lastActivity < idlestOfPeer->lastActivity))
      idlestOfPeer = c.get();
  }
  if (ofPeer >= limits_.maxConnectionsPerPeer || open >= limits_.maxConnections) {
    Connection* givesWay = ofPeer >= limits_.maxConnectionsPerPeer ? idlestOfPeer : idlest;
    if (givesWay == nullptr) {
      ::close(fd);
      return;
    }
    givesWay->closing = true;
    givesWay->socket.Shutdown();
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  connections_.push_back(std::make_unique<Connection>(fd, std::move(peer)));
  Connection* connection = connections_.back().get();
  try {
    connection->thread = std::thread([this, connection] { Serve(connection); });
  } catch (const std::system_error&) {
    connections_.pop_back();  // no thread to be had: the newcomer is turned away
  }
}

std::size_t RpcServer::ConnectionCount() {
  std::lock_guard lock(connectionsMutex_);
  return static_cast<std::size_t>(
      std::count_if(connections_.begin(), connections_.end(),
                    [](const auto& c) { return !c->closing && !c->finished; }));
}

void RpcServer::Serve(Connection* connection) {
  RpcServerAssociation association(interface_, *dispatcher_, "");
  RpcSocket& socket = connection->socket;
  const CallerAddressScope caller(PeerAddressText(socket.Fd()));
  Clock::time_point begun;
  try {
    while (running_ && !association.Closed()) {
      int within = limits_.receiveMs;
      if (association.InCall()) {
        // The call's later fragments come within the time of its first.
        within = MsUntil(begun + std::chrono::milliseconds(limits_.receiveMs));
      } else {
        if (!socket.WaitReadable(limits_.idleMs)) break;
        begun = Clock::now();
      }
      const std::vector<std::uint8_t> pdu =
          socket.ReceivePdu(within, RpcServerAssociation::MaxReceiveFragment());
      connection->lastActivity = NowTicks();
      connection->dispatching = true;
      const auto answers = association.Receive(pdu);
      connection->dispatching = false;
      for (const auto& answer : answers) socket.Send(answer, limits_.sendMs);
      connection->lastActivity = NowTicks();
    }
  } catch (const RpcException&) {
    // The peer went away, was too slow or broke the protocol: the connection ends.
  } catch (const std::bad_alloc&) {
  }
  // The peer learns at once, not when the connection is reaped.
  socket.Shutdown();
  connection->dispatching = false;
  connection->finished = true;
}

}  // namespace platform::rpc
