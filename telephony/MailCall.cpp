/*
 * Sends a mail or fax to the records behind a book's index rows and logs each attempt in their
 * notes. PrepareMail copies names and addresses out of the store under its lock, SendPreparedMail
 * sends from those copies and replaces the logged records, and ShowMailResult brings the index up
 * to date. SendMailToRows runs the three in that order. Logging gives a record a new id, so old
 * and new ids are carried along in the result until the rows are rebuilt.
 */
#include "telephony/MailCall.h"

#include <mutex>
#include <shared_mutex>

#include "books/FieldFormat.h"
#include "books/IndexRows.h"
#include "books/RecordStore.h"
#include "platform/MailPort.h"
#include "resources/StringTable.h"
#include "telephony/CallLog.h"
#include "telephony/CallLogBook.h"

namespace telephony {

namespace {

constexpr int kFirstNameField = 1;
constexpr int kLastNameField = 3;
constexpr int kCompanyField = 5;
constexpr int kCountryField = 11;
constexpr std::size_t kOriginatorPrefix = 7;

}  // namespace

// Compares the whole format code, not just its type bits, and returns the matching fields in
// ascending order, with the notes field included in the search.
std::vector<int> FieldsOfKind(const books::BookFields& fields, std::uint32_t code) {
  std::vector<int> found;
  for (int f = 0; f <= books::kNotesField; ++f) {
    if (fields.defs[static_cast<std::size_t>(f)].Code() == code) found.push_back(f);
  }
  return found;
}

std::string_view MailResultWord(int result) {
  switch (result) {
    case platform::kMailSuccess:
      return "delivered";
    case platform::kMailLoginFailure:
      return "no answer";
    case platform::kMailBusy:
      return "busy";
    case platform::kMailTypeNotSupported:
    case platform::kMailInvalidRecipient:
      return "invalid";
    case platform::kMailAttachmentNotFound:
      return "attachment missing";
    default:
      return "failed";
  }
}

namespace {

std::string JoinDisplayName(std::string_view first, std::string_view last,
                            std::string_view company) {
  std::string name;
  // The 2 is for the two blanks, which are added even when a part is empty: only a last name "Lee"
  // gives " Lee ".
  name.reserve(first.size() + last.size() + company.size() + 2);
  name.append(first);
  name.push_back(' ');
  name.append(last);
  name.push_back(' ');
  name.append(company);
  if (name.size() > kMaxDisplayName) name.resize(kMaxDisplayName);
  return name;
}

}  // namespace

std::string MailDisplayName(const books::RecordBuffer& record) {
  return JoinDisplayName(books::BufferFieldText(record, kFirstNameField),
                         books::BufferFieldText(record, kLastNameField),
                         books::BufferFieldText(record, kCompanyField));
}

std::string OriginatorName(std::string_view from) {
  // Drops the first seven characters: a text of ten keeps its last three, and one of seven or
  // fewer gives an empty name.
  return from.size() > kOriginatorPrefix ? std::string(from.substr(kOriginatorPrefix))
                                         : std::string();
}

std::optional<std::string> MailAddress(std::string_view type, std::string_view text) {
  // The 1 counts the colon: "FAX" and "5551234" need 3 + 1 + 7 = 11 bytes. An address that is too
  // long is refused, not cut, since a shortened one could name another recipient.
  if (type.size() + 1 + text.size() > kMaxMailAddress) return std::nullopt;
  std::string address(type);
  address.push_back(':');
  address.append(text);
  return address;
}

std::string MailLogLine(const platform::LocalDateTime& time, std::string_view number, int result,
                        std::string_view name, std::string_view address,
                        std::string_view attachment) {
  std::string line = CallLogEntryStamp(time);
  line.push_back(' ');
  line.append(number);
  // The result word follows the number directly, so any blank between them has to come from number
  // itself.
  line.append(MailResultWord(result));
  line.append(" to ");
  line.append(name);
  line.append(" at ");
  line.append(address);
  line.append(", ");
  line.append(attachment);
  return line;
}

// Except for a fax, job.field must be a valid field index. PrepareMail checks the range before
// calling this, and SendMailToRows calls it only once PrepareMail has returned mails.
std::string MailAddressType(const books::BookFields& fields, const MailJob& job) {
  if (job.fax) return "FAX";
  std::string type;
  fields.GetAddressType(job.field, &type);
  return type;
}

std::vector<PreparedMail> PrepareMail(books::RecordStore& store, const books::BookFields& fields,
                                      const MailJob& job,
                                      const std::vector<CallLogBook::Row>& rows) {
  std::vector<PreparedMail> mails;
  // A book without a field of the page's formats has nothing to send to.
  if (job.field < 0 || job.field > books::kNotesField) return mails;
  const std::string type = MailAddressType(fields, job);
  // Held while all rows are read, because the field texts are views into the store. What goes into
  // PreparedMail is copied, so sending needs no lock.
  std::shared_lock lock(store.Mutex());
  for (const CallLogBook::Row& row : rows) {
    const std::string_view field = store.FieldText(row.id, job.field);
    // Texts end at their first zero byte, as the record buffer reads them.
    std::string text(field.substr(0, field.find('\0')));
    // A row with nothing in the field yields no mail, so the result can be shorter than rows;
    // PreparedMail keeps the row's id for that reason.
    if (text.empty()) continue;
    PreparedMail mail;
    mail.id = row.id;
    mail.to.name = JoinDisplayName(store.FieldText(row.id, kFirstNameField),
                                   store.FieldText(row.id, kLastNameField),
                                   store.FieldText(row.id, kCompanyField));
    // Translation comes before the address is built, so the length limit applies to the text as it
    // will be sent.
    if (job.fax && job.translate)
      job.translate(text, std::string(store.FieldText(row.id, kCountryField)));
    const std::optional<std::string> address = MailAddress(type, text);
    mail.addressFits = address.has_value();
    // An address that is too long is still kept in full: it is not sent, but the log line shows
    // it.
    mail.to.address = address ? *address : type + ":" + text;
    mails.push_back(std::move(mail));
  }
  return mails;
}

MailJobResult SendPreparedMail(books::RecordStore& store, const books::BookFields& fields,
                               platform::MailPort& port, const MailJob& job,
                               const std::vector<PreparedMail>& mails, const MailSendHooks& hooks) {
  MailJobResult result;
  const std::string_view header =
      StringText(job.fax ? StringId::kFaxCallsSection : StringId::kMailCallsSection);
  const std::uint32_t stampCode = job.fax ? books::kCodeLastFax : books::kCodeLastEMail;
  // The field shown in index column 1; when it is negative the new rows keep an empty text.
  const int column = fields.FieldOfColumn(1);
  const std::string originator = OriginatorName(job.from);
  for (std::size_t i = 0; i < mails.size(); ++i) {
    // Tested only between messages, so one already being sent is finished, logged and added to the
    // result before the loop ends.
    if (hooks.stopRequested && hooks.stopRequested()) {
      result.stopped = true;
      break;
    }
    if (hooks.starting) hooks.starting(i, mails.size());
    const PreparedMail& mail = mails[i];
    platform::MailMessage message;
    message.subject = job.subject;
    message.originatorName = originator;
    message.to = mail.to;
    message.attachmentPath = job.attachment;
    message.receiptRequested = true;
    // An address that did not fit never reaches the port, yet counts as a message and is logged as
    // "invalid": one such mail gives messages 1, delivered 0.
    const int sent = mail.addressFits ? port.SendMail(message) : platform::kMailInvalidRecipient;
    // Without a program nothing was tried: that is no result to log.
    if (sent == platform::kMailLoginFailure) {
      // The messages handled before this one stay in the result; this one is not counted and gets
      // no row.
      result.noProgram = true;
      break;
    }
    ++result.messages;
    if (sent == platform::kMailSuccess) ++result.delivered;

    // Stays the old id unless logging succeeds, so a record that was not replaced keeps its id in
    // the index row.
    books::RecordId id = mail.id;
    if (job.logCalls) {
      const std::string line =
          MailLogLine(platform::LocalTimeNow(), job.numberText, sent, mail.to.name,
                      mail.to.address, job.attachment);
      // Only a message that went stamps its date.
      const CallLogResult logged =
          LogCallInStore(store, fields, mail.id, header, line,
                         sent == platform::kMailSuccess ? stampCode : 0, nullptr);
      if (logged.status == CallLogStatus::Logged) {
        id = logged.newId;
        result.replaced.emplace_back(mail.id, id);
      } else {
        ++result.notLogged;
      }
    }
    books::IndexRow row{{}, id, true};
    if (column >= 0) {
      // Taken only for this read, after logging is done, so that the text comes from the record as
      // it now stands.
      std::shared_lock lock(store.Mutex());
      row.text = books::IndexRowText(store, id, column);
    }
    // oldRowIds and newRows grow together, one pair for each message tried, whether logged or not;
    // RebuildRows relies on matching positions.
    result.oldRowIds.push_back(mail.id);
    result.newRows.push_back(row);
    if (hooks.rowDone) hooks.rowDone(mail.id, row);
  }
  return result;
}

// Rebuilds the rows from position first on, for a caller that has shown the earlier ones: with
// five rows and first 3, the last two are rebuilt. The book is marked modified only if some record
// was replaced.
void ShowMailResult(CallLogBook& book, const MailJobResult& result, std::size_t first) {
  if (first >= result.oldRowIds.size()) return;
  const auto from = static_cast<std::ptrdiff_t>(first);
  book.RebuildRows({result.oldRowIds.begin() + from, result.oldRowIds.end()},
                   {result.newRows.begin() + from, result.newRows.end()});
  if (!result.replaced.empty()) book.SetModified();
}

MailJobResult SendMailToRows(CallLogBook& book, platform::MailPort& port, const MailJob& job) {
  const std::vector<PreparedMail> mails =
      PrepareMail(book.Store(), book.Fields(), job, book.IndexRows(job.selectedOnly));
  if (mails.empty()) return {};
  // Asked only when there is something to send, so an empty selection returns an empty result
  // without noProgram set.
  if (!port.ProgramReady(MailAddressType(book.Fields(), job))) {
    MailJobResult result;
    result.noProgram = true;
    return result;
  }
  // No hooks are passed here, which is why SendPreparedMail tests each hook before calling it.
  const MailJobResult result = SendPreparedMail(book.Store(), book.Fields(), port, job, mails);
  ShowMailResult(book, result);
  return result;
}

}  // namespace telephony
