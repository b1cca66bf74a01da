/*
 * Opens stream connections and moves whole PDUs over them, using poll before each transfer so that
 * a silent peer can be given up on. Connect picks the transport from the binding's protocol
 * sequence and wraps the connected descriptor in an RpcSocket, which owns and closes it.
 * ReceivePdu reads the fixed-size header first, learns the full length from it and then reads the
 * remainder, both through ReceiveExactly. Errors of the system calls become RpcException through
 * Fail.
 */
#include "platform/services/RpcSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/LittleEndian.h"
#include "platform/services/RpcException.h"
#include "platform/services/RpcPdu.h"

namespace platform::rpc {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw RpcException(kRpcServerUnavailable, what);
}

// Waits until fd is ready for events; false on time-out.
bool WaitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    const int r = ::poll(&p, 1, timeoutMs);
    // Errors and hang-ups count as ready too; the send, recv or SO_ERROR query that follows
    // reports them.
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// A non-blocking connect finished within the time, then back to blocking.
bool ConnectWithin(int fd, const sockaddr* address, socklen_t length, int timeoutMs) {
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int r = ::connect(fd, address, length);
  if (r != 0 && errno == EINPROGRESS) {
    // The descriptor is still non-blocking on this return, so a caller must close it after a
    // failure, as both callers do.
    if (!WaitFor(fd, POLLOUT, timeoutMs)) return false;
    int error = 0;
    socklen_t size = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
    // Being writable only means the attempt has ended. SO_ERROR tells how: 0 for connected, or a
    // code such as ECONNREFUSED.
    r = error == 0 ? 0 : -1;
    errno = error;
  }
  // The fcntl below may overwrite errno, which ConnectLocal reads to tell a full backlog from a
  // missing server.
  const int why = errno;
  ::fcntl(fd, F_SETFL, flags);
  errno = why;
  return r == 0;
}

int ConnectTcp(const RpcBinding& binding, int timeoutMs) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(binding.tcpPort);
  if (::getaddrinfo(binding.networkAddress.c_str(), port.c_str(), &hints, &found) != 0) {
    Fail("unknown server " + binding.networkAddress);
  }
  int fd = -1;
  // A name can resolve to several IPv4 and IPv6 addresses; they are tried in the resolver's order
  // until one connects.
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (!ConnectWithin(fd, a->ai_addr, a->ai_addrlen, timeoutMs)) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) Fail("cannot reach " + binding.networkAddress);
  // Without TCP_NODELAY a small PDU could be held back until earlier data is acknowledged, slowing
  // each call.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

int ConnectLocal(const RpcBinding& binding, int timeoutMs) {
  const std::string path = LocalEndpointPath(binding.endpoint);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equality is refused too, because the terminating zero needs a byte: with a sun_path of 108
  // bytes the longest path is 107.
  if (path.size() >= sizeof address.sun_path) Fail("local endpoint path too long");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // A full backlog refuses at once (EAGAIN) rather than waiting: try again
  // until the time is up.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) Fail("no socket");
    if (ConnectWithin(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address, timeoutMs))
      return fd;
    // Read errno before close can change it.
    const bool busy = errno == EAGAIN;
    ::close(fd);
    if (!busy || std::chrono::steady_clock::now() >= end) Fail("no local server at " + path);
    ::poll(nullptr, 0, 10);
  }
}

}  // namespace

RpcSocket RpcSocket::Connect(const RpcBinding& binding, int timeoutMs) {
  if (binding.protseq == kProtseqLocal) return RpcSocket(ConnectLocal(binding, timeoutMs));
  // A named-pipe binding is carried over TCP, to the binding's networkAddress and tcpPort.
  if (binding.protseq == kProtseqNamedPipe) return RpcSocket(ConnectTcp(binding, timeoutMs));
  throw RpcException(kRpcProtseqNotSupported, "protocol sequence not supported");
}

RpcSocket::~RpcSocket() {
  if (fd_ >= 0) ::close(fd_);
}

RpcSocket& RpcSocket::operator=(RpcSocket&& other) noexcept {
  // Without this test a self-move would close the descriptor and then lose it.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

// The descriptor is shut down but not closed, so its number cannot be reused for another file
// while a blocked thread still holds it.
void RpcSocket::Shutdown() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void RpcSocket::Send(std::span<const std::uint8_t> bytes, int timeoutMs) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (!WaitFor(fd_, POLLOUT, timeoutMs)) Fail("send timed out");
    // send may take only part of the bytes, hence the offset and the loop. MSG_NOSIGNAL turns a
    // vanished peer into an error return instead of a SIGPIPE that would by default end the
    // process.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("connection broken");
    sent += static_cast<std::size_t>(n);
  }
}

void RpcSocket::ReceiveExactly(std::uint8_t* to, std::size_t n, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers all n bytes, so a peer that trickles single bytes cannot renew its time.
  // The value is not used when timeoutMs is negative.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  std::size_t got = 0;
  while (got < n) {
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left < 0 ? 0 : static_cast<int>(left);
    }
    if (!WaitFor(fd_, POLLIN, wait)) Fail("receive timed out");
    const ssize_t r = ::recv(fd_, to + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    // A result of 0 is the peer's orderly close, which is a failure here because bytes are still
    // owed.
    if (r <= 0) Fail("connection closed");
    got += static_cast<std::size_t>(r);
  }
}

std::vector<std::uint8_t> RpcSocket::ReceivePdu(int timeoutMs, std::size_t maxLength) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::vector<std::uint8_t> pdu(kHeaderSize);
  ReceiveExactly(pdu.data(), kHeaderSize, timeoutMs);
  const auto header = ParseHeader(pdu);
  if (!header) throw RpcException(kRpcProtocolError, "bad PDU header");
  // The caller recognises this case by a PDU shorter than its header announces. The body stays
  // unread in the stream, so the connection cannot be used for further PDUs.
  if (header->fragmentLength > maxLength) return pdu;
  int left = timeoutMs;
  if (timeoutMs >= 0) {
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // The body gets only what the header left over: with 5000 ms allowed and 1200 spent, 3800
    // remain. The floor of 0 matters because a negative value would mean waiting without limit.
    left = spent >= timeoutMs ? 0 : timeoutMs - static_cast<int>(spent);
  }
  pdu.resize(header->fragmentLength);
  ReceiveExactly(pdu.data() + kHeaderSize, pdu.size() - kHeaderSize, left);
  return pdu;
}

bool RpcSocket::WaitReadable(int timeoutMs) {
  return WaitFor(fd_, POLLIN, timeoutMs);
}

}  // namespace platform::rpc
