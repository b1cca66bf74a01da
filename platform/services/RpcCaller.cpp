#include "platform/services/RpcCaller.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform::rpc {
namespace {

thread_local std::string currentCaller;

}  // namespace

std::string CurrentCallerAddress() {
  return currentCaller;
}

std::string PeerAddressText(int fd) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return "unknown";
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    return ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text) ? text : "unknown";
  }
  if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
      return ::inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text) ? text : "unknown";
    return ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text) ? text : "unknown";
  }
  return "local";
}

CallerAddressScope::CallerAddressScope(std::string address) : previous_(std::move(currentCaller)) {
  currentCaller = std::move(address);
}

CallerAddressScope::~CallerAddressScope() {
  currentCaller = std::move(previous_);
}

}  // namespace platform::rpc
