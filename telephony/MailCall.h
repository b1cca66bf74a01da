#pragma once
// E-mail and faxes to the records of a book's index: one message per row
// whose chosen field is not empty, each logged in the record's notes under
// "[Mail Calls]" or "[Fax Calls]" and, when it was delivered, stamped in its
// Last EMail or Last Fax field; afterwards the rows of the records reached
// take their new ids in their places, selected. The messages are prepared
// on the user-interface thread and may be sent on a worker.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/StoredRecord.h"
#include "platform/LocalTime.h"
#include "platform/MailPort.h"
#include "telephony/CallLogBook.h"

namespace telephony {

// The mail address formats, in the order the e-mail page lists them.
inline constexpr std::array<std::uint32_t, 15> kMailAddressCodes = {
    0x07, 0x08, 0x06, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20};

// The recipient block's room: display name and address.
inline constexpr std::size_t kMaxDisplayName = 764;
inline constexpr std::size_t kMaxMailAddress = 254;

// Fields 0-28 whose format (without the in-index flag) is code, in order.
std::vector<int> FieldsOfKind(const books::BookFields& fields, std::uint32_t code);

// The word a message's result is logged with: "delivered" only for success.
std::string_view MailResultWord(int result);

// Fields 1, 3 and 5, each whole, joined by single blanks; cut to fit the
// recipient block.
std::string MailDisplayName(const books::RecordBuffer& record);

// The originator's name: the From text from its eighth character on.
std::string OriginatorName(std::string_view from);

// "type:text", or nothing when that does not fit the recipient block.
std::optional<std::string> MailAddress(std::string_view type, std::string_view text);

// The logged line: stamp, blank, number text, result word, then
// " to %s at %s, %s" with the display name, the address and the attachment.
std::string MailLogLine(const platform::LocalDateTime& time, std::string_view number, int result,
                        std::string_view name, std::string_view address,
                        std::string_view attachment);

struct MailJob {
  bool fax = false;
  int field = -1;  // the chosen field; -1 sends nothing
  bool selectedOnly = true;
  std::string subject;
  std::string from;
  std::string attachment;
  bool logCalls = true;
  std::string numberText;  // the location's number text, as the log shows it
  // Fax only: translates a number in place for the destination country.
  // Called only while the messages are prepared.
  std::function<void(std::string& number, const std::string& country)> translate;
};

// The recipient of one message: a row's record as it stood when the send
// began.
struct PreparedMail {
  books::RecordId id = 0;
  platform::MailRecipient to;
  bool addressFits = true;  // false: refused as invalid, never cut short
};

// The recipients for the rows (in row order): one for each record whose
// chosen field is not empty. Takes the store's shared lock; reads only the
// fields it needs, so that a whole index is prepared quickly.
std::vector<PreparedMail> PrepareMail(books::RecordStore& store, const books::BookFields& fields,
                                      const MailJob& job,
                                      const std::vector<CallLogBook::Row>& rows);

// The address type the job's messages go to: "FAX", or the chosen field's.
std::string MailAddressType(const books::BookFields& fields, const MailJob& job);

struct MailJobResult {
  std::size_t messages = 0;   // messages handed to the mail system or refused before
  std::size_t delivered = 0;  // of those, the ones that went
  std::size_t notLogged = 0;  // lines that found no room or no record
  // No program to send with is set up (or it went away): what was left was
  // not sent and no record was touched for it.
  bool noProgram = false;
  bool stopped = false;  // asked to stop with messages left
  // Records replaced by their logged copies: old id, new id.
  std::vector<std::pair<books::RecordId, books::RecordId>> replaced;
  // The rows of the records reached and what they become.
  std::vector<books::RecordId> oldRowIds;
  std::vector<books::IndexRow> newRows;
};

// What a send tells as it goes, on its own thread.
struct MailSendHooks {
  // Asked before each message; true ends the send there.
  std::function<bool()> stopRequested;
  // Message next (from 0) of total is about to go.
  std::function<void(std::size_t next, std::size_t total)> starting;
  // A message has gone (or was refused) and is logged: the row of oldId is
  // to become row.
  std::function<void(books::RecordId oldId, const books::IndexRow& row)> rowDone;
};

// Sends the messages in turn and logs each in its record, on any thread.
// The store's lock is taken only to log, never while a message is on its
// way.
MailJobResult SendPreparedMail(books::RecordStore& store, const books::BookFields& fields,
                               platform::MailPort& port, const MailJob& job,
                               const std::vector<PreparedMail>& mails,
                               const MailSendHooks& hooks = {});

// On the user-interface thread, once a send has ended: the rows of the
// records reached, from the first'th on, take their new records, selected,
// in their places. Each row is to be shown once: a record's id may be taken
// by a later record once the record has been replaced.
void ShowMailResult(CallLogBook& book, const MailJobResult& result, std::size_t first = 0);

// Everything on the calling thread: prepare, check the program, send, show.
MailJobResult SendMailToRows(CallLogBook& book, platform::MailPort& port, const MailJob& job);

}  // namespace telephony
