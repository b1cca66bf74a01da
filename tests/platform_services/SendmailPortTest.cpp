// The mail port against a capturing sendmail and fax command: the message
// and the command line each gets, and the result of everything that can go
// wrong.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/LocalTime.h"
#include "platform/services/SendmailPort.h"
#include "tests/support/CapturingSendmail.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;
using platform::services::CSendmailPort;
using platform::services::SendmailSettings;

// Sends messages through the mail port to capturing programs in a temporary directory and checks
// the command line, the standard input and the result code of each attempt. SetUp fixes the time
// zone and the clock, writes the attachment and points the settings at the capturing sendmail; a
// test then changes single settings and builds a port from them. The run counts of the capturing
// programs show whether a refused message was stopped before a program started. Some tests put
// small shell scripts in place of sendmail to end early or to hang.
class SendmailPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    // The C library takes up the changed TZ here; the Date header is expected with +0000.
    tzset();
    // With the clock standing still, the Date header and the time part of the message id can be
    // compared as fixed text.
    SetClockForTesting(MakeLocalDateTime(2026, 12, 19, 4, 5, 6));
    // Binary mode keeps the CR LF pairs, so the file has exactly 20 bytes, which the first test
    // expects as 28 base64 characters. The temporary stream closes at the end of the statement,
    // before a program could read the file.
    std::ofstream(attachment, std::ios::binary) << "Dear John,\r\nhello.\r\n";
    settings.sendmailPath = sendmail.Path();
    settings.fromAddress = "me@example.org";
  }
  void TearDown() override { ResetClockForTesting(); }

  MailMessage Message(const std::string& address) const {
    MailMessage m;
    // The line break would split the header if it went out as it is; the message is expected to
    // have "Subject: Meeting on Monday" on one line.
    m.subject = "Meeting\r\non Monday";
    m.originatorName = "Jane Roe";
    m.to = {"John Smith Acme", address};
    m.attachmentPath = attachment;
    m.receiptRequested = true;
    return m;
  }

  // Must stay the first member: the capturing programs and the attachment path are initialized
  // from it, and members are destroyed in reverse order, so the directory outlives its users.
  test_files::TempDir dir;
  test_files::CapturingSendmail sendmail{dir};
  test_files::CapturingSendmail fax{dir, "sendfax"};
  std::string attachment = dir.File("letter.txt");
  SendmailSettings settings;
};

TEST_F(SendmailPortTest, OneMessageAsSendmailGetsIt) {
  CSendmailPort port(settings);
  ASSERT_EQ(port.SendMail(Message("smtp:john@example.com")), kMailSuccess);
  ASSERT_EQ(sendmail.Runs(), 1);
  // The type is gone from the address, and "--" ends the options, so that what follows can only be
  // read as a recipient.
  EXPECT_EQ(sendmail.Args(1), (std::vector<std::string>{"-i", "--", "john@example.com"}));
  // Clock, process id and a count that is 1 for this message; the same text serves in the message
  // id and in the boundary.
  const std::string unique = "20261219040506." + std::to_string(getpid()) + ".1";
  // The whole input is compared, so the order of the headers, the folded lines and the plain "\n"
  // line ends are all part of what is checked.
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
                "RGVhciBKb2huLA0KaGVsbG8uDQo=\n"
                "--=_Corvella_" +
                unique + "--\n");
  // The next message of the port has an id of its own.
  ASSERT_EQ(port.SendMail(Message("SMTP:ann@example.com")), kMailSuccess);
  // Time and process id are the same as before, so the count alone, now 2, keeps the two ids
  // apart.
  EXPECT_NE(sendmail.Input(2).find("Message-ID: <20261219040506." + std::to_string(getpid()) +
                                   ".2@example.org>"),
            std::string::npos);
}

TEST_F(SendmailPortTest, TheSenderDefaultsToTheLoginAtTheHost) {
  settings.fromAddress.clear();
  CSendmailPort port(settings);
  MailMessage message = Message("SMTP:john@example.com");
  // Without a name the From line holds the bare address, not the form with angle brackets.
  message.originatorName.clear();
  ASSERT_EQ(port.SendMail(message), kMailSuccess);
  const std::string from = CSendmailPort::DefaultFromAddress();
  EXPECT_NE(from.find('@'), std::string::npos);
  // A search backwards from position 0 can match only at the very start, and the "\n" rules out
  // anything after the address.
  EXPECT_EQ(sendmail.Input(1).rfind("From: " + from + "\n", 0), 0u);
}

TEST_F(SendmailPortTest, EveryFailureHasItsResult) {
  const struct {
    const char* what;
    const char* address;
    int exitStatus;
    // An empty path here, or an empty attachment below, keeps the value from the fixture.
    std::string sendmailPath;
    std::string attachment;
    int result;
    bool reachesSendmail;
  } cases[] = {
      {"delivered", "SMTP:john@example.com", 0, "", "", kMailSuccess, true},
      {"sendmail fails", "SMTP:john@example.com", 1, "", "", kMailFailure, true},
      {"temporary failure", "SMTP:john@example.com", 75, "", "", kMailBusy, true},
      {"not installed", "SMTP:john@example.com", 0, dir.File("no-sendmail"), "", kMailLoginFailure,
       false},
      {"not executable", "SMTP:john@example.com", 0, attachment, "", kMailLoginFailure, false},
      {"other address type", "X400:c=us;a=mci", 0, "", "", kMailTypeNotSupported, false},
      {"no type", "john@example.com", 0, "", "", kMailTypeNotSupported, false},
      {"header in the address", "SMTP:john@example.com\r\nBcc: eve@example.org", 0, "", "",
       kMailInvalidRecipient, false},
      {"option as address", "SMTP:-oQ/tmp", 0, "", "", kMailInvalidRecipient, false},
      {"two addresses", "SMTP:a@example.com,b@example.com", 0, "", "", kMailInvalidRecipient,
       false},
      {"attachment missing", "SMTP:john@example.com", 0, "", dir.File("gone.txt"),
       kMailAttachmentNotFound, false},
      {"attachment is a folder", "SMTP:john@example.com", 0, "", dir.path().string(),
       kMailAttachmentNotFound, false},
      {"fax without a fax command", "FAX:555 0100", 0, "", "", kMailLoginFailure, false},
  };
  // The capturing sendmail counts over all cases: the first three bring it to 3, and each refused
  // message after them must leave it there.
  int runs = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sendmail.ExitWith(c.exitStatus);
    // Each case changes a copy, so its path does not carry over into the next case.
    SendmailSettings s = settings;
    if (!c.sendmailPath.empty()) s.sendmailPath = c.sendmailPath;
    CSendmailPort port(s);
    MailMessage message = Message(c.address);
    if (!c.attachment.empty()) message.attachmentPath = c.attachment;
    EXPECT_EQ(port.SendMail(message), c.result);
    if (c.reachesSendmail) ++runs;
    EXPECT_EQ(sendmail.Runs(), runs);
  }
}

// A sendmail that says it took the message (exit 0) without reading all of
// it has not sent it: whether the message fits in the pipe or not.
TEST_F(SendmailPortTest, SendmailThatEndsBeforeReadingTheWholeMessageFailed) {
  // In base64 this grows to more than 400000 characters, far beyond what a pipe holds by default
  // on Linux. The script that reads 150000 bytes therefore leaves over 250000 unread.
  std::ofstream(dir.File("big.bin"), std::ios::binary) << std::string(300000, 'x');
  const struct {
    const char* what;
    const char* script;
    bool bigAttachment;
    int result;
  } cases[] = {
      {"reads nothing", "exit 0", false, kMailFailure},
      {"reads nothing of a big message", "exit 0", true, kMailFailure},
      {"reads the first line", "read line; exit 0", false, kMailFailure},
      {"reads half of a big message", "head -c 150000 >/dev/null; exit 0", true, kMailFailure},
      {"closes its input and runs on", "exec 0<&-; sleep 0.3; exit 0", true, kMailFailure},
      {"reads it all", "cat >/dev/null; exit 0", true, kMailSuccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("early-sendmail");
    std::ofstream(path) << "#!/bin/sh\n" << c.script << "\n";
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    settings.sendmailPath = path;
    // Twice the 10 seconds allowed below, so a port that noticed the early end only through its
    // time limit would fail the check.
    settings.timeLimit = std::chrono::milliseconds(20000);
    MailMessage message = Message("SMTP:john@example.com");
    if (c.bigAttachment) message.attachmentPath = dir.File("big.bin");
    // Taken from the system, since the test clock stands still and would show no time passing.
    const std::time_t start = std::time(nullptr);
    EXPECT_EQ(CSendmailPort(settings).SendMail(message), c.result);
    EXPECT_LT(std::time(nullptr) - start, 10);
  }
}

TEST_F(SendmailPortTest, AProgramIsReadyOnlyWhereItCanBeRun) {
  const struct {
    const char* what;
    std::string sendmailPath;
    // The program comes first, then its fixed arguments; an empty list means that there is no fax
    // command.
    std::vector<std::string> faxCommand;
    const char* type;
    // Says only that no needed program is missing. X400 has no program and so counts as ready,
    // although SendMail refuses that type with kMailTypeNotSupported.
    bool ready;
  } cases[] = {
      {"sendmail", sendmail.Path(), {}, "SMTP", true},
      {"sendmail, any case", sendmail.Path(), {}, "smtp", true},
      {"sendmail missing", dir.File("none"), {}, "SMTP", false},
      {"sendmail not executable", attachment, {}, "SMTP", false},
      {"sendmail is a folder", dir.path().string(), {}, "SMTP", false},
      {"fax command", dir.File("none"), {fax.Path(), "-n"}, "FAX", true},
      {"no fax command", sendmail.Path(), {}, "FAX", false},
      {"fax command missing", sendmail.Path(), {dir.File("none")}, "FAX", false},
      {"a type without a program", dir.File("none"), {}, "X400", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings.sendmailPath = c.sendmailPath;
    settings.faxCommand = c.faxCommand;
    EXPECT_EQ(CSendmailPort(settings).ProgramReady(c.type), c.ready);
  }
}

// No shell stands between the port and the program: a path with blanks and
// a semicolon is one program, and an address with shell syntax in it is one
// argument, taken as it stands.
TEST_F(SendmailPortTest, TheProgramRunsWithoutAShellItsArgumentsAList) {
  const std::string odd = dir.File("send mail; touch pwned");
  std::filesystem::copy_file(sendmail.Path(), odd);
  settings.sendmailPath = odd;
  CSendmailPort port(settings);
  ASSERT_EQ(port.SendMail(Message("SMTP:`touch${IFS}pwned`$HOME@example.com")), kMailSuccess);
  ASSERT_EQ(sendmail.Runs(), 1);
  EXPECT_EQ(sendmail.Args(1),
            (std::vector<std::string>{"-i", "--", "`touch${IFS}pwned`$HOME@example.com"}));
  // A shell could have run the touch in either directory, so both are searched for the file.
  EXPECT_FALSE(std::filesystem::exists(dir.File("pwned")));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(SendmailPortTest, SendmailThatHangsIsStoppedAtTheTimeLimit) {
  const std::string slow = dir.File("slow-sendmail");
  // With exec the sleep takes the place of the shell, so the process to be stopped is the very one
  // the port started.
  std::ofstream(slow) << "#!/bin/sh\nexec sleep 30\n";
  ASSERT_EQ(chmod(slow.c_str(), 0755), 0);
  settings.sendmailPath = slow;
  settings.timeLimit = std::chrono::milliseconds(300);
  CSendmailPort port(settings);
  const std::time_t start = std::time(nullptr);
  EXPECT_EQ(port.SendMail(Message("SMTP:john@example.com")), kMailFailure);
  // Well under the 30 seconds of the sleep, which shows that the port did not wait for the program
  // to end by itself.
  EXPECT_LT(std::time(nullptr) - start, 10);
}

TEST_F(SendmailPortTest, FaxesGoToTheFaxCommandAsArguments) {
  settings.faxCommand = {fax.Path(), "-n", "-d"};
  CSendmailPort port(settings);
  ASSERT_EQ(port.SendMail(Message("FAX:1 212 555-0100")), kMailSuccess);
  ASSERT_EQ(fax.Runs(), 1);
  // The fixed arguments come first, then the number with its blanks as one argument, then the path
  // of the attachment. The fax program gets the document by that path and nothing on its input.
  EXPECT_EQ(fax.Args(1), (std::vector<std::string>{"-n", "-d", "1 212 555-0100", attachment}));
  EXPECT_EQ(fax.Input(1), "");
  EXPECT_EQ(sendmail.Runs(), 0);

  // Digits, blanks and dashes passed above; a semicolon, a leading dash, letters or an empty
  // number are refused before the program runs.
  const struct {
    const char* address;
    int exitStatus;
    int result;
  } cases[] = {
      {"FAX:555-0100; rm -rf ~", 0, kMailInvalidRecipient},
      {"FAX:-5550100", 0, kMailInvalidRecipient},
      {"FAX:1-800-CAB", 0, kMailInvalidRecipient},
      {"FAX:", 0, kMailInvalidRecipient},
      {"fax:5550100", 1, kMailFailure},
      {"FAX:5550100", 75, kMailBusy},
  };
  // Starts at 1 for the fax sent above; the two accepted numbers bring it to 3.
  int runs = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    fax.ExitWith(c.exitStatus);
    EXPECT_EQ(port.SendMail(Message(c.address)), c.result);
    if (c.result != kMailInvalidRecipient) ++runs;
    EXPECT_EQ(fax.Runs(), runs);
  }
  MailMessage noFile = Message("FAX:5550100");
  // A fax consists of its attachment, so a message without one is refused even though the number
  // is good.
  noFile.attachmentPath.clear();
  EXPECT_EQ(port.SendMail(noFile), kMailAttachmentNotFound);
  settings.faxCommand = {dir.File("no-sendfax")};
  EXPECT_EQ(CSendmailPort(settings).SendMail(Message("FAX:5550100")), kMailLoginFailure);
}

}  // namespace
