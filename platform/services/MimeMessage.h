#pragma once
// An Internet message built for the local sendmail interface: headers folded
// to 78 columns, every text that may hold more than plain words (names,
// subject) sent as RFC 2047 encoded words in windows-1252, one attachment in
// base64. Lines end with a bare LF, as sendmail takes them on its input.

#include <string>
#include <string_view>

#include "platform/LocalTime.h"

namespace platform::services {

struct MimeMailbox {
  std::string name;     // display name, Windows-1252; may be empty
  std::string address;  // addr-spec; must pass IsUsableMailAddress
};

struct MimeMessageParts {
  MimeMailbox from;
  MimeMailbox to;
  std::string subject;    // Windows-1252; line breaks become blanks
  std::string date;       // an RFC 5322 date-time (FormatMailDate)
  std::string messageId;  // without the angle brackets
  std::string boundary;   // must not occur in base64 text ("=_..." never does)
  bool receiptRequested = false;
  bool hasAttachment = false;
  std::string attachmentName;  // file name without folders, Windows-1252
  std::string attachment;      // the file's bytes
};

std::string BuildMimeMessage(const MimeMessageParts& parts);

// An address that can go into a header and onto sendmail's command line as
// it is: 1 to 254 printable ASCII characters without blanks, quotes,
// brackets, commas or semicolons, not starting with '-', one '@' at most
// with text on both sides.
bool IsUsableMailAddress(std::string_view address);

// Every run of line breaks, and every other control character, becomes one
// blank; a text typed over several lines becomes one line.
std::string OneLine(std::string_view text);

// The display name as a header phrase: plain words when it holds nothing
// else, else encoded words. Leading and trailing blanks are dropped. Each
// returned token is to be separated from the next by one blank (or a fold).
std::string EncodeDisplayName(std::string_view name);

// Base64 in lines of 76 characters, each ended by LF.
std::string Base64Lines(std::string_view bytes);

// "Sat, 19 Dec 2026 04:05:06 +0100"; offset in minutes east of UTC.
std::string FormatMailDate(const LocalDateTime& time, int utcOffsetMinutes);

}  // namespace platform::services
