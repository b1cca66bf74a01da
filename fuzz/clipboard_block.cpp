// The check of a "Cardroll" block from the clipboard, then what a paste does
// with a block that passes it: every image inserted raw with its index row,
// and read back whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "books/ClipboardRecordBlock.h"
#include "books/IndexRows.h"
#include "books/RecordPaste.h"
#include "books/RecordStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto buffer = books::NewRecordBuffer();
  const books::ClipboardBlockCheck check = books::CheckClipboardBlock(data, size);
  if (!check.Ok()) {
    if (books::ClipboardBlockErrorText(check, size).empty()) __builtin_trap();
    return 0;
  }
  if (check.offsets.size() != static_cast<std::size_t>(check.count)) __builtin_trap();

  books::RecordStore store;
  std::vector<books::IndexRow> rows;
  for (const std::size_t at : check.offsets) {
    if (at >= size) __builtin_trap();
    const books::RecordId id =
        books::PasteRecord(store, data + at, size - at, static_cast<int>(at % 30), &rows);
    if (id == 0) __builtin_trap();
    if (store.ReadRecord(id, buffer.get()) != 1) __builtin_trap();
  }
  if (store.RecordCount() != check.offsets.size() || rows.size() != check.offsets.size()) {
    __builtin_trap();
  }
  // Copying the pasted records gives a block that passes the check again.
  std::vector<books::RecordId> ids;
  for (const books::IndexRow& row : rows) ids.push_back(row.id);
  const std::vector<std::uint8_t> copy = books::BuildClipboardBlock(store, ids);
  if (books::CheckClipboardBlock(copy.data(), copy.size()).count != check.count) __builtin_trap();
  return 0;
}
