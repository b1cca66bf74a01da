// Modem dialing end to end: the real serial port code against the simulated
// modem on a pseudo-terminal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "platform/ManualCommandBus.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/services/TermiosSerialPort.h"
#include "telephony/ComPortDevice.h"
#include "telephony/ModemCommand.h"
#include "telephony/ModemDialThread.h"
#include "tests/support/ForwardingSerialPort.h"
#include "tests/support/TempDir.h"
#include "tools/modemsim/HayesModemSimulator.h"

namespace {

using namespace std::chrono_literals;
using modemsim::DialOutcome;
using telephony::DialThreadBlock;
using telephony::ModemDialThread;

// Collects what the dial thread reports. A completion code in done is the sign most tests wait
// for, while a hang-up or a port that fails to open must leave done empty.
class RecordingSink : public telephony::ModemCallSink {
 public:
  void SetCallStatus(const std::string& text) override { statuses.push_back(text); }
  void ModemDialDone(int code) override { done.push_back(code); }
  std::vector<std::string> statuses;
  std::vector<int> done;
};

class ModemDialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProgramDirectoryForTesting(dir.path().string());
    ASSERT_TRUE(modem.Start());
    modem.SetDialDelay(50ms);
    SetDevice("COM1", modem.DevicePath());
  }
  void TearDown() override { platform::SetProgramPathForTesting(""); }

  // Stores the device under a key made from the port name, such as COM1 Device, which is how the
  // real port code is led to the simulator's pseudo-terminal.
  void SetDevice(const std::string& port, const std::string& device) {
    ASSERT_TRUE(
        platform::WriteProfileString(CSettings().Path(), "Corvella", port + " Device", device));
  }
  DialThreadBlock Block(bool fast) {
    DialThreadBlock block;
    block.portName = "COM1";
    block.initCommand = telephony::ModemInitCommand(fast, 10);
    block.dialCommand = "ATDW5551234\r";
    block.waitSeconds = 10;
    return block;
  }
  // Gives up after 10 seconds and returns false, so a thread that never reports fails the test
  // instead of hanging it.
  bool PumpUntil(const std::function<bool()>& done) { return bus.RunUntil(done, 10s); }

  test_files::TempDir dir;
  platform::ManualCommandBus bus;
  // Must follow bus, which it refers to; being destroyed first, it lets go of the bus while that
  // still exists.
  platform::ScopedCommandBus scopedBus{bus};
  modemsim::HayesModemSimulator modem;
  RecordingSink sink;
};

TEST_F(ModemDialTest, ExactBytesWithAndWithoutFastDialing) {
  for (bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "normal");
    // The same modem and sink serve both passes, so bytes and reports of the first must be cleared
    // before the second is compared.
    modem.ClearReceived();
    sink = RecordingSink();
    ModemDialThread thread(Block(fast), &sink, telephony::DeviceSerialPortOpener());
    thread.Start();
    ASSERT_TRUE(PumpUntil([&] { return !sink.done.empty(); }));
    thread.Join();
    EXPECT_FALSE(thread.PortOpen());
    // The two modes differ in S11 alone, 50 against 90, while S7=10 repeats the seconds given to
    // ModemInitCommand. After the dial command come a bare carriage return and one command that
    // hangs up and resets.
    EXPECT_EQ(modem.Received(), std::string("AT&FE0&A0X4Q0V0S0=0\r") +
                                    (fast ? "ATL0 S11=50 S7=10\r" : "ATL0 S11=90 S7=10\r") +
                                    "ATDW5551234\r\rATH0Z\r");
    EXPECT_EQ(sink.done, std::vector<int>{1});
    EXPECT_EQ(sink.statuses, std::vector<std::string>{"Ringing..."});
  }
}

TEST_F(ModemDialTest, APortIsExclusiveWhileOpenAndReleasedAtItsClose) {
  std::string error;
  auto port = platform::services::TermiosSerialPort::Open(modem.DevicePath(), &error);
  ASSERT_NE(port, nullptr) << error;
  // The simulator keeps the device open, so its mode outlives the close; for
  // anyone but root a port left exclusive could never be opened again.
  const int probe = ::open(modem.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (::geteuid() != 0) {
    EXPECT_LT(probe, 0);
    EXPECT_EQ(errno, EBUSY);
  }
  port->Close();
  const int fd = probe >= 0 ? probe : ::open(modem.DevicePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  int exclusive = -1;
  ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  ::close(fd);
}

// The simulator's port, failing as a device can once the dial command has
// gone out.
class FailingPort : public test_support::ForwardingSerialPort {
 public:
  FailingPort(std::unique_ptr<platform::SerialPort> port, platform::PortFault fault)
      : ForwardingSerialPort(std::move(port)), fault_(fault) {}
  bool Write(std::string_view bytes) override {
    dialed_ = dialed_ || bytes.substr(0, 4) == "ATDW";
    return Port().Write(bytes);
  }
  std::string Read(std::size_t max) override { return dialed_ ? std::string() : Port().Read(max); }
  platform::PortFault Fault() const override {
    return dialed_ ? fault_ : platform::PortFault::kNone;
  }

 private:
  platform::PortFault fault_;
  bool dialed_ = false;
};

TEST_F(ModemDialTest, ADeviceThatFailsDuringTheDialEndsWithoutACall) {
  const std::pair<platform::PortFault, const char*> faults[] = {
      {platform::PortFault::kReadFailed,
       "error dialing on port COM1: reading from the modem failed"},
      {platform::PortFault::kWriteFailed,
       "error dialing on port COM1: writing to the modem failed"},
      {platform::PortFault::kHungUp, "error dialing on port COM1: the line hung up"},
  };
  for (const auto& [fault, status] : faults) {
    SCOPED_TRACE(status);
    sink = RecordingSink();
    ModemDialThread thread(
        Block(true), &sink,
        [fault = fault](const std::string& name,
                        std::string* error) -> std::unique_ptr<platform::SerialPort> {
          auto port = telephony::DeviceSerialPortOpener()(name, error);
          if (port == nullptr) return nullptr;
          return std::make_unique<FailingPort>(std::move(port), fault);
        });
    thread.Start();
    ASSERT_TRUE(PumpUntil([&] { return !sink.statuses.empty(); }));
    thread.Join();
    bus.RunPending();
    EXPECT_EQ(sink.statuses, std::vector<std::string>{status});
    EXPECT_TRUE(sink.done.empty());
    EXPECT_FALSE(thread.PortOpen());
  }
}

TEST_F(ModemDialTest, ResultCodesAndTheirStatusLines) {
  const std::pair<DialOutcome, const char*> outcomes[] = {
      {DialOutcome::Busy, "Number busy..."},
      {DialOutcome::NoAnswer, "No answer..."},
      {DialOutcome::Error, "Error..."},
  };
  for (const auto& [outcome, status] : outcomes) {
    SCOPED_TRACE(status);
    modem.SetDialOutcome(outcome);
    sink = RecordingSink();
    ModemDialThread thread(Block(true), &sink, telephony::DeviceSerialPortOpener());
    thread.Start();
    ASSERT_TRUE(PumpUntil([&] { return !sink.done.empty(); }));
    // The simulator's outcome values are the very codes the thread reports, so the cast gives the
    // expected number.
    const int code = static_cast<int>(outcome);
    EXPECT_EQ(sink.done, std::vector<int>{code});
    EXPECT_EQ(sink.statuses, std::vector<std::string>{status});
  }
}

// The simulator's port, whose hang-up command waits at a gate the test opens.
class GatedHangUpPort : public test_support::ForwardingSerialPort {
 public:
  struct Gate {
    void Open() {
      {
        std::lock_guard lock(mutex);
        open = true;
      }
      opened.notify_all();
    }
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  GatedHangUpPort(std::unique_ptr<platform::SerialPort> port, Gate& gate)
      : ForwardingSerialPort(std::move(port)), gate_(gate) {}
  bool Write(std::string_view bytes) override {
    if (bytes.substr(0, 4) == "ATH0") {
      std::unique_lock lock(gate_.mutex);
      gate_.opened.wait(lock, [this] { return gate_.open; });
    }
    return Port().Write(bytes);
  }

 private:
  Gate& gate_;
};

TEST_F(ModemDialTest, HangUpWhileTheModemStaysSilentEndsAtOnceAndReportsNothing) {
  modem.SetDialOutcome(DialOutcome::Silent);
  GatedHangUpPort::Gate gate;
  ModemDialThread thread(Block(true), &sink,
                         [&gate](const std::string& name,
                                 std::string* error) -> std::unique_ptr<platform::SerialPort> {
                           auto port = telephony::DeviceSerialPortOpener()(name, error);
                           if (port == nullptr) return nullptr;
                           return std::make_unique<GatedHangUpPort>(std::move(port), gate);
                         });
  // Open before the thread is joined, however the test ends.
  const std::unique_ptr<GatedHangUpPort::Gate, void (*)(GatedHangUpPort::Gate*)> opens(
      &gate, [](GatedHangUpPort::Gate* g) { g->Open(); });
  thread.Start();
  ASSERT_TRUE(modem.WaitForCommand("ATDW", 5s));
  // The UI thread never waits: Hang Up returns while the worker cannot
  // have hung the modem up yet.
  thread.HangUp();
  EXPECT_FALSE(thread.Finished());
  gate.Open();
  // Long before the dial's reply would have been given up on.
  ASSERT_TRUE(PumpUntil([&] { return thread.Finished(); }));
  thread.Join();
  bus.RunPending();
  EXPECT_TRUE(sink.done.empty());
  EXPECT_TRUE(sink.statuses.empty());
  // The last bytes may still be on their way through the pseudo-terminal.
  EXPECT_TRUE(modem.WaitForCommand("ATZ", 10s));
  const std::string received = modem.Received();
  EXPECT_EQ(received.substr(received.find("ATDW")), "ATDW5551234\r\rATH0\rATZ\r");
}

TEST_F(ModemDialTest, ARedialAfterAHangUpWaitsForTheHangUpToFinish) {
  modem.SetDialOutcome(DialOutcome::Silent);
  ModemDialThread first(Block(true), &sink, telephony::DeviceSerialPortOpener());
  first.Start();
  ASSERT_TRUE(modem.WaitForCommand("ATDW", 5s));
  first.HangUp();
  modem.SetDialOutcome(DialOutcome::Busy);
  ModemDialThread second(Block(true), &sink, telephony::DeviceSerialPortOpener());
  second.Start();
  ASSERT_TRUE(PumpUntil([&] { return !sink.done.empty(); }));
  second.Join();
  first.Join();
  // The first call's hang-up and reset come whole before the redial.
  const std::string received = modem.Received();
  EXPECT_EQ(
      received.substr(received.find("ATDW")),
      "ATDW5551234\r\rATH0\rATZ\rAT&FE0&A0X4Q0V0S0=0\rATL0 S11=50 S7=10\rATDW5551234\r\rATH0Z\r");
  EXPECT_EQ(sink.done, std::vector<int>{7});
}

TEST_F(ModemDialTest, PortThatCannotOpenReportsItAndPostsNoCompletion) {
  SetDevice("COM4", dir.File("no-such-device"));
  DialThreadBlock block = Block(true);
  // Port indexes start at 0, so 3 means COM4, the port mapped to a missing device above.
  block.portName = telephony::ComPortName(3);
  ModemDialThread thread(block, &sink, telephony::DeviceSerialPortOpener());
  thread.Start();
  // Waits for the thread itself, because no completion code will arrive.
  ASSERT_TRUE(PumpUntil([&] { return thread.Finished(); }));
  bus.RunPending();
  EXPECT_EQ(sink.statuses, std::vector<std::string>{"Error opening comm port COM4."});
  EXPECT_TRUE(sink.done.empty());
}

TEST(ModemReplyTest, CodeOfTheFirstCharacter) {
  // Just the first character decides: 3, 4, 5, 7 and 8 stand for themselves and anything else
  // gives 1. An echoed command before the reply therefore hides it, as ATDW1 followed by 7 gives
  // 1.
  const std::pair<const char*, int> replies[] = {
      {"3\r", 3}, {"4\r", 4},          {"5\r", 5}, {"7\r", 7},       {"8\r", 8},
      {"0\r", 1}, {"\r\nBUSY\r\n", 1}, {"", 1},    {"ATDW1\r7\r", 1}};
  for (const auto& [reply, code] : replies) EXPECT_EQ(telephony::ModemResultCode(reply), code);
  EXPECT_STREQ(telephony::ModemResultText(3), "No carrier...");
  EXPECT_STREQ(telephony::ModemResultText(5), "Ringing...");
  EXPECT_STREQ(telephony::ModemResultText(0), "Ringing...");
}

TEST_F(ModemDialTest, PortNamesMapToDevices) {
  EXPECT_EQ(telephony::ComPortName(0), "COM1");
  EXPECT_EQ(telephony::ComPortDevicePath("COM1"), modem.DevicePath());
  // COM3 has no device setting here, so its number less one selects ttyS2. A number of 0, another
  // prefix or extra text after the digits gives an empty path.
  EXPECT_EQ(telephony::ComPortDevicePath("COM3"), "/dev/ttyS2");
  EXPECT_EQ(telephony::ComPortDevicePath("COM0"), "");
  EXPECT_EQ(telephony::ComPortDevicePath("LPT1"), "");
  EXPECT_EQ(telephony::ComPortDevicePath("COM1/../x"), "");
}

}  // namespace
