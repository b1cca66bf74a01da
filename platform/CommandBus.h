#pragma once
// How worker threads reach the user-interface thread. Posting queues a call to
// run on the UI thread in order; sending runs it there and waits for it. A
// worker must never send while the UI thread waits for that worker: closing a
// book first asks its workers to stop, then joins them.

#include <functional>

namespace platform {

class CommandBus {
 public:
  virtual ~CommandBus() = default;
  virtual void Post(std::function<void()> call) = 0;
  // Runs the call on the UI thread and returns when it has run. Called on the
  // UI thread itself, it runs the call at once.
  virtual void Send(std::function<void()> call) = 0;
};

void SetCommandBus(CommandBus* bus);
// The installed bus; without one, calls run at once on the caller's thread.
CommandBus& GetCommandBus();

// Installs a bus for the life of this object and then restores the one
// installed before (tests).
class ScopedCommandBus {
 public:
  explicit ScopedCommandBus(CommandBus& bus);
  ~ScopedCommandBus();
  ScopedCommandBus(const ScopedCommandBus&) = delete;
  ScopedCommandBus& operator=(const ScopedCommandBus&) = delete;

 private:
  CommandBus* previous_;
};

}  // namespace platform
