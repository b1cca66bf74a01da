// Delimited text from outside through the whole importer: the first bytes
// choose a field order (raw entries, so bad ones are tried too), the rest is
// the text. Every imported field keeps within its limit, every added record
// gets its row. The importer reads runs of buffered bytes straight from
// memory; the same bytes from a file read one byte per chunk take the reader's
// careful steps, cleaned in two steps and added from a record buffer. Both
// must give the same records byte for byte and the same rows.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "books/FieldFormat.h"
#include "books/RecordStore.h"
#include "config/TextEngine.h"
#include "config/TextRules.h"
#include "platform/LocalTime.h"

namespace {

class RecordedRows : public config::ImportRowSink {
 public:
  void InsertRow(std::string_view text, books::RecordId, bool selected) override {
    if (!selected || text.size() > config::kImportFieldMaximum) std::abort();
    texts.emplace_back(text);
  }
  std::vector<std::string> texts;
};

// The bytes as a file read in chunks of one byte, so that the reader never
// sees a run of buffered bytes.
bool OpenByteByByte(std::string_view text, config::TextInput& input) {
  const int fd = memfd_create("text", MFD_CLOEXEC);
  if (fd < 0) return false;
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (input.Open("/proc/self/fd/" + std::to_string(fd), 1)) std::abort();
  close(fd);
  return true;
}

// The same bytes read one at a time as the importer reads, each text read
// cleaned by RemoveQuotes and CapitaliseWords, each record added from a
// cleared buffer.
bool ImportByteByByte(std::string_view text, const config::FieldOrder& order,
                      books::RecordStore& store, int rowField, std::vector<std::string>& rows) {
  config::TextInput input;
  if (!OpenByteByByte(text, input)) return false;
  const int entries = config::FieldOrderLength(order);
  if (entries == 0) return true;
  config::TextFieldReader reader;
  auto buffer = books::NewRecordBuffer();
  char discarded[config::kImportFieldMaximum + 1];
  while (!reader.EndOfFile()) {
    books::ClearRecordBuffer(buffer.get());
    int total = 0;
    for (int k = 0; k < entries; ++k) {
      const config::FieldOrderEntry& entry = order[k];
      char* into = entry.IsDiscard() ? discarded : buffer->field[entry.BookField()];
      const int n = reader.ReadField(into, input, config::kImportFieldMaximum, entry);
      total += n;
      // A read that finds the input ended leaves a text read before into the
      // same field of this record as it is.
      if (!entry.IsDiscard() && n > 0) {
        config::RemoveQuotes(into);
        config::CapitaliseWords(into);
      }
    }
    if (total == 0) continue;
    if (store.AddRecord(buffer.get()) == 0) std::abort();
    rows.emplace_back(rowField >= 0 ? books::BufferFieldText(*buffer, rowField) : "");
  }
  if (input.error()) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t entries = data[0] % 9;
  if (size < 1 + 2 * entries) return 0;
  config::FieldOrder order{};
  for (std::size_t k = 0; k < entries; ++k) {
    // Mostly usable entries, sometimes not.
    std::int32_t field = data[1 + 2 * k] % 34;
    std::int32_t delimiter = 90 + data[2 + 2 * k] % 8;
    order[k] = {field, delimiter};
  }
  std::string_view text(reinterpret_cast<const char*>(data) + 1 + 2 * entries,
                        size - 1 - 2 * entries);

  // Both imports stamp the same Last Update text.
  platform::SetClockForTesting(platform::MakeLocalDateTime(2026, 12, 19, 1, 40, 18));
  books::BookFields fields;
  fields.SetDefaults();
  books::RecordStore store(&fields);
  config::TextEngine engine;
  RecordedRows rows;
  config::TextInput input(text);
  engine.PrepareRun();
  config::ImportResult result = engine.ImportRecords(input, order, store, fields, &rows);
  if (!engine.EndOfFile() && config::FieldOrderLength(order) > 0) std::abort();
  if (rows.texts.size() != result.recordsAdded || store.RecordCount() != result.recordsAdded)
    std::abort();

  for (books::RecordId id = store.Head(); id != 0;) {
    for (int f = 0; f <= books::kNotesField; ++f) {
      if (store.FieldText(id, f).size() > config::kImportFieldMaximum) std::abort();
    }
    id = books::ImageNextId(store.RecordData(id));
  }

  int rowField = fields.FieldOfColumn(1);
  if (rowField >= books::kLinksField) rowField = -1;
  books::RecordStore expected(&fields);
  std::vector<std::string> expectedRows;
  if (ImportByteByByte(text, order, expected, rowField, expectedRows)) {
    if (expectedRows != rows.texts || expected.RecordCount() != store.RecordCount()) std::abort();
    books::RecordId a = store.Head(), b = expected.Head();
    while (a != 0 && b != 0) {
      const std::uint8_t* x = store.RecordData(a);
      const std::uint8_t* y = expected.RecordData(b);
      const std::size_t bytes = books::kRecordHeaderSize + books::ImageDataLength(y);
      // Ids and next ids too: both stores took the records in the same order.
      if (a != b || books::ImageDataLength(x) != books::ImageDataLength(y) ||
          std::memcmp(x, y, bytes) != 0) {
        std::abort();
      }
      a = books::ImageNextId(x);
      b = books::ImageNextId(y);
    }
    if (a != b) std::abort();
  }
  platform::ResetClockForTesting();

  // The reader alone under a small maximum, so that most fields take the
  // runs of buffered bytes and many are cut: field by field, the fast reading
  // of the importer against the careful one.
  const int fieldCount = config::FieldOrderLength(order);
  config::TextInput slow;
  if (fieldCount == 0 || !OpenByteByByte(text, slow)) return 0;
  const int maximum = 1 + data[0] / 9;
  config::TextInput fast(text);
  config::TextFieldReader fastReader, slowReader;
  char a[config::kImportFieldMaximum + 1], b[config::kImportFieldMaximum + 1];
  for (int k = 0;; k = (k + 1) % fieldCount) {
    const config::FieldOrderEntry& entry = order[k];
    std::size_t kept = 0;
    const int n = entry.IsDiscard() ? fastReader.ReadField(a, fast, maximum, entry)
                                    : fastReader.ReadCleanField(a, fast, maximum, entry, &kept);
    if (slowReader.ReadField(b, slow, maximum, entry) != n) std::abort();
    if (n == 0) break;
    if (!entry.IsDiscard()) {
      config::RemoveQuotes(b);
      config::CapitaliseWords(b);
      if (kept != std::strlen(a)) std::abort();
    }
    if (std::strcmp(a, b) != 0) std::abort();
  }
  if (fastReader.EndOfFile() != slowReader.EndOfFile() || slow.error()) std::abort();
  return 0;
}
