/*
 * Sends mail by running external programs: a sendmail-style command for SMTP addresses and a
 * configured fax command for FAX ones. SendMail splits the address into type and remainder and
 * passes the message to SendInternetMail or SendFax. Both check the recipient, the attachment and
 * the program before starting anything, then run the child under the configured time limit.
 * ResultOf turns the child's outcome into the mail result code that the caller gets.
 */
#include "platform/services/SendmailPort.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "platform/AnsiText.h"
#include "platform/FileNames.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/services/ChildProcess.h"
#include "platform/services/MimeMessage.h"

namespace platform::services {

namespace {

// The exit status by which sendmail-like programs report a failure worth retrying; ResultOf maps
// it to kMailBusy.
constexpr int kExitTemporaryFailure = 75;

std::string HostName() {
  char host[256] = {};
  // The zeroed buffer and the size less one keep the name terminated even when it is cut short.
  if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "localhost";
  return host;
}

// The password database comes before LOGNAME, which the environment can set to anything; the fixed
// name keeps the result from being empty.
std::string LoginName() {
  if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_name != nullptr)
    return user->pw_name;
  if (const char* name = std::getenv("LOGNAME"); name != nullptr && *name != '\0') return name;
  return "user";
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  // toupper is undefined for negative values other than EOF, and a plain char above 127 may be
  // negative, hence the cast.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool IsExecutable(const std::string& path) {
  // For a directory X_OK means permission to search it, so directories have to be ruled out
  // separately.
  return !path.empty() && access(path.c_str(), X_OK) == 0 && !platform::DirectoryExists(path);
}

bool ReadAttachment(const std::string& ansiPath, std::string* bytes) {
  platform::FileRead read = platform::ReadRegularFile(platform::FileNameOfStoredText(ansiPath),
                                                      CSendmailPort::kMaxAttachment);
  if (read.error != platform::FileReadError::None) return false;
  *bytes = std::move(read.bytes);
  return true;
}

// Minutes east of UTC of the zone the clock's local time is in.
int UtcOffsetMinutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is in seconds: 19800 gives 330 minutes, which is UTC+5:30.
  return static_cast<int>(local.tm_gmtoff / 60);
}

// Gives 14 digits, so 7 March 2024 at 09:05:02 becomes 20240307090502. The remainders keep each
// field within its width.
std::string Stamp(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year % 10000, t.month % 100,
                t.day % 100, t.hour % 100, t.minute % 100, t.second % 100);
  return text;
}

int ResultOf(const ChildOutcome& outcome) {
  // A program that could not be started is reported like one that is not installed, as
  // kMailLoginFailure.
  if (!outcome.started) return kMailLoginFailure;
  if (!outcome.exited) return kMailFailure;
  // A program that says it took the message but did not read all of it
  // has not sent it.
  if (outcome.exitCode == 0) return outcome.inputTaken ? kMailSuccess : kMailFailure;
  return outcome.exitCode == kExitTemporaryFailure ? kMailBusy : kMailFailure;
}

// The number a fax command gets: dialing characters only, so that it can
// never read as an option or as more than one argument.
bool IsUsableFaxNumber(const std::string& number) {
  if (number.empty() || number.size() > 254) return false;
  bool digit = false;
  for (char c : number) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (std::string_view(" +*#,()-.").find(c) == std::string_view::npos) {
      return false;
    }
  }
  // At least one digit is required, so "+49 (30) 12" passes, while "()", "12x" and "-12" do not.
  return digit && number.front() != '-';
}

}  // namespace

CSendmailPort::CSendmailPort(SendmailSettings settings) : m_settings(std::move(settings)) {}

std::string CSendmailPort::DefaultFromAddress() {
  return LoginName() + "@" + HostName();
}

bool CSendmailPort::ProgramReady(std::string_view addressType) const {
  const std::string type = UpperCase(addressType);
  if (type == "SMTP") return IsExecutable(m_settings.sendmailPath);
  if (type == "FAX")
    return !m_settings.faxCommand.empty() && IsExecutable(m_settings.faxCommand.front());
  // Other types count as ready; SendMail is what refuses them, with kMailTypeNotSupported.
  return true;
}

int CSendmailPort::SendMail(const MailMessage& message) {
  const std::string& address = message.to.address;
  // Only the first colon separates, and the type's case does not matter: "fax:123" gives type
  // "FAX" and number "123". An address without a colon has no type and is refused.
  const std::size_t colon = address.find(':');
  if (colon == std::string::npos) return kMailTypeNotSupported;
  const std::string type = UpperCase(std::string_view(address).substr(0, colon));
  const std::string rest = address.substr(colon + 1);
  if (type == "SMTP") return SendInternetMail(message, rest);
  if (type == "FAX") return SendFax(message, rest);
  return kMailTypeNotSupported;
}

int CSendmailPort::SendInternetMail(const MailMessage& message, const std::string& address) {
  if (!IsUsableMailAddress(address)) return kMailInvalidRecipient;
  MimeMessageParts parts;
  if (!message.attachmentPath.empty()) {
    // The attachment is read in full before the program runs, so an unreadable file fails the call
    // with nothing sent.
    if (!ReadAttachment(message.attachmentPath, &parts.attachment)) return kMailAttachmentNotFound;
    parts.hasAttachment = true;
    parts.attachmentName = FileNameOfPath(message.attachmentPath);
  }
  if (!IsExecutable(m_settings.sendmailPath)) return kMailLoginFailure;
  const std::string from =
      m_settings.fromAddress.empty() ? DefaultFromAddress() : m_settings.fromAddress;
  if (!IsUsableMailAddress(from)) return kMailFailure;

  const LocalDateTime now = LocalTimeNow();
  // The time has only whole seconds, so the process id and the counter keep ids apart: two
  // messages in one second from process 4711 end in ".4711.1" and ".4711.2". The message id and
  // the MIME boundary both build on this.
  const std::string unique =
      Stamp(now) + "." + std::to_string(getpid()) + "." + std::to_string(++m_sent);
  // The message id takes the sender's domain, or this machine's name if the sender address has no
  // '@'.
  const std::string host =
      from.find('@') != std::string::npos ? from.substr(from.find('@') + 1) : HostName();
  parts.from = {message.originatorName, from};
  parts.to = {message.to.name, address};
  parts.subject = message.subject;
  parts.date = FormatMailDate(now, UtcOffsetMinutes());
  parts.messageId = unique + "@" + host;
  parts.boundary = "=_Corvella_" + unique;
  parts.receiptRequested = message.receiptRequested;
  const std::string text = BuildMimeMessage(parts);
  // With -i a line holding a single dot does not end the message early, and "--" keeps the
  // recipient from being read as an option.
  return ResultOf(
      RunChildProcess({m_settings.sendmailPath, "-i", "--", address}, text, m_settings.timeLimit));
}

// Only the attachment is faxed, so unlike in SendInternetMail it is required; the subject and
// names are not passed on. The number and the file path become the last two arguments.
int CSendmailPort::SendFax(const MailMessage& message, const std::string& number) {
  if (m_settings.faxCommand.empty()) return kMailLoginFailure;
  if (!IsUsableFaxNumber(number)) return kMailInvalidRecipient;
  std::string path = platform::FileNameOfStoredText(message.attachmentPath);
  if (path.empty() || !platform::IsReadableRegularFile(path)) return kMailAttachmentNotFound;
  if (!IsExecutable(m_settings.faxCommand.front())) return kMailLoginFailure;
  // A relative name that starts with '-' must not read as an option.
  if (path.front() != '/') path.insert(0, "./");
  // Working on a copy keeps one fax's number and path out of the settings, where they would pile
  // up for the next.
  std::vector<std::string> args = m_settings.faxCommand;
  args.push_back(number);
  args.push_back(std::move(path));
  return ResultOf(RunChildProcess(args, {}, m_settings.timeLimit));
}

}  // namespace platform::services
