// The telephony line over the line service: device choice, every call-state
// sequence with the commands the sheet gets and the trace it leaves, and
// the failures that end a call.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/DebugTrace.h"
#include "platform/LineService.h"
#include "platform/ManualCommandBus.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/services/ProviderLineService.h"
#include "telephony/TapiLine.h"
#include "tests/support/ScriptedLineProvider.h"

namespace {

using namespace std::chrono_literals;
using namespace platform;
using platform::services::LineProviderDevice;
using telephony::CTapiLine;
using test_lines::CallScript;
using test_lines::VoiceDevice;

// Keeps the commands in the order they arrive, each with its parameter, so a test can compare a
// whole call in one go.
class RecordingSink : public telephony::TapiCallSink {
 public:
  void TapiCommand(int id, std::uintptr_t parameter) override {
    commands.emplace_back(id, parameter);
  }
  std::vector<std::pair<int, std::uintptr_t>> commands;
};

// Builds the whole chain: the line calls the installed service, which drives a scripted provider.
// Commands and message boxes come through a bus that the test runs by hand, so a test has to pump
// it before it looks at them.
class TapiLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both the worker and the test's thread can write to the trace, so each entry is added under
    // the mutex.
    previousTrace = SetTraceSink([this](std::string_view text) {
      std::lock_guard lock(traceMutex);
      trace.emplace_back(text);
    });
  }
  void TearDown() override {
    // A test may end with its call still running. StopCall comes before the join so that the
    // worker is not waited for while its call goes on.
    if (worker.joinable()) {
      line.StopCall();
      worker.join();
    }
    // The sink uses this fixture, so it is taken out only after the worker has been joined, and
    // before the members it writes to are destroyed.
    SetTraceSink(previousTrace);
  }

  // Starts the dialing worker as the sheet does.
  void Dial(const std::string& number) {
    // Taken on the caller's thread before the worker exists. A StopCall that falls between this
    // line and the worker's StartCall makes the ticket out of date, and the call is then refused.
    const std::uint64_t ticket = line.StopTicket();
    // Number and ticket are captured by value, since the worker runs on after Dial has returned.
    // An earlier worker must be joined first: assigning to a thread that is still joinable ends
    // the program.
    worker =
        std::thread([this, number, ticket] { telephony::TapiDialThread(line, number, ticket); });
  }
  // Gives up after 5 seconds, so a command that does not come fails the test instead of hanging
  // it.
  bool PumpUntil(const std::function<bool()>& done) { return bus.RunUntil(done, 5s); }
  // Returns a copy made under the lock, so the caller can go through it while the worker adds
  // more.
  std::vector<std::string> Trace() {
    std::lock_guard lock(traceMutex);
    return trace;
  }
  // Compares whole entries, so the line break at the end of a text counts as well.
  bool Traced(const std::string& text) {
    for (const std::string& t : Trace())
      if (t == text) return true;
    return false;
  }
  void ClearTrace() {
    std::lock_guard lock(traceMutex);
    trace.clear();
  }

  // The order of these members matters: they are destroyed from the last to the first, so the line
  // goes before the sink, service, provider and bus that it works with.
  ManualCommandBus bus;
  ScopedCommandBus scopedBus{bus};
  RecordingMessageBoxService boxes;
  ScopedMessageBoxService scopedBoxes{boxes};
  test_lines::ScriptedLineProvider provider;
  services::ProviderLineService service{provider};
  ScopedLineService scopedService{service};
  std::mutex traceMutex;
  std::vector<std::string> trace;
  TraceSink previousTrace;
  RecordingSink sink;
  CTapiLine line{&sink, 0};
  std::thread worker;
};

// Plays eight scripts one after another on the same initialised line and checks the commands, the
// trace and whether the line ends the call itself.
TEST_F(TapiLineTest, EveryCallStateSequenceReachesTheSheetWithItsTrace) {
  using Commands = std::vector<std::pair<int, std::uintptr_t>>;
  struct Case {
    const char* name;
    CallScript script;
    // The complete list of commands, in order. The trace texts below need only be present
    // somewhere.
    Commands commands;
    std::vector<std::string> traced;
    bool endsByItself;  // the line stops the call
  };
  // The states become commands 1025 to 1033, and 1032 takes the disconnect mode along as its
  // parameter: 64 for no answer, 2048 for unavailable. Mode 3 is not a known reason, yet it is
  // passed on unchanged. An unknown state sends no command and leaves the call running, so only
  // the 1027 of the next state arrives.
  const Case cases[] = {
      {"connected",
       {{LINECALLSTATE_DIALTONE, 0},
        {LINECALLSTATE_DIALING, 0},
        {LINECALLSTATE_PROCEEDING, 0},
        {LINECALLSTATE_RINGBACK, 0},
        {LINECALLSTATE_CONNECTED, 0}},
       {{1025, 0}, {1026, 0}, {1027, 0}, {1028, 0}, {1033, 0}},
       {"Dial Tone\n", "Dialing\n", "Proceeding\n", "RingBack\n", "Connected!\n"},
       false},
      {"busy",
       {{LINECALLSTATE_DIALING, 0}, {LINECALLSTATE_BUSY, 0}},
       {{1026, 0}, {1029, 0}},
       {"Line busy, shutting down\n", "Call Dropped.\n", "Call stopped\n"},
       true},
      {"no answer",
       {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER}},
       {{1032, 64}},
       {"Disconnected: No Answer\n", "Call stopped\n"},
       true},
      {"unavailable",
       {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNAVAIL}},
       {{1032, 2048}},
       {"Disconnected: Unavail\n"},
       true},
      {"bad reason",
       {{LINECALLSTATE_DISCONNECTED, 3}},
       {{1032, 3}},
       {"Disconnected: LINECALLSTATE; Bad Reason\n"},
       true},
      {"special info",
       {{LINECALLSTATE_SPECIALINFO, 0}},
       {{1031, 0}},
       {"Special Info, probably couldn't dial number\n"},
       true},
      {"idle", {{LINECALLSTATE_IDLE, 0}}, {{1030, 0}}, {"Line idle\n", "Call stopped\n"}, true},
      {"unknown state",
       {{LINECALLSTATE_UNKNOWN, 0}, {LINECALLSTATE_PROCEEDING, 0}},
       {{1027, 0}},
       {"Unhandled LINECALLSTATE message\n"},
       false},
  };
  ASSERT_EQ(line.TapiInitialize(" "), 1);
  EXPECT_TRUE(Traced("Tapi initialized.\n"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Commands and trace start empty in each round, or texts such as "Call stopped" from the call
    // before would satisfy the checks.
    sink.commands.clear();
    ClearTrace();
    provider.SetScript(c.script);
    Dial("5551234");
    // Waits for the number of commands and not for one special command; the comparison after it
    // checks which ones they are.
    ASSERT_TRUE(PumpUntil([&] { return sink.commands.size() == c.commands.size(); }));
    EXPECT_EQ(sink.commands, c.commands);
    EXPECT_TRUE(Traced("Name of device is: Scripted line\n"));
    EXPECT_TRUE(Traced("LINE_REPLY: successfully replied.\n"));
    for (const std::string& t : c.traced) EXPECT_TRUE(Traced(t)) << t;
    // Only the connected and the unknown case leave the call active; after the other states the
    // line has stopped it without a Hang Up.
    EXPECT_EQ(line.CallActive(), !c.endsByItself);
    line.StopCall();  // the sheet's Hang Up (nothing left to do after an end)
    // The next round's Dial assigns a new thread to worker, which requires this one to be joined.
    worker.join();
    EXPECT_FALSE(line.CallActive());
    EXPECT_TRUE(Traced("Call stopped\n"));
    // Delivers what is still waiting on the bus, so that it does not count as a command of the
    // next case.
    bus.RunPending();
  }
  EXPECT_EQ(provider.Dialed().size(), std::size(cases));
  // One drop for each of the eight calls, so the StopCall above must not drop a call a second time
  // when the line has already ended it.
  EXPECT_EQ(provider.Drops(), static_cast<int>(std::size(cases)));
  EXPECT_EQ(boxes.Count(), 0u);
}

// The script stops at PROCEEDING, so the call is still being set up when Hang Up comes. The trace
// must then show the drop, the release of the call and the closing of the line.
TEST_F(TapiLineTest, HangUpWhileProceedingDropsTheCallAndNothingMoreArrives) {
  provider.SetScript({{LINECALLSTATE_PROCEEDING, 0}});
  ASSERT_EQ(line.TapiInitialize(" "), 1);
  Dial("5551234");
  ASSERT_TRUE(PumpUntil([&] { return !sink.commands.empty(); }));
  line.StopCall();
  worker.join();
  for (const char* t : {"Stopping Call in progress\n", "Call Dropped.\n", "Call Deallocated.\n",
                        "Line Closed.\n", "Call stopped\n"})
    EXPECT_TRUE(Traced(t)) << t;
  bus.RunPending();
  // The idle state of the drop comes after the call is gone.
  EXPECT_EQ(sink.commands.size(), 1u);
  EXPECT_EQ(provider.Drops(), 1);
}

// Calls StartCall directly instead of through a worker, which makes the order certain: the ticket
// is taken, StopCall makes it out of date, and StartCall must return 0 without dialing.
TEST_F(TapiLineTest, HangUpBeforeTheWorkerBeginsDialsNothing) {
  ASSERT_EQ(line.TapiInitialize(" "), 1);
  const std::uint64_t ticket = line.StopTicket();
  line.StopCall();
  EXPECT_EQ(line.StartCall("5551234", ticket), 0);
  EXPECT_TRUE(provider.Dialed().empty());
}

// Of the five devices, numbers 0 to 2 each fail for one reason: no name, too old a version, names
// in Unicode. Number 3 is the first that fits. The last one would fit too, which shows that the
// search stops at the first.
TEST_F(TapiLineTest, TheFirstNamedDeviceOfAVersionFrom13To14IsUsed) {
  LineProviderDevice unnamed = VoiceDevice("");
  LineProviderDevice old = VoiceDevice("Old line");
  // The high half of a version is the major number and the low half the minor one, so this range
  // runs from 1.0 to 1.2 and ends below 1.3.
  old.lowVersion = 0x00010000;
  old.highVersion = 0x00010002;
  LineProviderDevice unicode = VoiceDevice("Wide line");
  unicode.caps.stringFormat = STRINGFORMAT_UNICODE;
  LineProviderDevice newer = VoiceDevice("Newer line");
  // The range reaches up to 2.0, but the version agreed on must still be 1.4, the highest that the
  // line asks for.
  newer.highVersion = 0x00020000;
  provider.SetDevices({unnamed, old, unicode, newer, VoiceDevice("Last line")});
  provider.SetScript({{LINECALLSTATE_PROCEEDING, 0}});
  ASSERT_EQ(line.TapiInitialize(nullptr), 1);
  // The count includes the devices that cannot be used.
  EXPECT_EQ(line.DeviceCount(), 5u);
  Dial("5551234");
  ASSERT_TRUE(PumpUntil([&] { return !sink.commands.empty(); }));
  EXPECT_EQ(line.Device(), 3);
  EXPECT_EQ(line.ApiVersion(), kLineApiVersion14);
  ASSERT_EQ(provider.Dialed().size(), 1u);
  // The provider notes the index of the device with the number, so this shows that the call went
  // out on the chosen line.
  EXPECT_EQ(provider.Dialed()[0], (std::pair<std::size_t, std::string>{3, "5551234"}));
}

// Each case takes away just one of the three capabilities, so the message shown can come only from
// the check for that one.
TEST_F(TapiLineTest, AMissingCapabilityStopsTheCallWithItsMessage) {
  struct Case {
    std::uint32_t bearer, features, media;
    const char* text;
  };
  const Case cases[] = {
      {0, LINEFEATURE_MAKECALL, LINEMEDIAMODE_INTERACTIVEVOICE,
       "The selected line doesn't support VOICE capabilities"},
      {LINEBEARERMODE_VOICE, 0, LINEMEDIAMODE_INTERACTIVEVOICE,
       "The selected line doesn't support MAKECALL capabilities"},
      {LINEBEARERMODE_VOICE, LINEFEATURE_MAKECALL, LINEMEDIAMODE_DATAMODEM,
       "The selected line doesn't support INTERACTIVE VOICE capabilities"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LineProviderDevice d = VoiceDevice();
    d.caps.bearerModes = c.bearer;
    d.caps.lineFeatures = c.features;
    d.caps.mediaModes = c.media;
    provider.SetDevices({d});
    // The device list has just changed, and StartCall initialises a line that is shut down, so the
    // next call sees the new device. In the first round there is nothing to shut down yet.
    line.TapiShutdown();
    boxes.Clear();
    ASSERT_EQ(line.StartCall("5551234", line.StopTicket()), 1);  // stays active until Hang Up
    bus.RunPending();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last()->text, c.text);
    // Needed before the next round: a call that is still active would make StartCall refuse with
    // another message.
    line.StopCall();
    EXPECT_FALSE(line.CallActive());
  }
  // The checks come before the call is made, so no number has reached the provider in the three
  // rounds.
  EXPECT_TRUE(provider.Dialed().empty());
}

// Three failures in turn: a service without devices shows a message box, a missing service leaves
// a trace text, and a line that is already taken makes StartCall return 0.
TEST_F(TapiLineTest, NoDevicesOrNoServiceAndALineInUse) {
  provider.SetDevices({});
  EXPECT_EQ(line.TapiInitialize(" "), 0);
  bus.RunPending();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "There are no telephony devices installed.");

  {
    SetLineService(nullptr);  // nothing installed: every call unavailable
    EXPECT_EQ(line.TapiInitialize(" "), 0);
    EXPECT_TRUE(Traced("lineInitialize unhandled error\n"));
    // Put back by hand, since the rest of the test dials through this service again.
    SetLineService(&service);
  }

  provider.SetDevices({VoiceDevice()});
  provider.SetScript({{LINECALLSTATE_PROCEEDING, 0}});
  ASSERT_EQ(line.TapiInitialize(" "), 1);
  Dial("5551234");
  ASSERT_TRUE(PumpUntil([&] { return !sink.commands.empty(); }));
  RecordingSink otherSink;
  // A second line object on the same service. It has no call of its own, so what refuses it is the
  // device held open by the first one.
  CTapiLine other(&otherSink, 0);
  EXPECT_EQ(other.StartCall("5550000", other.StopTicket()), 0);
  EXPECT_TRUE(Traced(
      "Line is already in use by a non-TAPI application or by another TAPI Service Provider.\n"));
  // Still just the first call: the refusal comes when the line is opened, before a number is
  // dialed.
  EXPECT_EQ(provider.Dialed().size(), 1u);
}

// The 64 bytes include the terminating zero, which leaves room for 63 digits.
TEST_F(TapiLineTest, ADialStringFillsItsSixtyFourBytesAndNeverMore) {
  provider.SetScript({{LINECALLSTATE_PROCEEDING, 0}});
  ASSERT_EQ(line.TapiInitialize(" "), 1);
  const std::string longest(63, '5');
  // With 64 digits the call is refused outright and not cut to fit, since a shortened number could
  // reach someone else. The refusal leaves the line free for the dial that follows.
  EXPECT_EQ(line.StartCall(longest + "5", line.StopTicket()), 0);
  EXPECT_TRUE(Traced("Dial string too long\n"));
  Dial(longest);
  ASSERT_TRUE(PumpUntil([&] { return !sink.commands.empty(); }));
  ASSERT_EQ(provider.Dialed().size(), 1u);
  EXPECT_EQ(provider.Dialed()[0].second, longest);
  EXPECT_EQ(line.DialString(), longest);
}

TEST_F(TapiLineTest, ASecondCallWhileOneRunsIsRefused) {
  provider.SetScript({{LINECALLSTATE_PROCEEDING, 0}});
  ASSERT_EQ(line.TapiInitialize(" "), 1);
  Dial("5551234");
  ASSERT_TRUE(PumpUntil([&] { return !sink.commands.empty(); }));
  // The ticket is fresh, so the refusal can come only from the call that is still running and not
  // from an earlier stop.
  EXPECT_EQ(line.StartCall("5550000", line.StopTicket()), 0);
  bus.RunPending();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "A call is already being handled.");
}

// The service with one answer changed: the next version negotiation says
// the service must be initialised again.
class ReinitOnce final : public LineService {
 public:
  // Keeps only a reference, so the inner service must outlive this object.
  explicit ReinitOnce(LineService& inner) : inner_(inner) {}
  std::int32_t lineInitialize(HLineApp* app, LineCallback callback, const std::string& name,
                              std::uint32_t* numDevs) override {
    // Counts each start of the service, so a test can tell a second initialisation from a line
    // that simply carried on.
    ++initializations;
    return inner_.lineInitialize(app, std::move(callback), name, numDevs);
  }
  std::int32_t lineNegotiateAPIVersion(HLineApp app, std::uint32_t device, std::uint32_t low,
                                       std::uint32_t high, std::uint32_t* version,
                                       std::uint64_t* ext) override {
    // The flag is cleared before the error is returned, so only the first negotiation fails and
    // later ones reach the inner service.
    if (reinit) {
      reinit = false;
      return LINEERR_REINIT;
    }
    return inner_.lineNegotiateAPIVersion(app, device, low, high, version, ext);
  }
  // This and the calls after it pass arguments and results through unchanged, so apart from the
  // one error the line meets the ordinary service.
  std::int32_t lineGetDevCaps(HLineApp a, std::uint32_t d, std::uint32_t v, std::uint32_t e,
                              LineDevCaps* c) override {
    return inner_.lineGetDevCaps(a, d, v, e, c);
  }
  std::int32_t lineGetAddressCaps(HLineApp a, std::uint32_t d, std::uint32_t ad, std::uint32_t v,
                                  std::uint32_t e, LineAddressCaps* c) override {
    return inner_.lineGetAddressCaps(a, d, ad, v, e, c);
  }
  std::int32_t lineOpen(HLineApp a, std::uint32_t d, HLine* l, std::uint32_t v, std::uint32_t e,
                        std::uintptr_t i, std::uint32_t p, std::uint32_t m,
                        const LineCallParams* c) override {
    return inner_.lineOpen(a, d, l, v, e, i, p, m, c);
  }
  std::int32_t lineMakeCall(HLine l, HCall* c, const std::string& a, std::uint32_t cc,
                            const LineCallParams* p) override {
    return inner_.lineMakeCall(l, c, a, cc, p);
  }
  std::int32_t lineGetCallStatus(HCall c, LineCallStatus* s) override {
    return inner_.lineGetCallStatus(c, s);
  }
  std::int32_t lineDrop(HCall c, const char* u, std::uint32_t n) override {
    return inner_.lineDrop(c, u, n);
  }
  std::int32_t lineDeallocateCall(HCall c) override { return inner_.lineDeallocateCall(c); }
  std::int32_t lineClose(HLine l) override { return inner_.lineClose(l); }
  std::int32_t lineShutdown(HLineApp a) override { return inner_.lineShutdown(a); }

  bool reinit = true;
  int initializations = 0;

 private:
  LineService& inner_;
};

// After LINEERR_REINIT the line must give up its old registration completely, call included, and
// start the service again by itself at the next dial.
TEST_F(TapiLineTest, ReinitShutsTheServiceDownAndTheNextDialStartsItAgain) {
  ReinitOnce reinit(service);
  // Declared after reinit and therefore destroyed before it, so the wrapper is still there for as
  // long as this scope lasts.
  ScopedLineService scoped(reinit);
  provider.SetScript({{LINECALLSTATE_PROCEEDING, 0}});
  // The version is negotiated in StartCall, so initialising succeeds here and the changed answer
  // is met only at the first call.
  ASSERT_EQ(line.TapiInitialize(" "), 1);
  // The shutdown ends the call too.
  EXPECT_EQ(line.StartCall("5551234", line.StopTicket()), 0);
  EXPECT_FALSE(line.Initialized());
  EXPECT_FALSE(line.CallActive());
  EXPECT_TRUE(Traced("TAPI uninitialized.\n"));
  Dial("5551234");
  ASSERT_TRUE(PumpUntil([&] { return !sink.commands.empty(); }));
  // One start from the TapiInitialize above and one from the second dial, which found the line
  // shut down.
  EXPECT_EQ(reinit.initializations, 2);
  EXPECT_EQ(provider.Dialed().size(), 1u);
}

// Three codes share the text about the INI file. LINEERR_ALLOCATED has no text of its own and
// stands for the codes that get the general one.
TEST(LineErrorTextTest, EveryErrorHasItsText) {
  using telephony::CTapiLine;
  const std::pair<std::int32_t, const char*> texts[] = {
      {platform::LINEERR_BADDEVICEID, "Line error : Bad device ID."},
      {platform::LINEERR_INCOMPATIBLEAPIVERSION, "Line error : Incompatible API version."},
      {platform::LINEERR_INCOMPATIBLEEXTVERSION, "Line error : incopatible extwension version."},
      {platform::LINEERR_INIFILECORRUPT, "Line error : values in INI file are invalid."},
      {platform::LINEERR_INVALCARD, "Line error : values in INI file are invalid."},
      {platform::LINEERR_INVALLOCATION, "Line error : values in INI file are invalid."},
      {platform::LINEERR_INVALAPPHANDLE, "Line error : invalid APP handle."},
      {platform::LINEERR_INVALPOINTER, "Line error : invalid pointer."},
      {platform::LINEERR_NODEVICE, "Line error : no device."},
      {platform::LINEERR_NODRIVER, "Line error : problems with your Telephony device driver."},
      {platform::LINEERR_NOMEM, "Line error : Out of memory, Cancelling action."},
      {platform::LINEERR_OPERATIONFAILED, "Line error : TAPI operation failed."},
      {platform::LINEERR_OPERATIONUNAVAIL, "Line error : operation unavailable."},
      {platform::LINEERR_RESOURCEUNAVAIL, "Line error : TAPI resource is unavailable at this time."},
      {platform::LINEERR_STRUCTURETOOSMALL, "Line error : structure too small."},
      {platform::LINEERR_UNINITIALIZED, "Line error : uninitialized."},
      {platform::LINEERR_NOMULTIPLEINSTANCE,
       "Line error : Remove one of the copies of Telephony driver."},
      {platform::LINEERR_ALLOCATED, "Line error : Unidentified TAPI error..."},
  };
  // EXPECT_STREQ compares the characters and not the pointers, so a text must match letter for
  // letter. The code is printed because several rows share a text.
  for (const auto& [code, text] : texts) EXPECT_STREQ(CTapiLine::LineErrorText(code), text) << code;
}

}  // namespace
