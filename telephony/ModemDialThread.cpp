#include "telephony/ModemDialThread.h"

#include "platform/CommandBus.h"
#include "platform/SerialPortTurns.h"
#include "platform/services/TermiosSerialPort.h"
#include "telephony/ComPortDevice.h"
#include "telephony/ModemCommand.h"

namespace telephony {

namespace {

// A redial after a Hang Up waits for the worker before it: the old worker's
// reset would cut into the new call.
platform::SerialPortTurns& Turns() {
  static platform::SerialPortTurns turns;
  return turns;
}

// What failed on the port, or nothing.
const char* FaultText(platform::PortFault fault) {
  switch (fault) {
    case platform::PortFault::kHungUp:
      return "the line hung up";
    case platform::PortFault::kReadFailed:
      return "reading from the modem failed";
    case platform::PortFault::kWriteFailed:
      return "writing to the modem failed";
    case platform::PortFault::kNone:
      break;
  }
  return nullptr;
}

}  // namespace

SerialPortOpener DeviceSerialPortOpener() {
  return
      [](const std::string& portName, std::string* error) -> std::unique_ptr<platform::SerialPort> {
        const std::string device = ComPortDevicePath(portName);
        if (device.empty()) {
          if (error != nullptr) *error = "no such port";
          return nullptr;
        }
        return platform::services::TermiosSerialPort::Open(device, error);
      };
}

ModemDialThread::ModemDialThread(DialThreadBlock block, ModemCallSink* sink,
                                 SerialPortOpener opener)
    : block_(std::move(block)), opener_(std::move(opener)), link_(std::make_shared<Link>()) {
  link_->sink = sink;
}

ModemDialThread::~ModemDialThread() {
  HangUp();
  Join();
}

void ModemDialThread::Start() {
  thread_ = std::thread([this] { Run(); });
}

void ModemDialThread::HangUp() {
  {
    std::lock_guard lock(link_->mutex);
    link_->sink = nullptr;
  }
  stop_.store(true);
  {
    std::lock_guard lock(portMutex_);
    if (port_ != nullptr) port_->Interrupt();
  }
  // Wakes a worker still waiting for its port.
  Turns().Wake();
}

void ModemDialThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void ModemDialThread::Post(std::function<void(ModemCallSink&)> call) {
  // Captures the shared link and not this, since the posted call may run after this object is
  // gone.
  platform::GetCommandBus().Post([link = link_, call = std::move(call)] {
    std::lock_guard lock(link->mutex);
    if (link->sink != nullptr) call(*link->sink);
  });
}

void ModemDialThread::HangUpModem(platform::SerialPort& port) {
  // A pending interrupt would end the wait for the reply to "ATH0" at once, so it is cleared
  // first.
  port.ClearInterrupt();
  ModemCommand(port, kHangUp, kHangUpReplyWait);
  // Not purged afterwards: that would drop the reset before it went out.
  port.Write(std::string(kModemReset) + "\r");
}

void ModemDialThread::Run() {
  // Hung up before its turn: nothing of it reaches the modem.
  if (Turns().Take(block_.portName, [this] { return stop_.load(); })) {
    RunOnPort();
    Turns().Release(block_.portName);
  }
  finished_.store(true);
}

void ModemDialThread::RunOnPort() {
  std::string error;
  std::unique_ptr<platform::SerialPort> port = opener_ ? opener_(block_.portName, &error) : nullptr;
  if (port == nullptr) {
    Post([text = "Error opening comm port " + block_.portName + "."](ModemCallSink& sink) {
      sink.SetCallStatus(text);
    });
    return;
  }
  {
    std::lock_guard lock(portMutex_);
    port_ = port.get();
    portOpen_.store(true);
    // A Hang Up that came before the port was known.
    if (stop_.load()) port_->Interrupt();
  }
  auto closePort = [&] {
    {
      std::lock_guard lock(portMutex_);
      port_ = nullptr;
    }
    port->Close();
    portOpen_.store(false);
  };

  try {
    if (block_.platform == ModemPlatform::Windows95) {
      port->SetTimeouts({400, 400, 400, 400, 400});
      const platform::SerialLineSettings line;  // 9600 8N1, DTR on, RTS off
      port->Configure(&line);
    } else {
      port->SetTimeouts({800, 400, 800, 400, 800});
      port->Configure(nullptr);
    }
    port->ClearBreak();

    // A modem that answers neither the reset nor the set-up, or a device
    // that fails, has placed no call: that is an error, not "Ringing...".
    const char* failed = nullptr;
    auto answered = [&](const std::string& reply) {
      if (stop_.load()) return false;
      failed = FaultText(port->Fault());
      if (failed == nullptr && reply.empty()) failed = "the modem does not answer";
      return failed == nullptr;
    };
    std::string reply;
    ModemCommand(*port,
                 block_.platform == ModemPlatform::Windows95 ? kResetWindows95 : kResetWindowsNT,
                 kCommandReplyWait, &reply);
    int code = 1;
    if (answered(reply)) ModemCommand(*port, block_.initCommand, kCommandReplyWait, &reply);
    if (failed == nullptr && answered(reply)) {
      // The sheet's carriage return stays: the modem gets two.
      code = ModemCommand(*port, block_.dialCommand,
                          std::chrono::seconds(block_.waitSeconds) + kDialReplyMargin);
      // Silence after the dial command is a call that rings; a device
      // that failed is not.
      if (!stop_.load()) failed = FaultText(port->Fault());
    }
    if (failed != nullptr) {
      if (port->Fault() == platform::PortFault::kNone) HangUpModem(*port);
      closePort();
      Post([text = "error dialing on port " + block_.portName + ": " + failed](
               ModemCallSink& sink) { sink.SetCallStatus(text); });
      return;
    }
    if (stop_.load()) {
      HangUpModem(*port);
      closePort();
      return;
    }
    port->Purge();
    ModemCommand(*port, kHangUpAfterCall, kCommandReplyWait);
    closePort();
    Post([code](ModemCallSink& sink) {
      sink.SetCallStatus(ModemResultText(code));
      sink.ModemDialDone(code);
    });
  } catch (...) {
    if (portOpen_.load()) {
      HangUpModem(*port);
      closePort();
    }
    Post([text = "error dialing on port " + block_.portName](ModemCallSink& sink) {
      sink.SetCallStatus(text);
    });
  }
}

}  // namespace telephony
