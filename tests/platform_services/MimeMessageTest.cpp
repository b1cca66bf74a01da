// The Internet message the mail port hands to sendmail: its exact form, and
// that texts from records never leave their header.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/services/MimeMessage.h"

namespace {

using namespace platform::services;

// A complete message that tests change where they need to. The fixed date, id and boundary make
// the result predictable to the byte.
MimeMessageParts SampleParts() {
  MimeMessageParts parts;
  parts.from = {"Jane Roe", "jane@example.org"};
  parts.to = {"John Smith Acme", "john@example.com"};
  parts.subject = "Hello";
  parts.date = "Sat, 19 Dec 2026 04:05:06 +0000";
  parts.messageId = "id@host";
  parts.boundary = "=_B";
  parts.receiptRequested = true;
  parts.hasAttachment = true;
  parts.attachmentName = "note.txt";
  parts.attachment = "Hi there\r\n";
  return parts;
}

// The text of one header, its folds kept.
std::string HeaderOf(const std::string& message, const std::string& name) {
  // The name counts only at the start of a line, so To does not match the end of
  // Disposition-Notification-To.
  std::size_t start = message.rfind(name + ":", 0) == 0 ? 0 : message.find("\n" + name + ":");
  if (start == std::string::npos) return "(none)";
  // The match began at the newline ahead of the name; step over it.
  if (start != 0) ++start;
  // A line that begins with a blank continues the header, so the end moves on until the next line
  // starts without one. The closing newline is left out of the result.
  std::size_t end = message.find('\n', start);
  while (end + 1 < message.size() && message[end + 1] == ' ') end = message.find('\n', end + 1);
  return message.substr(start, end - start);
}

TEST(MimeMessageTest, MessageWithAttachmentAndReceipt) {
  // The message's own lines end in a bare newline, while the attachment's CRLF is kept inside the
  // base64: its ten bytes become the sixteen characters SGkgdGhlcmUNCg==. The receipt is asked for
  // at the sender's address.
  EXPECT_EQ(BuildMimeMessage(SampleParts()),
            "From: Jane Roe <jane@example.org>\n"
            "To: John Smith Acme <john@example.com>\n"
            "Subject: Hello\n"
            "Date: Sat, 19 Dec 2026 04:05:06 +0000\n"
            "Message-ID: <id@host>\n"
            "MIME-Version: 1.0\n"
            "Disposition-Notification-To: Jane Roe <jane@example.org>\n"
            "Content-Type: multipart/mixed; boundary=\"=_B\"\n"
            "\n"
            "--=_B\n"
            "Content-Type: application/octet-stream;\n"
            " name=\"note.txt\"\n"
            "Content-Transfer-Encoding: base64\n"
            "Content-Disposition: attachment;\n"
            " filename=\"note.txt\"\n"
            "\n"
            "SGkgdGhlcmUNCg==\n"
            "--=_B--\n");
}

TEST(MimeMessageTest, WithoutReceiptOrAttachmentOrNames) {
  MimeMessageParts parts = SampleParts();
  parts.receiptRequested = false;
  parts.hasAttachment = false;
  parts.from.name = "";
  // A name of blanks counts as no name, so the address stands alone without angle brackets.
  parts.to.name = "   ";
  const std::string message = BuildMimeMessage(parts);
  EXPECT_EQ(message.find("Disposition-Notification-To"), std::string::npos);
  EXPECT_EQ(HeaderOf(message, "From"), "From: jane@example.org");
  EXPECT_EQ(HeaderOf(message, "To"), "To: john@example.com");
  EXPECT_NE(message.find("Content-Type: text/plain; charset=us-ascii\n"
                         "Content-Transfer-Encoding: 7bit\n\n"),
            std::string::npos);
}

// Plain words pass with their blanks collapsed. A name with a comma, quotes, a colon or 8-bit
// letters becomes an encoded word, where a blank is written as _ and such characters as = and two
// hex digits, so a comma gives =2C. A line break turns into a blank first, which keeps the Bcc
// text inside the name.
TEST(MimeMessageTest, DisplayNamesAreWordsOrEncodedWords) {
  const struct {
    const char* name;
    const char* encoded;
  } cases[] = {
      {"John Smith", "John Smith"},
      {"  John   Smith  ", "John Smith"},
      {"Acme, Inc.", "=?windows-1252?Q?Acme=2C_Inc=2E?="},
      {"Jos\xE9 Garc\xED"
       "a",
       "=?windows-1252?Q?Jos=E9_Garc=EDa?="},
      {"Evil\r\nBcc: x@y", "=?windows-1252?Q?Evil_Bcc=3A_x=40y?="},
      {"\"Q\" <q@q>", "=?windows-1252?Q?=22Q=22_=3Cq=40q=3E?="},
      {"a=?b", "=?windows-1252?Q?a=3D=3Fb?="},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeDisplayName(c.name), c.encoded);
  }
}

// A line break becomes one blank, so what follows it stays in the subject. Punctuation may stay
// plain here, unlike in names, but a text that already looks like an encoded word is encoded
// again, or the reader would decode it. The long subject folds after twelve, at 71 characters,
// because thirteen and its blank would make 80.
TEST(MimeMessageTest, SubjectIsOneLineAndEncodedWhenNotPlain) {
  const struct {
    const char* subject;
    const char* header;
  } cases[] = {
      {"Line one\r\nLine two", "Subject: Line one Line two"},
      {"Hi\nBcc: evil@example.org", "Subject: Hi Bcc: evil@example.org"},
      {"", "Subject: "},
      {"Caf\xE9", "Subject: =?windows-1252?Q?Caf=E9?="},
      {"=?utf-8?Q?x?=", "Subject: =?windows-1252?Q?=3D=3Futf-8=3FQ=3Fx=3F=3D?="},
      {"one two three four five six seven eight nine ten eleven twelve thirteen fourteen",
       "Subject: one two three four five six seven eight nine ten eleven twelve\n"
       " thirteen fourteen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    MimeMessageParts parts = SampleParts();
    parts.subject = c.subject;
    EXPECT_EQ(HeaderOf(BuildMimeMessage(parts), "Subject"), c.header);
  }
}

TEST(MimeMessageTest, LongAndEightBitTextsFoldWithinTheLineLimit) {
  MimeMessageParts parts = SampleParts();
  // Runs of 8-bit letters, plain letters and dots, each far longer than a line and without a blank
  // to fold at, so they fit only if they are split into several encoded words.
  parts.to.name =
      std::string(255, '\xE9') + " " + std::string(255, 'a') + " " + std::string(254, '.');
  parts.subject = std::string(300, 'x') + "\r\n" + std::string(200, '\xFC');
  parts.attachmentName = "r\xE9sum\xE9 " + std::string(120, '%') + ".txt";
  parts.attachment = std::string(1000, '\x01');
  const std::string message = BuildMimeMessage(parts);
  std::istringstream lines(message);
  int headerLines = 0;
  // Goes through the whole message, so the count takes in the body's base64 lines as well as the
  // headers. getline drops the newline, so 78 is the length without it.
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    EXPECT_LE(line.size(), 78u);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    ++headerLines;
  }
  EXPECT_GT(headerLines, 30);
  // A long file name is split into numbered pieces, the first of which names the character set.
  // 8-bit letters, blanks and percent signs are written as % and two hex digits, so a percent sign
  // itself becomes %25.
  EXPECT_NE(message.find(" name*0*=windows-1252''r%E9sum%E9%20%25"), std::string::npos);
  EXPECT_NE(message.find(" filename*1*="), std::string::npos);
}

// Ninety blanks or 74 control characters in a row leave no useful place for a plain fold. Encoded,
// they are ordinary visible characters that can be cut into pieces within the limit.
TEST(MimeMessageTest, ARunOfBlanksOrControlsInTheSubjectIsEncodedToFold) {
  for (const std::string& subject :
       {"Hi" + std::string(90, ' ') + "there", "\x13v*" + std::string(74, '\x04') + "2\x01="}) {
    MimeMessageParts parts = SampleParts();
    parts.subject = subject;
    const std::string header = HeaderOf(BuildMimeMessage(parts), "Subject");
    // The first encoded word starts on a line of its own, leaving only the header's name on the
    // line before.
    EXPECT_EQ(header.rfind("Subject:\n =?windows-1252?Q?", 0), 0u) << header;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 78u) << line;
  }
}

// The address becomes both a header and an argument of sendmail. Line breaks could start another
// header, a comma could add a recipient and a leading hyphen could be read as an option, so all of
// these are refused. A local name without a host, such as postmaster, is accepted.
TEST(MimeMessageTest, UsableAddresses) {
  const struct {
    const char* address;
    bool usable;
  } cases[] = {
      {"john@example.com", true},
      {"john.smith+tag@mail.example.com", true},
      {"postmaster", true},
      {"", false},
      {"john@example.com\r\nBcc: x@y", false},
      {"john@example.com\n", false},
      {"john smith@example.com", false},
      {"-oQ/tmp@example.com", false},
      {"a@b@c", false},
      {"@example.com", false},
      {"john@", false},
      {"a@b.com, c@d.com", false},
      {"<a@b.com>", false},
      {"j\xF6rg@example.com", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(IsUsableMailAddress(c.address), c.usable);
  }
  // The limit is 254 characters: 250 letters and the four of @b.c just fit, and one letter more
  // does not.
  EXPECT_TRUE(IsUsableMailAddress(std::string(250, 'a') + "@b.c"));
  EXPECT_FALSE(IsUsableMailAddress(std::string(251, 'a') + "@b.c"));
}

TEST(MimeMessageTest, Base64LinesAndDates) {
  EXPECT_EQ(Base64Lines(""), "");
  EXPECT_EQ(Base64Lines("a"), "YQ==\n");
  EXPECT_EQ(Base64Lines("ab"), "YWI=\n");
  // 57 bytes fill exactly one line of 76 characters, as each 3 bytes become 4, and no empty line
  // follows. The 58th byte starts a second line with its own padding.
  EXPECT_EQ(Base64Lines(std::string(57, '\xFF')), std::string(76, '/') + "\n");
  EXPECT_EQ(Base64Lines(std::string(58, '\0')), std::string(76, 'A') + "\nAA==\n");
  const platform::LocalDateTime t = platform::MakeLocalDateTime(2026, 12, 19, 4, 5, 6);
  EXPECT_EQ(FormatMailDate(t, 0), "Sat, 19 Dec 2026 04:05:06 +0000");
  // The offset is in minutes and is only written down, not added to the time: 60 gives +0100 and
  // -330 gives -0530.
  EXPECT_EQ(FormatMailDate(t, 60), "Sat, 19 Dec 2026 04:05:06 +0100");
  EXPECT_EQ(FormatMailDate(platform::MakeLocalDateTime(2027, 1, 4, 23, 0, 0), -330),
            "Mon, 4 Jan 2027 23:00:00 -0530");
}

}  // namespace
