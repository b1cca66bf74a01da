/*
 * Sends one message for each index row whose chosen field holds text, and logs the outcome in the
 * row's record. SendMailToRows drives it all: it copies the record, builds the recipient from the
 * small text helpers, sends, logs, and notes which id the row must carry from then on. Logging can
 * replace a record under a new id, so the rows are rebuilt once, after the last message, from two
 * lists that run in step.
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
// Length of what stands before the name in the From text; a text of seven characters or fewer
// gives an empty name.
constexpr std::size_t kOriginatorPrefix = 7;

}  // namespace

std::vector<int> FieldsOfKind(const books::BookFields& fields, std::uint32_t code) {
  std::vector<int> found;
  // The notes field is included, so the upper bound is inclusive.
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

std::string MailDisplayName(const books::RecordBuffer& record) {
  // The blanks are added even around empty fields: "Ann", "" and "Acme" give "Ann  Acme" with two
  // blanks.
  std::string name(books::BufferFieldText(record, kFirstNameField));
  name.push_back(' ');
  name.append(books::BufferFieldText(record, kLastNameField));
  name.push_back(' ');
  name.append(books::BufferFieldText(record, kCompanyField));
  if (name.size() > kMaxDisplayName) name.resize(kMaxDisplayName);
  return name;
}

std::string OriginatorName(std::string_view from) {
  return from.size() > kOriginatorPrefix ? std::string(from.substr(kOriginatorPrefix))
                                         : std::string();
}

std::optional<std::string> MailAddress(std::string_view type, std::string_view text) {
  // The 1 counts the colon: with type "FAX", a text of 250 characters makes 254 and fits, while
  // 251 is refused.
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
  line.append(MailResultWord(result));
  line.append(" to ");
  line.append(name);
  line.append(" at ");
  line.append(address);
  line.append(", ");
  line.append(attachment);
  return line;
}

MailJobResult SendMailToRows(CallLogBook& book, platform::MailPort& port, const MailJob& job) {
  MailJobResult result;
  // A book without a field of the page's formats has nothing to send to.
  if (job.field < 0 || job.field > books::kNotesField) return result;
  const std::vector<CallLogBook::Row> rows = book.IndexRows(job.selectedOnly);
  const books::BookFields& fields = book.Fields();
  books::RecordStore& store = book.Store();
  const std::string_view header =
      StringText(job.fax ? StringId::kFaxCallsSection : StringId::kMailCallsSection);
  const std::uint32_t stampCode = job.fax ? books::kCodeLastFax : books::kCodeLastEMail;
  std::string type;
  if (!job.fax) fields.GetAddressType(job.field, &type);

  std::vector<books::RecordId> oldIds;
  std::vector<books::IndexRow> newRows;
  std::unique_ptr<books::RecordBuffer> record = books::NewRecordBuffer();
  for (const CallLogBook::Row& row : rows) {
    {
      // The lock covers only the copy into the local buffer, so it is not held while the message
      // is sent, which may take long.
      std::shared_lock lock(store.Mutex());
      if (store.ReadRecord(row.id, record.get()) == 0) continue;
    }
    // A copy of its own, because translate changes the number in place; the translated number then
    // goes into both the address and the log line.
    std::string text(books::BufferFieldText(*record, job.field));
    if (text.empty()) continue;
    platform::MailMessage message;
    message.subject = job.subject;
    message.originatorName = OriginatorName(job.from);
    message.to.name = MailDisplayName(*record);
    message.attachmentPath = job.attachment;
    message.receiptRequested = true;
    if (job.fax && job.translate)
      job.translate(text, std::string(books::BufferFieldText(*record, kCountryField)));
    // On a refusal the full address is still built below for the log line, but SendMail is not
    // called; the message counts in messages and is logged as "invalid".
    const std::optional<std::string> address = MailAddress(job.fax ? "FAX" : type, text);
    // An address too long for the recipient block is refused, never cut.
    message.to.address = address ? *address : (job.fax ? "FAX" : type) + ":" + text;
    const int sent = address ? port.SendMail(message) : platform::kMailInvalidRecipient;
    ++result.messages;
    if (sent == platform::kMailSuccess) ++result.delivered;

    // Keeps the old id unless logging succeeds, so a row whose line found no room still stays in
    // the rebuilt index.
    books::RecordId id = row.id;
    if (job.logCalls) {
      const std::string line = MailLogLine(platform::LocalTimeNow(), job.numberText, sent,
                                           message.to.name, message.to.address, job.attachment);
      // Only a message that went stamps its date.
      const CallLogResult logged =
          LogCallInStore(store, fields, row.id, header, line,
                         sent == platform::kMailSuccess ? stampCode : 0, nullptr);
      if (logged.status == CallLogStatus::Logged) {
        id = logged.newId;
        result.replaced.emplace_back(row.id, id);
      } else {
        ++result.notLogged;
      }
    }
    // Both lists grow together, so entry i of each belongs to the same record. Rows skipped above
    // enter neither list.
    oldIds.push_back(row.id);
    newRows.push_back({{}, id, true});
  }
  if (oldIds.empty()) return result;
  {
    // The row texts are read only now, from the ids left after logging. A negative column means
    // there is no field to show, and the texts stay empty.
    const int column = fields.FieldOfColumn(1);
    std::shared_lock lock(store.Mutex());
    for (books::IndexRow& r : newRows) {
      if (column >= 0) r.text = books::IndexRowText(store, r.id, column);
    }
  }
  book.RebuildRows(oldIds, newRows);
  // The book counts as changed only if a record was replaced; sending without logging leaves it
  // unmodified.
  if (!result.replaced.empty()) book.SetModified();
  return result;
}

}  // namespace telephony
