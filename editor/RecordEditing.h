#pragma once
// The record window's changes to a book: add, replace (Update and link
// insertion), delete and link removal, each keeping the store, the index rows,
// the modified flag and the record count in step. A replaced record is stored
// anew at the head of the chain under the id the store gives it.

#include <cstddef>
#include <string>
#include <string_view>

#include "books/StoredRecord.h"
#include "editor/RecordBook.h"

namespace editor {

enum class EditStatus {
  Done,
  NoRecord,  // the record to replace or delete is not in the store
  TooLong,   // fields and links alone exceed the 16-bit data length
  NoMemory,  // the store found no room; nothing was changed
};

struct EditResult {
  EditStatus status = EditStatus::Done;
  books::RecordId id = 0;  // the stored record's id (Add, replace)
  bool ok() const { return status == EditStatus::Done; }
};

// Cuts the notes so that fields, notes and links pack into a 16-bit data
// length. False when even empty notes would not make the record fit.
bool FitRecordLength(books::RecordBuffer* buffer);

// What a new link would meet.
enum class LinkCheck {
  Ok,
  TooLong,  // more than 364 characters
  TooMany,  // the record already holds 255 links
  NoRoom,   // fields, notes and links would exceed the 16-bit data length
};
LinkCheck CheckNewLink(books::RecordBuffer* buffer, std::string_view path);

// The first-column text of a record's index row: the field shown in index
// column 1, empty when no field is. The caller holds the store's lock.
std::string IndexRowText(const books::RecordStore& store, const books::BookFields& fields,
                         books::RecordId id);

// Stores the buffer as a new record (stamping its Last Update field, which the
// buffer receives) and inserts its index row.
EditResult AddBookRecord(RecordBook& book, books::RecordBuffer* buffer);
// Stores the buffer in place of oldId: the new record is added first and the
// old one deleted only then, so a failure loses nothing. NoRecord when oldId
// is no longer in the store.
EditResult ReplaceBookRecord(RecordBook& book, books::RecordId oldId, books::RecordBuffer* buffer);
// Deletes the record and removes its row.
EditResult DeleteBookRecord(RecordBook& book, books::RecordId id);
// Removes link i of the stored record at once; false when there is no such
// record or link.
bool RemoveBookLink(RecordBook& book, books::RecordId id, std::size_t i);

}  // namespace editor
