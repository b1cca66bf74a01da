#pragma once
// How the server library's thread reaches the server view: each request is
// queued to the view's thread, run there against the view, and waited for;
// activity lines are queued without waiting. The view detaches the link when
// it stops the server or goes away: from then on no request reaches it, and
// a request still waiting returns at once with failure, so the server thread
// never waits on a view that is gone.
//
// The poster queues a call to the view's thread; it may drop calls once the
// view is gone (the link has been detached by then).

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "network/ServerRequests.h"

namespace network {

class ServerViewLink : public std::enable_shared_from_this<ServerViewLink> {
 public:
  using Poster = std::function<void(std::function<void()>)>;
  using ActivitySink = std::function<void(const std::string&)>;

  static std::shared_ptr<ServerViewLink> Make(Poster poster, ServerRequests* target,
                                              ActivitySink activity = {});
  ServerViewLink(const ServerViewLink&) = delete;
  ServerViewLink& operator=(const ServerViewLink&) = delete;

  // From the server thread: runs call on the view's thread and returns once
  // it has run (true), or false at once when the link is detached or becomes
  // detached while waiting. On the view's thread itself it would wait for
  // itself, so callers there use the target directly.
  bool Send(std::function<void(ServerRequests&)> call);
  // From any thread: an activity line for the view's list.
  void AddActivity(std::string line);

  // On the view's thread: no call reaches the target afterwards.
  void Detach();
  bool IsDetached() const;

 private:
  ServerViewLink(Poster poster, ServerRequests* target, ActivitySink activity);

  Poster poster_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  ServerRequests* target_;
  ActivitySink activity_;
  bool detached_ = false;
};

}  // namespace network
