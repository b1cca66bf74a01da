#pragma once
// Phone-book files for the application's tests.

#include <gtest/gtest.h>
#include <QFile>
#include <QString>
#include <string>
#include <vector>

#include "books/BookHeader.h"
#include "books/StoredRecord.h"
#include "platform/Rect.h"

namespace test_books {

// A "Q73" book with the default fields and columns, its main window stored
// at (mainRect) and the given last names.
inline void WriteBook(const QString& path, const std::vector<std::string>& lastNames,
                      const platform::Rect& mainRect) {
  books::BookHeader header;
  header.SetMagic("Q73");
  header.fields.SetDefaults();
  header.columnCount = books::kDefaultColumnCount;
  for (int p = 0; p < books::kDefaultColumnCount; ++p)
    header.columns[p].width = books::DefaultFieldLayout[header.fields.FieldOfColumn(p + 1)].width;
  header.fontHeight = -11;
  header.SetFaceName("Arial");
  header.mainRect = mainRect;
  std::string bytes(books::BookHeader::kSize, '\0');
  header.Write(reinterpret_cast<std::uint8_t*>(bytes.data()));
  auto buffer = books::NewRecordBuffer();
  for (const std::string& last : lastNames) {
    books::ClearRecordBuffer(buffer.get());
    books::SetBufferField(buffer.get(), 3, last);
    std::string image(books::kRecordHeaderSize + books::RecordBufferLength(buffer.get()), '\0');
    books::PackRecord(buffer.get(), reinterpret_cast<std::uint8_t*>(image.data()));
    bytes += image;
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

}  // namespace test_books
