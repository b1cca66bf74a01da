/*
 * Builds book files in memory and writes them to disk, each step resting on the one before.
 * BookBytes takes the default header, lets the caller adjust it, and appends one RecordImage per
 * record; WriteBook hands the result to WriteFileBytes.
 */
#include "tests/support/TestBooks.h"

#include <cstdint>
#include <fstream>

#include "books/FieldFormat.h"
#include "books/StoredRecord.h"

namespace test_books {

books::BookHeader DefaultBookHeader() {
  books::BookHeader header;
  header.SetMagic("Q73");
  header.fields.SetDefaults();
  header.columnCount = books::kDefaultColumnCount;
  // The field defaults must be set by now, since they decide which field a column shows. Columns
  // count from 1 in FieldOfColumn but from 0 in the array, so p = 0 sets the width of column 1.
  for (int p = 0; p < books::kDefaultColumnCount; ++p)
    header.columns[p].width = books::DefaultFieldLayout[header.fields.FieldOfColumn(p + 1)].width;
  header.fontHeight = -11;
  header.SetFaceName("Arial");
  return header;
}

std::vector<TestRecord> LastNameRecords(const std::vector<std::string>& lastNames) {
  std::vector<TestRecord> records;
  for (const std::string& last : lastNames) records.push_back({{3, last}});
  return records;
}

std::string RecordImage(const TestRecord& record) {
  auto buffer = books::NewRecordBuffer();
  for (const auto& [k, text] : record) books::SetBufferField(buffer.get(), k, text);
  // The image is sized only once all fields are in the buffer, as its length depends on their
  // texts.
  std::string image(books::kRecordHeaderSize + books::RecordBufferLength(buffer.get()), '\0');
  books::PackRecord(buffer.get(), reinterpret_cast<std::uint8_t*>(image.data()));
  return image;
}

std::string BookBytes(const std::vector<TestRecord>& records, const HeaderAdjust& adjust) {
  books::BookHeader header = DefaultBookHeader();
  if (adjust) adjust(header);
  std::string bytes(books::BookHeader::kSize, '\0');
  header.Write(reinterpret_cast<std::uint8_t*>(bytes.data()));
  for (const TestRecord& record : records) bytes += RecordImage(record);
  return bytes;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the stream, so a write that fails only then still makes the result false.
  file.close();
  return static_cast<bool>(file);
}

bool WriteBook(const std::string& path, const std::vector<TestRecord>& records,
               const HeaderAdjust& adjust) {
  return WriteFileBytes(path, BookBytes(records, adjust));
}

}  // namespace test_books
