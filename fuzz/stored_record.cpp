// The stored-record check, then whatever passes it: unpack, read every field,
// insert it raw into a store and read it back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "books/RecordStore.h"
#include "books/StoredRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto buffer = books::NewRecordBuffer();
  static char field[65536];
  if (books::CheckStoredRecord(data, size) != books::ImageCheck::Ok) return 0;
  books::UnpackRecord(data, buffer.get());
  for (int n = 0; n < books::kFieldCount; ++n) books::ReadStoredField(data, n, field);

  books::RecordStore store;
  const books::RecordId id = store.InsertRawRecord(data, size);
  if (id == 0) __builtin_trap();
  if (store.ReadRecord(id, buffer.get()) != 1) __builtin_trap();
  // Repacking what was unpacked gives a valid image again.
  const std::uint32_t n = books::RecordBufferLength(buffer.get());
  if (n <= books::kMaxDataLength) {
    if (store.AddRecord(buffer.get()) == 0) __builtin_trap();
    if (books::CheckStoredRecord(store.RecordData(store.Head()), books::kRecordHeaderSize + n) !=
        books::ImageCheck::Ok) {
      __builtin_trap();
    }
  }
  store.RemoveLink(id, data[0] % 4);
  if (books::CheckStoredRecord(store.RecordData(id), size) != books::ImageCheck::Ok) {
    __builtin_trap();
  }
  return 0;
}
