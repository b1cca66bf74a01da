/*
 * Applies the record window's changes to a book's store and then brings the rest of the book in
 * step. Adding and replacing share one path: the buffer is stamped, its notes are cut to fit, it
 * is stored under the exclusive lock, and its row text is read before unlocking. The index row,
 * modified flag and record count follow, so a buffer that does not fit or cannot be stored returns
 * before they are touched.
 */
#include "editor/RecordEditing.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "books/IndexRows.h"

namespace editor {

using books::RecordBuffer;
using books::RecordId;

// Only the notes give way. When the length is 10 over the limit and the notes hold 50 characters,
// the terminator goes to index 40; with exactly 10 characters they end up empty, and with 9 the
// result is false and they stay whole.
bool FitRecordLength(RecordBuffer* buffer) {
  books::EnsureRecordBuffer(buffer);
  const std::uint32_t length = books::RecordBufferLength(buffer);
  if (length <= books::kMaxDataLength) return true;
  const std::size_t excess = length - books::kMaxDataLength;
  const std::size_t notes = books::BufferFieldText(*buffer, books::kNotesField).size();
  if (excess > notes) return false;
  buffer->notes[notes - excess] = '\0';
  books::RecordBufferLength(buffer);
  return true;
}

LinkCheck CheckNewLink(RecordBuffer* buffer, std::string_view path) {
  books::EnsureRecordBuffer(buffer);
  if (path.size() > books::kMaxLinkText) return LinkCheck::TooLong;
  if (buffer->linkCount >= books::kMaxLinks) return LinkCheck::TooMany;
  // One more link adds its text and its 2-byte length entry.
  const std::uint32_t now = books::RecordBufferLength(buffer);
  // A record that lands exactly on the maximum data length is still accepted.
  if (now + 2 + path.size() > books::kMaxDataLength) return LinkCheck::NoRoom;
  return LinkCheck::Ok;
}

std::string IndexRowText(const books::RecordStore& store, const books::BookFields& fields,
                         RecordId id) {
  const int field = fields.FieldOfColumn(1);
  if (field < 0) return {};
  return books::IndexCellText(store, id, field);
}

namespace {

// The store stamps the Last Update field as it adds; stamping first lets the
// notes be cut for the length the record will really have.
bool PrepareForStore(RecordBook& book, RecordBuffer* buffer) {
  books::EnsureRecordBuffer(buffer);
  const int stampField = book.Fields().FindLastUpdateField();
  if (stampField >= 0) books::SetBufferField(buffer, stampField, books::RecordDateStamp());
  return FitRecordLength(buffer);
}

}  // namespace

EditResult AddBookRecord(RecordBook& book, RecordBuffer* buffer) {
  if (!PrepareForStore(book, buffer)) return {EditStatus::TooLong};
  books::RecordStore& store = book.Store();
  books::IndexRow row;
  {
    // The row text is read under the same lock as the add, so no other lock holder can change the
    // record in between. The block ends before the book is told, so its view updates without the
    // lock held.
    std::unique_lock lock(store.Mutex());
    row.id = store.AddRecord(buffer);
    if (row.id == 0) return {EditStatus::NoMemory};
    row.text = IndexRowText(store, book.Fields(), row.id);
  }
  book.InsertRow(row);
  book.SetModified();
  book.RecordCountChanged();
  return {EditStatus::Done, row.id};
}

EditResult ReplaceBookRecord(RecordBook& book, RecordId oldId, RecordBuffer* buffer) {
  if (!PrepareForStore(book, buffer)) return {EditStatus::TooLong};
  books::RecordStore& store = book.Store();
  books::IndexRow row;
  {
    std::unique_lock lock(store.Mutex());
    // Check, add and delete share one lock, so oldId cannot disappear between them.
    if (!store.RecordExists(oldId)) return {EditStatus::NoRecord};
    row.id = store.AddRecord(buffer);
    if (row.id == 0) return {EditStatus::NoMemory};
    store.DeleteRecord(oldId);
    row.text = IndexRowText(store, book.Fields(), row.id);
  }
  book.ReplaceRow(oldId, row);
  book.SetModified();
  book.RecordCountChanged();
  return {EditStatus::Done, row.id};
}

EditResult DeleteBookRecord(RecordBook& book, RecordId id) {
  books::RecordStore& store = book.Store();
  int deleted = 0;
  {
    std::unique_lock lock(store.Mutex());
    deleted = store.DeleteRecord(id);
  }
  // The row goes even when the store had no such record, which clears a stale row; the book is
  // then not marked as modified.
  book.RemoveRow(id);
  if (deleted == 0) return {EditStatus::NoRecord};
  book.SetModified();
  book.RecordCountChanged();
  return {EditStatus::Done, id};
}

bool RemoveBookLink(RecordBook& book, RecordId id, std::size_t i) {
  books::RecordStore& store = book.Store();
  {
    std::unique_lock lock(store.Mutex());
    const std::uint8_t* image = store.RecordData(id);
    if (image == nullptr) return false;
    // The store clears every link for an index beyond the count; only the
    // link asked for may go.
    const std::string_view area = books::StoredFieldText(image, books::kLinksField);
    // Valid indexes stop one below the count: with 3 links, i = 3 is refused. The area points into
    // the stored image, so it is read before RemoveLink and under the lock.
    if (area.empty() ||
        i >= books::LinksArea::Count(reinterpret_cast<const std::uint8_t*>(area.data())))
      return false;
    if (store.RemoveLink(id, static_cast<unsigned>(i)) == 0) return false;
  }
  book.SetModified();
  return true;
}

}  // namespace editor
