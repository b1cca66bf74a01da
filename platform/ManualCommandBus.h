#pragma once
// A command bus for headless tests. Its "UI thread" is the thread that made
// it: posted and sent calls wait in one queue until that thread pumps them
// with RunPending() or RunUntil(). Send from another thread blocks until its
// call has run; Send on the UI thread runs at once. Destroy the bus only
// after every worker that uses it has been joined.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/CommandBus.h"

namespace platform {

class ManualCommandBus final : public CommandBus {
 public:
  ManualCommandBus();

  void Post(std::function<void()> call) override;
  void Send(std::function<void()> call) override;

  // On the UI thread: runs the calls queued so far, in order, and returns how
  // many ran. Calls queued while they run wait for the next pump.
  std::size_t RunPending();
  // On the UI thread: pumps until done() is true, waiting for calls as they
  // arrive; false when the timeout passed first.
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  std::size_t PendingCount() const;
  bool IsUiThread() const { return std::this_thread::get_id() == uiThread_; }

 private:
  struct SendState;
  struct Entry {
    std::function<void()> call;
    std::shared_ptr<SendState> sent;  // set for Send
  };

  std::thread::id uiThread_;
  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<Entry> queue_;
};

}  // namespace platform
