/*
 * Moves records between delimited text and a book's store under a field order. Import reads field
 * after field into one reused record buffer, adds each record under the exclusive lock and hands
 * its row to the sink once the lock is released. Export walks the chain under a shared lock and
 * gathers text in a chunk that goes to the file writer. The end-of-file flag outlives a run, so
 * PrepareRun must come before each import.
 */
#include "config/TextEngine.h"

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

// Clears every field, since an order need not name them all: a field it leaves out would otherwise
// keep the previous record's text.
void ClearRecord(books::RecordBuffer* buffer) {
  for (int k = 0; k <= books::kNotesField; ++k) buffer->field[k][0] = '\0';
  buffer->linkCount = 0;
  buffer->links[0][0] = '\0';
  buffer->totalLength = 0;
  buffer->nextId = 0;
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
  // With no entries nothing would be read, the end-of-file flag would never be set and the loop
  // below would not end.
  if (entries == 0) return result;
  // Imported records have no links, so a links column shows nothing either.
  int rowField = fields.FieldOfColumn(1);
  if (rowField >= books::kLinksField) rowField = -1;

  books::RecordBuffer* buffer = buffer_.get();
  books::EnsureRecordBuffer(buffer);
  // One byte more than the maximum, for the closing zero: 255 bytes.
  char discarded[kImportFieldMaximum + 1];
  std::vector<PendingRow> pending;
  pending.reserve(rows ? kRecordsPerBatch : 0);

  while (!reader_.EndOfFile()) {
    {
      std::unique_lock lock(store.Mutex());
      for (int n = 0; n < kRecordsPerBatch && !reader_.EndOfFile(); ++n) {
        ClearRecord(buffer);
        int total = 0;
        for (int k = 0; k < entries; ++k) {
          const FieldOrderEntry& entry = order[k];
          if (entry.IsDiscard()) {
            total += reader_.ReadField(discarded, input, kImportFieldMaximum, entry);
          } else {
            char* text = buffer->field[entry.BookField()];
            const int length = reader_.ReadField(text, input, kImportFieldMaximum, entry);
            total += length;
            // An empty field reads as length 1 but holds no text.
            if (text[0] != '\0') {
              // Quotes go first, and the length left after that is what CapitaliseWords works on.
              // `total` keeps the length as read.
              CapitaliseWords(text, RemoveQuotes(text, static_cast<std::size_t>(length)));
            }
          }
        }
        buffer->totalLength = total;
        // Each empty field counts 1, so a record of three empty fields totals 3 and is added. A
        // total of 0 comes when the input ends before any field starts, as after the last line
        // break. Discard columns count too.
        if (total == 0) continue;
        const books::RecordId id = store.AddRecord(buffer);
        if (id == 0) {
          ++result.recordsRefused;
          continue;
        }
        ++result.recordsAdded;
        if (rows) {
          pending.push_back(
              {rowField >= 0 ? std::string(books::BufferFieldText(*buffer, rowField)) : "", id});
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
  // The reader takes a failed read for the end of the input, so only the input itself can tell the
  // two apart.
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
