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

// The stamp of the Last Update field, read from the clock for every record
// like the store's own, but made into text again only when the second has
// moved on.
class StampCache {
 public:
  std::string_view Now() {
    const platform::LocalDateTime now = platform::LocalTimeNow();
    if (stamp_.empty() || now.year != last_.year || now.month != last_.month ||
        now.day != last_.day || now.hour != last_.hour || now.minute != last_.minute ||
        now.second != last_.second) {
      stamp_ = books::RecordDateStamp();
      last_ = now;
    }
    return stamp_;
  }

 private:
  platform::LocalDateTime last_;
  std::string stamp_;
};

// Copies a short text in 16-byte steps, which may read and write up to 15
// bytes past its end: the caller's areas leave room for that.
inline void CopyPadded(std::uint8_t* to, const char* from, std::size_t n) {
  for (std::size_t i = 0; i < n; i += 16) std::memcpy(to + i, from + i, 16);
}

// Packs imported records straight from the texts as read, each with its
// length, into the image AddRecord packs from a buffer without links: the
// field lengths, then the texts back to back, then the two spare bytes of the
// empty links area, zeroed. The texts are not measured again, only the fields
// a record of the run can hold are visited, and the image is put together
// aside and copied into the store at once.
class ImportPacker {
 public:
  ImportPacker() : staging_(kStagingSize) {}

  // The fields that records of the run can hold: those the order names and
  // the stamp field (-1 for none).
  void SetFields(const FieldOrder& order, int entries, int stampField) {
    std::array<bool, books::kNotesField + 1> named{};
    for (int k = 0; k < entries; ++k) {
      if (!order[k].IsDiscard()) named[order[k].BookField()] = true;
    }
    if (stampField >= 0) named[stampField] = true;
    usedCount_ = 0;
    for (int f = 0; f <= books::kNotesField; ++f) {
      if (named[f]) used_[usedCount_++] = static_cast<std::uint8_t>(f);
    }
    length_.fill(0);
    total_ = 0;
    std::memset(staging_.data(), 0, books::kRecordHeaderSize);
  }

  void Clear() {
    for (int u = 0; u < usedCount_; ++u) length_[used_[u]] = 0;
    total_ = 0;
  }
  void Set(int field, std::size_t n) {
    total_ = total_ - length_[field] + static_cast<std::uint32_t>(n);
    length_[field] = static_cast<std::uint16_t>(n);
  }
  std::size_t Length(int field) const { return length_[field]; }

  // Puts the record at the head of the store; 0 when refused.
  books::RecordId Add(books::RecordStore& store, const books::RecordBuffer& buffer) {
    const std::size_t n = total_ + 2;
    // Texts from the reader are at most 254 bytes, the stamp 19: any image
    // made of them fits the staging area.
    if (n > books::kMaxDataLength || books::kRecordHeaderSize + n + 16 > kStagingSize) return 0;
    std::uint8_t* image = staging_.data();
    std::uint8_t* data = image + books::kRecordHeaderSize;
    std::size_t offset = 0;
    for (int u = 0; u < usedCount_; ++u) {
      const int f = used_[u];
      const std::size_t length = length_[f];
      if (f < books::kShortFieldCount) {
        image[f] = static_cast<std::uint8_t>(length);
        CopyPadded(data + offset, buffer.text[f], length);
      } else {
        books::StoreU16(image + books::kNotesLengthOffset, static_cast<std::uint16_t>(length));
        CopyPadded(data + offset, buffer.notes, length);
      }
      offset += length;
    }
    data[offset] = 0;
    data[offset + 1] = 0;
    books::SetImageDataLength(image, static_cast<std::uint16_t>(n));
    books::SetImageLinksLength(image, 0);

    const books::RecordId id = store.AllocRecord(n);
    if (id == 0) return 0;
    books::SetImageNextId(image, store.Head());
    std::memcpy(store.RecordData(id), image, books::kRecordHeaderSize + n);
    store.SetHead(id);
    return id;
  }

 private:
  // Room for the largest image and CopyPadded's overrun.
  static constexpr std::size_t kStagingSize = books::kRecordHeaderSize +
                                              books::kShortFieldCount * books::kMaxFieldText +
                                              books::kMaxFieldText + 2 + 16;

  std::array<std::uint16_t, books::kNotesField + 1> length_{};
  std::array<std::uint8_t, books::kNotesField + 1> used_{};
  int usedCount_ = 0;
  std::uint32_t total_ = 0;
  std::vector<std::uint8_t> staging_;
};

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

  ImportPacker record;
  StampCache stamps;
  while (!reader_.EndOfFile()) {
    {
      std::unique_lock lock(store.Mutex());
      const int stampField = fields.FindLastUpdateField();
      record.SetFields(order, entries, stampField);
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
            std::size_t kept = 0;
            const int length =
                reader_.ReadCleanField(text, input, kImportFieldMaximum, entry, &kept);
            total += length;
            if (length > 0) {
              record.Set(field, kept);  // an empty field reads as length 1, kept 0
            } else if (text[0] == '\0') {
              record.Set(field, 0);
            }
            // Otherwise the input had ended before: nothing was read, and a
            // text read earlier into the same field of this record stays.
          }
        }
        if (total == 0) continue;
        if (stampField >= 0) {
          const std::string_view stamp = stamps.Now();
          const std::size_t size = std::min(stamp.size(), books::kMaxFieldText);
          std::memcpy(buffer->field[stampField], stamp.data(), size);
          buffer->field[stampField][size] = '\0';
          record.Set(stampField, size);
        }
        const books::RecordId id = record.Add(store, *buffer);
        if (id == 0) {
          ++result.recordsRefused;
          continue;
        }
        ++result.recordsAdded;
        if (rows) {
          pending.push_back({rowField >= 0
                                 ? std::string(buffer->field[rowField], record.Length(rowField))
                                 : std::string(),
                             id});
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
