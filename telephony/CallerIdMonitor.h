#pragma once
// Listens on a modem's serial port for incoming calls with caller
// identification: a monitor thread sets the port and the modem up, starts a
// reader thread and waits to be asked to stop; the reader hands each
// caller's number to the sink and ends when the port is closed or stopped.
//
// Threads: made, stopped and destroyed on the user-interface thread, which
// joins both workers. The workers reach the sink only through calls posted
// on the command bus, and only until Stop() or the destructor. Every wait on
// the port is bounded.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/SerialPort.h"
#include "telephony/ModemDialThread.h"

namespace telephony {

// The call log's side, on the user-interface thread.
class CallerIdSink {
 public:
  virtual ~CallerIdSink() = default;
  // A trace line for the debug window.
  virtual void DebugLine(const std::string& text) = 0;
  // The identification that came with a ring (at most 255 bytes).
  virtual void CallerNumber(const std::string& number) = 0;
  // The monitor has ended; it may be destroyed now.
  virtual void MonitorEnded() = 0;
};

class CallerIdMonitor {
 public:
  // How long the set-up waits for each reply of the modem.
  static constexpr std::chrono::milliseconds kReplyWait{5000};
  // How long the reader waits for bytes before it looks again.
  static constexpr std::chrono::milliseconds kReadPoll{500};

  // portName: "COM%i" of the port to listen on.
  CallerIdMonitor(std::string portName, CallerIdSink* sink, SerialPortOpener opener);
  // Stops and joins both workers.
  ~CallerIdMonitor();
  CallerIdMonitor(const CallerIdMonitor&) = delete;
  CallerIdMonitor& operator=(const CallerIdMonitor&) = delete;

  void Start();
  // Shutdown is requested: the reader is stopped, the port closed. The sink
  // still hears the shutdown lines and MonitorEnded, posted.
  void Stop();
  // Listening ends for good: the reader stops as if the port were closed.
  void SuspendListening();
  // Drops the sink: nothing more reaches it.
  void Detach();
  void Join();
  bool Finished() const { return finished_.load(); }

 private:
  struct Link {
    std::recursive_mutex mutex;
    CallerIdSink* sink = nullptr;
  };

  void MonitorRun();
  void ReaderRun();
  bool SetupModemPort();
  void Post(std::string line);
  void InterruptPort();

  std::string portName_;
  SerialPortOpener opener_;
  std::shared_ptr<Link> link_;
  std::thread monitor_;
  std::thread reader_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;                           // under mutex_
  std::unique_ptr<platform::SerialPort> port_;  // the monitor's; reader reads it
  platform::SerialPort* openPort_ = nullptr;    // under mutex_, while open
  std::atomic<bool> finished_{false};
};

}  // namespace telephony
