#pragma once
// Phone-book files for the tests: a "Q73" header with the default fields and
// columns, followed by packed records. Plain C++, so core and Qt tests and
// helper programs can all use it.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "books/BookHeader.h"

namespace test_books {

// A record as (field number, text) pairs.
using TestRecord = std::vector<std::pair<int, std::string>>;

// Changes a book's header before it is written (main rectangle, font, ...).
using HeaderAdjust = std::function<void(books::BookHeader&)>;

// "Q73" with the default fields, the default columns at their default widths
// and an 11-pixel Arial font.
books::BookHeader DefaultBookHeader();

// One record per last name (field 3, index column 1).
std::vector<TestRecord> LastNameRecords(const std::vector<std::string>& lastNames);

// The stored image of a record: its header (next id 0) and its data.
std::string RecordImage(const TestRecord& record);

// A book file's bytes: the header, then the records' images in order.
std::string BookBytes(const std::vector<TestRecord>& records, const HeaderAdjust& adjust = {});

// Writes bytes to path; false when the file cannot be written whole.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// Writes the book of BookBytes(records, adjust) to path.
bool WriteBook(const std::string& path, const std::vector<TestRecord>& records,
               const HeaderAdjust& adjust = {});

}  // namespace test_books
