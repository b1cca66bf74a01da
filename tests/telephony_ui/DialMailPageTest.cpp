// The EMail and FAX tabs of the dial sheet driven as the user drives them:
// clicks and typing on the page, the sheet's Send, the "EMail Message"
// dialog, and the messages a capturing sendmail and fax command receive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <thread>

#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/QtCommandBus.h"
#include "resources/StringTable.h"
#include "telephony/PhoneLocation.h"
#include "telephony/ui/DialMailPage.h"
#include "telephony/ui/DialSheet.h"
#include "telephony/ui/EMailMessageDlg.h"
#include "tests/support/CapturingSendmail.h"
#include "tests/support/IndexedCallLogBook.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

namespace {

using telephony::ui::CDialMailPage;
using telephony::ui::CDialSheet;
using telephony::ui::CEMailMessageDlg;

// Field numbers in the test book: 20 and 14 hold the addresses the pages send to, and 25 and 26
// get the date stamp of the last delivered message and fax. A failed send leaves them alone.
constexpr int kInternet = 20;
constexpr int kWorkFax = 14;
constexpr int kLastEMail = 25;
constexpr int kLastFax = 26;

// Opens the real sheet on a book held in memory, with scripts in place of the mail and fax
// programs. The clock, time zone, program directory and settings are fixed, so the expected
// headers and notes can be written out in full.
class DialMailPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The zone has to be set before MakeLocalDateTime() is called below, which works in local
    // time; the expected Date header ends in +0000 because of it.
    setenv("TZ", "UTC", 1);
    tzset();
    platform::SetProgramDirectoryForTesting(dir.path().string());
    // This moment appears as 20261219040506 in the message ids, as "Sat, 19 Dec 2026 04:05:06
    // +0000" in the Date header, and without leading zeros as "12/19/2026 4:5:6" in the notes.
    platform::SetClockForTesting(platform::MakeLocalDateTime(2026, 12, 19, 4, 5, 6));
    const std::string locationPath = dir.File("home.location");
    telephony::CPhoneLocation location(0, nullptr, false);
    // Opens a location that has no file yet, and writes its bytes out so that the setting below
    // names a real file. The fax test gets its dialing rules from it.
    location.OpenLocationFile(locationPath, false);
    ASSERT_TRUE(platform::WriteFileAtomically(locationPath, location.FileBytes(false)));
    WriteSetting(StringText(StringId::kLocationFile), locationPath);
    WriteSetting("Sendmail Program", sendmail.Path());
    WriteSetting("Mail From Address", "me@example.org");
    // Three bytes, so the base64 form in the expected message is the four characters "YWJj",
    // without padding.
    std::ofstream(attachment, std::ios::binary) << "abc";
  }
  // The sheet goes first, while the clock and the settings it may use are still in place. The
  // others undo overrides that would last into the next test; a file dialog responder may also
  // refer to locals of the test that set it.
  void TearDown() override {
    sheet.reset();
    platform::ui::SetFileDialogResponderForTesting({});
    platform::ResetClockForTesting();
    platform::SetProgramPathForTesting("");
  }

  // A failed ASSERT here only leaves this helper; the test that called it goes on, with the
  // failure recorded.
  void WriteSetting(std::string_view key, const std::string& value) {
    ASSERT_TRUE(platform::WriteProfileString(CSettings().Path(), "Corvella", key, value));
  }
  // "(none)" means the key was never written, which sets it apart from a key stored empty.
  std::string Setting(unsigned key) {
    return CSettings().GetText(StringId::kSettingsSection, key, "(none)", 1000);
  }
  // Everyone is a John at Acme, so a person appears as "John Smith Acme" in headers and notes. The
  // returned id is the one before sending: once a send has been logged, the row carries a new id.
  books::RecordId AddPerson(const std::string& last, const std::string& address,
                            bool selected = true) {
    return book.Add({{1, "John"}, {3, last}, {5, "Acme"}, {kInternet, address}}, selected);
  }
  // Shows the sheet on the first row's record, or on 0 for an empty book, and picks the tab with a
  // click. An earlier sheet is destroyed, so page pointers from the last Open() are no longer
  // valid. The cast is right only for the EMail and FAX tabs.
  CDialMailPage* Open(int tab) {
    const books::RecordId first = book.rows.empty() ? 0 : book.rows.front().id;
    sheet = std::make_unique<CDialSheet>(nullptr, first, book, nullptr);
    sheet->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    QTabBar* bar = sheet->Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    EXPECT_EQ(sheet->Tabs()->currentIndex(), tab);
    return static_cast<CDialMailPage*>(sheet->Page(tab));
  }
  // Replaces what an edit holds by typing.
  static void Type(QWidget* edit, const QString& text) {
    // The click gives the edit the focus, without which the keys would go elsewhere. With an empty
    // text the edit is simply left empty.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }
  // Clicks Send and waits for the worker to have sent every message.
  void Send() {
    // The same button serves several purposes, so its text is checked first: a send still running
    // would make this click a hang-up.
    QPushButton* send = sheet->Button(CDialSheet::kDialButton);
    EXPECT_EQ(send->text(), QStringLiteral("Send"));
    EXPECT_TRUE(send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    WaitForTheSend();
  }
  // The sheet must still exist. The end of the send also has to leave no worker running and turn
  // the button back to "Send".
  void WaitForTheSend() {
    EXPECT_TRUE(test_qt::PumpUntil([this] { return !sheet->Sending(); }));
    EXPECT_EQ(book.workers.RunningCount(), 0u);
    EXPECT_EQ(sheet->Button(CDialSheet::kDialButton)->text(), QStringLiteral("Send"));
  }
  // What the user does in the "EMail Message" dialog once it is up.
  QPointer<QTimer> WhenMessageDialogOpens(std::function<void(CEMailMessageDlg&)> act) {
    // Has to be called before the click that opens the dialog: that click returns only when the
    // modal dialog has closed, so the test cannot act on the dialog itself. The timer looks for it
    // every 10 ms from inside the dialog's own event loop.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
      auto* dialog = qobject_cast<CEMailMessageDlg*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      // Stopped before act runs, because typing handles events, and another tick would start act a
      // second time on the same dialog. The QPointer given to the caller turns null once the timer
      // is deleted.
      timer->stop();
      timer->deleteLater();
      act(*dialog);
    });
    timer->start(10);
    return timer;
  }
  // Closes through the window, as its close box does, which is a different way out than Escape:
  // the one keeps the text, the other drops it.
  static void CloseBox(CEMailMessageDlg& dialog) { dialog.windowHandle()->close(); }

  // The programs and the attachment live in this directory, so it is declared before them and
  // removed after them.
  test_files::TempDir dir;
  test_files::CapturingSendmail sendmail{dir};
  // No setting names this program until a test writes "Fax Command".
  test_files::CapturingSendmail fax{dir, "sendfax"};
  std::string attachment = dir.File("letter.txt");
  platform::RecordingMessageBoxService boxes;
  platform::ScopedMessageBoxService scopedBoxes{boxes};
  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  test_books::IndexedCallLogBook book;
  // Declared after the book and the bus, so the sheet goes before what it works with.
  std::unique_ptr<CDialSheet> sheet;
};

// Follows two messages from the typed fields to the exact bytes the mail program reads, then
// checks the notes, the stamps, the selection and the stored settings. The unselected row between
// the two must be passed over.
TEST_F(DialMailPageTest, EMailToTheSelectedRowsAsTyped) {
  const books::RecordId smith = AddPerson("Smith", "john@example.com");
  AddPerson("Other", "other@example.com", false);
  const books::RecordId jones = AddPerson("Jones", "jj@example.com");
  CDialMailPage* page = Open(CDialSheet::kEMail);
  ASSERT_EQ(page->TypeList()->count(), 2);
  EXPECT_EQ(page->TypeList()->item(0)->text(), QStringLiteral("Internet"));
  EXPECT_EQ(page->TypeList()->item(1)->text(), QStringLiteral("EMail 2"));
  EXPECT_EQ(page->SelectedField(), kInternet);
  EXPECT_TRUE(page->SelectedRecordsButton()->isChecked());

  // The "From : " in front is not part of the name: the header says "From: Jane Roe" with the
  // address from the settings, while the setting keeps the whole text.
  Type(page->FromEdit(), QStringLiteral("From : Jane Roe"));
  Type(page->SubjectEdit(), QStringLiteral("Meeting"));
  // Return breaks the line in the edit and does not press Send. In the header and in the setting
  // the break becomes a space: "Meeting on Monday".
  QTest::keyClick(page->SubjectEdit(), Qt::Key_Return);
  QTest::keyClicks(page->SubjectEdit(), QStringLiteral("on Monday"));
  Type(page->AttachmentEdit(), QString::fromStdString(attachment));
  Send();

  ASSERT_EQ(sendmail.Runs(), 2);
  // The second run is for Jones, so Other was left out. -i keeps a line with a single dot from
  // ending the message, and -- keeps an address from being read as an option.
  EXPECT_EQ(sendmail.Args(2), (std::vector<std::string>{"-i", "--", "jj@example.com"}));
  // The fixed time, the process id and a number, here 1 for the first message. It makes both the
  // Message-ID and the boundary, so the expected text follows whatever process runs the test.
  const std::string unique = "20261219040506." + std::to_string(getpid()) + ".1";
  EXPECT_EQ(sendmail.Input(1),
            "From: Jane Roe <me@example.org>\n"
            "To: John Smith Acme <john@example.com>\n"
            "Subject: Meeting on Monday\n"
            "Date: Sat, 19 Dec 2026 04:05:06 +0000\n"
            "Message-ID: <" +
                unique +
                "@example.org>\n"
                "MIME-Version: 1.0\n"
                "Disposition-Notification-To: Jane Roe <me@example.org>\n"
                "Content-Type: multipart/mixed; boundary=\"=_Corvella_" +
                unique +
                "\"\n"
                "\n"
                "--=_Corvella_" +
                unique +
                "\n"
                "Content-Type: application/octet-stream;\n"
                " name=\"letter.txt\"\n"
                "Content-Transfer-Encoding: base64\n"
                "Content-Disposition: attachment;\n"
                " filename=\"letter.txt\"\n"
                "\n"
                "YWJj\n"
                "--=_Corvella_" +
                unique + "--\n");

  // Both logged and stamped; their rows carry the new records, selected.
  const books::RecordId newSmith = book.rows[0].id;
  EXPECT_NE(newSmith, smith);
  EXPECT_NE(book.rows[2].id, jones);
  // The rows keep their places and their selection although the records behind two of them were
  // replaced.
  EXPECT_TRUE(book.rows[0].selected && book.rows[2].selected && !book.rows[1].selected);
  EXPECT_EQ(book.Field(newSmith, books::kNotesField),
            "[Mail Calls]\r\n12/19/2026 4:5:6  delivered to John Smith Acme at "
            "SMTP:john@example.com, " +
                attachment);
  // Only a delivered message stamps the field; the tests with failing programs expect it empty.
  EXPECT_EQ(book.Field(newSmith, kLastEMail), books::RecordDateStamp());
  EXPECT_TRUE(book.modified);
  // The sheet's own record was among them: it follows to the new one.
  EXPECT_EQ(sheet->RecordId(), newSmith);

  // The sheet stores the fields as the defaults for the next time it is opened.
  EXPECT_EQ(Setting(StringId::kLastMailFile), attachment);
  EXPECT_EQ(Setting(StringId::kLastMailSubject), "Meeting on Monday");
  EXPECT_EQ(Setting(StringId::kFrom), "From : Jane Roe");
}

// The person is not selected and is reached only through the All Records button, and the
// attachment comes from its setting without typing. The program runs, but its exit code of 1 makes
// the message a failed one.
TEST_F(DialMailPageTest, AllRecordsAndAFailedSendLogTheFailure) {
  AddPerson("Smith", "john@example.com", false);
  WriteSetting(StringText(StringId::kLastMailFile), attachment);
  sendmail.ExitWith(1);
  CDialMailPage* page = Open(CDialSheet::kEMail);
  // Clicks at the left end, on the round mark: the button may be wider than its text, and a click
  // in its middle could miss both.
  QTest::mouseClick(page->AllRecordsButton(), Qt::LeftButton, {},
                    QPoint(8, page->AllRecordsButton()->height() / 2));
  EXPECT_TRUE(page->AllRecordsButton()->isChecked());
  QTest::keyClick(sheet.get(), Qt::Key_Return);  // Send is the default button
  WaitForTheSend();
  ASSERT_EQ(sendmail.Runs(), 1);
  const books::RecordId id = book.rows[0].id;
  EXPECT_EQ(book.Field(id, books::kNotesField),
            "[Mail Calls]\r\n12/19/2026 4:5:6  failed to John Smith Acme at "
            "SMTP:john@example.com, " +
                attachment);
  // The failure is in the notes but not in the date field, which stands for delivered mail only.
  EXPECT_EQ(book.Field(id, kLastEMail), "");
  // The row was added unselected and is selected after its send, so the user can see which records
  // were used.
  EXPECT_TRUE(book.rows[0].selected);
}

TEST_F(DialMailPageTest, EMailWithoutAReadableAttachmentIsRefused) {
  AddPerson("Smith", "john@example.com");
  // No name, a missing file and a directory are refused alike: none of them can be read as an
  // attachment.
  for (const std::string& file : {std::string(), dir.File("gone.txt"), dir.path().string()}) {
    SCOPED_TRACE(file);
    CDialMailPage* page = Open(CDialSheet::kEMail);
    Type(page->AttachmentEdit(), QString::fromStdString(file));
    Send();
    ASSERT_TRUE(boxes.Last().has_value());
    EXPECT_EQ(boxes.Last()->text,
              "Invalid file specified to EMail\nYou need a file to send email through the "
              "exchange.\nEnter a valid file in the 'Files to Attach' field and resend.");
    EXPECT_EQ(boxes.Last()->caption, "Invalid file specification");
    EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
  }
  // One box for each of the three tries, and the program never ran: the file is checked before any
  // message is made.
  EXPECT_EQ(boxes.Count(), 3u);
  EXPECT_EQ(sendmail.Runs(), 0);
  EXPECT_FALSE(book.modified);
}

// Both tabs share the sender, while each has a subject and file of its own. The values differ so
// that a page reading the other's setting would fail.
TEST_F(DialMailPageTest, ThePagesStartWithTheirSettings) {
  WriteSetting(StringText(StringId::kFrom), "From : Jane Roe");
  WriteSetting(StringText(StringId::kLastMailSubject), "Mail subject");
  WriteSetting(StringText(StringId::kLastMailFile), "/tmp/mail.txt");
  WriteSetting(StringText(StringId::kLastFaxSubject), "Fax subject");
  WriteSetting(StringText(StringId::kLastFaxFile), "/tmp/fax.txt");
  const struct {
    int tab;
    const char* subject;
    const char* file;
  } cases[] = {{CDialSheet::kEMail, "Mail subject", "/tmp/mail.txt"},
               {CDialSheet::kFax, "Fax subject", "/tmp/fax.txt"}};
  for (const auto& c : cases) {
    CDialMailPage* page = Open(c.tab);
    EXPECT_EQ(page->FromEdit()->text(), QStringLiteral("From : Jane Roe"));
    EXPECT_EQ(page->SubjectEdit()->toPlainText(), QString::fromLatin1(c.subject));
    EXPECT_EQ(page->AttachmentEdit()->text(), QString::fromLatin1(c.file));
  }
}

TEST_F(DialMailPageTest, AFaxPageWithoutAFaxFieldListsNothingAndSendsNothing) {
  // The fax program is there, so it is the missing field alone that keeps anything from being
  // sent.
  WriteSetting("Fax Command", fax.Path());
  AddPerson("Smith", "john@example.com");
  CDialMailPage* page = Open(CDialSheet::kFax);
  EXPECT_EQ(page->TypeList()->count(), 0);
  // -1 stands for no field, as the list is empty. Send stays enabled all the same and ends without
  // a run, a message box or a change to the book.
  EXPECT_EQ(page->SelectedField(), -1);
  Type(page->AttachmentEdit(), QString::fromStdString(attachment));
  Send();
  EXPECT_EQ(fax.Runs(), 0);
  EXPECT_EQ(sendmail.Runs(), 0);
  EXPECT_EQ(book.rebuilds, 0);
  EXPECT_FALSE(book.modified);
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DialMailPageTest, FaxesGoToTheFaxCommand) {
  // The FAX tab lists the fields that carry the fax code; without this line the list would be
  // empty, as in the test before.
  book.fields.SetFieldCode(kWorkFax, books::kCodeFax);
  book.Add({{1, "John"}, {3, "Smith"}, {kWorkFax, "(212) 555-0100"}}, true);
  // The quotes keep the path one word, whatever characters it holds. The words after it come first
  // among the arguments, followed by the number and the file: -v, 555-0100, letter.txt with its
  // path.
  WriteSetting("Fax Command", "\"" + fax.Path() + "\" -v");
  CDialMailPage* page = Open(CDialSheet::kFax);
  ASSERT_EQ(page->TypeList()->count(), 1);
  EXPECT_EQ(page->TypeList()->item(0)->text(), QStringLiteral("Work Fax"));
  Type(page->AttachmentEdit(), QString::fromStdString(attachment));
  Type(page->SubjectEdit(), QStringLiteral("Fax subject"));
  Send();
  ASSERT_EQ(fax.Runs(), 1);
  // Own area code: the number as it stands after the rules.
  EXPECT_EQ(fax.Args(1), (std::vector<std::string>{"-v", "555-0100", attachment}));
  // The record has no company, and the space in front of it stays, so two spaces come before "at".
  EXPECT_EQ(
      book.Field(book.rows[0].id, books::kNotesField),
      "[Fax Calls]\r\n12/19/2026 4:5:6  delivered to John Smith  at FAX:555-0100, " + attachment);
  EXPECT_EQ(book.Field(book.rows[0].id, kLastFax), books::RecordDateStamp());
  EXPECT_EQ(Setting(StringId::kLastFaxSubject), "Fax subject");
  EXPECT_EQ(Setting(StringId::kLastFaxFile), attachment);
  EXPECT_EQ(sendmail.Runs(), 0);
}

// With no program to send with, the user is told once, naming the setting,
// and no record is touched.
TEST_F(DialMailPageTest, WithoutAMailProgramTheUserIsToldOnceAndNoRecordChanges) {
  // Gives the FAX tab a field to send to, so that only the missing program can stop it.
  book.fields.SetFieldCode(kWorkFax, books::kCodeFax);
  const books::RecordId smith = AddPerson("Smith", "john@example.com");
  const books::RecordId jones = book.Add(
      {{1, "Ann"}, {3, "Jones"}, {kInternet, "ann@example.com"}, {kWorkFax, "555-0100"}}, true);
  // An empty setting and one whose program cannot be run are told in different words; the second
  // quotes the value as it stands, with its " -v".
  const struct {
    const char* what;
    int tab;
    std::string setting;
    std::string value;
    std::string told;
  } cases[] = {
      {"sendmail missing", CDialSheet::kEMail, "Sendmail Program", dir.File("no-sendmail"),
       "No mail program is set up: nothing was sent.\nThe setting \"Sendmail Program\" names \"" +
           dir.File("no-sendmail") +
           "\", which cannot be run. Set it in the [Corvella] section of " + CSettings().Path() +
           "."},
      {"no fax command", CDialSheet::kFax, "Fax Command", "",
       "No fax program is set up: nothing was sent.\nThe setting \"Fax Command\" is empty. Set it "
       "in the [Corvella] section of " +
           CSettings().Path() + "."},
      {"fax command missing", CDialSheet::kFax, "Fax Command", dir.File("no-sendfax") + " -v",
       "No fax program is set up: nothing was sent.\nThe setting \"Fax Command\" names \"" +
           dir.File("no-sendfax") +
           " -v\", which cannot be run. Set it in the [Corvella] section of " + CSettings().Path() +
           "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSetting(c.setting, c.value);
    CDialMailPage* page = Open(c.tab);
    Type(page->AttachmentEdit(), QString::fromStdString(attachment));
    // Boxes add up over the cases, so each is measured against the count before it. It must rise
    // by one even on the EMail tab, where both selected rows have an address.
    const std::size_t before = boxes.Count();
    Send();
    ASSERT_EQ(boxes.Count(), before + 1);
    EXPECT_EQ(boxes.Last()->text, c.told);
    EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
    // Puts the setting back, so that the next case fails for its own reason only.
    WriteSetting(c.setting, c.setting == "Fax Command" ? "" : sendmail.Path());
  }
  EXPECT_EQ(sendmail.Runs(), 0);
  // The ids are the first ones: a logged send, even a failed one, would have replaced them.
  EXPECT_EQ(book.rows[0].id, smith);
  EXPECT_EQ(book.rows[1].id, jones);
  EXPECT_EQ(book.Field(smith, books::kNotesField), "");
  EXPECT_EQ(book.Field(jones, books::kNotesField), "");
  EXPECT_EQ(book.rebuilds, 0);
  EXPECT_FALSE(book.modified);
}

// The dialog is opened twice, closed by its box and then by Escape, and what it left in the
// subject is sent at the end.
TEST_F(DialMailPageTest, SubjectIsEditedInTheMessageDialog) {
  AddPerson("Smith", "john@example.com");
  CDialMailPage* page = Open(CDialSheet::kEMail);
  // An empty subject starts as "<Enter message>"; the close box keeps the
  // text typed.
  WhenMessageDialogOpens([](CEMailMessageDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("EMail Message"));
    EXPECT_EQ(dialog.Edit()->toPlainText(), QStringLiteral("<Enter message>"));
    Type(dialog.Edit(), QStringLiteral("Line one"));
    QTest::keyClick(dialog.Edit(), Qt::Key_Return);
    QTest::keyClicks(dialog.Edit(), QStringLiteral("Line two"));
    CloseBox(dialog);
  });
  // Returns only after the dialog has closed, so the new subject can be checked right away.
  QTest::mouseClick(page->SubjectButton(), Qt::LeftButton);
  EXPECT_EQ(page->SubjectEdit()->toPlainText(), QStringLiteral("Line one\nLine two"));
  // Escape leaves the subject as it was.
  WhenMessageDialogOpens([](CEMailMessageDlg& dialog) {
    EXPECT_EQ(dialog.Edit()->toPlainText(), QStringLiteral("Line one\nLine two"));
    Type(dialog.Edit(), QStringLiteral("thrown away"));
    QTest::keyClick(dialog.Edit(), Qt::Key_Escape);
  });
  QTest::mouseClick(page->SubjectButton(), Qt::LeftButton);
  EXPECT_EQ(page->SubjectEdit()->toPlainText(), QStringLiteral("Line one\nLine two"));

  Type(page->AttachmentEdit(), QString::fromStdString(attachment));
  Send();
  ASSERT_EQ(sendmail.Runs(), 1);
  // The break from the dialog becomes a space in the header. The line break at the start of the
  // search text makes sure that a header begins there.
  EXPECT_NE(sendmail.Input(1).find("\nSubject: Line one Line two\n"), std::string::npos);
}

TEST_F(DialMailPageTest, FileToAttachCreatesANewFileFromTheMessageDialog) {
  AddPerson("Smith", "john@example.com");
  std::string answer;
  platform::ui::FileDialogRequest asked;
  // Keeps the request for the checks below and returns whatever answer holds at that time. It
  // refers to locals of this test, and TearDown removes it.
  platform::ui::SetFileDialogResponderForTesting([&](const platform::ui::FileDialogRequest& r) {
    asked = r;
    return QString::fromStdString(answer);
  });
  // The tabs differ in when the new file is remembered: after the choice the fax setting already
  // holds the path (null here), while the mail setting is still unwritten and reads "(none)".
  const struct {
    int tab;
    const char* file;
    unsigned key;
    const char* storedAtOnce;
  } cases[] = {{CDialSheet::kEMail, "new-mail.txt", StringId::kLastMailFile, "(none)"},
               {CDialSheet::kFax, "new-fax.txt", StringId::kLastFaxFile, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CDialMailPage* page = Open(c.tab);
    Type(page->AttachmentEdit(), QStringLiteral("old.txt"));
    // Cancelled: nothing changes.
    answer.clear();
    QTest::mouseClick(page->AttachButton(), Qt::LeftButton);
    EXPECT_EQ(page->AttachmentEdit()->text(), QStringLiteral("old.txt"));
    // The dialog must accept a name that does not exist yet, since that is how a new file is made.
    // It suggests what the edit held.
    EXPECT_FALSE(asked.fileMustExist);
    EXPECT_EQ(asked.suggestedName, QStringLiteral("old.txt"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("txt"));
    EXPECT_EQ(asked.nameFilters, QStringList{QStringLiteral("All (*.*)")});

    // Nothing by this name exists, so the message dialog comes up and its text becomes the file.
    answer = dir.File(c.file);
    WhenMessageDialogOpens([](CEMailMessageDlg& dialog) {
      EXPECT_EQ(dialog.Edit()->toPlainText(), QStringLiteral("<Enter message>"));
      Type(dialog.Edit(), QStringLiteral("Dear John,"));
      QTest::keyClick(dialog.Edit(), Qt::Key_Return);
      QTest::keyClicks(dialog.Edit(), QStringLiteral("see you."));
      CloseBox(dialog);
    });
    QTest::mouseClick(page->AttachButton(), Qt::LeftButton);
    EXPECT_EQ(page->AttachmentEdit()->text(), QString::fromStdString(answer));
    // Read as binary to see the bytes as stored: the line break of the edit is written as \r\n.
    std::ifstream in(answer, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Dear John,\r\nsee you.");
    EXPECT_EQ(Setting(c.key), c.storedAtOnce ? c.storedAtOnce : answer);
    // A file that is there is taken as it is.
    bool opened = false;
    // The file exists now, so no dialog may open. If one did, the Escape would close it and the
    // test would fail at the flag instead of hanging.
    QPointer<QTimer> waiting = WhenMessageDialogOpens([&opened](CEMailMessageDlg& dialog) {
      opened = true;
      QTest::keyClick(dialog.Edit(), Qt::Key_Escape);
    });
    QTest::mouseClick(page->AttachButton(), Qt::LeftButton);
    // Leaves time for several of the timer's 10 ms ticks.
    QTest::qWait(50);
    EXPECT_FALSE(opened);
    // With no dialog the timer is still running, and would act on the dialog of the next case
    // while referring to a flag that is gone. Had it fired, the pointer would be null and the
    // delete would do nothing.
    delete waiting.data();
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

// A sendmail that exits 0 without reading the whole message has not sent
// it: the message is logged as failed and Last EMail keeps its date.
TEST_F(DialMailPageTest, ASendmailThatEndsBeforeReadingTheMessageHasNotSentIt) {
  // Both scripts exit with 0, so the exit code alone would count as delivered; what tells the
  // failure is that the message was not taken in full.
  const std::pair<const char*, const char*> standIns[] = {
      {"reads nothing", "exit 0"},
      {"reads a little", "head -c 10 >/dev/null; exit 0"},
  };
  for (const auto& [what, script] : standIns) {
    SCOPED_TRACE(what);
    const std::string path = dir.File("early-sendmail");
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is made executable and run.
    std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    WriteSetting("Sendmail Program", path);
    // Each script starts with a single fresh record, so its notes hold one entry.
    book.rows.clear();
    AddPerson("Smith", "john@example.com");
    CDialMailPage* page = Open(CDialSheet::kEMail);
    Type(page->AttachmentEdit(), QString::fromStdString(attachment));
    Send();
    const books::RecordId id = book.rows[0].id;
    EXPECT_EQ(book.Field(id, books::kNotesField),
              "[Mail Calls]\r\n12/19/2026 4:5:6  failed to John Smith Acme at "
              "SMTP:john@example.com, " +
                  attachment);
    EXPECT_EQ(book.Field(id, kLastEMail), "");
    // The closing status counts the delivered messages, here none.
    EXPECT_EQ(book.status.back(), std::make_pair(StringId::kMessagesDelivered, 0u));
  }
}

// Field texts with line breaks: an address that would add a header is
// refused, a name goes into its header as one encoded line, and the notes
// get one line each.
TEST_F(DialMailPageTest, LineBreaksInFieldsAddNoHeaderAndNoLogLine) {
  // Taken as it stands, this address would end the To line and start a Bcc line. The name below
  // would do the same, and in the notes it would look like the start of another section.
  const books::RecordId eve = AddPerson("Roe", "eve@example.org\r\nBcc: x@example.org");
  const books::RecordId john =
      book.Add({{1, "John\r\n[Phone Calls]"}, {3, "Smith"}, {kInternet, "john@example.com"}}, true);
  CDialMailPage* page = Open(CDialSheet::kEMail);
  Type(page->AttachmentEdit(), QString::fromStdString(attachment));
  Send();
  // Only John's message went out. Eve's address is refused before the program is started, but her
  // record still gets its entry, marked invalid.
  ASSERT_EQ(sendmail.Runs(), 1);
  EXPECT_EQ(sendmail.Args(1), (std::vector<std::string>{"-i", "--", "john@example.com"}));
  const std::string input = sendmail.Input(1);
  // Everything up to the first empty line, so the body cannot satisfy or spoil the checks.
  const std::string headers = input.substr(0, input.find("\n\n"));
  // The encoded word writes a space as _ and the brackets as =5B and =5D. The \r\n in the name has
  // become a single space.
  EXPECT_NE(headers.find("\nTo: =?windows-1252?Q?John_=5BPhone_Calls=5D_Smith?= "
                         "<john@example.com>\n"),
            std::string::npos)
      << headers;
  EXPECT_EQ(headers.find("Bcc"), std::string::npos);
  EXPECT_EQ(headers.find('\r'), std::string::npos);

  // In the notes each of the two characters \r and \n becomes a space, hence the two spaces before
  // "Bcc" and, below, before "[Phone Calls]".
  const std::string eveNotes = book.Field(book.rows[0].id, books::kNotesField);
  EXPECT_EQ(eveNotes,
            "[Mail Calls]\r\n12/19/2026 4:5:6  invalid to John Roe Acme at "
            "SMTP:eve@example.org  Bcc: x@example.org, " +
                attachment);
  const std::string johnNotes = book.Field(book.rows[1].id, books::kNotesField);
  EXPECT_EQ(johnNotes,
            "[Mail Calls]\r\n12/19/2026 4:5:6  delivered to John  [Phone Calls] Smith  at "
            "SMTP:john@example.com, " +
                attachment);
  // Both rows have new records, the refused one too.
  EXPECT_NE(book.rows[0].id, eve);
  EXPECT_NE(book.rows[1].id, john);
}

// The longest time the user-interface thread went without handling events
// while the event loop ran for ms.
int LongestGapMs(int ms) {
  // A timer ticks every millisecond and the longest time between ticks is kept. With ticks at 1
  // and 2 ms and the next at 700 ms the result would be 698.
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 longest = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longest = std::max(longest, clock.elapsed() - last);
    last = clock.elapsed();
  });
  tick.start(1);
  // The condition never holds, so this just runs the event loop for ms.
  test_qt::PumpUntil([] { return false; }, ms);
  // The time since the last tick counts as well; without it, a loop that stopped ticking for good
  // would look smooth.
  return static_cast<int>(std::max(longest, clock.elapsed() - last));
}

// Holds each message in the mail program until the test releases it, so that a click or a close
// can be placed exactly while a message is on its way. The three people are sent to in the order
// of their rows.
class DialMailSendingTest : public DialMailPageTest {
 protected:
  void SetUp() override {
    // The base writes the ordinary program into the setting first; the next line replaces it with
    // the held one.
    DialMailPageTest::SetUp();
    WriteSetting("Sendmail Program", held.Path());
    for (const char* last : {"Adams", "Brown", "Clark"}) AddPerson(last, "x@example.com");
  }
  // Unlike Send(), returns with the send still running.
  void StartSending(CDialMailPage* page) {
    Type(page->AttachmentEdit(), QString::fromStdString(attachment));
    QTest::mouseClick(sheet->Button(CDialSheet::kDialButton), Qt::LeftButton);
    ASSERT_TRUE(sheet->Sending());
  }
  // Run n has started once this holds: message n is then on its way and waits for Release(n).
  bool WaitForRun(int n) {
    return test_qt::PumpUntil([&] { return held.Runs() >= n; });
  }
  // Goes by the row and not by a kept id, because logging gives the row a new record.
  std::string Notes(std::size_t row) { return book.Field(book.rows[row].id, books::kNotesField); }

  // Destroyed before the base's members, but TearDown has closed the sheet by then.
  test_files::CapturingSendmail held{dir, "held-sendmail", true};
};

// While the mail program takes its time the sheet stays usable: a tab
// click takes effect at once, the status bar counts the messages left, and
// Hang Up stops the send after the message on its way.
TEST_F(DialMailSendingTest, TheWindowStaysUsableAndHangUpStopsAfterTheMessageOnItsWay) {
  CDialMailPage* page = Open(CDialSheet::kEMail);
  StartSending(page);
  QPushButton* button = sheet->Button(CDialSheet::kDialButton);
  EXPECT_EQ(button->text(), QStringLiteral("Hang Up"));
  EXPECT_TRUE(sheet->Button(CDialSheet::kEndButton)->isEnabled());
  // Marked modified as the send starts, before any record has changed.
  EXPECT_TRUE(book.modified);
  // All three are still to be sent, the one about to start included.
  EXPECT_EQ(book.status.back(), std::make_pair(StringId::kMessagesLeftToSend, 3u));
  ASSERT_TRUE(WaitForRun(1));
  // A window that waited for the held program would not turn for the whole
  // second; a loaded machine may pause it briefly.
  EXPECT_LT(LongestGapMs(1000), 500);

  // The tab change has to work while the program is held, and the button follows the tab: disabled
  // on Voice and Fax, and again an enabled "Hang Up" on EMail, where the send belongs.
  QTabBar* bar = sheet->Tabs()->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CDialSheet::kVoice).center());
  EXPECT_EQ(sheet->Tabs()->currentIndex(), CDialSheet::kVoice);
  // Nothing else that logs in the records while the send runs.
  EXPECT_FALSE(button->isEnabled());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CDialSheet::kFax).center());
  EXPECT_FALSE(button->isEnabled());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CDialSheet::kEMail).center());
  EXPECT_EQ(button->text(), QStringLiteral("Hang Up"));
  EXPECT_TRUE(button->isEnabled());

  // Lets the first message finish, after which the second starts and is held in turn.
  held.Release(1);
  ASSERT_TRUE(WaitForRun(2));
  EXPECT_TRUE(test_qt::PumpUntil(
      [&] { return book.status.back() == std::make_pair(StringId::kMessagesLeftToSend, 2u); }));
  // Each message is logged as it is done, not at the end of the send.
  EXPECT_NE(Notes(0).find("delivered to John Adams Acme"), std::string::npos);
  QTest::mouseClick(button, Qt::LeftButton);  // Hang Up
  EXPECT_EQ(book.status.back(), std::make_pair(StringId::kSendingStops, 0u));
  // Hang Up only asks for the stop: the second message is still held in the program, so the send
  // goes on until that one has ended.
  EXPECT_TRUE(sheet->Sending());
  held.Release(2);
  WaitForTheSend();
  // Would let a third run finish if one had been started; the short wait then gives it time to be
  // counted.
  held.Release(3);
  QTest::qWait(100);
  EXPECT_EQ(held.Runs(), 2);
  EXPECT_NE(Notes(1).find("delivered to John Brown Acme"), std::string::npos);
  // The third record is untouched, as its message was never started.
  EXPECT_EQ(Notes(2), "");
  // The last status counts what was delivered, the message under way at the hang-up included.
  EXPECT_EQ(book.status.back(), std::make_pair(StringId::kMessagesDelivered, 2u));
  // Row 2 keeps its selection as well, so the message that was not sent can be sent again.
  EXPECT_TRUE(book.rows[0].selected && book.rows[1].selected && book.rows[2].selected);
  // The Voice tab can dial again.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(CDialSheet::kVoice).center());
  EXPECT_TRUE(button->isEnabled());
}

// End during a send: the sheet stays until the message on its way has been
// sent and logged, then closes; the rest is not sent.
TEST_F(DialMailSendingTest, EndClosesTheSheetAfterTheMessageOnItsWay) {
  CDialMailPage* page = Open(CDialSheet::kEMail);
  StartSending(page);
  ASSERT_TRUE(WaitForRun(1));
  QTest::mouseClick(sheet->Button(CDialSheet::kEndButton), Qt::LeftButton);
  // The click asks for the close but must not carry it out while the program still has the
  // message.
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(book.status.back(), std::make_pair(StringId::kSendingStops, 0u));
  held.Release(1);
  // Closes without another click as soon as the message has been sent and logged.
  EXPECT_TRUE(test_qt::PumpUntil([&] { return !sheet->isVisible(); }));
  EXPECT_FALSE(sheet->Sending());
  held.Release(2);
  QTest::qWait(100);
  EXPECT_EQ(held.Runs(), 1);
  EXPECT_NE(Notes(0).find("delivered to John Adams Acme"), std::string::npos);
  EXPECT_EQ(Notes(1), "");
}

// The book closing (which stops and joins its workers) or the sheet going
// while a message is on its way: that message is logged and its row shows
// the logged record; nothing after it is sent.
TEST_F(DialMailSendingTest, ClosingTheBookOrTheSheetDuringASendLosesNothing) {
  // Both run on the user-interface thread and wait there for the worker, so a result that could
  // only be delivered through the event loop would be stuck or lost.
  const std::pair<const char*, std::function<void()>> closings[] = {
      {"the book closes", [this] { book.workers.StopAndJoinAll(); }},
      {"the sheet goes", [this] { sheet.reset(); }},
  };
  // The held program counts its runs over both cases, so the second case waits for run 2 and
  // releases run 2.
  int runs = 0;
  for (const auto& [what, close] : closings) {
    SCOPED_TRACE(what);
    // The case before leaves the book modified, which would hide a missing mark in this one.
    book.modified = false;
    CDialMailPage* page = Open(CDialSheet::kEMail);
    StartSending(page);
    ASSERT_TRUE(WaitForRun(runs + 1));
    EXPECT_TRUE(book.modified);
    // The second case adds to the notes of the first. The heading "[Mail Calls]", 12 characters
    // long, is written only into empty notes, which is why the size below adds 12 only when before
    // is empty.
    const std::string before = Notes(0);
    // The mail program finishes while the window waits in the close.
    std::thread finishing([&] {
      // The close blocks the test's own thread, so the release has to come from another. The delay
      // lets the close begin first.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      held.Release(runs + 1);
    });
    close();
    // Joined before runs changes, since the thread reads it by reference.
    finishing.join();
    ++runs;
    // The worker has handed over its result and only ends its thread.
    EXPECT_TRUE(test_qt::PumpUntil([&] { return book.workers.RunningCount() == 0; }));
    // Gives a wrongly started next message time to show up in the run count.
    test_qt::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(held.Runs(), runs);
    // Logged in the store, and its row names the logged record.
    EXPECT_EQ(Notes(0).size(), before.size() + (before.empty() ? 12 : 0) +
                                   std::string("\r\n12/19/2026 4:5:6  delivered to John Adams "
                                               "Acme at SMTP:x@example.com, ")
                                       .size() +
                                   attachment.size());
    // The second record stays empty in both cases: the close ended the send after the message on
    // its way.
    EXPECT_EQ(Notes(1), "");
  }
}

}  // namespace
