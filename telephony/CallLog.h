#pragma once
// The call log in a record's notes: sections "[Phone Calls]", "[Fax Calls]"
// and "[Mail Calls]", the newest line first under its header, and the Last
// Call, Last Fax and Last EMail stamps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "books/StoredRecord.h"
#include "platform/LocalTime.h"

namespace books {
class BookFields;
class RecordStore;
}  // namespace books

namespace telephony {

class CallLogBook;

// "%u/%u/%u %u:%u:%u ": month, day, four-digit year, hour, minute, second.
std::string CallLogEntryStamp(const platform::LocalDateTime& time);
// The stamp, a blank, the number, the status.
std::string CallLogLine(const platform::LocalDateTime& time, std::string_view number,
                        std::string_view status);
// The logged status of a modem call by its result code.
std::string_view ModemCallStatus(int resultCode);

// Puts line under the first header of notes (CR LF and the line right after
// it), or appends CR LF (when the notes are not empty), the header, CR LF and
// the line, its control characters (line breaks too) made blanks. When the
// notes would pass maxLength, the section's oldest lines go first (the line
// just logged stays); false when even then they would not fit, and notes are
// left as they were.
bool InsertCallLogLine(std::string& notes, std::string_view header, std::string_view line,
                       std::size_t maxLength);

enum class CallLogStatus {
  Logged,
  NoRecord,  // the record is gone
  NoRoom,    // the line cannot fit in the record
  NoMemory,
};

struct CallLogResult {
  CallLogStatus status = CallLogStatus::NoRecord;
  books::RecordId newId = 0;
};

// Logs a line into the record's notes under header, stamps the field of
// stampCode (when the book has one; 0 stamps nothing) and replaces the
// record in the store; *rowText gets the new record's text of index column 1.
// Neither the index nor the modified flag is touched. The record is read
// again by its id here, so a record replaced since the caller read it is
// logged as it now is.
CallLogResult LogCallInStore(books::RecordStore& store, const books::BookFields& fields,
                             books::RecordId id, std::string_view header, std::string_view line,
                             std::uint32_t stampCode, std::string* rowText);

// LogCallInStore, then the index row (found by its id) takes the new record
// and the book is marked modified.
CallLogResult LogCallInBook(CallLogBook& book, books::RecordId id, std::string_view header,
                            std::string_view line, std::uint32_t stampCode);

}  // namespace telephony
