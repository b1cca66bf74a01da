#pragma once
// The worker that dials one remote-access connection: it fills the dial
// parameters (each text within its field), shows its progress, dials
// synchronously and reports the outcome.
//
// Threads: made, started, cancelled and destroyed on the user-interface
// thread, which owns it and joins it. The worker reaches the sink only
// through calls posted on the command bus, and only until Cancel(). Cancel
// hangs up the connection being dialed, so the worker ends soon after.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/RemoteAccess.h"

namespace telephony {

// The RAS page's side.
class RasDialSink {
 public:
  virtual ~RasDialSink() = default;
  virtual void RasStatus(const std::string& text) = 0;
  // The dial ended: result 0 with the open connection, or the error.
  virtual void RasDialEnded(std::uint32_t result, platform::HRasConn conn) = 0;
};

struct RasDialRequest {
  std::string number;  // translated by the dialing rules
  std::string user;
  std::string password;
  std::string device;
  bool toneDialing = true;
};

class RasDialThread {
 public:
  RasDialThread(RasDialRequest request, RasDialSink* sink);
  // Cancels a dial still running and joins the worker.
  ~RasDialThread();
  RasDialThread(const RasDialThread&) = delete;
  RasDialThread& operator=(const RasDialThread&) = delete;

  void Start();
  void Cancel();
  bool Finished() const { return finished_.load(); }
  void Join();

 private:
  struct Link {
    std::recursive_mutex mutex;
    RasDialSink* sink = nullptr;
  };
  void Run();
  void Status(const std::string& text);
  void Ended(std::uint32_t result, platform::HRasConn conn);
  // Hangs up the connection this dial made, if it still holds one.
  void HangUpOwn();

  RasDialRequest request_;
  std::shared_ptr<Link> link_;
  std::atomic<platform::HRasConn> conn_{0};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace telephony
