#pragma once
// A serial port as the modem code uses it. Every wait is bounded: reads end
// by their time-outs, writes by theirs, and Interrupt() (from any thread)
// wakes a wait at once. One thread reads a port at a time.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Milliseconds, as the communication time-outs of the serial port count
// them: a read ends after the interval passes without a byte (once one came)
// or after multiplier x bytes asked for + constant; a write after
// multiplier x bytes + constant.
struct SerialTimeouts {
  int readInterval = 400;
  int readTotalMultiplier = 400;
  int readTotalConstant = 400;
  int writeTotalMultiplier = 400;
  int writeTotalConstant = 400;
};

struct SerialLineSettings {
  int baud = 9600;
  int dataBits = 8;
  bool parity = false;
  int stopBits = 1;
  bool hardwareFlow = false;  // CTS/RTS
  bool dtr = true;
  bool rts = false;
};

// A modem-status line as the device reports it.
enum class ModemLine { kOn, kOff, kUnknown };

// How the device failed: the line hung up (a pseudo-terminal whose other end
// closed, a device that went away), or a read or a write failed.
enum class PortFault { kNone, kHungUp, kReadFailed, kWriteFailed };

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  virtual void SetTimeouts(const SerialTimeouts& timeouts) = 0;
  // Raw mode always; with settings, the speed, frame, flow control and the
  // DTR and RTS lines as well (null: the line is left as it is). Devices
  // without modem control lines refuse DTR/RTS; that is not a failure.
  virtual bool Configure(const SerialLineSettings* settings) = 0;
  virtual void ClearBreak() = 0;
  // The clear-to-send line; unknown on a device without modem-status lines.
  virtual ModemLine ClearToSend() { return ModemLine::kUnknown; }
  // The bytes whole, or false (failure, time-out).
  virtual bool Write(std::string_view bytes) = 0;
  // True when received bytes wait; false after the time-out, on an
  // interrupt or when the line is gone.
  virtual bool WaitForInput(std::chrono::milliseconds timeout) = 0;
  // Up to max bytes, ending by the read time-outs or an interrupt.
  virtual std::string Read(std::size_t max) = 0;
  // The first failure of the device since it was opened.
  virtual PortFault Fault() const { return PortFault::kNone; }
  // Drops what waits to be sent or read.
  virtual void Purge() = 0;
  // Any thread: the current and later waits return at once until
  // ClearInterrupt().
  virtual void Interrupt() = 0;
  virtual bool Interrupted() const = 0;
  virtual void ClearInterrupt() = 0;
  virtual void Close() = 0;
};

}  // namespace platform
