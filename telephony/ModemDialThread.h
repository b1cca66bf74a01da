#pragma once
// The worker that dials one voice call through the modem: it opens the
// port, sets it up, resets and configures the modem, dials, reads the
// modem's result code, hangs up and reports the outcome.
//
// Threads: made, started, hung up and destroyed on the user-interface
// thread, which owns it and joins it (it never deletes itself). The worker
// reaches the sink only through calls posted on the command bus, and only
// until HangUp(): after that nothing of this call reaches the sink. It is
// the only reader of its port: a worker for a port that an earlier worker
// still hangs up waits for it to close the port. Every wait it makes is
// bounded, and HangUp() wakes it at once.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/SerialPort.h"
#include "telephony/DialThreadBlock.h"

namespace telephony {

// The dial sheet's side of a call, on the user-interface thread.
class ModemCallSink {
 public:
  virtual ~ModemCallSink() = default;
  // The Voice page's status line.
  virtual void SetCallStatus(const std::string& text) = 0;
  // The call ended by itself (the completion command 32819) with the dial
  // command's result code.
  virtual void ModemDialDone(int resultCode) = 0;
};

// Opens the port of a "COM%i" name; nothing, with error set, when it cannot.
using SerialPortOpener = std::function<std::unique_ptr<platform::SerialPort>(
    const std::string& portName, std::string* error)>;

// The opener of the program: the port's device from the settings
// (ComPortDevicePath), opened through termios.
SerialPortOpener DeviceSerialPortOpener();

class ModemDialThread {
 public:
  // How long a command waits for the modem's first reply byte: the reset
  // and set-up commands, the hang-up after a Hang Up, and the dial command
  // (the modem's own answer wait S7 plus this margin).
  static constexpr std::chrono::milliseconds kCommandReplyWait{5000};
  static constexpr std::chrono::milliseconds kHangUpReplyWait{400};
  static constexpr std::chrono::seconds kDialReplyMargin{30};

  ModemDialThread(DialThreadBlock block, ModemCallSink* sink, SerialPortOpener opener);
  // Hangs up when the call still runs and joins the worker.
  ~ModemDialThread();
  ModemDialThread(const ModemDialThread&) = delete;
  ModemDialThread& operator=(const ModemDialThread&) = delete;

  void Start();
  // Ends the call at once: the sink hears nothing more of it; the worker
  // sends "ATH0" and "ATZ", closes the port and ends on its own, within the
  // bounded waits above.
  void HangUp();
  // The port is open (the block's port handle is set).
  bool PortOpen() const { return portOpen_.load(); }
  bool Finished() const { return finished_.load(); }
  void Join();
  const DialThreadBlock& Block() const { return block_; }

 private:
  // Recursive: the sink may end the call (and destroy this object) from
  // inside a call that holds it.
  struct Link {
    std::recursive_mutex mutex;
    ModemCallSink* sink = nullptr;
  };

  void Run();
  void RunOnPort();
  void Post(std::function<void(ModemCallSink&)> call);
  void HangUpModem(platform::SerialPort& port);

  DialThreadBlock block_;
  SerialPortOpener opener_;
  std::shared_ptr<Link> link_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> portOpen_{false};
  std::atomic<bool> finished_{false};
  std::mutex portMutex_;
  platform::SerialPort* port_ = nullptr;  // while open, under portMutex_
  std::thread thread_;
};

}  // namespace telephony
