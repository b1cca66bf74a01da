// The call log's file, caller matching, and listening for caller
// identification on the simulated modem's pseudo-terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "books/RecordStore.h"
#include "books/StoredRecord.h"
#include "common/Settings.h"
#include "platform/ManualCommandBus.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/services/TermiosSerialPort.h"
#include "telephony/CallerIdLines.h"
#include "telephony/CallerIdMonitor.h"
#include "telephony/CallerMatch.h"
#include "telephony/PhoneArchive.h"
#include "tests/support/ForwardingSerialPort.h"
#include "tests/support/TempDir.h"
#include "tools/modemsim/HayesModemSimulator.h"

namespace {

using namespace std::chrono_literals;
using telephony::CallEntry;
using telephony::PhoneArchive;
using telephony::PhoneReadError;

// The values sit at the edges of the format: a negative coordinate and status, the largest 32-bit
// time, empty texts, and a 255-byte number, the first length that no longer fits a one-byte
// prefix. The fields reserved and buildUnmatched are left at their defaults.
PhoneArchive SampleArchive() {
  PhoneArchive archive;
  archive.debugWindowOpen = 1;
  archive.frameRect = {10, 20, 610, 420};
  archive.debugRect = {-5, 0, 200, 300};
  archive.debugCaption = 0;
  archive.portIndex = 2;
  archive.popupMatched = 0;
  archive.calls = {{"5551234", "Ann Hill-Acme", "home", 1700000000u, 1},
                   {"", "", "", 0u, 0},
                   {std::string(255, 'n'), "x", "work", 0xFFFFFFFFu, -7}};
  return archive;
}

TEST(PhoneArchiveTest, ReadsBackWhatItWrote) {
  const PhoneArchive archive = SampleArchive();
  const std::vector<std::uint8_t> bytes = telephony::WritePhoneArchive(archive);
  // Header: 4 + 16 + 16 + 4 + 4 + 16; then the texts' prefixes: 1 byte each,
  // 3 for the 255-byte number.
  EXPECT_EQ(bytes.size(),
            60u + (1 + 7 + 1 + 13 + 1 + 4 + 8) + (3 * 1 + 8) + (3 + 255 + 1 + 1 + 1 + 4 + 8));
  // The count starts at offset 40, after 4 + 16 + 16 + 4 bytes, and is stored low byte first.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 40, bytes.begin() + 44),
            (std::vector<std::uint8_t>{3, 0, 0, 0}));  // the count after the rectangles
  PhoneArchive back;
  ASSERT_EQ(telephony::ReadPhoneArchive(bytes, &back), PhoneReadError::None);
  EXPECT_EQ(back.debugWindowOpen, 1);
  EXPECT_EQ(back.frameRect, archive.frameRect);
  EXPECT_EQ(back.debugRect, archive.debugRect);
  EXPECT_EQ(back.debugCaption, 0);
  EXPECT_EQ(back.portIndex, 2);
  EXPECT_EQ(back.reserved, 1);
  EXPECT_EQ(back.popupMatched, 0);
  EXPECT_EQ(back.buildUnmatched, 1);
  ASSERT_EQ(back.calls.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.calls[i].number, archive.calls[i].number);
    EXPECT_EQ(back.calls[i].name, archive.calls[i].name);
    EXPECT_EQ(back.calls[i].book, archive.calls[i].book);
    EXPECT_EQ(back.calls[i].time, archive.calls[i].time);
    EXPECT_EQ(back.calls[i].status, archive.calls[i].status);
  }
  // Writing the archive again must give identical bytes, which also covers anything the field
  // checks above leave out.
  EXPECT_EQ(telephony::WritePhoneArchive(back), bytes);

  // Texts past 255 bytes (a caller's name joins three fields) in each longer
  // length form, whole.
  PhoneArchive longTexts;
  // The lengths sit around the changes of prefix form. 767 and 0xFFFD fit the two-byte form after
  // an FF marker. 0xFFFE does not: it would be written FF FE FF, which the reader takes for the
  // wide text marker, so it needs the four-byte form, as 70000 does.
  longTexts.calls = {{"1", std::string(767, 'a'), "b", 0, 0},
                     {std::string(0xFFFD, 'n'), "x", std::string(0xFFFE, 'b'), 0, 0},
                     {"2", std::string(70000, 'c'), "", 0, 0}};
  const std::vector<std::uint8_t> longBytes = telephony::WritePhoneArchive(longTexts);
  // The first number takes bytes 60 and 61, its length 1 and its one digit. The name's prefix
  // follows at 62: the marker FF, then 767, which is 0x02FF, low byte first.
  EXPECT_EQ(longBytes[60], 1u);
  EXPECT_EQ(std::vector<std::uint8_t>(longBytes.begin() + 62, longBytes.begin() + 65),
            (std::vector<std::uint8_t>{0xFF, 0xFF, 0x02}));
  // The same archive object is read into again, so the three calls from the first read must be
  // replaced and not added to.
  ASSERT_EQ(telephony::ReadPhoneArchive(longBytes, &back), PhoneReadError::None);
  ASSERT_EQ(back.calls.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.calls[i].number, longTexts.calls[i].number);
    EXPECT_EQ(back.calls[i].name, longTexts.calls[i].name);
    EXPECT_EQ(back.calls[i].book, longTexts.calls[i].book);
  }
  EXPECT_EQ(telephony::WritePhoneArchive(back), longBytes);
}

TEST(PhoneArchiveTest, BadBytesAreRefusedAndLoseNothingHeld) {
  const std::vector<std::uint8_t> good = telephony::WritePhoneArchive(SampleArchive());
  // Keeps the 60 header bytes of a good archive and overwrites only the count at offset 40, low
  // byte first, so that a case can claim a number of calls its bytes do not hold.
  auto header = [&](std::uint32_t count) {
    std::vector<std::uint8_t> bytes(good.begin(), good.begin() + 60);
    bytes[40] = static_cast<std::uint8_t>(count);
    bytes[41] = static_cast<std::uint8_t>(count >> 8);
    bytes[42] = static_cast<std::uint8_t>(count >> 16);
    bytes[43] = static_cast<std::uint8_t>(count >> 24);
    return bytes;
  };
  // Room for one call after the header, so that only the text is wrong.
  const std::string room(16, '\0');
  // Takes the bytes by value, so appending a tail leaves the good archive as it was for the other
  // cases.
  auto with = [&](std::vector<std::uint8_t> bytes, const std::string& tail) {
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    PhoneReadError error;
  };
  // The smallest call takes 11 bytes, three empty texts of one byte each and 8 bytes of numbers,
  // so 16 spare bytes leave room for the one call claimed. The bad lengths then all reach past
  // them: 0x20 is 32, and FF 00 01 as well as FF FF FF 00 01 00 00 mean 256.
  const Case cases[] = {
      {"empty", {}, PhoneReadError::Truncated},
      {"short header", std::vector<std::uint8_t>(good.begin(), good.begin() + 59),
       PhoneReadError::Truncated},
      {"cut in the last call", std::vector<std::uint8_t>(good.begin(), good.end() - 1),
       PhoneReadError::Truncated},
      {"a count the bytes cannot hold", header(0xFFFFFFFFu), PhoneReadError::Truncated},
      {"text longer than its bytes", with(header(1), "\x20" + room), PhoneReadError::Truncated},
      {"long text form past the bytes", with(header(1), std::string("\xFF\x00\x01", 3) + room),
       PhoneReadError::Truncated},
      {"widest form past the bytes",
       with(header(1), std::string("\xFF\xFF\xFF\x00\x01\x00\x00", 7) + room),
       PhoneReadError::Truncated},
      {"widest form's length cut", with(header(1), std::string("\xFF\xFF\xFF\x00", 4)),
       PhoneReadError::Truncated},
      {"wide text marker", with(header(1), std::string("\xFF\xFE\xFF", 3) + room),
       PhoneReadError::BadText},
      {"bytes after the calls", with(good, "x"), PhoneReadError::TrailingBytes},
  };
  for (const Case& c : cases) {
    // The target already holds an archive, so that a reader which changed it before finding the
    // error would be caught by the checks on the calls and the port.
    PhoneArchive held = SampleArchive();
    EXPECT_EQ(telephony::ReadPhoneArchive(c.bytes, &held), c.error) << c.name;
    EXPECT_EQ(held.calls.size(), 3u) << c.name;
    EXPECT_EQ(held.portIndex, 2) << c.name;
  }
  // Codes without a text of their own give an empty string. 3 is one of them: it is not read as a
  // combination that includes 1.
  EXPECT_EQ(telephony::CallStatusText(1), "Answered");
  EXPECT_EQ(telephony::CallStatusText(8), "Fax");
  EXPECT_EQ(telephony::CallStatusText(16), "");
  EXPECT_EQ(telephony::CallStatusText(3), "");
}

TEST(NumberInFieldTest, TheNumberAmongTheFieldsLettersAndDigits) {
  struct Case {
    const char* number;
    const char* field;
    bool match;
  };
  // The field is reduced to its ASCII letters and digits before the search, and the number is
  // searched for as it stands. "555-1234 ext. 9" becomes "5551234ext9", which contains "1234",
  // whereas a number with a dash can no longer be found. An empty number matches nothing, although
  // an empty string is contained in any text. The last field is written as two literals so that
  // the 9 does not become part of the hex escape.
  const Case cases[] = {
      {"5551234", "(555) 123-4", true},
      {"5551234", "+1 555 123 4567", true},
      {"1234", "555-1234 ext. 9", true},
      {"abc", "x-A.B.C", true},  // letters kept, case ignored
      {"ABC", "xabcx", true},
      {"5551234", "555-12", false},
      {"555-1234", "555-1234", false},  // the number itself keeps its dash
      {"5551234", "", false},
      {"", "555", false},
      {"9",
       "\xE9"
       "9",
       true},  // other bytes are dropped
  };
  for (const Case& c : cases)
    EXPECT_EQ(telephony::NumberInField(c.number, c.field), c.match)
        << c.number << " in " << c.field;
}

TEST(CallerIdLinesTest, TheLineAfterARingIsTheCaller) {
  // The reader keeps its state between calls, so the order of these lines matters. A line "2"
  // makes it wait for a caller, and the next complete line other than "2" is taken as the number
  // and ends the wait.
  telephony::CallerIdLines lines;
  EXPECT_TRUE(lines.Feed("0\r").empty());        // a result, no call
  EXPECT_TRUE(lines.Feed("5551234\r").empty());  // not after a ring
  EXPECT_TRUE(lines.Feed("2\r\n").empty());      // the ring
  EXPECT_TRUE(lines.Feed("2\r").empty());        // another ring is not a caller
  EXPECT_TRUE(lines.Feed("555").empty());        // in pieces
  // This piece finishes "555" from the previous call as 5551234. The line feed after it is no
  // caller line, and the "2" that follows is a new ring, which the next check relies on.
  EXPECT_EQ(lines.Feed("1234\r\n2\r"), std::vector<std::string>{"5551234"});
  // A number of 300 digits is still accepted, but cut to 255.
  EXPECT_EQ(lines.Feed(std::string(300, '7') + "\r"),
            std::vector<std::string>{std::string(255, '7')});
  // A line past any caller-ID line's length is dropped whole.
  lines.Feed("2\r");
  EXPECT_TRUE(lines.Feed(std::string(5000, '8') + "\r").empty());
  EXPECT_TRUE(lines.Feed("9\r").empty());  // the ring was used up by the long line
}

TEST(MatchCallerNumberTest, TheFirstRecordOfTheChainWithTheNumber) {
  books::BookFields fields;
  fields.SetDefaults();
  books::RecordStore store(&fields);
  // Fills first name, last name, company and work number as fields 1, 3, 5 and 13. Only field 13
  // contains digits, so it alone decides the matches below.
  auto add = [&](const char* first, const char* last, const char* company, const char* work) {
    auto buffer = books::NewRecordBuffer();
    books::SetBufferField(buffer.get(), 1, first);
    books::SetBufferField(buffer.get(), 3, last);
    books::SetBufferField(buffer.get(), 5, company);
    books::SetBufferField(buffer.get(), 13, work);
    return store.AddRecord(buffer.get());
  };
  // Both work numbers reduce to 5551234567, which contains the number searched for, so only the
  // order of the records decides which one is returned.
  add("Ann", "Hill", "Acme", "(555) 123-4567");
  const books::RecordId newer = add("Bob", "Stone", "Brick", "555.123.4567");
  const telephony::CallerMatch match = telephony::MatchCallerNumber(store, fields, "5551234");
  EXPECT_EQ(match.id, newer);  // the head of the chain is the newest
  EXPECT_EQ(match.name, "Bob Stone");
  EXPECT_EQ(match.logName, "Bob Stone-Brick");
  EXPECT_EQ(match.line, "Bob Stone  from  Brick is calling.");
  EXPECT_EQ(telephony::MatchCallerNumber(store, fields, "999").id, 0u);
  // A field whose format has no type is not looked at.
  fields.defs[13].flags &= ~0x0Fu;
  EXPECT_EQ(telephony::MatchCallerNumber(store, fields, "5551234").id, 0u);
}

// Keeps what the monitor reports for the test to compare. The members have no lock, so the
// monitor's calls must arrive on the thread that reads them; the tests wait by running the bus.
class RecordingCallerSink : public telephony::CallerIdSink {
 public:
  void DebugLine(const std::string& text) override { lines.push_back(text); }
  void CallerNumber(const std::string& number) override { numbers.push_back(number); }
  void MonitorEnded() override { ended = true; }
  // Compares whole lines; a line that only contains the text does not count.
  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::vector<std::string> lines;
  std::vector<std::string> numbers;
  bool ended = false;
};

// Runs a monitor against a simulated modem, with settings kept in a scratch folder and a bus that
// the test runs by hand. The monitors are locals of the tests, so they are gone before the modem,
// sink and bus they use. The scoped bus is declared after the bus it refers to and is therefore
// removed first.
class CallerIdMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the settings path is asked for, so that the port entry is written in the
    // scratch folder. The modem must be started before its device path is put into that entry.
    platform::SetProgramDirectoryForTesting(dir.path().string());
    ASSERT_TRUE(modem.Start());
    ASSERT_TRUE(platform::WriteProfileString(CSettings().Path(), "Corvella", "COM1 Device",
                                             modem.DevicePath()));
  }
  void TearDown() override { platform::SetProgramPathForTesting(""); }
  bool PumpUntil(const std::function<bool()>& done) { return bus.RunUntil(done, 15s); }

  test_files::TempDir dir;
  platform::ManualCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  modemsim::HayesModemSimulator modem;
  RecordingCallerSink sink;
};

TEST_F(CallerIdMonitorTest, ACallersNumberComesOnTheLineAfterTheRing) {
  telephony::CallerIdMonitor monitor("COM1", &sink, telephony::DeviceSerialPortOpener());
  monitor.Start();
  ASSERT_TRUE(PumpUntil([&] { return sink.Has("Modem listening for incomming calls..."); }));
  // Waiting for the last set-up command keeps the comparison below from running while the list is
  // still growing. V0 in the first command asks for numeric result codes, which is why a ring
  // reaches the line reader as "2".
  ASSERT_TRUE(modem.WaitForCommand("AT#CID=1", 5s));
  EXPECT_EQ(modem.Commands(), (std::vector<std::string>{"AT&FE0Q0V0X3", "AT#CID?", "AT#CID=1"}));

  modem.Ring("5551234");
  ASSERT_TRUE(PumpUntil([&] { return !sink.numbers.empty(); }));
  EXPECT_EQ(sink.numbers, std::vector<std::string>{"5551234"});
  EXPECT_TRUE(sink.Has("callerid info=5551234"));

  monitor.Stop();
  // The bus is run until the sink has heard of the end, and only then is the monitor joined.
  ASSERT_TRUE(PumpUntil([&] { return sink.ended; }));
  monitor.Join();
  EXPECT_TRUE(sink.Has("Shutdown of CID requested."));
  EXPECT_TRUE(sink.Has("Shutdown of CID return=1"));
}

// Runs four monitors one after another, each in its own block so that it is destroyed before the
// sink is cleared for the next. Assigning a fresh sink keeps the object's address, which is what
// the monitors are given.
TEST_F(CallerIdMonitorTest, ListeningEndsWhenSuspendedOrTheModemCannot) {
  {
    telephony::CallerIdMonitor monitor("COM1", &sink, telephony::DeviceSerialPortOpener());
    monitor.Start();
    ASSERT_TRUE(PumpUntil([&] { return sink.Has("Modem listening for incomming calls..."); }));
    monitor.SuspendListening();
    ASSERT_TRUE(PumpUntil([&] { return sink.ended; }));
    EXPECT_TRUE(sink.Has("Shutdown of CID requested."));
    // Suspending reports the same request as Stop, but not the closing result line, and that is
    // how the two endings can be told apart in the log.
    EXPECT_FALSE(sink.Has("Shutdown of CID return=1"));
  }
  sink = RecordingCallerSink();
  modem.SetCallerIdSupported(false);
  {
    telephony::CallerIdMonitor monitor("COM1", &sink, telephony::DeviceSerialPortOpener());
    monitor.Start();
    ASSERT_TRUE(PumpUntil([&] { return sink.ended; }));
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"Modem does not support caller id.",
                                                    "Error accessing communications port."}));
  }
  sink = RecordingCallerSink();
  // Maps COM7 to a path inside the scratch folder that does not exist, so that opening the port
  // fails.
  ASSERT_TRUE(platform::WriteProfileString(CSettings().Path(), "Corvella", "COM7 Device",
                                           dir.path().string() + "/no-such-device"));
  {
    telephony::CallerIdMonitor monitor("COM7", &sink, telephony::DeviceSerialPortOpener());
    monitor.Start();
    ASSERT_TRUE(PumpUntil([&] { return sink.ended; }));
    ASSERT_EQ(sink.lines.size(), 2u);
    // Only the beginning is compared, because the error value after "return=" depends on the
    // system. The size was asserted first, so that taking the first line is valid.
    EXPECT_EQ(sink.lines[0].rfind("Error opening modem on COM7, return=", 0), 0u);
  }
  // A monitor destroyed while it listens stops, and its sink hears no more.
  sink = RecordingCallerSink();
  modem.SetCallerIdSupported(true);
  {
    telephony::CallerIdMonitor monitor("COM1", &sink, telephony::DeviceSerialPortOpener());
    monitor.Start();
    ASSERT_TRUE(modem.WaitForCommand("AT#CID=1", 10s));
  }
  // Runs the calls that were still queued when the monitor was destroyed. None of them may tell
  // the sink that the monitor ended.
  bus.RunPending();
  EXPECT_FALSE(sink.ended);
}

// The simulator's port with its clear-to-send line off, as a modem that is
// switched off or not cabled reports it.
class ClearToSendOffPort : public test_support::ForwardingSerialPort {
 public:
  using ForwardingSerialPort::ForwardingSerialPort;
  platform::ModemLine ClearToSend() override { return platform::ModemLine::kOff; }
};

TEST_F(CallerIdMonitorTest, SetUpNeedsClearToSendUnlessThePortCannotTell) {
  // A pseudo-terminal has no modem-status lines: unknown, and set-up goes on
  // (as the other tests here show).
  std::string error;
  auto pty = platform::services::TermiosSerialPort::Open(modem.DevicePath(), &error);
  ASSERT_NE(pty, nullptr) << error;
  EXPECT_EQ(pty->ClearToSend(), platform::ModemLine::kUnknown);
  // Closes this handle before the monitor opens the same device.
  pty.reset();

  telephony::CallerIdMonitor monitor(
      "COM1", &sink,
      [](const std::string& name, std::string* why) -> std::unique_ptr<platform::SerialPort> {
        // The real opener does the work and fills in the reason when it fails. A null port is
        // passed on as it is, since there would be nothing to wrap.
        auto port = telephony::DeviceSerialPortOpener()(name, why);
        if (port == nullptr) return nullptr;
        return std::make_unique<ClearToSendOffPort>(std::move(port));
      });
  monitor.Start();
  ASSERT_TRUE(PumpUntil([&] { return sink.ended; }));
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"Clear to send not set on modem.",
                                                  "Error accessing communications port."}));
  // The line is checked before anything is sent, so the modem must not have received a single
  // command.
  EXPECT_TRUE(modem.Commands().empty());
}

}  // namespace
