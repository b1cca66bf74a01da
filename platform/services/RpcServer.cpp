/*
 * Accepts stream connections on its listening sockets and answers the RPC calls that arrive on
 * them. One acceptor thread polls the listeners and the read end of a wake pipe; for a new client
 * it starts a thread that passes PDUs from the socket to an RpcServerAssociation and sends back
 * the answers. The listening calls must come before Start(), because the acceptor copies the
 * listener list once when it begins. The atomic running_ flag ends both loops, and
 * connectionsMutex_ guards the list of connections.
 */
#include "platform/services/RpcServer.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/services/RpcBinding.h"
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

// Owned by the list, while its thread holds a plain pointer to it. The thread must be joined
// before the record is destroyed, since destroying a joinable std::thread ends the process.
struct RpcServer::Connection {
  explicit Connection(int fd) : socket(fd) {}
  RpcSocket socket;
  std::thread thread;
  std::atomic<bool> finished{false};
};

namespace {

// Reads errno, so callers that detect a problem themselves set errno first.
[[noreturn]] void Fail(const std::string& what) {
  throw RpcException(kRpcServerUnavailable, what + ": " + std::strerror(errno));
}

}  // namespace

RpcServer::RpcServer(SyntaxId interface, RpcDispatcher& dispatcher)
    : interface_(interface), dispatcher_(std::make_unique<LockedDispatcher>(dispatcher)) {
  if (::pipe2(wake_, O_CLOEXEC) != 0) Fail("pipe");
}

RpcServer::~RpcServer() {
  Stop();
  for (int fd : listeners_) ::close(fd);
  if (!localPath_.empty()) ::unlink(localPath_.c_str());
  ::close(wake_[0]);
  ::close(wake_[1]);
}

std::uint16_t RpcServer::ListenTcp(std::uint16_t port, bool loopbackOnly) {
  const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
      ::listen(fd, 16) != 0) {
    ::close(fd);
    Fail("cannot listen on TCP port " + std::to_string(port));
  }
  // Reads the bound address back, because with port 0 the kernel has picked the number.
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  listeners_.push_back(fd);
  return ntohs(address.sin6_port);
}

void RpcServer::ListenLocal(std::string_view endpoint) {
  const std::string folder = LocalEndpointFolder();
  ::mkdir(folder.c_str(), 0700);
  // The result of mkdir is ignored because the folder may exist already, so what is there now is
  // checked. lstat does not follow a symbolic link, and a group or other permission bit refuses
  // the folder: 0750 & 077 is 050.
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
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail("socket");
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0) {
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
  // exchange lets one caller through, so the destructor's call after an explicit Stop() does
  // nothing.
  if (!running_.exchange(false)) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
  acceptor_.join();
  // With the acceptor joined, nothing adds to the list any more. Shutting down every socket before
  // the first join lets the blocked threads end side by side.
  std::list<std::unique_ptr<Connection>> connections;
  {
    std::lock_guard lock(connectionsMutex_);
    connections.swap(connections_);
  }
  for (auto& c : connections) c->socket.Shutdown();
  for (auto& c : connections) c->thread.join();
  // Removes the wake byte so that a later Start() does not end at once. One byte is less than a
  // full buffer, so the loop stops before a read could block.
  char drain[16];
  while (::read(wake_[0], drain, sizeof drain) == static_cast<ssize_t>(sizeof drain)) {
  }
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
    // A poll interrupted by a signal leaves revents unwritten and the pass goes on, so old values
    // must not remain.
    for (auto& p : fds) p.revents = 0;
    if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
    if (fds[0].revents != 0) break;
    ReapFinished();
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      const int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(connectionsMutex_);
      // Over the limit a client is accepted and closed at once; left in the queue, it would keep
      // the listener readable and make poll return without a pause.
      if (connections_.size() >= static_cast<std::size_t>(kMaxConnections)) {
        ::close(fd);
        continue;
      }
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      connections_.push_back(std::make_unique<Connection>(fd));
      Connection* connection = connections_.back().get();
      connection->thread = std::thread([this, connection] { Serve(connection); });
    }
  }
}

void RpcServer::Serve(Connection* connection) {
  RpcServerAssociation association(interface_, *dispatcher_, "");
  try {
    while (running_ && !association.Closed()) {
      const std::vector<std::uint8_t> pdu = connection->socket.ReceivePdu(kIdleMs);
      // The answers to a PDU are sent before Closed() is looked at, so a peer still gets the fault
      // or bind_nak that ends its connection.
      for (const auto& answer : association.Receive(pdu)) {
        connection->socket.Send(answer, 30000);
      }
    }
  } catch (const RpcException&) {
    // The peer went away or broke the protocol: the connection ends.
  } catch (const std::bad_alloc&) {
  }
  connection->finished = true;
}

}  // namespace platform::rpc
