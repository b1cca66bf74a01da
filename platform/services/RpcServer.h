#pragma once
// A server of one interface on TCP and/or a local (Unix-domain) endpoint.
// Each connection runs on a thread of its own; the dispatcher is called
// under one lock, so requests of all clients are served one at a time.
// Stop() closes the endpoints, ends every connection and joins the threads.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/services/RpcDispatcher.h"
#include "platform/services/RpcPdu.h"

namespace platform::rpc {

class RpcServer {
 public:
  static constexpr int kMaxConnections = 64;
  // A connection that sends nothing for this long is dropped.
  static constexpr int kIdleMs = 10 * 60 * 1000;

  RpcServer(SyntaxId interface, RpcDispatcher& dispatcher);
  ~RpcServer();
  RpcServer(const RpcServer&) = delete;
  RpcServer& operator=(const RpcServer&) = delete;

  // Listens on a TCP port (0 = any free port) and returns the port; loopback
  // only when asked. Throws RpcException when the port cannot be had.
  std::uint16_t ListenTcp(std::uint16_t port, bool loopbackOnly = false);
  // Listens on the local endpoint (its folder made private to the user; a
  // stale socket left by a server that ended is replaced, a live one is not).
  void ListenLocal(std::string_view endpoint);

  void Start();
  void Stop();
  bool Running() const { return running_; }

 private:
  class LockedDispatcher;
  struct Connection;

  void AcceptLoop();
  void Serve(Connection* connection);
  void ReapFinished();

  SyntaxId interface_;
  std::unique_ptr<LockedDispatcher> dispatcher_;
  std::vector<int> listeners_;
  std::string localPath_;
  int wake_[2] = {-1, -1};
  std::atomic<bool> running_{false};
  std::thread acceptor_;
  std::mutex connectionsMutex_;
  std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace platform::rpc
