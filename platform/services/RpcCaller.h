#pragma once
// Who is calling: the server serves each connection on a thread of its own
// and names the connection's peer for the calls it serves there, so that a
// procedure can say where a request came from (the activity list shows it).

#include <string>

namespace platform::rpc {

// The address of the client whose call this thread serves: "192.0.2.7",
// "2001:db8::5" (an IPv4 peer of a dual-stack socket in its IPv4 form),
// "local" for the local endpoint; empty outside a server's connection.
std::string CurrentCallerAddress();

// The peer of a connected socket as CurrentCallerAddress gives it.
std::string PeerAddressText(int fd);

// While it lives, the calls served on this thread come from `address`.
class CallerAddressScope {
 public:
  explicit CallerAddressScope(std::string address);
  ~CallerAddressScope();
  CallerAddressScope(const CallerAddressScope&) = delete;
  CallerAddressScope& operator=(const CallerAddressScope&) = delete;

 private:
  std::string previous_;
};

}  // namespace platform::rpc
