// Writes the sample book that ships with the program from a tab-separated
// list of contacts (resources/data/sample-contacts.txt): the first line that
// is not a comment names the fields by their names in a new book, each
// further line is one record. Run by the build:
//   make_sample_book sample-contacts.txt Sample.ZQ
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "books/BookHeader.h"
#include "books/FieldFormat.h"
#include "books/StoredRecord.h"
#include "platform/AtomicFile.h"

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, '\t')) cells.push_back(cell);
  if (!line.empty() && line.back() == '\t') cells.emplace_back();
  return cells;
}

int FieldNamed(const std::string& name) {
  for (int k = 0; k < books::kBookFieldCount; ++k) {
    if (name == books::DefaultFieldTable[k]) return k;
  }
  return -1;
}

// The header of a new book, as File New makes it.
books::BookHeader NewBookHeader() {
  books::BookHeader header;
  header.SetMagic("Q73");
  header.fontHeight = -11;
  header.pitchAndFamily = 18;
  header.SetFaceName("Arial");
  header.fields.SetDefaults();
  header.columnCount = books::kDefaultColumnCount;
  for (int position = 0; position < books::kDefaultColumnCount; ++position) {
    const int field = header.fields.FieldOfColumn(position + 1);
    header.columns[position].width = books::DefaultFieldLayout[field].width;
  }
  return header;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_sample_book CONTACTS.txt BOOK.ZQ\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<int> columns;
  std::string bytes(books::BookHeader::kSize, '\0');
  NewBookHeader().Write(reinterpret_cast<std::uint8_t*>(bytes.data()));
  auto buffer = books::NewRecordBuffer();
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> cells = SplitTabs(line);
    if (columns.empty()) {
      for (const std::string& name : cells) {
        columns.push_back(FieldNamed(name));
        if (columns.back() < 0 || columns.back() > 28) {
          std::cerr << argv[1] << ":" << lineNumber << ": no field named '" << name << "'\n";
          return 1;
        }
      }
      continue;
    }
    if (cells.size() > columns.size()) {
      std::cerr << argv[1] << ":" << lineNumber << ": more cells than fields\n";
      return 1;
    }
    books::ClearRecordBuffer(buffer.get());
    for (std::size_t i = 0; i < cells.size(); ++i)
      books::SetBufferField(buffer.get(), columns[i], cells[i]);
    // A fixed stamp keeps the file the same from build to build.
    books::SetBufferField(buffer.get(), 27, "12/01/25 - 09:00:00");
    std::string image(books::kRecordHeaderSize + books::RecordBufferLength(buffer.get()), '\0');
    books::PackRecord(buffer.get(), reinterpret_cast<std::uint8_t*>(image.data()));
    bytes += image;
  }
  std::string error;
  if (!platform::WriteFileAtomically(argv[2], bytes, &error)) {
    std::cerr << "cannot write " << argv[2] << ": " << error << "\n";
    return 1;
  }
  return 0;
}
