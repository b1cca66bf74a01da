// The RAS tab driven as the user drives it, dialing through pppd's
// stand-in: the field's parts, the dial and both hang-ups, also while the
// dial still runs, and a password that never shows in clear.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/RemoteAccess.h"
#include "platform/services/PppRemoteAccess.h"
#include "platform/ui/QtCommandBus.h"
#include "telephony/PhoneLocation.h"
#include "telephony/ui/DialRasPage.h"
#include "telephony/ui/DialSheet.h"
#include "tests/support/PppStandIn.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"
#include "tests/telephony_ui/TestCallLogBook.h"

namespace {

using telephony::ui::CDialRasPage;
using telephony::ui::CDialSheet;

class DialRasPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProgramDirectoryForTesting(dir.path().string());
    // An unset PATH gives a null pointer, which must not reach std::string. The old value is kept
    // for TearDown.
    oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (standIn.Folder() + ":" + oldPath).c_str(), 1);
    // The page's ways, whoever runs the tests; who may dial at all is the
    // last test's.
    platform::services::PppOptions options;
    options.tempDirectory = dir.path().string();
    // Answers yes for whoever runs the tests, so that the dials do not depend on that user's
    // groups.
    options.mayRunPpp = [] { return true; };
    options.runsAsRoot = [] { return true; };
    ras = std::make_unique<platform::services::PppRemoteAccess>(options);
    // Only a raw pointer is registered and the fixture keeps the ownership, so it must be taken
    // back before ras is destroyed.
    platform::SetRemoteAccess(ras.get());
    // Gives the first port a device name of its own, which the connect test looks for among the
    // arguments of pppd.
    Setting("COM1 Device", "/dev/ttyS9");
    const std::string locationPath = dir.File("home.location");
    telephony::CPhoneLocation location(0, nullptr, false);
    location.OpenLocationFile(locationPath, false);
    ASSERT_TRUE(platform::WriteFileAtomically(locationPath, location.FileBytes(false)));
    Setting("Location File", locationPath);
    // The page lists the fields that carry the RAS code, so the code must be set before a sheet is
    // opened.
    book.fields.SetFieldCode(18, books::kCodeRas);
    // The number stands before the bracket. Inside it the last colon divides user from password:
    // "bob:s3cr:et" gives "bob:s3cr" and "et".
    id = book.Add({{3, "Smith"}, {18, "555-1234 [bob:s3cr:et]"}});
  }
  void TearDown() override {
    // The order matters: first the sheet that may still use the connection, then the registered
    // pointer, then the object itself.
    sheet.reset();
    platform::SetRemoteAccess(nullptr);
    ras.reset();
    ::setenv("PATH", oldPath.c_str(), 1);
    platform::SetProgramPathForTesting("");
  }

  void Setting(const std::string& key, const std::string& value) {
    ASSERT_TRUE(platform::WriteProfileString(CSettings().Path(), "Corvella", key, value));
  }
  // Returns with the first RAS field selected, so a test can press Dial straight away. The page
  // belongs to the sheet and is gone once that is reset or replaced.
  CDialRasPage* Open() {
    sheet = std::make_unique<CDialSheet>(nullptr, id, book, nullptr);
    sheet->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    QTabBar* bar = sheet->Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CDialSheet::kRas).center());
    auto* page = static_cast<CDialRasPage*>(sheet->Page(CDialSheet::kRas));
    QListWidget* fields = page->FieldList();
    EXPECT_GE(fields->count(), 1);
    // EXPECT lets the function go on after a failure, and item(0) of an empty list is null.
    if (fields->count() > 0)
      QTest::mouseClick(fields->viewport(), Qt::LeftButton, {},
                        fields->visualItemRect(fields->item(0)).center());
    return page;
  }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // One button both dials and hangs up, and only its text tells which. Click(Dial()) during a
  // connection therefore ends it.
  QPushButton* Dial() const { return sheet->Button(CDialSheet::kDialButton); }
  QPushButton* End() const { return sheet->Button(CDialSheet::kEndButton); }
  // Both signs are needed: the button offers Dial again and End is enabled again.
  bool Idle() const { return Dial()->text() == QStringLiteral("Dial") && End()->isEnabled(); }
  // Nothing on the sheet shows the text in clear.
  bool ShownAnywhere(const QString& text) const {
    // displayText is what the edit paints, so a masked password gives its mask characters. text()
    // would return the password itself and find it in each case.
    for (const QLineEdit* e : sheet->findChildren<QLineEdit*>())
      if (e->displayText().contains(text)) return true;
    for (const QLabel* l : sheet->findChildren<QLabel*>())
      if (l->text().contains(text)) return true;
    for (const QListWidget* list : sheet->findChildren<QListWidget*>())
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().contains(text)) return true;
    return false;
  }

  // Declared first and so destroyed last, after the sheet and the connection object that use files
  // in this folder.
  test_files::TempDir dir;
  test_ppp::PppStandIn standIn;
  std::string oldPath;
  std::unique_ptr<platform::services::PppRemoteAccess> ras;
  platform::RecordingMessageBoxService boxes;
  platform::ScopedMessageBoxService scopedBoxes{boxes};
  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  test_telephony::TestBook book;
  books::RecordId id = 0;
  std::unique_ptr<CDialSheet> sheet;
};

// Takes one sheet through two dials, ended once by the page's own button and once by the sheet's.
TEST_F(DialRasPageTest, DialConnectsAndEitherButtonHangsUp) {
  CDialRasPage* page = Open();
  // The user name may contain colons, because only the last one separates the password.
  EXPECT_EQ(page->UserEdit()->text(), QStringLiteral("bob:s3cr"));
  EXPECT_EQ(page->PasswordEdit()->text(), QStringLiteral("et"));
  // The number is what stands before the bracket, including the space.
  EXPECT_EQ(page->Number(), "555-1234 ");
  EXPECT_FALSE(page->HangUpButton()->isEnabled());
  // The password as typed is the one dialed.
  QTest::mouseClick(page->PasswordEdit(), Qt::LeftButton);
  // Selects the password from the record, so the typed one replaces it.
  QTest::keyClick(page->PasswordEdit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(page->PasswordEdit(), "typed-secret");
  EXPECT_FALSE(ShownAnywhere("typed-secret"));

  Click(Dial());
  // Checked with no events pumped in between: the button must change at once, while the dial still
  // runs in the background.
  EXPECT_EQ(Dial()->text(), QStringLiteral("Hang Up"));
  EXPECT_FALSE(End()->isEnabled());
  // The page's Hang Up is enabled only once the connection stands, which makes it the sign to wait
  // for. The wait ends after ten seconds at the latest.
  ASSERT_TRUE(test_qt::PumpUntil([&] { return page->HangUpButton()->isEnabled(); }, 10000));
  EXPECT_EQ(page->StatusLine()->text(), QStringLiteral("RAS connection active."));
  EXPECT_FALSE(End()->isEnabled());
  const std::vector<std::string> args = standIn.Args();
  // ASSERT because args[1] is read next.
  ASSERT_GE(args.size(), 2u);
  EXPECT_EQ(args[1], "/dev/ttyS9");
  // The user name keeps its colon, and the password is the typed one and not "et" from the record.
  EXPECT_EQ(standIn.Recorded("secrets"), "user \"bob:s3cr\"\npassword \"typed-secret\"\n");
  // In octal, 600 lets the owner read and write and gives nobody else access.
  EXPECT_EQ(standIn.Recorded("mode"), "600\n");
  // The number after the dialing rules.
  EXPECT_NE(standIn.Recorded("chat").find("'OK' 'ATDT1 555-1234 '\n"), std::string::npos)
      << standIn.Recorded("chat");
  EXPECT_FALSE(ShownAnywhere("typed-secret"));

  // Another tab: End closes the sheet there, so it is enabled.
  QTabBar* bar = sheet->Tabs()->tabBar();
  // The state of the buttons belongs to the tab that is shown. Leaving the RAS tab must not end
  // the connection, so Hang Up is there again on return.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CDialSheet::kVoice).center());
  EXPECT_TRUE(End()->isEnabled());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CDialSheet::kRas).center());
  EXPECT_EQ(Dial()->text(), QStringLiteral("Hang Up"));

  Click(page->HangUpButton());
  // Hanging up is complete when the click returns, so neither the page nor the process needs
  // another wait.
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(page->StatusLine()->text().isEmpty());
  EXPECT_FALSE(page->HangUpButton()->isEnabled());
  EXPECT_FALSE(standIn.Running());

  // The next Dial dials again; the sheet's Hang Up ends that one.
  Click(Dial());
  ASSERT_TRUE(test_qt::PumpUntil([&] { return page->HangUpButton()->isEnabled(); }, 10000));
  // Hanging up leaves the page ready for a new dial, and the second one starts a process of its
  // own.
  EXPECT_EQ(standIn.Runs(), 2);
  Click(Dial());
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(standIn.Running());
}

// A cancelled dial may still report back later. That late result must change neither the status
// nor the buttons.
TEST_F(DialRasPageTest, HangUpWhileDialingCancelsThatDial) {
  standIn.SetOutcome("hang");
  CDialRasPage* page = Open();
  Click(Dial());
  // Waits for the process itself. The button's text changes earlier, before there is anything to
  // cancel.
  ASSERT_TRUE(test_qt::PumpUntil([&] { return standIn.Running(); }, 10000));
  Click(Dial());  // "Hang Up"
  EXPECT_TRUE(Idle());
  EXPECT_EQ(page->StatusLine()->text(), QStringLiteral("The connection was cancelled."));
  // The page is idle at once, but the process may take a little longer to end, so this is waited
  // for separately.
  ASSERT_TRUE(test_qt::PumpUntil([&] { return !standIn.Running(); }, 10000));
  // Gives a late answer time to arrive through the event loop. The checks below then repeat what
  // held before it.
  QTest::qWait(200);
  EXPECT_EQ(standIn.Runs(), 1);
  EXPECT_FALSE(page->HangUpButton()->isEnabled());
  EXPECT_TRUE(Idle());
  EXPECT_EQ(page->StatusLine()->text(), QStringLiteral("The connection was cancelled."));
}

// Each failure must put its own text on the page and make it ready to dial again.
TEST_F(DialRasPageTest, FailuresShowTheirTextAndLeaveTheTabIdle) {
  struct Case {
    const char* outcome;
    const char* status;
  };
  const Case cases[] = {
      {"8", "The modem did not connect: the line is busy, there is no answer or no dial tone."},
      {"19", "The user name or password was not accepted."},
  };
  for (const Case& c : cases) {
    // Names the outcome in the message when a check inside the loop fails.
    SCOPED_TRACE(c.outcome);
    standIn.SetOutcome(c.outcome);
    CDialRasPage* page = Open();
    Click(Dial());
    ASSERT_TRUE(test_qt::PumpUntil(
        [&] { return page->StatusLine()->text() == QString::fromLatin1(c.status); }, 10000));
    // The status text can appear before the buttons are back, so the idle state has its own wait.
    ASSERT_TRUE(test_qt::PumpUntil([&] { return Idle(); }, 5000));
    EXPECT_FALSE(page->HangUpButton()->isEnabled());
    // Ends this case's sheet, so that the next one starts without an old status text that could
    // satisfy its wait.
    sheet.reset();
  }
  // A number that does not fit its field is not dialed cut short.
  id = book.Add({{3, "Long"}, {18, std::string(140, '5') + " [bob:pw]"}});
  // Open takes the record just added, whose number has 140 digits.
  CDialRasPage* page = Open();
  Click(Dial());
  ASSERT_TRUE(test_qt::PumpUntil(
      [&] {
        return page->StatusLine()->text() ==
               QStringLiteral("The number is too long for remote access.");
      },
      5000));
  ASSERT_TRUE(test_qt::PumpUntil([&] { return Idle(); }, 5000));
  EXPECT_EQ(standIn.Runs(), 2);
}

TEST_F(DialRasPageTest, WithoutPppdThePageSaysWhy) {
  platform::services::PppOptions options;
  options.searchPath = {dir.path().string()};
  platform::services::PppRemoteAccess missing(options);
  // Replaces the fixture's object before the sheet is opened. The new one is local to this test.
  platform::SetRemoteAccess(&missing);
  CDialRasPage* page = Open();
  Click(Dial());
  ASSERT_TRUE(test_qt::PumpUntil(
      [&] {
        return page->StatusLine()->text() ==
               QStringLiteral("Remote access is not available: pppd is not installed.");
      },
      5000));
  ASSERT_TRUE(test_qt::PumpUntil([&] { return Idle(); }, 5000));
  // The sheet goes before the local object, and the fixture's own is registered again before the
  // local one leaves its scope.
  sheet.reset();
  platform::SetRemoteAccess(ras.get());
}

TEST_F(DialRasPageTest, AFieldWithoutANumberDialsNothingAndLendsNothingToTheNext) {
  // With a second RAS field the list has two rows, so the test can move between a complete field
  // and one without brackets.
  book.fields.SetFieldCode(19, books::kCodeRas);
  id = book.Add({{3, "Smith"}, {18, "555-1234 [bob:s3cr:et]"}, {19, "555-9999"}});
  CDialRasPage* page = Open();  // field 18 chosen
  QListWidget* fields = page->FieldList();
  ASSERT_EQ(fields->count(), 2);
  QTest::mouseClick(fields->viewport(), Qt::LeftButton, {},
                    fields->visualItemRect(fields->item(1)).center());
  // No bracket: no number and no user; the digits after the dash are the
  // password.
  EXPECT_EQ(page->Number(), "");
  // Moving to this field must clear the user of the one before it, or "bob:s3cr" would still stand
  // here.
  EXPECT_EQ(page->UserEdit()->text(), QString());
  EXPECT_EQ(page->PasswordEdit()->text(), QStringLiteral("9999"));
  Click(Dial());
  // There is nothing to start in the background, so the message is there as soon as the click
  // returns.
  EXPECT_EQ(page->StatusLine()->text(), QStringLiteral("No number to dial."));
  EXPECT_TRUE(Idle());
  // A dial started by mistake would need a moment to show up in the count of runs.
  QTest::qWait(100);
  EXPECT_EQ(standIn.Runs(), 0);

  QTest::mouseClick(fields->viewport(), Qt::LeftButton, {},
                    fields->visualItemRect(fields->item(0)).center());
  Click(Dial());
  ASSERT_TRUE(test_qt::PumpUntil([&] { return page->HangUpButton()->isEnabled(); }, 10000));
  // Back on the first field, the password is "et" again. "9999" from the other field must not be
  // carried along.
  EXPECT_EQ(standIn.Recorded("secrets"), "user \"bob:s3cr\"\npassword \"et\"\n");
  Click(Dial());
  EXPECT_TRUE(Idle());
}

// What is expected depends on who runs the test: either the refusal with its text or a full dial
// with the arguments for that user.
TEST_F(DialRasPageTest, RootOrAMemberOfDipDialsAndAnyoneElseIsToldWhy) {
  // Who may run pppd is this user's own; the peer's options file that an
  // administrator makes for users other than root is here in the test's
  // folder.
  platform::services::PppOptions options;
  // The two permission answers that SetUp overrides keep their defaults here, so the real user
  // decides.
  options.tempDirectory = dir.path().string();
  options.peersFolder = dir.File("peers");
  std::filesystem::create_directory(options.peersFolder);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // dial reads it.
  std::ofstream(options.peersFolder + "/corvella") << "noauth\n";
  platform::services::PppRemoteAccess asThisUser(options);
  platform::SetRemoteAccess(&asThisUser);
  CDialRasPage* page = Open();
  Click(Dial());
  // Asks the same question as the dial does, so that the branch fits the user running the test.
  if (!platform::services::PppRemoteAccess::MayRunPppAsThisUser()) {
    ASSERT_TRUE(test_qt::PumpUntil(
        [&] {
          return page->StatusLine()->text() ==
                 QStringLiteral("Remote access is not available: only root and members of the "
                                "group dip may run pppd.");
        },
        5000));
    ASSERT_TRUE(test_qt::PumpUntil([&] { return Idle(); }, 5000));
    EXPECT_EQ(standIn.Runs(), 0);
  } else {
    ASSERT_TRUE(test_qt::PumpUntil([&] { return page->HangUpButton()->isEnabled(); }, 10000));
    const std::vector<std::string> args = standIn.Args();
    const bool root = ::geteuid() == 0;
    // Root is given "noauth" on the command line. Another user's command starts with "call"
    // instead, and the option then comes from the peers file.
    EXPECT_EQ(std::count(args.begin(), args.end(), "noauth"), root ? 1 : 0);
    // The check for an empty list comes first, because args[0] may only be read when there is an
    // argument.
    EXPECT_EQ(!args.empty() && args[0] == "call", !root);
    Click(page->HangUpButton());
    EXPECT_TRUE(Idle());
  }
  // The sheet has to let go of the local object before that ends with the test.
  sheet.reset();
  platform::SetRemoteAccess(ras.get());
}

}  // namespace
