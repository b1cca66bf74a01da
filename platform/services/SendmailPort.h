#pragma once
// The mail port on the local sendmail interface. An "SMTP:" address gets an
// Internet message (MimeMessage) on the input of "sendmail -i -- address";
// a "FAX:" address goes to the fax command, when one is set, as its
// arguments followed by the number and the attachment's path. Both programs
// run without a shell; nothing of a message reaches their command line but
// the checked address or number. What happened maps onto MailResult:
//   program missing or not executable,
//   or no fax command                        kMailLoginFailure
//   other address types                      kMailTypeNotSupported
//   an address or number that is not usable  kMailInvalidRecipient
//   attachment missing or unreadable         kMailAttachmentNotFound
//   exit status 75 (temporary failure)       kMailBusy
//   a program that ends before it has read
//   the whole message, or any other failure  kMailFailure

#include <chrono>
#include <string>
#include <vector>

#include "platform/MailPort.h"

namespace platform::services {

struct SendmailSettings {
  std::string sendmailPath = "/usr/sbin/sendmail";
  std::string fromAddress;              // the originator's address
  std::vector<std::string> faxCommand;  // program and its first arguments; empty: none
  std::chrono::milliseconds timeLimit{60000};
};

class CSendmailPort : public MailPort {
 public:
  // Attachments larger than this are refused as unreadable.
  static constexpr std::size_t kMaxAttachment = 32u << 20;

  explicit CSendmailPort(SendmailSettings settings);
  int SendMail(const MailMessage& message) override;
  bool ProgramReady(std::string_view addressType) const override;

  // The sender's address when none is set: login@hostname.
  static std::string DefaultFromAddress();

 private:
  int SendInternetMail(const MailMessage& message, const std::string& address);
  int SendFax(const MailMessage& message, const std::string& number);

  SendmailSettings m_settings;
  unsigned m_sent = 0;  // messages built by this port: part of their ids
};

}  // namespace platform::services
