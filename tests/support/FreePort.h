#pragma once
// A TCP port for a server that a test starts, given by the system (a fixed
// or guessed port would meet other tests running at once). The port stays
// bound here, never listened on, until the test program ends: the system
// hands it to no other bind of port 0 and to no outgoing connection in the
// meantime, while a server that sets SO_REUSEADDR, as ours does, can still
// listen on it.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test_net {

inline int FreePort() {
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool v6 = fd >= 0;
  if (!v6) fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  int zero = 0;
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (v6) {
    // Both families: every listening address of the port is held.
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    reinterpret_cast<sockaddr_in6&>(address).sin6_family = AF_INET6;
  } else {
    reinterpret_cast<sockaddr_in&>(address).sin_family = AF_INET;
  }
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address),
             v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                    : reinterpret_cast<sockaddr_in&>(address).sin_port);
  if (port == 0) ::close(fd);
  return port;  // fd is left open on purpose
}

}  // namespace test_net
