// Delimited text from outside through the whole importer: the first bytes
// choose a field order (raw entries, so bad ones are tried too), the rest is
// the text. Every imported field keeps within its limit, every added record
// gets its row.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "books/FieldFormat.h"
#include "books/RecordStore.h"
#include "config/TextEngine.h"

namespace {

class CountingRows : public config::ImportRowSink {
 public:
  void InsertRow(std::string_view text, books::RecordId, bool selected) override {
    if (!selected || text.size() > config::kImportFieldMaximum) std::abort();
    ++rows;
  }
  std::size_t rows = 0;
};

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

  books::BookFields fields;
  fields.SetDefaults();
  books::RecordStore store(&fields);
  config::TextEngine engine;
  CountingRows rows;
  config::TextInput input(text);
  engine.PrepareRun();
  config::ImportResult result = engine.ImportRecords(input, order, store, fields, &rows);
  if (!engine.EndOfFile() && config::FieldOrderLength(order) > 0) std::abort();
  if (rows.rows != result.recordsAdded || store.RecordCount() != result.recordsAdded) std::abort();

  for (books::RecordId id = store.Head(); id != 0;) {
    for (int f = 0; f <= books::kNotesField; ++f) {
      if (store.FieldText(id, f).size() > config::kImportFieldMaximum) std::abort();
    }
    id = books::ImageNextId(store.RecordData(id));
  }

  return 0;
}
