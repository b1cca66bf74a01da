// Telephony calls through the modem provider: the real serial port code,
// the line service and the telephony line against the simulated modem.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/LineService.h"
#include "platform/ManualCommandBus.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/services/ModemLineProvider.h"
#include "platform/services/ProviderLineService.h"
#include "platform/services/TermiosSerialPort.h"
#include "telephony/TapiLine.h"
#include "tests/support/ForwardingSerialPort.h"
#include "tools/modemsim/HayesModemSimulator.h"

namespace {

using namespace std::chrono_literals;
using modemsim::DialOutcome;
using platform::services::ModemLineProvider;

// Holds the commands in the order they arrive, so a test can compare the whole sequence and not
// only the last state. The vector has no lock: the tests clear and read it on their own thread, in
// between or while they run the bus.
class RecordingSink : public telephony::TapiCallSink {
 public:
  void TapiCommand(int id, std::uintptr_t parameter) override {
    commands.emplace_back(id, parameter);
  }
  std::vector<std::pair<int, std::uintptr_t>> commands;
};

// A dialing worker that a failed assertion cannot leave running: leaving the
// scope stops the call and joins it.
class DialWorker {
 public:
  // The closure owns its copy of the number but refers to the line, so the line must outlive the
  // worker. The thread starts at once; line_ is declared before thread_ and so is set by then.
  DialWorker(telephony::CTapiLine& line, std::string number, std::uint64_t ticket)
      : line_(line), thread_([&line, number = std::move(number), ticket] {
          telephony::TapiDialThread(line, number, ticket);
        }) {}
  // After Join() the thread is no longer joinable and nothing is stopped here. Otherwise the stop
  // has to come before the join, which would else wait for the call to end by itself; destroying a
  // joinable std::thread would end the program.
  ~DialWorker() {
    if (!thread_.joinable()) return;
    line_.StopCall();
    thread_.join();
  }
  DialWorker(const DialWorker&) = delete;
  DialWorker& operator=(const DialWorker&) = delete;
  // Once per worker: joining a thread that is no longer joinable throws.
  void Join() { thread_.join(); }

 private:
  telephony::CTapiLine& line_;
  std::thread thread_;
};

class TapiModemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(modem.Start());
    modem.SetDialDelay(50ms);
  }
  // Joins the dialing thread while the line, the sink and the modem still exist. Resetting an
  // empty optional does nothing, so tests that never dial are fine.
  void TearDown() override { worker.reset(); }
  // The old worker is stopped and joined before the ticket is read, so its StopCall comes before
  // the new ticket. The ticket is taken here and not in the thread: a StopCall after Dial() then
  // comes later than the ticket, however late the thread starts.
  void Dial(const std::string& number) {
    worker.reset();
    worker.emplace(line, number, line.StopTicket());
  }

  modemsim::HayesModemSimulator modem;
  platform::ManualCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  platform::RecordingMessageBoxService boxes;
  platform::ScopedMessageBoxService scopedBoxes{boxes};
  // The device path is asked for each time the ports are listed, not when the member is built,
  // since SetUp starts the modem only after that.
  ModemLineProvider provider{[this] {
    return std::vector<platform::services::ModemLinePort>{{"COM1", modem.DevicePath()}};
  }};
  platform::services::ProviderLineService service{provider};
  platform::ScopedLineService scopedService{service};
  RecordingSink sink;
  telephony::CTapiLine line{&sink, 0};
  // Declared last, so it would go first even without TearDown: its thread uses the line above.
  std::optional<DialWorker> worker;
};

// Each outcome must give the same three commands and then its own. Four of the six end in 1032 and
// differ only in the parameter: NoAnswer gives 64, NoDialtone 4096, NoCarrier 1 and Error 2048.
TEST_F(TapiModemTest, ResultCodesBecomeCallStates) {
  struct Case {
    DialOutcome outcome;
    std::pair<int, std::uintptr_t> last;
  };
  const Case cases[] = {
      {DialOutcome::Connect, {1033, 0}},   {DialOutcome::Busy, {1029, 0}},
      {DialOutcome::NoAnswer, {1032, 64}}, {DialOutcome::NoDialtone, {1032, 4096}},
      {DialOutcome::NoCarrier, {1032, 1}}, {DialOutcome::Error, {1032, 2048}},
  };
  ASSERT_EQ(line.TapiInitialize(" "), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last.second);
    modem.SetDialOutcome(c.outcome);
    // Both records start empty for each case, so that four commands mean this call's four and the
    // first bytes received are this call's.
    modem.ClearReceived();
    sink.commands.clear();
    Dial("5551234");
    // Waits for a number of commands, not for a certain one, so a wrong state shows up in the
    // comparison below and not as a timeout.
    ASSERT_TRUE(bus.RunUntil([&] { return sink.commands.size() == 4; }, 10s))
        << sink.commands.size() << " " << (sink.commands.empty() ? 0 : sink.commands.back().first)
        << " " << modem.Received();
    const std::vector<std::pair<int, std::uintptr_t>> expected = {
        {1025, 0}, {1026, 0}, {1027, 0}, c.last};
    EXPECT_EQ(sink.commands, expected);
    line.StopCall();  // the sheet's drop after a connection; nothing to do after the others
    worker->Join();
    // The modem is hung up on every path.
    ASSERT_TRUE(modem.WaitForCommand("ATH0", 5s));
    EXPECT_EQ(modem.Received().substr(0, 4), "ATZ\r");
    // The settings and the dial command must follow each other directly. V0 asks for numeric
    // result codes, which ResultCode() reads, and X4 lets the modem report busy and a missing dial
    // tone. The semicolon returns it to command mode after dialing.
    EXPECT_NE(modem.Received().find("ATE0V0Q0X4\rATD5551234;\r"), std::string::npos);
    bus.RunPending();
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

// The modem's port, closing slowly as a loaded machine may: while the last
// call still hangs up, a redial would read the port beside it.
class SlowClosingPort : public test_support::ForwardingSerialPort {
 public:
  // Counts the port as open and raises the highest count seen. When the exchange fails, seen is
  // loaded again, and the loop ends once it is at least now. Two ports that overlap would leave 2
  // in most.
  SlowClosingPort(std::unique_ptr<platform::SerialPort> port, std::atomic<int>& open,
                  std::atomic<int>& most)
      : ForwardingSerialPort(std::move(port)), open_(open) {
    const int now = ++open_;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
  }
  ~SlowClosingPort() override { Close(); }
  // The count drops only after the real port has closed, so a redial that opens its port during
  // the 300 ms is counted beside this one. The flag keeps an explicit Close() followed by the
  // destructor from counting twice.
  void Close() override {
    if (closed_) return;
    closed_ = true;
    std::this_thread::sleep_for(300ms);
    Port().Close();
    --open_;
  }

 private:
  std::atomic<int>& open_;
  bool closed_ = false;
};

TEST_F(TapiModemTest, ARedialWaitsForTheLastCallToCloseThePort) {
  std::atomic<int> open{0};
  std::atomic<int> most{0};
  // The second argument opens the port: it opens the real one and wraps it, and passes a failure
  // on as null with the error Open() has set.
  ModemLineProvider slow{
      [this] {
        return std::vector<platform::services::ModemLinePort>{{"COM1", modem.DevicePath()}};
      },
      [&](const std::string& path, std::string* error) -> std::unique_ptr<platform::SerialPort> {
        auto port = platform::services::TermiosSerialPort::Open(path, error);
        if (port == nullptr) return nullptr;
        return std::make_unique<SlowClosingPort>(std::move(port), open, most);
      }};
  platform::services::ProviderLineService slowService{slow};
  platform::ScopedLineService scoped{slowService};
  RecordingSink s;
  telephony::CTapiLine l(&s, 0);
  ASSERT_EQ(l.TapiInitialize(" "), 1);
  modem.SetDialOutcome(DialOutcome::Busy);
  // The sink is not cleared between the calls, so it holds 4 commands after the first and 8 after
  // the second.
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    DialWorker w(l, "5551234", l.StopTicket());
    // Busy ends the call on the line's side at once; the redial follows.
    ASSERT_TRUE(bus.RunUntil([&] { return s.commands.size() == 4u * call; }, 10s));
    w.Join();
    EXPECT_EQ(s.commands.back(), (std::pair<int, std::uintptr_t>{1029, 0}));
  }
  // Exactly 1: 2 would mean that the ports overlapped, and 0 that the wrapper was never used.
  EXPECT_EQ(most.load(), 1);
}

// The bus does not run before the hang-up, so whatever the call had posted by then is still
// waiting when RunPending() is called, and none of it may reach the sink.
TEST_F(TapiModemTest, HangUpWhileTheModemDialsHangsItUp) {
  modem.SetDialOutcome(DialOutcome::Silent);
  ASSERT_EQ(line.TapiInitialize(" "), 1);
  Dial("5551234");
  ASSERT_TRUE(modem.WaitForCommand("ATD", 5s));
  line.StopCall();
  worker->Join();
  ASSERT_TRUE(modem.WaitForCommand("ATH0", 5s));
  bus.RunPending();
  // What was still on its way belongs to a call that is gone.
  EXPECT_TRUE(sink.commands.empty());
}

TEST_F(TapiModemTest, APortThatCannotOpenDisconnectsAndNoPortsMeansNoDevices) {
  ModemLineProvider broken{[] {
    return std::vector<platform::services::ModemLinePort>{{"COM2", "/nonexistent/tty"}};
  }};
  platform::services::ProviderLineService brokenService{broken};
  {
    platform::ScopedLineService scoped{brokenService};
    RecordingSink s;
    telephony::CTapiLine l(&s, 0);
    // Initializing succeeds although the port cannot be opened; the failure comes with the dial,
    // as the same pair that the Error outcome ends in.
    ASSERT_EQ(l.TapiInitialize(" "), 1);
    DialWorker w(l, "5551234", 0);
    ASSERT_TRUE(bus.RunUntil([&] { return !s.commands.empty(); }, 5s));
    w.Join();
    EXPECT_EQ(s.commands.back(), (std::pair<int, std::uintptr_t>{1032, 2048}));
  }
  ModemLineProvider none{[] { return std::vector<platform::services::ModemLinePort>{}; }};
  platform::services::ProviderLineService noneService{none};
  platform::ScopedLineService scoped{noneService};
  telephony::CTapiLine l(&sink, 0);
  // An empty port list gives 0 and one message box, which is counted after the bus has run.
  EXPECT_EQ(l.TapiInitialize(" "), 0);
  bus.RunPending();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "There are no telephony devices installed.");
}

// A code is a line of digits alone: in "ATE0V0\r0\r" the echoed command is passed over and the 0
// taken, and "12\r" is read whole. An empty reply, blank lines and the word "OK" give -1.
TEST(ModemLineResultTest, RepliesAndAddresses) {
  const std::pair<const char*, int> replies[] = {{"0\r", 0},    {"\r\n7\r", 7}, {"ATE0V0\r0\r", 0},
                                                 {"12\r", 12},  {"", -1},       {"\r\n", -1},
                                                 {"OK\r\n", -1}};
  for (const auto& [reply, code] : replies) EXPECT_EQ(ModemLineProvider::ResultCode(reply), code);
  EXPECT_TRUE(ModemLineProvider::DialableAddress("1 (212) 555-0100"));
  // The number becomes part of the ATD command line, so an address with a semicolon and letters is
  // no number to dial.
  EXPECT_FALSE(ModemLineProvider::DialableAddress("5551234;ATH"));
}

}  // namespace
