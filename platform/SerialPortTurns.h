#pragma once
// Turns on serial ports: two readers of one port take each other's replies,
// so a call on a port waits for the call before it to hang up and close it.
// Thread-safe.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace platform {

class SerialPortTurns {
 public:
  // Waits until no one holds the port, or until stopped() holds (looked at
  // again on every Wake()). True when the port is now the caller's; false
  // when it was stopped while the port was still held.
  bool Take(const std::string& port, const std::function<bool()>& stopped);
  void Release(const std::string& port);
  // Wakes the waiters after something stopped() reads has changed.
  void Wake();

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::set<std::string> held_;
};

}  // namespace platform
