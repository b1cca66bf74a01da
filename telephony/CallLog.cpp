/*
 * Writes call lines into the notes of a stored record. InsertCallLogLine works on the text alone;
 * LogCallInStore reads the record, stamps it, stores it as a new one and deletes the old;
 * LogCallInBook then swaps the book's row and marks the book modified. A logged call therefore
 * changes the record's id, and callers must go on with newId.
 */
#include "telephony/CallLog.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "books/IndexRows.h"
#include "books/RecordStore.h"
#include "telephony/CallLogBook.h"

namespace telephony {

std::string CallLogEntryStamp(const platform::LocalDateTime& t) {
  // Numbers are not padded: 7 March 1996, 9:05:02 gives "3/7/1996 9:5:2 " with its closing blank.
  return std::to_string(t.month) + "/" + std::to_string(t.day) + "/" + std::to_string(t.year) +
         " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
         std::to_string(t.second) + " ";
}

std::string CallLogLine(const platform::LocalDateTime& time, std::string_view number,
                        std::string_view status) {
  std::string line = CallLogEntryStamp(time);
  line.push_back(' ');
  line.append(number);
  line.append(status);
  return line;
}

std::string_view ModemCallStatus(int resultCode) {
  // Each text begins with a blank because CallLogLine joins it directly to the number.
  switch (resultCode) {
    case 4:
      return " Error";
    case 7:
      return " Number busy";
    case 8:
      return " No answer";
    default:
      return " Dialed";
  }
}

bool InsertCallLogLine(std::string& notes, std::string_view header, std::string_view rawLine,
                       std::size_t maxLength) {
  // A log line is one line: a field's line break must not start a line of
  // its own (a false section header, say).
  std::string line(rawLine);
  for (char& c : line) {
    // The cast matters where char is signed: bytes from 0x80 up would count as negative and be
    // blanked too.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  std::string result;
  std::size_t olderLines;  // where the lines logged before begin
  const std::size_t at = header.empty() ? std::string::npos : notes.find(header);
  // The new line goes directly below the header, so a section runs from newest to oldest. If the
  // header is not found, a new section is added at the end.
  if (at != std::string::npos) {
    const std::size_t after = at + header.size();
    result.reserve(notes.size() + line.size() + 2);
    result.append(notes, 0, after);
    result.append("\r\n");
    result.append(line);
    olderLines = result.size();
    result.append(notes, after, std::string::npos);
  } else {
    result = notes;
    if (!result.empty()) result.append("\r\n");
    result.append(header);
    result.append("\r\n");
    result.append(line);
    olderLines = result.size();
  }
  // Drops the oldest lines of this section until the notes fit: of "\r\nA\r\nB" after the new
  // line, "\r\nB" goes first. Other sections and the new line are never cut; if only they remain,
  // the result is false and notes stays untouched.
  while (result.size() > maxLength) {
    // The section ends where the next one begins, or with the notes.
    std::size_t end = result.find("\r\n[", olderLines);
    if (end == std::string::npos) end = result.size();
    if (end <= olderLines) return false;
    const std::size_t cut = result.rfind("\r\n", end - 1);
    if (cut == std::string::npos || cut < olderLines) return false;
    result.erase(cut, end - cut);
  }
  notes = std::move(result);
  return true;
}

CallLogResult LogCallInStore(books::RecordStore& store, const books::BookFields& fields,
                             books::RecordId id, std::string_view header, std::string_view line,
                             std::uint32_t stampCode, std::string* rowText) {
  std::unique_ptr<books::RecordBuffer> buffer = books::NewRecordBuffer();
  CallLogResult result;
  // Held from reading to deleting, so no other holder of this mutex can change the record in
  // between.
  std::unique_lock lock(store.Mutex());
  if (id == 0 || store.ReadRecord(id, buffer.get()) == 0) return {CallLogStatus::NoRecord, 0};
  const std::string stamp = books::RecordDateStamp();
  const int stampField = stampCode == 0 ? -1 : fields.FindStampField(stampCode);
  if (stampField >= 0) books::SetBufferField(buffer.get(), stampField, stamp);
  // The store stamps Last Update as it adds; stamping first counts it.
  const int updateField = fields.FindLastUpdateField();
  if (updateField >= 0) books::SetBufferField(buffer.get(), updateField, stamp);

  std::string notes(books::BufferFieldText(*buffer, books::kNotesField));
  // Emptied after stamping, to measure what all other fields take up; the notes get the rest, up
  // to kMaxNotesText.
  books::SetBufferField(buffer.get(), books::kNotesField, "");
  const std::uint32_t others = books::RecordBufferLength(buffer.get());
  // Also keeps the unsigned subtraction below from wrapping.
  if (others > books::kMaxDataLength) return {CallLogStatus::NoRoom, 0};
  const std::size_t room = std::min(books::kMaxNotesText, books::kMaxDataLength - others);
  if (!InsertCallLogLine(notes, header, line, room)) return {CallLogStatus::NoRoom, 0};
  books::SetBufferField(buffer.get(), books::kNotesField, notes);
  books::RecordBufferLength(buffer.get());

  books::StoreError error = books::StoreError::None;
  result.newId = store.AddRecord(buffer.get(), &error);
  if (result.newId == 0) {
    return {error == books::StoreError::TooLong ? CallLogStatus::NoRoom : CallLogStatus::NoMemory,
            0};
  }
  // Only once the new record exists, so a failed add keeps the old one.
  store.DeleteRecord(id);
  const int column = fields.FieldOfColumn(1);
  if (rowText != nullptr) {
    *rowText = column >= 0 ? books::IndexCellText(store, result.newId, column) : std::string();
  }
  result.status = CallLogStatus::Logged;
  return result;
}

CallLogResult LogCallInBook(CallLogBook& book, books::RecordId id, std::string_view header,
                            std::string_view line, std::uint32_t stampCode) {
  std::string rowText;
  const CallLogResult result =
      LogCallInStore(book.Store(), book.Fields(), id, header, line, stampCode, &rowText);
  // Any other status leaves the row and the modified state alone.
  if (result.status != CallLogStatus::Logged) return result;
  book.ReplaceRow(id, result.newId, rowText);
  book.SetModified();
  return result;
}

}  // namespace telephony
