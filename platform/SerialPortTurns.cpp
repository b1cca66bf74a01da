#include "platform/SerialPortTurns.h"

namespace platform {

bool SerialPortTurns::Take(const std::string& port, const std::function<bool()>& stopped) {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [&] { return stopped() || !held_.contains(port); });
  if (held_.contains(port)) return false;
  held_.insert(port);
  return true;
}

void SerialPortTurns::Release(const std::string& port) {
  {
    std::lock_guard lock(mutex_);
    held_.erase(port);
  }
  released_.notify_all();
}

void SerialPortTurns::Wake() {
  // Taking the lock orders the waker's change before a waiter's next look.
  { std::lock_guard lock(mutex_); }
  released_.notify_all();
}

}  // namespace platform
