#include "config/TextEngine.h"

#include <bit>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <vector>

#include "config/TextRules.h"

namespace config {
namespace {

// Records per hold of the store's lock, so that other users of the book
// never wait long.
constexpr int kRecordsPerBatch = 4096;
// Export text is handed to the file in pieces of about this size.
constexpr std::size_t kExportChunk = 1 << 20;

// The fields that records of a run can fill: those the order names. The
// store adds its Last Update field.
std::uint32_t NamedFields(const FieldOrder& order, int entries) {
  std::uint32_t named = 0;
  for (int k = 0; k < entries; ++k) {
    if (!order[k].IsDiscard()) named |= 1u << order[k].BookField();
  }
  return named;
}

struct PendingRow {
  std::string text;
  books::RecordId id;
};

}  // namespace

TextEngine::TextEngine() : buffer_(books::NewRecordBuffer()) {}

void TextEngine::PrepareRun() {
  books::InitRecordBuffer(buffer_.get());
  // An import runs until this flag is set; left set, the next import would end without reading a
  // record.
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

  // Each record's texts as read, with their lengths: the store packs them
  // without measuring again, visiting only the fields the order names.
  books::FieldTexts record;
  record.padded = true;  // the texts are read into the record buffer's areas
  const std::uint32_t named = NamedFields(order, entries);
  while (!reader_.EndOfFile()) {
    {
      std::unique_lock lock(store.Mutex());
      const int stampField = store.StampField();
      for (int n = 0; n < kRecordsPerBatch && !reader_.EndOfFile(); ++n) {
        for (std::uint32_t m = record.filled; m != 0; m &= m - 1) {
          record.text[std::countr_zero(m)] = {};
        }
        record.filled = named;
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
              record.text[field] = {text, kept};  // an empty field reads as length 1, kept 0
            } else if (text[0] == '\0') {
              record.text[field] = {};
            }
            // Otherwise the input had ended before: nothing was read, and a
            // text read earlier into the same field of this record stays.
          }
        }
        if (total == 0) continue;
        const books::RecordId id = store.AddRecord(record, stampField);
        if (id == 0) {
          ++result.recordsRefused;
          continue;
        }
        ++result.recordsAdded;
        if (rows) {
          pending.push_back(
              {rowField >= 0 ? std::string(record.text[rowField]) : std::string(), id});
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
  // Counts as success, so ExportFile goes on to commit with nothing written.
  if (entries == 0) return true;
  std::string chunk;
  // The size is tested only after a whole record, so the chunk can run past kExportChunk; the
  // extra room saves most regrowth.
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
        // A field holding Smith followed by a Discard column gives Smith, the first delimiter, one
        // blank and the second delimiter.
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
  // Hands over the last part, which never reached the chunk size.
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
