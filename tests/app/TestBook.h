#pragma once
// Phone-book files for the application's tests.

#include <gtest/gtest.h>
#include <QFile>
#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "books/BookHeader.h"
#include "books/StoredRecord.h"
#include "platform/Rect.h"

namespace test_books {

// A record as (field number, text) pairs.
using TestRecord = std::vector<std::pair<int, std::string>>;

// A "Q73" book with the default fields and columns, changed by adjust, and
// the given records.
inline void WriteBookRecords(const QString& path, const std::vector<TestRecord>& records,
                             const std::function<void(books::BookHeader&)>& adjust = {}) {
  books::BookHeader header;
  header.SetMagic("Q73");
  header.fields.SetDefaults();
  header.columnCount = books::kDefaultColumnCount;
  for (int p = 0; p < books::kDefaultColumnCount; ++p)
    header.columns[p].width = books::DefaultFieldLayout[header.fields.FieldOfColumn(p + 1)].width;
  header.fontHeight = -11;
  header.SetFaceName("Arial");
  if (adjust) adjust(header);
  std::string bytes(books::BookHeader::kSize, '\0');
  header.Write(reinterpret_cast<std::uint8_t*>(bytes.data()));
  auto buffer = books::NewRecordBuffer();
  for (const TestRecord& record : records) {
    books::ClearRecordBuffer(buffer.get());
    for (const auto& [k, text] : record) books::SetBufferField(buffer.get(), k, text);
    std::string image(books::kRecordHeaderSize + books::RecordBufferLength(buffer.get()), '\0');
    books::PackRecord(buffer.get(), reinterpret_cast<std::uint8_t*>(image.data()));
    bytes += image;
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A "Q73" book with the default fields and columns, its main window stored
// at (mainRect) and the given last names.
inline void WriteBook(const QString& path, const std::vector<std::string>& lastNames,
                      const platform::Rect& mainRect) {
  std::vector<TestRecord> records;
  for (const std::string& last : lastNames) records.push_back({{3, last}});
  WriteBookRecords(path, records, [&](books::BookHeader& header) { header.mainRect = mainRect; });
}

}  // namespace test_books
