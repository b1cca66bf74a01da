/*
 * Carries calls from one thread to another through the poster and lets the sender wait for them.
 * Send and AddActivity queue closures that find the link again through a weak pointer, and Detach
 * cuts off both and wakes the waiters. The mutex guards the target, the sink, the detached flag
 * and the state of each waiting call.
 */
#include "network/ServerViewLink.h"

namespace network {

std::shared_ptr<ServerViewLink> ServerViewLink::Make(Poster poster, ServerRequests* target,
                                                     ActivitySink activity) {
  return std::shared_ptr<ServerViewLink>(
      new ServerViewLink(std::move(poster), target, std::move(activity)));
}

ServerViewLink::ServerViewLink(Poster poster, ServerRequests* target, ActivitySink activity)
    : poster_(std::move(poster)), target_(target), activity_(std::move(activity)) {}

bool ServerViewLink::Send(std::function<void(ServerRequests&)> call) {
  struct Pending {
    bool done = false;
    bool ran = false;
  };
  // Shared with the queued closure, because Send may return on Detach while the closure is still
  // in the queue and writes here later.
  auto pending = std::make_shared<Pending>();
  {
    std::lock_guard lock(mutex_);
    if (detached_) return false;
  }
  std::weak_ptr<ServerViewLink> weak = weak_from_this();
  poster_([weak, pending, call = std::move(call)] {
    const std::shared_ptr<ServerViewLink> link = weak.lock();
    if (!link) return;
    ServerRequests* target = nullptr;
    {
      std::lock_guard lock(link->mutex_);
      if (!link->detached_) target = link->target_;
    }
    // Detach runs on this same thread, so the target cannot go while the
    // call runs.
    if (target != nullptr) call(*target);
    std::lock_guard lock(link->mutex_);
    pending->done = true;
    pending->ran = target != nullptr;
    link->changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  // A call the poster drops never sets done, so only Detach ends the wait for it. done with ran
  // false means that the closure ran but found no target.
  changed_.wait(lock, [&] { return pending->done || detached_; });
  return pending->done && pending->ran;
}

void ServerViewLink::AddActivity(std::string line) {
  std::weak_ptr<ServerViewLink> weak = weak_from_this();
  {
    std::lock_guard lock(mutex_);
    if (detached_ || !activity_) return;
  }
  poster_([weak, line = std::move(line)] {
    const std::shared_ptr<ServerViewLink> link = weak.lock();
    if (!link) return;
    ActivitySink sink;
    {
      std::lock_guard lock(link->mutex_);
      if (link->detached_) return;
      // Copied under the lock and called outside it, so a sink that comes back into the link does
      // not deadlock on the mutex.
      sink = link->activity_;
    }
    if (sink) sink(line);
  });
}

void ServerViewLink::Detach() {
  std::lock_guard lock(mutex_);
  detached_ = true;
  target_ = nullptr;
  activity_ = nullptr;
  changed_.notify_all();
}

bool ServerViewLink::IsDetached() const {
  std::lock_guard lock(mutex_);
  return detached_;
}

}  // namespace network
