// Mail and faxes to the rows of an index through the mail port and a
// capturing sendmail: the messages, the log lines, the stamps and the rows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "books/FieldFormat.h"
#include "platform/LocalTime.h"
#include "platform/ManualCommandBus.h"
#include "platform/MailPort.h"
#include "platform/services/SendmailPort.h"
#include "telephony/MailCall.h"
#include "telephony/MailRun.h"
#include "tests/support/CapturingSendmail.h"
#include "tests/support/IndexedCallLogBook.h"
#include "tests/support/TempDir.h"

namespace {

using namespace telephony;
using platform::services::CSendmailPort;

constexpr int kInternet = 20;
constexpr int kEMail2 = 21;  // a CompuServe address in a new book
constexpr int kWorkFax = 14;
// The two fields that receive the date stamp after a delivery, one for mail and one for faxes. A
// failed message must leave them empty.
constexpr int kLastEMail = 25;
constexpr int kLastFax = 26;

class MailCallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The zone has to be set before the clock, because MakeLocalDateTime turns the fields into a
    // time by way of the local zone. With UTC the Date line ends in +0000 on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    platform::SetClockForTesting(platform::MakeLocalDateTime(2026, 12, 19, 4, 5, 6));
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // message is built. Its three bytes are the YWJj in the expected message, which is abc in
    // base64.
    std::ofstream(attachment, std::ios::binary) << "abc";
    settings.sendmailPath = sendmail.Path();
    settings.fromAddress = "me@example.org";
    settings.faxCommand = {fax.Path()};
    job.field = kInternet;
    job.subject = "Hello";
    job.from = "From : Jane Roe";
    job.attachment = attachment;
  }
  void TearDown() override { platform::ResetClockForTesting(); }

  // Makes a new port for each call, so a test may change settings between two calls and the next
  // one uses them. The job and the book are passed as they are at that moment.
  MailJobResult Send() {
    CSendmailPort port(settings);
    return SendMailToRows(book, port, job);
  }
  // Fields 1, 3 and 5 together form the display name, so John, Smith and Acme are addressed as
  // John Smith Acme.
  books::RecordId AddPerson(const std::string& first, const std::string& last,
                            const std::string& address, bool selected = true) {
    return book.Add({{1, first}, {3, last}, {5, "Acme"}, {kInternet, address}}, selected);
  }
  // Gives the whole message, compared byte for byte. The unique part is the fixed clock time, the
  // process id and n, the number of the message within one Send starting at 1; it appears in both
  // the Message-ID and the boundary. The sender's name comes from job.from without its prefix, the
  // address from the settings.
  std::string ExpectedMessage(int n, const std::string& name, const std::string& address) {
    const std::string unique =
        "20261219040506." + std::to_string(getpid()) + "." + std::to_string(n);
    return "From: Jane Roe <me@example.org>\n"
           "To: " +
           name + " <" + address +
           ">\n"
           "Subject: Hello\n"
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
           unique + "--\n";
  }
  // The date and time are written without leading zeros in the hours, minutes and seconds, so
  // 04:05:06 is logged as 4:5:6. The heading and the entry are separated by CR LF.
  std::string Logged(const std::string& word, const std::string& name, const std::string& address,
                     const char* header = "[Mail Calls]") {
    return std::string(header) + "\r\n12/19/2026 4:5:6  " + word + " to " + name + " at " +
           address + ", " + attachment;
  }

  // Must stay ahead of the two sendmail doubles and the attachment path, which use it while they
  // are being built.
  test_files::TempDir dir;
  test_files::CapturingSendmail sendmail{dir};
  test_files::CapturingSendmail fax{dir, "sendfax"};
  std::string attachment = dir.File("letter.txt");
  platform::services::SendmailSettings settings;
  test_books::IndexedCallLogBook book;
  MailJob job;
};

TEST_F(MailCallTest, OneMessageToTheOnlySelectedRow) {
  AddPerson("Ann", "Other", "ann@example.com", false);
  const books::RecordId id = AddPerson("John", "Smith", "john@example.com");
  const MailJobResult result = Send();
  EXPECT_EQ(result.messages, 1u);
  EXPECT_EQ(result.delivered, 1u);
  ASSERT_EQ(sendmail.Runs(), 1);
  // The -i option keeps a line with a single dot from ending the message, and -- ends the options,
  // so an address starting with a hyphen cannot be taken for one.
  EXPECT_EQ(sendmail.Args(1), (std::vector<std::string>{"-i", "--", "john@example.com"}));
  EXPECT_EQ(sendmail.Input(1), ExpectedMessage(1, "John Smith Acme", "john@example.com"));
  ASSERT_EQ(result.replaced.size(), 1u);
  // Logging stores the record under a new id, and replaced pairs the old id with the new one.
  // Notes and stamps must be read through the new id, which is also the one the index row now
  // holds.
  const books::RecordId newId = result.replaced[0].second;
  EXPECT_EQ(result.replaced[0].first, id);
  EXPECT_EQ(book.Field(newId, books::kNotesField),
            Logged("delivered", "John Smith Acme", "SMTP:john@example.com"));
  EXPECT_EQ(book.Field(newId, kLastEMail), books::RecordDateStamp());
  EXPECT_EQ(book.rows[1], (books::IndexRow{"Smith", newId, true}));
  EXPECT_EQ(book.rows[0].selected, false);
  EXPECT_TRUE(book.modified);
}

TEST_F(MailCallTest, ThreeOfFourSelectedRowsHaveAnAddress) {
  const books::RecordId ids[] = {
      AddPerson("Ann", "Able", "ann@example.com"), AddPerson("Bob", "Baker", ""),
      AddPerson("Cy", "Cole", "cy@example.com"), AddPerson("Di", "Dunn", "di@example.com")};
  const MailJobResult result = Send();
  EXPECT_EQ(result.messages, 3u);
  ASSERT_EQ(sendmail.Runs(), 3);
  // Message numbers count the messages sent, not the rows: Bob has no address, so Cy in row 2 gets
  // message 2 and Di in row 3 gets message 3.
  const struct {
    const char* name;
    const char* address;
    std::size_t row;
  } sent[] = {{"Ann Able Acme", "ann@example.com", 0},
              {"Cy Cole Acme", "cy@example.com", 2},
              {"Di Dunn Acme", "di@example.com", 3}};
  ASSERT_EQ(result.replaced.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(sent[i].name);
    EXPECT_EQ(sendmail.Input(i + 1), ExpectedMessage(i + 1, sent[i].name, sent[i].address));
    EXPECT_EQ(result.replaced[i].first, ids[sent[i].row]);
    const books::RecordId newId = book.rows[sent[i].row].id;
    EXPECT_EQ(newId, result.replaced[i].second);
    EXPECT_TRUE(book.rows[sent[i].row].selected);
    EXPECT_EQ(book.Field(newId, books::kNotesField),
              Logged("delivered", sent[i].name, std::string("SMTP:") + sent[i].address));
  }
  // The row without an address is neither sent to nor touched.
  EXPECT_EQ(book.rows[1], (books::IndexRow{"Baker", ids[1], true}));
  EXPECT_EQ(book.Field(ids[1], books::kNotesField), "");
}

TEST_F(MailCallTest, AllRecordsReachesUnselectedRowsAndSelectsThem) {
  AddPerson("Ann", "Able", "ann@example.com", false);
  AddPerson("Bob", "Baker", "bob@example.com", false);
  // Both rows were added unselected, so the messages and the selection checked below come from
  // this setting alone.
  job.selectedOnly = false;
  EXPECT_EQ(Send().messages, 2u);
  EXPECT_EQ(sendmail.Runs(), 2);
  EXPECT_TRUE(book.rows[0].selected && book.rows[1].selected);
}

TEST_F(MailCallTest, AFailedMessageIsLoggedWithItsFailureAndStampsNothing) {
  const struct {
    const char* what;
    int field;
    std::string address;
    int exitStatus;
    bool installed;
    bool attachment;
    const char* word;
    std::string loggedAddress;
  } cases[] = {
      {"sendmail fails", kInternet, "john@example.com", 1, true, true, "failed",
       "SMTP:john@example.com"},
      {"temporary failure", kInternet, "john@example.com", 75, true, true, "busy",
       "SMTP:john@example.com"},
      {"unsupported type", kEMail2, "71234,567", 0, true, true, "invalid", "COMPUSERVE:71234,567"},
      // The log line stays one line.
      {"header in the field", kInternet, "john@example.com\r\nBcc: eve@example.org", 0, true, true,
       "invalid", "SMTP:john@example.com  Bcc: eve@example.org"},
      {"attachment missing", kInternet, "john@example.com", 0, true, false, "attachment missing",
       "SMTP:john@example.com"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    book.rows.clear();
    book.Add({{1, "John"}, {3, "Smith"}, {5, "Acme"}, {c.field, c.address}}, true);
    sendmail.ExitWith(c.exitStatus);
    settings.sendmailPath = c.installed ? sendmail.Path() : dir.File("none");
    job.field = c.field;
    job.attachment = c.attachment ? attachment : dir.File("gone.txt");
    const int runsBefore = sendmail.Runs();
    const MailJobResult result = Send();
    EXPECT_EQ(result.messages, 1u);
    EXPECT_EQ(result.delivered, 0u);
    EXPECT_EQ(sendmail.Runs() - runsBefore, c.exitStatus != 0 ? 1 : 0);
    const books::RecordId newId = book.rows[0].id;
    const std::string notes = book.Field(newId, books::kNotesField);
    EXPECT_EQ(notes, std::string("[Mail Calls]\r\n12/19/2026 4:5:6  ") + c.word + " to " +
                         "John Smith Acme at " + c.loggedAddress + ", " + job.attachment);
    EXPECT_EQ(notes.find("delivered"), std::string::npos);
    EXPECT_EQ(book.Field(newId, kLastEMail), "");
  }
}

// Without a program to send with nothing is tried, so nothing is logged:
// no record is replaced and the book stays as it was.
TEST_F(MailCallTest, WithoutAMailProgramNoRecordChanges) {
  const books::RecordId id = AddPerson("John", "Smith", "john@example.com");
  book.fields.SetFieldCode(kWorkFax, books::kCodeFax);
  book.Add({{1, "Ann"}, {3, "Fax"}, {kWorkFax, "555-0100"}}, true);
  const struct {
    const char* what;
    bool fax;
    std::string sendmailPath;
    std::vector<std::string> faxCommand;
  } cases[] = {
      {"sendmail missing", false, dir.File("none"), {fax.Path()}},
      {"sendmail not executable", false, attachment, {fax.Path()}},
      {"no fax command", true, sendmail.Path(), {}},
      {"fax command missing", true, sendmail.Path(), {dir.File("none")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings.sendmailPath = c.sendmailPath;
    settings.faxCommand = c.faxCommand;
    job.fax = c.fax;
    job.field = c.fax ? kWorkFax : kInternet;
    const MailJobResult result = Send();
    EXPECT_TRUE(result.noProgram);
    EXPECT_EQ(result.messages, 0u);
    EXPECT_TRUE(result.replaced.empty());
  }
  EXPECT_EQ(sendmail.Runs() + fax.Runs(), 0);
  EXPECT_EQ(book.rows[0].id, id);
  EXPECT_EQ(book.Field(id, books::kNotesField), "");
  EXPECT_EQ(book.rebuilds, 0);
  EXPECT_FALSE(book.modified);

  // A program that goes away during a send: the messages before it are
  // logged, the rest are not tried.
  AddPerson("Ann", "Jones", "ann@example.com");
  settings.sendmailPath = sendmail.Path();
  job.fax = false;
  job.field = kInternet;
  std::vector<PreparedMail> mails = PrepareMail(book.store, book.fields, job, book.IndexRows(true));
  ASSERT_EQ(mails.size(), 2u);
  CSendmailPort port(settings);
  MailSendHooks hooks;
  hooks.starting = [&](std::size_t next, std::size_t) {
    if (next == 1) std::filesystem::remove(sendmail.Path());
  };
  const MailJobResult result = SendPreparedMail(book.store, book.fields, port, job, mails, hooks);
  EXPECT_TRUE(result.noProgram);
  EXPECT_EQ(result.messages, 1u);
  ASSERT_EQ(result.replaced.size(), 1u);
  EXPECT_EQ(result.replaced[0].first, id);
  EXPECT_EQ(book.Field(mails[1].id, books::kNotesField), "");
}

TEST_F(MailCallTest, NoChosenFieldSendsNothing) {
  AddPerson("John", "Smith", "john@example.com");
  job.field = -1;
  const MailJobResult result = Send();
  EXPECT_EQ(result.messages, 0u);
  EXPECT_EQ(sendmail.Runs(), 0);
  // Without a field the job ends before it touches the book, so not even the index is rebuilt.
  EXPECT_EQ(book.rebuilds, 0);
  EXPECT_FALSE(book.modified);
}

TEST_F(MailCallTest, WithoutLoggingTheRecordStaysAsItWas) {
  const books::RecordId id = AddPerson("John", "Smith", "john@example.com");
  job.logCalls = false;
  const MailJobResult result = Send();
  EXPECT_EQ(result.delivered, 1u);
  // The old id is still in the row: with logging off no replacement record is made, and the date
  // stamp is left out too, although the message was delivered.
  EXPECT_EQ(book.rows[0].id, id);
  EXPECT_EQ(book.Field(id, books::kNotesField), "");
  EXPECT_EQ(book.Field(id, kLastEMail), "");
  EXPECT_FALSE(book.modified);
}

TEST_F(MailCallTest, FaxesGoToTheTranslatedNumberAndStampLastFax) {
  book.fields.SetFieldCode(kWorkFax, books::kCodeFax);
  book.Add({{1, "John"}, {3, "Smith"}, {11, "Canada"}, {kWorkFax, "(416) 555-0100"}}, true);
  job.fax = true;
  job.field = kWorkFax;
  job.numberText = "555-0199";
  std::string countrySeen;
  // Changes the number in place and notes the country it is given, which is taken from field 11 of
  // the record. The translated number is then both the argument of the fax program and the logged
  // address.
  job.translate = [&](std::string& number, const std::string& country) {
    countrySeen = country;
    number = "1 416 555-0100";
  };
  const MailJobResult result = Send();
  EXPECT_EQ(result.delivered, 1u);
  EXPECT_EQ(countrySeen, "Canada");
  ASSERT_EQ(fax.Runs(), 1);
  EXPECT_EQ(fax.Args(1), (std::vector<std::string>{"1 416 555-0100", attachment}));
  const books::RecordId newId = book.rows[0].id;
  // numberText goes directly in front of the word, with no space added. The two spaces after Smith
  // are the separator that stays when the company is empty.
  EXPECT_EQ(book.Field(newId, books::kNotesField),
            "[Fax Calls]\r\n12/19/2026 4:5:6  555-0199delivered to John Smith  at "
            "FAX:1 416 555-0100, " +
                attachment);
  EXPECT_EQ(book.Field(newId, kLastFax), books::RecordDateStamp());
  EXPECT_EQ(book.Field(newId, kLastEMail), "");
}

TEST_F(MailCallTest, TextsTooLongForTheRecipientBlock) {
  // Three names of 255 characters overfill the display name. The first two with a space after each
  // take 255 + 1 + 255 + 1 = 512, so of the third 764 - 512 = 252 characters remain. The name is
  // shortened, but an address never is: 250 + 4 characters plus the five of SMTP: are refused.
  const std::string longest(255, 'n');
  book.Add({{1, longest}, {3, longest}, {5, longest}, {kInternet, std::string(250, 'a') + "@b.c"}},
           true);
  const MailJobResult result = Send();
  // "SMTP:" and 254 characters do not fit: refused, never cut short.
  EXPECT_EQ(result.delivered, 0u);
  EXPECT_EQ(sendmail.Runs(), 0);
  const std::string notes = book.Field(book.rows[0].id, books::kNotesField);
  const std::string name = longest + " " + longest + " " + longest.substr(0, 764 - 512);
  EXPECT_NE(notes.find("invalid to " + name + " at SMTP:"), std::string::npos);

  // A blank record still gives the two separators between its three empty parts.
  EXPECT_EQ(MailDisplayName(*books::NewRecordBuffer()), "  ");
  EXPECT_EQ(OriginatorName("From : Jane Roe"), "Jane Roe");
  // The first seven characters are dropped whatever they are, the length of the usual prefix. A
  // text of exactly seven leaves an empty name.
  EXPECT_EQ(OriginatorName("1234567"), "");
  EXPECT_EQ(OriginatorName("12345678"), "8");
}

// A run on a worker of the book: what its window hears, in order, and a
// stop, by Hang Up or by the book's workers being stopped as the book
// closes, that waits for the message on its way.
class RecordingRunWindow : public MailRunWindow {
 public:
  void MailProgress(std::size_t next, std::size_t total) override {
    heard.push_back("next " + std::to_string(next) + " of " + std::to_string(total));
  }
  void MailRowDone(books::RecordId oldId, const books::IndexRow& row) override {
    heard.push_back("row " + std::to_string(oldId) + (row.id != oldId ? " replaced" : ""));
  }
  void MailRunEnded(const MailJobResult& result) override {
    heard.push_back("ended, " + std::to_string(result.delivered) + " delivered");
  }
  std::vector<std::string> heard;
};

TEST_F(MailCallTest, ARunOnAWorkerStopsAfterTheMessageOnItsWay) {
  test_files::CapturingSendmail held(dir, "held-sendmail", true);
  settings.sendmailPath = held.Path();
  const books::RecordId first = AddPerson("John", "Smith", "john@example.com");
  AddPerson("Ann", "Jones", "ann@example.com");
  const std::pair<const char*, std::function<void(MailRun&)>> stops[] = {
      {"hang up", [](MailRun& run) { run.RequestStop(); }},
      {"the book closes", [&](MailRun&) { book.workers.RequestStopAll(); }},
  };
  int runs = 0;
  for (const auto& [what, stop] : stops) {
    SCOPED_TRACE(what);
    platform::ManualCommandBus bus;
    platform::ScopedCommandBus scoped(bus);
    book.modified = false;
    RecordingRunWindow window;
    std::vector<PreparedMail> mails =
        PrepareMail(book.store, book.fields, job, book.IndexRows(true));
    const books::RecordId sentTo = mails[0].id;
    std::shared_ptr<MailRun> run = MailRun::Start(
        book, std::make_shared<CSendmailPort>(settings), job, std::move(mails), &window);
    EXPECT_TRUE(book.modified);  // before any record has changed
    ASSERT_TRUE(bus.RunUntil([&] { return held.Runs() == runs + 1; }, std::chrono::seconds(20)));
    stop(*run);
    held.Release(++runs);
    const MailJobResult result = run->Wait();
    book.workers.JoinAll();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.delivered, 1u);
    ASSERT_EQ(result.replaced.size(), 1u);
    EXPECT_EQ(result.replaced[0].first, sentTo);
    bus.RunPending();
    EXPECT_EQ(window.heard, (std::vector<std::string>{"next 0 of 2",
                                                      "row " + std::to_string(sentTo) + " replaced",
                                                      "ended, 1 delivered"}));
    ShowMailResult(book, result);
  }
  EXPECT_EQ(held.Runs(), 2);
  EXPECT_NE(book.rows[0].id, first);
  EXPECT_EQ(book.Field(book.rows[0].id, books::kNotesField).find("[Mail Calls]\r\n"), 0u);
  EXPECT_EQ(book.Field(book.rows[1].id, books::kNotesField), "");
}

}  // namespace
