#pragma once
// The one thread of the process that makes remote calls to a server. Workers
// post requests to it and wait for their answer with a time-out; the thread
// serves the requests one at a time in the order they were posted.
//
// Each request is an object of its own, shared by the worker that posted it
// and this thread, and carries its own result: a worker that gave up on a
// request (time-out) never sees that request's late answer, and no later
// request does either. A request given up before the thread reached it is
// not run at all.
//
// The thread keeps the process's binding (the server of the last successful
// bind) and the session opened on it, with the server name and port that
// session belongs to. Numbers from the server are bounded before they size
// anything, and texts from it are terminated (the stubs do that).

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/ServerRpcTypes.h"
#include "platform/MessageBox.h"

namespace network {

class ServerRpcClient;

// The thread messages, numbered as the page posts them.
enum RpcRequest : unsigned {
  WM_RPC_CONNECT = 1025,
  WM_RPC_FILE_COUNT = 1026,
  WM_RPC_FILE_LIST = 1027,
  WM_RPC_FIELDS = 1028,
  WM_RPC_SEARCH = 1029,
  WM_RPC_RETRIEVE = 1030,
  WM_RPC_PING = 1031,
};

// How long a worker waits for each kind of request.
struct RpcTimeouts {
  int ping = 1000;
  int connect = 10000;
  int fileCount = 20000;
  int fileList = 30000;
  int data = 30000;  // fields, search, retrieve
};

// Bounds on what a server may announce.
inline constexpr std::int32_t kMaxServerFiles = 1024;
inline constexpr std::int32_t kMaxStreamBytes = 64 * 1024 * 1024;

// What a request carries in and brings back.
struct RpcCall {
  unsigned request = 0;
  // In.
  std::int32_t fileCount = 0;  // FILE_LIST: the count that FILE_COUNT gave
  std::int32_t byteTotal = 0;  // RETRIEVE: the total that SEARCH gave
  ServerFieldList fields;      // FIELDS
  ServerSearchRequest search;  // SEARCH
  // Out.
  std::int32_t status = 0;
  std::vector<ServerFileInfo> files;  // FILE_LIST
  std::int32_t recordCount = 0;       // SEARCH
  std::vector<std::uint8_t> stream;   // RETRIEVE: the bytes received, at most byteTotal
};

struct RpcClientIdentity {
  std::string userName;      // at most 19 characters
  std::string computerName;  // at most 19 characters
};

// The system's user and computer names, cut to 19 characters.
RpcClientIdentity SystemClientIdentity();

class RpcClientThread {
 public:
  // owner: the page, owner of the binding error boxes.
  RpcClientThread(RpcClientIdentity identity, platform::WindowHandle owner);
  // Ends the thread; a call still running on it is left to finish on its own.
  ~RpcClientThread();
  RpcClientThread(const RpcClientThread&) = delete;
  RpcClientThread& operator=(const RpcClientThread&) = delete;

  // The server that the next WM_RPC_CONNECT binds to, and its TCP port.
  void SetServer(std::string serverName, std::uint16_t tcpPort);
  // A session exists and belongs to the server now set.
  bool HasSessionWithServer() const;
  std::int32_t SessionId() const;
  void ClearSession();

  RpcTimeouts& Timeouts() { return timeouts_; }
  // Held by a search worker from its search to the end of its retrieval:
  // the server keeps one result stream per session, so a second search in
  // between would hand its records to the first.
  std::mutex& SearchMutex() { return searchMutex_; }

  // Every worker waiting now or later gets a failed answer at once (the
  // page is going and waits for its workers).
  void AbandonAll();

  // Posts the call and waits for its own answer up to timeoutMs; on a
  // time-out the call's status is 0 and its late answer is dropped.
  RpcCall CallRpcThread(RpcCall call, int timeoutMs);
  RpcCall CallRpcThread(unsigned request, int timeoutMs);
  // The same with the data time-out.
  RpcCall CallRpcThreadWithData(RpcCall call);

 private:
  struct Pending;
  struct State;
  static void Run(std::shared_ptr<State> state);
  static void Serve(State& state, RpcCall& call);

  std::shared_ptr<State> state_;
  RpcTimeouts timeouts_;
  std::mutex searchMutex_;
};

}  // namespace network
