#pragma once
// A serial port that passes every call to another one, for tests that change
// one behaviour of a real port (a device that fails, a line that is off, a
// close that is slow) and keep the rest.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/SerialPort.h"

namespace test_support {

class ForwardingSerialPort : public platform::SerialPort {
 public:
  explicit ForwardingSerialPort(std::unique_ptr<platform::SerialPort> port)
      : port_(std::move(port)) {}
  void SetTimeouts(const platform::SerialTimeouts& t) override { port_->SetTimeouts(t); }
  bool Configure(const platform::SerialLineSettings* s) override { return port_->Configure(s); }
  void ClearBreak() override { port_->ClearBreak(); }
  platform::ModemLine ClearToSend() override { return port_->ClearToSend(); }
  bool Write(std::string_view bytes) override { return port_->Write(bytes); }
  bool WaitForInput(std::chrono::milliseconds t) override { return port_->WaitForInput(t); }
  std::string Read(std::size_t max) override { return port_->Read(max); }
  platform::PortFault Fault() const override { return port_->Fault(); }
  void Purge() override { port_->Purge(); }
  void Interrupt() override { port_->Interrupt(); }
  bool Interrupted() const override { return port_->Interrupted(); }
  void ClearInterrupt() override { port_->ClearInterrupt(); }
  void Close() override { port_->Close(); }

 protected:
  platform::SerialPort& Port() { return *port_; }

 private:
  std::unique_ptr<platform::SerialPort> port_;
};

}  // namespace test_support
