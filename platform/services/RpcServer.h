#pragma once
// A server of one interface on TCP and/or a local (Unix-domain) endpoint.
// Each connection runs on a thread of its own; the dispatcher is called
// under one lock, so requests of all clients are served one at a time.
// Stop() closes the endpoints, ends every connection and joins the threads.
//
// What a peer can hold is bounded, so that silent or slow peers cannot lock
// others out: a PDU (and a request's fragments together) must arrive whole
// within receiveMs of its first byte, an association that sends nothing for
// idleMs is closed, an answer not taken within sendMs ends the connection,
// and a new connection always finds room: when its peer address already
// holds maxConnectionsPerPeer, or the table holds maxConnections, the
// longest-idle connection (of that peer, or of all) gives way. Only when
// every candidate is in the middle of a call is the newcomer turned away.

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
  struct Limits {
    int maxConnections = 64;
    int maxConnectionsPerPeer = 16;  // local endpoint peers count as one
    int idleMs = 60 * 1000;
    int receiveMs = 5 * 1000;
    int sendMs = 10 * 1000;
  };

  RpcServer(SyntaxId interface, RpcDispatcher& dispatcher);
  RpcServer(SyntaxId interface, RpcDispatcher& dispatcher, Limits limits);
  ~RpcServer();
  RpcServer(const RpcServer&) = delete;
  RpcServer& operator=(const RpcServer&) = delete;

  // Listens on a TCP port (0 = any free port) and returns the port; loopback
  // only when asked. Throws RpcException when the port cannot be had.
  std::uint16_t ListenTcp(std::uint16_t port, bool loopbackOnly = false);
  // Listens on a TCP port of one address only (a numeric address or a name;
  // empty: every interface, as above).
  std::uint16_t ListenTcpOn(std::string_view address, std::uint16_t port);
  // Listens on the local endpoint (its folder made private to the user; a
  // stale socket left by a server that ended is replaced, a live one is not).
  void ListenLocal(std::string_view endpoint);

  void Start();
  void Stop();
  bool Running() const { return running_; }
  // Connections open now (for tests).
  std::size_t ConnectionCount();

 private:
  class LockedDispatcher;
  struct Connection;

  void AcceptLoop();
  void Admit(int fd, std::string peer);
  void Serve(Connection* connection);
  void ReapFinished();
  void CloseEndpoints();

  SyntaxId interface_;
  Limits limits_;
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
