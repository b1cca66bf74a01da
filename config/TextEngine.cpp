#include "config/TextEngine.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <vector>

#include "config/TextRules.h"
#include "platform/LocalTime.h"

namespace config {
namespace {

// Records per hold of the store's lock, so that other users of the book
// never wait long.
constexpr int kRecordsPerBatch = 4096;
// Export text is handed to the file in pieces of about this size.
constexpr std::size_t kExportChunk = 1 << 20;

// The texts of one record as read, each with its length: the image is packed
// from them directly, without measuring every text again.
struct ImportedRecord {
  std::array<std::uint16_t, books::kNotesField + 1> length{};
  std::uint32_t total = 0;  // sum of the lengths

  void Clear() {
    length.fill(0);
    total = 0;
  }
  void Set(int field, std::size_t n) {
    total = total - length[field] + static_cast<std::uint32_t>(n);
    length[field] = static_cast<std::uint16_t>(n);
  }
};

// The stamp of the Last Update field, made again only when the clock's second
// has moved on, as the store's own stamp is.
class StampCache {
 public:
  std::string_view Now() {
    const platform::LocalDateTime now = platform::LocalTimeNow();
    if (!valid_ || now.year != last_.year || now.month != last_.month || now.day != last_.day ||
        now.hour != last_.hour || now.minute != last_.minute || now.second != last_.second) {
      stamp_ = books::RecordDateStamp();
      last_ = now;
      valid_ = true;
    }
    return stamp_;
  }

 private:
  platform::LocalDateTime last_;
  std::string stamp_;
  bool valid_ = false;
};

// Puts the record at the head of the store, packed as AddRecord packs a
// buffer without links: the field lengths, then the texts back to back, then
// the two spare bytes of the empty links area, zeroed. 0 when refused.
books::RecordId AddImported(books::RecordStore& store, const books::RecordBuffer& buffer,
                            const ImportedRecord& record) {
  const std::size_t n = record.total + 2;
  if (n > books::kMaxDataLength) return 0;
  const books::RecordId id = store.AllocRecord(n);
  if (id == 0) return 0;
  std::uint8_t* image = store.RecordData(id);
  books::SetImageNextId(image, store.Head());
  books::SetImageDataLength(image, static_cast<std::uint16_t>(n));
  books::SetImageLinksLength(image, 0);
  std::uint8_t* data = image + books::kRecordHeaderSize;
  std::size_t offset = 0;
  for (int k = 0; k < books::kShortFieldCount; ++k) {
    const std::size_t length = record.length[k];
    image[k] = static_cast<std::uint8_t>(length);
    if (length != 0) std::memcpy(data + offset, buffer.text[k], length);
    offset += length;
  }
  const std::size_t notes = record.length[books::kNotesField];
  books::StoreU16(image + books::kNotesLengthOffset, static_cast<std::uint16_t>(notes));
  if (notes != 0) std::memcpy(data + offset, buffer.notes, notes);
  offset += notes;
  data[offset] = 0;
  data[offset + 1] = 0;
  store.SetHead(id);
  return id;
}

struct PendingRow {
  std::string text;
  books::RecordId id;
};

}  // namespace

TextEngine::TextEngine() : buffer_(books::NewRecordBuffer()) {}

void TextEngine::PrepareRun() {
  books::InitRecordBuffer(buffer_.get());
  reader_.ClearEndOfFile();
}

ImportResult TextEngine::ImportRecords(TextInput& input, const FieldOrder& order,
                                       books::RecordStore& store, const books::BookFields& fields,
                                       ImportRowSink* rows) {
  ImportResult result;
  const int entries = FieldOrderLength(order);
  if (entries == 0) return result;
  // Imported records have no links, so a links column shows nothing either.
  int rowField = fields.FieldOfColumn(1);
  if (rowField >= books::kLinksField) rowField = -1;

  books::RecordBuffer* buffer = buffer_.get();
  books::EnsureRecordBuffer(buffer);
  char discarded[kImportFieldMaximum + 1];
  std::vector<PendingRow> pending;
  pending.reserve(rows ? kRecordsPerBatch : 0);

  ImportedRecord record;
  StampCache stamps;
  while (!reader_.EndOfFile()) {
    {
      std::unique_lock lock(store.Mutex());
      const int stampField = fields.FindLastUpdateField();
      for (int n = 0; n < kRecordsPerBatch && !reader_.EndOfFile(); ++n) {
        record.Clear();
        int total = 0;
        for (int k = 0; k < entries; ++k) {
          const FieldOrderEntry& entry = order[k];
          if (entry.IsDiscard()) {
            total += reader_.ReadField(discarded, input, kImportFieldMaximum, entry);
          } else {
            const int field = entry.BookField();
            char* text = buffer->field[field];
            const int length = reader_.ReadField(text, input, kImportFieldMaximum, entry);
            total += length;
            // An empty field reads as length 1 but holds no text.
            std::size_t kept = 0;
            if (text[0] != '\0') {
              kept = RemoveQuotes(text, static_cast<std::size_t>(length));
              CapitaliseWords(text, kept);
            }
            record.Set(field, kept);
          }
        }
        if (total == 0) continue;
        if (stampField >= 0) {
          const std::string_view stamp = stamps.Now();
          const std::size_t n = std::min(stamp.size(), books::kMaxFieldText);
          std::memcpy(buffer->field[stampField], stamp.data(), n);
          buffer->field[stampField][n] = '\0';
          record.Set(stampField, n);
        }
        const books::RecordId id = AddImported(store, *buffer, record);
        if (id == 0) {
          ++result.recordsRefused;
          continue;
        }
        ++result.recordsAdded;
        if (rows) {
          std::string text;
          if (rowField >= 0) text.assign(buffer->field[rowField], record.length[rowField]);
          pending.push_back({std::move(text), id});
        }
      }
    }
    // Rows go to the view outside the lock: the view reads the store to draw.
    if (rows) {
      for (const PendingRow& row : pending) rows->InsertRow(row.text, row.id, true);
      rows->Flush();
    }
    pending.clear();
  }
  result.readError = input.error();
  return result;
}

ImportResult TextEngine::ImportFile(const std::string& path, const FieldOrder& order,
                                    books::RecordStore& store, const books::BookFields& fields,
                                    ImportRowSink* rows) {
  TextInput input;
  if (std::error_code error = input.Open(path)) {
    ImportResult result;
    result.openError = error;
    return result;
  }
  return ImportRecords(input, order, store, fields, rows);
}

bool TextEngine::ExportRecords(books::RecordStore& store, const FieldOrder& order,
                               platform::AtomicFileWriter& out, ExportResult& result) {
  const int entries = FieldOrderLength(order);
  if (entries == 0) return true;
  std::string chunk;
  chunk.reserve(kExportChunk + 2 * books::kMaxNotesText);
  std::shared_lock lock(store.Mutex());
  books::ChainCursor cursor(store, store.Head());
  while (cursor.Position() != 0) {
    for (int n = 0; n < kRecordsPerBatch && cursor.Position() != 0; ++n) {
      const std::uint8_t* image = store.RecordData(cursor.Position());
      if (image == nullptr) break;
      for (int k = 0; k < entries; ++k) {
        const FieldOrderEntry& entry = order[k];
        // A text ends at its first zero byte, as the index shows it.
        std::string_view text =
            entry.IsDiscard()
                ? std::string_view()
                : books::TextUpToZero(books::StoredFieldText(image, entry.BookField()));
        chunk.append(text.empty() ? std::string_view(" ") : text);
        chunk.append(DelimiterText(entry));
      }
      ++result.recordsWritten;
      cursor.Advance();
      if (chunk.size() >= kExportChunk) {
        if (!out.Write(chunk)) return false;
        chunk.clear();
      }
    }
    // Let writers of the book in between batches; the cursor follows deletions.
    lock.unlock();
    lock.lock();
  }
  return out.Write(chunk);
}

ExportResult TextEngine::ExportFile(const std::string& path, books::RecordStore& store,
                                    const FieldOrder& order) {
  ExportResult result;
  platform::AtomicFileWriter out;
  if (!out.Open(path)) {
    result.failure = ExportResult::Failure::CannotCreate;
    result.error = out.Error();
  } else if (!ExportRecords(store, order, out, result) || !out.Commit()) {
    result.failure = ExportResult::Failure::WriteFailed;
    result.error = out.Error();
  }
  return result;
}

}  // namespace config
