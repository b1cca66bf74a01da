#pragma once
// A serial device through termios: opened exclusively (released again at the
// close), without becoming the controlling terminal, with the bytes left from
// an earlier user flushed.

#include <atomic>
#include <memory>
#include <string>

#include "platform/SerialPort.h"

namespace platform::services {

class TermiosSerialPort final : public SerialPort {
 public:
  // Nothing when the device cannot be opened or is not a terminal; error
  // says why.
  static std::unique_ptr<TermiosSerialPort> Open(const std::string& path, std::string* error);
  ~TermiosSerialPort() override;

  void SetTimeouts(const SerialTimeouts& timeouts) override { timeouts_ = timeouts; }
  bool Configure(const SerialLineSettings* settings) override;
  void ClearBreak() override;
  ModemLine ClearToSend() override;
  bool Write(std::string_view bytes) override;
  bool WaitForInput(std::chrono::milliseconds timeout) override;
  std::string Read(std::size_t max) override;
  PortFault Fault() const override { return fault_.load(); }
  void Purge() override;
  void Interrupt() override;
  bool Interrupted() const override { return interrupted_.load(); }
  void ClearInterrupt() override;
  void Close() override;

 private:
  TermiosSerialPort(int fd, int wakeRead, int wakeWrite);
  // Waits up to ms for the device to become readable (or writable); 1 ready,
  // 0 time-out, -1 interrupt, hang-up or error.
  int WaitFor(short events, int ms);
  // Keeps the first fault.
  void Failed(PortFault fault);

  int fd_;
  int wakeRead_;
  int wakeWrite_;
  std::atomic<bool> interrupted_{false};
  std::atomic<PortFault> fault_{PortFault::kNone};
  SerialTimeouts timeouts_;
};

}  // namespace platform::services
