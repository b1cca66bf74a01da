#pragma once
// The mail system as the e-mail and fax pages reach it: one message to one
// recipient, with a subject, an originator's name, an attached file and a
// read-receipt request, and a numeric result. The numbers are the ones the
// pages log; the stand-in maps what happened onto them.

#include <string>
#include <string_view>

namespace platform {

enum MailResult : int {
  kMailSuccess = 0,
  kMailFailure = 2,              // the mail program failed or refused the message
  kMailLoginFailure = 3,         // no program to send with is set up
  kMailBusy = 7,                 // a temporary failure: try again later
  kMailAttachmentNotFound = 11,  // the attachment cannot be read
  kMailTypeNotSupported = 20,    // no way to send to that address type
  kMailInvalidRecipient = 25,    // the address cannot be used as it stands
};

struct MailRecipient {
  std::string name;     // display name, Windows-1252
  std::string address;  // "TYPE:address", as "SMTP:someone@example.org" or "FAX:5550100"
};

struct MailMessage {
  std::string subject;         // Windows-1252; line breaks are sent as blanks
  std::string originatorName;  // Windows-1252; may be empty
  MailRecipient to;
  std::string attachmentPath;  // Windows-1252 path; empty: no attachment
  bool receiptRequested = false;
};

class MailPort {
 public:
  virtual ~MailPort() = default;
  // Sends one message; returns a MailResult.
  virtual int SendMail(const MailMessage& message) = 0;
  // Whether a program that sends to addresses of this type ("SMTP", "FAX")
  // is set up and can be run; a type it has no program for answers true
  // (its messages are refused one by one).
  virtual bool ProgramReady(std::string_view addressType) const = 0;
};

}  // namespace platform
