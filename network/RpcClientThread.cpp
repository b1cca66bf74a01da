/*
 * Passes calls from many workers through a queue to one detached thread and brings the answers
 * back. CallRpcThread queues a Pending and sleeps; Run takes the front entry, lets Serve make the
 * remote calls on a private copy with the mutex released, then stores the result and wakes the
 * workers. The mutex in State guards the queue, the flags, the Pending entries and the server and
 * session values, while the client object belongs to the thread alone. Requests other than a
 * connect fail until a connect has bound a server.
 */
#include "network/RpcClientThread.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>

#include "network/ServerBinding.h"
#include "network/ServerRpcClient.h"
#include "platform/services/RpcException.h"

namespace network {

using platform::rpc::RpcException;

// Both flags change under the State mutex and are never both set: a worker abandons only what is
// not done, and Run completes only what is not abandoned.
struct RpcClientThread::Pending {
  RpcCall call;
  bool done = false;
  bool abandoned = false;
};

struct RpcClientThread::State {
  // The identity and owner are set before the thread starts and not changed afterwards, so the
  // thread reads them without the mutex.
  RpcClientIdentity identity;
  platform::WindowHandle owner = 0;

  mutable std::mutex mutex;
  std::condition_variable wake;  // the thread: a request came or quit
  std::condition_variable done;  // the workers: a request finished
  std::deque<std::shared_ptr<Pending>> queue;
  // The three flags speak to different waiters: quit ends the thread's loop, closing makes workers
  // give up, and finished tells the destructor that the loop has ended. AbandonAll sets only
  // closing, so the thread keeps running until the destructor sets quit.
  bool quit = false;
  bool closing = false;
  bool finished = false;

  // Guarded by mutex: the server to bind to, and the session's.
  std::string serverName;
  std::uint16_t tcpPort = 0;
  // Zero means no session; the server name and port below count only while this is non-zero.
  std::int32_t sessionId = 0;
  std::string sessionServer;
  std::uint16_t sessionPort = 0;

  // The thread's own: the process's binding.
  std::unique_ptr<ServerRpcClient> client;
};

namespace {

std::string Cut19(std::string text) {
  if (text.size() > 19) text.resize(19);
  return text;
}

// The client number of a session, in the wrap-around of 32 bits.
std::int32_t ClientNumber(std::int32_t sessionId) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sessionId) - 1u);
}

void BindingBox(platform::WindowHandle owner, const char* format, std::uint32_t status) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<int>(status));
  platform::ShowMessageBox(owner, text, "RPC Runtime Error", platform::MessageIcon::Warning);
}

}  // namespace

RpcClientIdentity SystemClientIdentity() {
  RpcClientIdentity identity;
  // A user without a password entry leaves the name empty.
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_name != nullptr) {
    identity.userName = Cut19(user->pw_name);
  }
  // The buffer starts zeroed and its last byte is not offered to gethostname, so even a cut host
  // name is terminated.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) identity.computerName = Cut19(host);
  return identity;
}

RpcClientThread::RpcClientThread(RpcClientIdentity identity, platform::WindowHandle owner)
    : state_(std::make_shared<State>()) {
  // Names are cut here too, because the caller may pass an identity that did not come from
  // SystemClientIdentity.
  state_->identity = {Cut19(identity.userName), Cut19(identity.computerName)};
  state_->owner = owner;
  // The thread gets its own shared_ptr to the state, so a remote call that outlasts this object
  // still has valid state to return to.
  std::thread(Run, state_).detach();
}

void RpcClientThread::AbandonAll() {
  std::lock_guard lock(state_->mutex);
  state_->closing = true;
  // This reaches only queued requests, which Run will then skip. The one being served has already
  // left the queue; its worker wakes through closing and marks it abandoned itself.
  for (auto& pending : state_->queue) pending->abandoned = true;
  state_->done.notify_all();
}

RpcClientThread::~RpcClientThread() {
  std::unique_lock lock(state_->mutex);
  state_->quit = true;
  state_->closing = true;
  for (auto& pending : state_->queue) pending->abandoned = true;
  state_->wake.notify_all();
  // A call on a dead server ends within its own limits; the thread then
  // finds the quit. Waiting a little lets the usual case end cleanly.
  state_->done.wait_for(lock, std::chrono::seconds(2), [&] { return state_->finished; });
}

void RpcClientThread::SetServer(std::string serverName, std::uint16_t tcpPort) {
  std::lock_guard lock(state_->mutex);
  state_->serverName = std::move(serverName);
  state_->tcpPort = tcpPort;
}

bool RpcClientThread::HasSessionWithServer() const {
  std::lock_guard lock(state_->mutex);
  // SetServer leaves the old session in place. Comparing name and port here is what makes a
  // changed server lead to a new connect.
  return state_->sessionId != 0 && state_->sessionServer == state_->serverName &&
         state_->sessionPort == state_->tcpPort;
}

std::int32_t RpcClientThread::SessionId() const {
  std::lock_guard lock(state_->mutex);
  return state_->sessionId;
}

void RpcClientThread::ClearSession() {
  std::lock_guard lock(state_->mutex);
  state_->sessionId = 0;
}

RpcCall RpcClientThread::CallRpcThread(unsigned request, int timeoutMs) {
  RpcCall call;
  call.request = request;
  return CallRpcThread(std::move(call), timeoutMs);
}

RpcCall RpcClientThread::CallRpcThreadWithData(RpcCall call) {
  return CallRpcThread(std::move(call), timeouts_.data);
}

RpcCall RpcClientThread::CallRpcThread(RpcCall call, int timeoutMs) {
  auto pending = std::make_shared<Pending>();
  pending->call = std::move(call);
  std::unique_lock lock(state_->mutex);
  state_->queue.push_back(pending);
  state_->wake.notify_all();
  // The wait can end for closing as well as for an answer, so done is tested once more. An answer
  // that has already arrived is returned even while closing. Since closing is never reset, later
  // calls fail here at once.
  if (!state_->done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return pending->done || state_->closing; }) ||
      !pending->done) {
    // Given up: whatever this request brings later is dropped.
    pending->abandoned = true;
    RpcCall failed;
    failed.request = pending->call.request;
    return failed;
  }
  return std::move(pending->call);
}

void RpcClientThread::Run(std::shared_ptr<State> state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->wake.wait(lock, [&] { return state->quit || !state->queue.empty(); });
    if (state->quit) break;
    std::shared_ptr<Pending> pending = state->queue.front();
    state->queue.pop_front();
    if (pending->abandoned) continue;
    // Serve works on a copy because the mutex is released meanwhile, and a worker that times out
    // still reads the request number from the original.
    RpcCall call = pending->call;
    lock.unlock();
    Serve(*state, call);
    lock.lock();
    if (call.request == WM_RPC_CONNECT && call.status != 0 && pending->abandoned) {
      // A session that nobody waited for is not adopted.
      state->sessionId = 0;
    }
    if (!pending->abandoned) {
      pending->call = std::move(call);
      pending->done = true;
      // All workers sleep on the same condition variable, so waking just one could pick a worker
      // whose request is still pending.
      state->done.notify_all();
    }
  }
  state->finished = true;
  state->done.notify_all();
}

void RpcClientThread::Serve(State& state, RpcCall& call) {
  std::int32_t sessionId = 0;
  std::string serverName;
  std::uint16_t tcpPort = 0;
  {
    // SetServer may run during the remote call. Working from copies ties a new session to the
    // server that was really bound, not to one set in the meantime.
    std::lock_guard lock(state.mutex);
    sessionId = state.sessionId;
    serverName = state.serverName;
    tcpPort = state.tcpPort;
  }
  const std::int32_t me = ClientNumber(sessionId);
  // Status starts at failure, so every early return below reports 0 unless a case has set
  // something else.
  call.status = 0;
  try {
    switch (call.request) {
      case WM_RPC_CONNECT: {
        std::string text;
        if (const std::uint32_t s = RpcComposeBinding(serverName, &text); s != 0) {
          BindingBox(state.owner, "RpcStringBindingCompose failed: %d\n", s);
          return;
        }
        platform::rpc::RpcBinding binding;
        if (const std::uint32_t s = RpcBindServer(text, tcpPort, &binding); s != 0) {
          BindingBox(state.owner, "RpcBindingFromStringBinding failed: %d\n\n", s);
          return;
        }
        state.client = std::make_unique<ServerRpcClient>(binding);
        // RpcStartSession.
        std::int32_t session = 0;
        state.client->RpcOpenSession(&session, state.identity.userName,
                                     state.identity.computerName);
        if (session == 0) return;
        std::lock_guard lock(state.mutex);
        state.sessionId = session;
        state.sessionServer = serverName;
        state.sessionPort = tcpPort;
        call.status = 1;
        return;
      }
      case WM_RPC_PING:
        if (!state.client) return;
        // Only an exception marks a failed ping; it skips the next line and leaves status 0.
        state.client->RpcPing(0);
        call.status = 1;
        return;
      default:
        break;
    }
    if (!state.client) return;
    switch (call.request) {
      case WM_RPC_FILE_COUNT: {
        const std::int32_t count = state.client->RpcGetFileCount(me);
        if (count < 0 || count > kMaxServerFiles) return;
        call.fileCount = count;
        call.status = 1;
        return;
      }
      case WM_RPC_FILE_LIST: {
        const std::int32_t count = std::clamp(call.fileCount, 0, kMaxServerFiles);
        call.files.assign(static_cast<std::size_t>(count), ServerFileInfo{});
        // Starting at 1 lets an empty list succeed. The first file that cannot be read stops the
        // loop and fails the whole request.
        std::int32_t result = 1;
        for (std::int32_t i = 0; i < count; ++i) {
          ServerFileInfo info;
          info.number = i;
          result = state.client->RpcGetFileInfo(me, &info);
          if (result == 0) break;
          call.files[static_cast<std::size_t>(i)] = info;
        }
        call.status = result;
        return;
      }
      case WM_RPC_FIELDS:
        call.status = state.client->RpcGetFileFields(me, &call.fields);
        return;
      case WM_RPC_SEARCH: {
        call.search.clientNumber = me;
        state.client->RpcSearchRecords(&call.search);
        const std::int32_t matches = call.search.matches;
        const std::int32_t total = call.search.byteTotal;
        if (matches == 0) {
          call.status = -1;
          return;
        }
        // A count no stream of that size can hold, or a total out of bounds,
        // is a broken answer.
        if (matches < 0 || total <= 0 || total > kMaxStreamBytes ||
            matches > total / static_cast<std::int32_t>(38)) {
          // With a total of 380 bytes at most 10 matches pass, since 380 / 38 is 10; 11 matches
          // end here with status 0.
          return;
        }
        call.recordCount = matches;
        call.status = matches;
        return;
      }
      case WM_RPC_RETRIEVE: {
        const std::int32_t total = call.byteTotal;
        if (total <= 0 || total > kMaxStreamBytes) return;
        call.stream.clear();
        call.stream.reserve(static_cast<std::size_t>(total));
        auto block = std::make_unique<ServerRecordBlock>();
        // A stream of n bytes takes n / 16384 full pieces and one short one.
        const int maxCalls = total / static_cast<std::int32_t>(kRecordBlockSize) + 1;
        // For a total of 40000 three calls are allowed: 16384, 16384 and 7232 bytes. A total of
        // 32768 also allows three, the last being the empty piece that ends the stream.
        for (int calls = 1;; ++calls) {
          block->fill(0);
          const std::int32_t n = state.client->RpcGetRecordBlock(me, block.get());
          if (n < 0 || n > static_cast<std::int32_t>(kRecordBlockSize)) return;
          // Each piece is cut to the room left, so the stream never grows past the announced
          // total.
          const std::size_t room = static_cast<std::size_t>(total) - call.stream.size();
          const std::size_t take = std::min(static_cast<std::size_t>(n), room);
          call.stream.insert(call.stream.end(), block->begin(),
                             block->begin() + static_cast<std::ptrdiff_t>(take));
          if (n < static_cast<std::int32_t>(kRecordBlockSize)) break;
          if (calls >= maxCalls) return;  // full pieces past the announced total
        }
        call.status = 1;
        return;
      }
      default:
        return;
    }
  } catch (const RpcException& e) {
    if (e.Status() == kFaultUnknownSession) {
      // The server no longer knows the session (it was restarted): the next
      // Find opens a new one.
      std::lock_guard lock(state.mutex);
      // The id is cleared only if it is still the one this call used.
      if (state.sessionId == sessionId) state.sessionId = 0;
    }
    call.status = 0;
  } catch (const std::bad_alloc&) {
    // A failed allocation, such as the stream's reserve, costs only this request; an exception
    // leaving Run would end the process.
    call.status = 0;
  }
}

}  // namespace network
