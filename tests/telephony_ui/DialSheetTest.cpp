// The dial sheet driven as the user drives it: clicks on its tabs and
// buttons, keys, and voice calls through the simulated modem.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <mutex>
#include <shared_mutex>

#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/LineService.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/services/ProviderLineService.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/QtCommandBus.h"
#include "resources/StringTable.h"
#include "telephony/CallLogBook.h"
#include "telephony/PhoneLocation.h"
#include "telephony/ui/DialPhonePage.h"
#include "telephony/ui/DialSheet.h"
#include "tests/support/QtWait.h"
#include "tests/support/ScriptedLineProvider.h"
#include "tests/support/TempDir.h"
#include "tests/telephony_ui/TestCallLogBook.h"
#include "tools/modemsim/HayesModemSimulator.h"

namespace {

using namespace std::chrono_literals;
using modemsim::DialOutcome;
using telephony::ui::CDialSheet;

using test_telephony::TestBook;

// Each test runs the same way: SetUp prepares settings, a location file, a simulated modem and a
// book with one record. Open then shows a sheet on the record in id, clicks drive it, and
// PumpUntil runs the event loop until the sheet reaches an expected state. Tests that need another
// record or setting change it before Open.
class DialSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProgramDirectoryForTesting(dir.path().string());
    // With the clock set, tests can expect an exact time in the notes. The log writes it without
    // leading zeros, as 4:5:6.
    platform::SetClockForTesting(platform::MakeLocalDateTime(2026, 12, 19, 4, 5, 6));
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a modem
    // that did not start.
    ASSERT_TRUE(modem.Start());
    modem.SetDialDelay(50ms);
    WriteSetting("COM1 Device", modem.DevicePath());
    // A location that dials through the modem.
    locationPath = dir.File("home.location");
    telephony::CPhoneLocation location(0, nullptr, false);
    location.OpenLocationFile(locationPath, false);
    // 0 selects the modem; TapiDialSheetTest rewrites the same file with 1.
    location.Header().SetUseTelephony(0);
    ASSERT_TRUE(platform::WriteFileAtomically(locationPath, location.FileBytes(false)));
    WriteSetting("Location File", locationPath);
    // Field 3 holds the name, 12 and 13 hold phone numbers. On the Voice page 12 becomes row 0 and
    // 13 becomes row 1.
    id = book.Add({{3, "Smith"}, {12, "(212) 555-0100"}, {13, "1-800-CAB"}});
  }
  void TearDown() override {
    // The sheet must go here and not with the other members: a derived fixture's members, such as
    // the line service, are destroyed before this class's own, and the sheet would outlive them.
    sheet.reset();
    platform::ResetClockForTesting();
    platform::SetProgramPathForTesting("");
  }

  // ASSERT_TRUE leaves only this helper, not the caller; the test is still marked as failed.
  void WriteSetting(const std::string& key, const std::string& value) {
    ASSERT_TRUE(platform::WriteProfileString(CSettings().Path(), "Corvella", key, value));
  }
  CDialSheet& Open() {
    // The new sheet is built before the assignment destroys the old one, so tests that open
    // several in turn call sheet.reset() first to avoid having two at once.
    sheet = std::make_unique<CDialSheet>(nullptr, id, book, nullptr);
    sheet->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    return *sheet;
  }
  void ClickTab(int tab) {
    QTabBar* bar = sheet->Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
  }
  // The events are delivered before the click returns, so tests can check the buttons on the next
  // line without pumping.
  void Click(int button) { QTest::mouseClick(sheet->Button(button), Qt::LeftButton); }
  QString DialText() const { return sheet->Button(CDialSheet::kDialButton)->text(); }
  QString Status() const { return sheet->PhonePage()->StatusLine()->text(); }
  // Both conditions count: during a call the first button reads "Hang Up" and End is disabled. A
  // sheet that has just opened is idle too, so waiting for Idle means something only after a dial
  // has begun.
  bool Idle() const {
    return DialText() == QStringLiteral("Dial") &&
           sheet->Button(CDialSheet::kEndButton)->isEnabled();
  }

  // Members are destroyed in reverse order, so the directory goes last, after everything that may
  // use files in it.
  test_files::TempDir dir;
  platform::RecordingMessageBoxService boxes;
  platform::ScopedMessageBoxService scopedBoxes{boxes};
  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  modemsim::HayesModemSimulator modem;
  std::string locationPath;
  TestBook book;
  books::RecordId id = 0;
  std::unique_ptr<CDialSheet> sheet;
};

TEST_F(DialSheetTest, TabsInOrderAndTheButtonsOfEach) {
  Open();
  struct Tab {
    const char* caption;
    const char* button;
    bool enabled;
    int help;
  };
  // Captions are compared exactly, including the space at the end of the FAX one. No two tabs
  // share a help topic.
  const Tab tabs[] = {
      {"Voice", "Dial", true, 110},           {"FAX (mapi) ", "Send", true, 115},
      {"EMail (mapi)", "Send", true, 157},    {"RAS", "Dial", true, 166},
      {"Phone Access", "Dial", false, 111},   {"Phone Location", "Dial", false, 114},
      {"Phone Hardware", "Dial", false, 113},
  };
  EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Corvella"));
  ASSERT_EQ(sheet->Tabs()->count(), 7);
  EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
  EXPECT_FALSE(sheet->Button(CDialSheet::kSaveButton)->isEnabled());
  // Voice is already current, so going from the last tab down makes the first click a real change
  // and ends on Voice, whose number list is checked below.
  for (int i = 6; i >= 0; --i) {
    SCOPED_TRACE(tabs[i].caption);
    ClickTab(i);
    EXPECT_EQ(sheet->Tabs()->tabText(i), QString::fromLatin1(tabs[i].caption));
    EXPECT_EQ(DialText(), QString::fromLatin1(tabs[i].button));
    EXPECT_EQ(sheet->Button(CDialSheet::kDialButton)->isEnabled(), tabs[i].enabled);
    EXPECT_TRUE(sheet->Button(CDialSheet::kEndButton)->isEnabled());
    QTest::keyClick(sheet.get(), Qt::Key_F1);
    ASSERT_NE(platform::ui::HelpWindow::Current(), nullptr);
    // A window left from the previous round would satisfy the null check, so it is the topic that
    // shows F1 answered for this tab.
    EXPECT_EQ(platform::ui::HelpWindow::Current()->Topic(), tabs[i].help);
  }
  // The Voice page lists the voice numbers with their field names.
  QTreeWidget* numbers = sheet->PhonePage()->NumberList();
  ASSERT_EQ(numbers->topLevelItemCount(), 2);
  EXPECT_EQ(numbers->topLevelItem(0)->text(0), QStringLiteral("Home"));
  EXPECT_EQ(numbers->topLevelItem(1)->text(1), QStringLiteral("1-800-CAB"));
  EXPECT_EQ(sheet->PhonePage()->SelectedField(), 12);
}

// The three calls go to the same record, so each round also checks that the earlier log lines are
// kept.
TEST_F(DialSheetTest, DialThroughTheModemLogsTheCallAndStampsLastCall) {
  struct Case {
    DialOutcome outcome;
    const char* status;
    const char* logged;
  };
  const Case cases[] = {
      {DialOutcome::Connect, "Ringing...", " Dialed"},
      {DialOutcome::Busy, "Number busy...", " Number busy"},
      {DialOutcome::NoAnswer, "No answer...", " No answer"},
  };
  // The heading is expected once, at the top, however many calls follow.
  std::string notes = "[Phone Calls]";
  std::string lines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    modem.SetDialOutcome(c.outcome);
    // Without this the search for the dial command could find the one from the round before.
    modem.ClearReceived();
    Open();
    Click(CDialSheet::kDialButton);
    EXPECT_EQ(DialText(), QStringLiteral("Hang Up"));
    EXPECT_FALSE(sheet->Button(CDialSheet::kEndButton)->isEnabled());
    ASSERT_TRUE(test_qt::PumpUntil([&] { return Idle(); }, 10000));
    EXPECT_EQ(Status(), QString::fromLatin1(c.status));
    // Own area code, exchange not listed: the number as it stands.
    EXPECT_NE(modem.Received().find("ATDW555-0100\r\r"), std::string::npos);
    // The list grows over the rounds; its last entry belongs to this call.
    ASSERT_FALSE(book.replaced.empty());
    EXPECT_EQ(book.replaced.back().first, id);
    // Logging a call replaces the record by one with a new id. The sheet follows it, and the test
    // must too, or the next round would open the old record.
    id = sheet->RecordId();
    EXPECT_EQ(book.replaced.back().second, id);
    // The newest call comes first: after the second round the notes hold the heading, the "Number
    // busy" line, then the "Dialed" line.
    lines = "\r\n12/19/2026 4:5:6  555-0100" + std::string(c.logged) + lines;
    EXPECT_EQ(book.Field(id, books::kNotesField), notes + lines);
    EXPECT_EQ(book.Field(id, 24), books::RecordDateStamp());
    EXPECT_TRUE(book.modified);
    sheet.reset();
  }
}

TEST_F(DialSheetTest, DoubleClickOnANumberDialsItLettersAsDigits) {
  Open();
  QTreeWidget* numbers = sheet->PhonePage()->NumberList();
  // The rectangle is in viewport coordinates, so the mouse events go to the viewport and not to
  // the tree itself.
  const QRect rect = numbers->visualItemRect(numbers->topLevelItem(1));
  QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(numbers->viewport(), Qt::LeftButton, {}, rect.center());
  // Idle alone would also hold before the call starts; the replaced row shows that a call was made
  // and logged.
  ASSERT_TRUE(test_qt::PumpUntil([&] { return !book.replaced.empty() && Idle(); }, 10000));
  // Another area code: long distance, letters on the keypad.
  EXPECT_NE(modem.Received().find("ATDW1 1-800-222\r\r"), std::string::npos);
}

TEST_F(DialSheetTest, HangUpWhileTheModemIsSilentResetsAtOnceAndLogsNothing) {
  modem.SetDialOutcome(DialOutcome::Silent);
  Open();
  Click(CDialSheet::kDialButton);
  // Hang Up has to meet a dial command that is already sent and still unanswered.
  ASSERT_TRUE(
      test_qt::PumpUntil([&] { return modem.Received().find("ATDW") != std::string::npos; }));
  QElapsedTimer timer;
  timer.start();
  Click(CDialSheet::kDialButton);  // "Hang Up"
  // The click may not wait for the silent modem; the reset commands reach it later, which the
  // pumping below allows for.
  EXPECT_LT(timer.elapsed(), 200);
  EXPECT_TRUE(Idle());
  ASSERT_TRUE(test_qt::PumpUntil(
      [&] { return modem.Received().find("ATH0\rATZ\r") != std::string::npos; }, 5000));
  // Gives a late log entry time to turn up before the test concludes that there is none.
  QTest::qWait(100);
  EXPECT_TRUE(book.replaced.empty());
  // End now closes the sheet.
  Click(CDialSheet::kEndButton);
  EXPECT_FALSE(sheet->isVisible());
}

TEST_F(DialSheetTest, AModemThatDoesNotAnswerOrGoesAwayLogsNoCallAndSaysWhatFailed) {
  struct Case {
    const char* status;
    std::function<void()> fail;  // after Dial
  };
  // The order matters: the second case stops the modem, so no case that needs it can follow.
  const Case cases[] = {
      {"error dialing on port COM1: the modem does not answer", [] {}},
      {"error dialing on port COM1: the line hung up",
       [&] {
         // The device goes away while the modem dials.
         ASSERT_TRUE(modem.WaitForCommand("ATDW", 5s));
         modem.Stop();
       }},
  };
  // For the first case the modem answers no command at all.
  modem.SetSilent(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Open();
    Click(CDialSheet::kDialButton);
    c.fail();
    ASSERT_TRUE(test_qt::PumpUntil([&] { return Status() == QString::fromLatin1(c.status); },
                                   15000))
        << Status().toStdString();
    QTest::qWait(100);
    EXPECT_TRUE(book.replaced.empty());
    EXPECT_EQ(book.Field(id, books::kNotesField), "");
    EXPECT_EQ(book.Field(id, 24), "");
    EXPECT_FALSE(book.modified);
    // As after any failure of the port, Hang Up resets the tab.
    EXPECT_EQ(DialText(), QStringLiteral("Hang Up"));
    Click(CDialSheet::kDialButton);
    EXPECT_TRUE(Idle());
    sheet.reset();
    // For the second case the modem answers again but gives no result for the dial command, so the
    // call is still pending when the device goes away.
    modem.SetSilent(false);
    modem.SetDialOutcome(DialOutcome::Silent);
  }
}

TEST_F(DialSheetTest, HangUpAfterAFailedPortOpenOnlyResetsTheButtons) {
  // Replaces the simulator's path from SetUp, before the sheet opens.
  WriteSetting("COM1 Device", dir.File("no-such-port"));
  Open();
  Click(CDialSheet::kDialButton);
  ASSERT_TRUE(test_qt::PumpUntil(
      [&] { return Status() == QStringLiteral("Error opening comm port COM1."); }));
  EXPECT_EQ(DialText(), QStringLiteral("Hang Up"));
  Click(CDialSheet::kDialButton);
  EXPECT_TRUE(Idle());
  QTest::qWait(100);
  // Hang Up restores the buttons but leaves the error message standing.
  EXPECT_EQ(Status(), QStringLiteral("Error opening comm port COM1."));
  EXPECT_TRUE(modem.Received().empty());
  EXPECT_TRUE(book.replaced.empty());
}

TEST_F(DialSheetTest, HangUpWithNoNumberToDialOnlyResetsTheButtons) {
  // This record has a name and no phone field, so the number list stays empty.
  id = book.Add({{3, "Nobody"}});
  Open();
  EXPECT_EQ(sheet->PhonePage()->NumberList()->topLevelItemCount(), 0);
  Click(CDialSheet::kDialButton);
  EXPECT_EQ(DialText(), QStringLiteral("Hang Up"));
  Click(CDialSheet::kDialButton);
  EXPECT_TRUE(Idle());
  QTest::qWait(100);
  EXPECT_TRUE(modem.Received().empty());
}

TEST_F(DialSheetTest, ChangedLocationIsOfferedOnceAtEndAndNoLeavesTheFile) {
  const std::string before = platform::ReadFileOrEmpty(locationPath).value();
  Open();
  QCheckBox* log = sheet->PhonePage()->LogCallsBox();
  EXPECT_TRUE(log->isChecked());
  // Aims at the box at the left edge, because the middle of a wide check box can lie outside the
  // part that reacts to clicks.
  QTest::mouseClick(log, Qt::LeftButton, {}, QPoint(8, log->height() / 2));
  EXPECT_FALSE(log->isChecked());
  EXPECT_TRUE(sheet->Button(CDialSheet::kSaveButton)->isEnabled());
  // Queued before the key press, since the question is asked while Escape is handled.
  boxes.QueueAnswer(platform::IDNO);
  QTest::keyClick(sheet.get(), Qt::Key_Escape);  // the sheet's Cancel, as End
  EXPECT_FALSE(sheet->isVisible());
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->caption, "Location Modified");
  EXPECT_EQ(platform::ReadFileOrEmpty(locationPath).value(), before);
}

TEST_F(DialSheetTest, WithoutLoggingNothingIsWrittenToTheRecord) {
  telephony::CPhoneLocation location(0, nullptr, false);
  location.OpenLocationFile(locationPath, false);
  location.Header().SetLogCalls(0);
  // The sheet gets its location from the file, so the change has to be saved before Open.
  ASSERT_TRUE(platform::WriteFileAtomically(locationPath, location.FileBytes(false)));
  Open();
  EXPECT_FALSE(sheet->PhonePage()->LogCallsBox()->isChecked());
  QTest::keyClick(sheet.get(), Qt::Key_Return);  // Dial is the default button
  ASSERT_TRUE(test_qt::PumpUntil([&] { return Status() == QStringLiteral("Ringing..."); }, 10000));
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(book.replaced.empty());
  EXPECT_EQ(book.Field(id, books::kNotesField), "");
}

// The same sheet with a location that dials through the telephony line.
class TapiDialSheetTest : public DialSheetTest {
 protected:
  void SetUp() override {
    // Must come first: it writes the location file that the lines below read back and change.
    DialSheetTest::SetUp();
    telephony::CPhoneLocation location(0, nullptr, false);
    location.OpenLocationFile(locationPath, false);
    location.Header().SetUseTelephony(1);
    ASSERT_TRUE(platform::WriteFileAtomically(locationPath, location.FileBytes(false)));
  }

  test_lines::ScriptedLineProvider provider;
  platform::services::ProviderLineService service{provider};
  platform::ScopedLineService scopedService{service};
};

TEST_F(TapiDialSheetTest, EachWayACallEndsShowsItsStatusAndLogsIt) {
  using namespace platform;
  struct Case {
    test_lines::CallScript script;
    const char* status;
    const char* logged;
  };
  // The last state of each script decides the outcome.
  const Case cases[] = {
      {{{LINECALLSTATE_DIALING, 0}, {LINECALLSTATE_BUSY, 0}}, "555-0100 - busy", "555-0100 - busy"},
      {{{LINECALLSTATE_PROCEEDING, 0}, {LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER}},
       " Disconnected: No Answer",
       " Disconnected: No Answer"},
      {{{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NODIALTONE}},
       " Disconnected: No Dial Tone",
       " Disconnected: No Dial Tone"},
      {{{LINECALLSTATE_DIALTONE, 0}, {LINECALLSTATE_RINGBACK, 0}, {LINECALLSTATE_CONNECTED, 0}},
       "Connected...",
       " Connected"},
  };
  std::string lines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    provider.SetScript(c.script);
    Open();
    Click(CDialSheet::kDialButton);
    EXPECT_EQ(DialText(), QStringLiteral("Hang Up"));
    EXPECT_FALSE(sheet->Button(CDialSheet::kEndButton)->isEnabled());
    ASSERT_TRUE(
        test_qt::PumpUntil([&] { return Status() == QString::fromLatin1(c.status); }, 5000));
    // A connected call stays up for a second before it is dropped.
    ASSERT_TRUE(test_qt::PumpUntil([&] { return Idle(); }, 5000));
    id = sheet->RecordId();
    // The status text follows the number directly, so the busy line reads "555-0100555-0100 -
    // busy".
    lines = "\r\n12/19/2026 4:5:6  555-0100" + std::string(c.logged) + lines;
    EXPECT_EQ(book.Field(id, books::kNotesField), "[Phone Calls]" + lines);
    sheet.reset();
  }
  ASSERT_EQ(provider.Dialed().size(), std::size(cases));
  EXPECT_EQ(provider.Dialed()[0].second, "555-0100");
  // Each call is dropped exactly once, including those that the other side or the line ended.
  EXPECT_EQ(provider.Drops(), static_cast<int>(std::size(cases)));
  EXPECT_TRUE(modem.Received().empty());
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(TapiDialSheetTest, HangUpDropsTheCallAndLogsNothing) {
  // The script stops at the dial tone, so the call stays open until Hang Up.
  provider.SetScript({{platform::LINECALLSTATE_DIALTONE, 0}});
  Open();
  Click(CDialSheet::kDialButton);
  ASSERT_TRUE(test_qt::PumpUntil([&] { return Status() == QStringLiteral("Tone..."); }, 5000));
  Click(CDialSheet::kDialButton);  // "Hang Up"
  EXPECT_TRUE(Idle());
  EXPECT_EQ(provider.Drops(), 1);
  QTest::qWait(100);
  EXPECT_TRUE(book.replaced.empty());
  // The next Dial places a new call.
  Click(CDialSheet::kDialButton);
  // The count includes the call that was hung up.
  ASSERT_TRUE(test_qt::PumpUntil([&] { return provider.Dialed().size() == 2; }, 5000));
}

TEST_F(TapiDialSheetTest, WithoutDevicesTheSheetSaysSoWhenItOpens) {
  // Has to precede Open, which brings up the first message.
  provider.SetDevices({});
  Open();
  ASSERT_TRUE(test_qt::PumpUntil([&] { return boxes.Count() == 1; }, 5000));
  EXPECT_EQ(boxes.Last()->text, "There are no telephony devices installed.");
  // Dial asks the line once more; nothing is dialed, Hang Up resets.
  Click(CDialSheet::kDialButton);
  ASSERT_TRUE(test_qt::PumpUntil([&] { return boxes.Count() == 2; }, 5000));
  Click(CDialSheet::kDialButton);
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(provider.Dialed().empty());
}

TEST_F(TapiDialSheetTest, ANumberTooLongOrNoneIsNotDialed) {
  id = book.Add({{3, "Long"}, {12, std::string(70, '5')}});
  Open();
  Click(CDialSheet::kDialButton);
  // Checked without pumping: a number of 70 digits is refused within the click, and the button is
  // back at "Dial".
  EXPECT_EQ(Status(), QStringLiteral("Number too long to dial."));
  EXPECT_TRUE(Idle());
  sheet.reset();

  // Nothing to dial: the tab waits for Hang Up, which resets it.
  id = book.Add({{3, "Nobody"}});
  Open();
  Click(CDialSheet::kDialButton);
  EXPECT_EQ(DialText(), QStringLiteral("Hang Up"));
  Click(CDialSheet::kDialButton);
  EXPECT_TRUE(Idle());
  QTest::qWait(100);
  EXPECT_TRUE(provider.Dialed().empty());
}

}  // namespace
