#pragma once
// The edits of the field names and formats page and the index columns page
// on a book's thirty field definitions. Columns stay numbered 1..n without
// gaps, every column field carries the in-index bit, and the book's column
// count follows the columns.

#include <string>
#include <string_view>
#include <vector>

#include "books/BookFile.h"

namespace config {

// The fields of columns 1, 2, ... in column order, up to the first column
// without a field.
std::vector<int> IndexColumnFields(const books::BookFields& fields);

// The name as a field keeps it: up to 19 characters, up to a zero byte.
std::string FieldNameOf(std::string_view text);

// Renames field f; false when f is outside 0-29 or the name is unchanged.
bool RenameField(books::BookFields& fields, int f, std::string_view name);

// Gives field f the format of a row of the format table, keeping the
// in-index bit and bit 0x20000000; false when f or the row is out of range
// or the field may not take that format (FieldTakesFormat).
bool SetFieldFormatRow(books::BookFields& fields, int f, int row);

// Makes f the last column: its 0-based position, or -1 when f already is a
// column (or is out of range, or every column is taken).
int AddIndexColumn(books::CBookFile& book, int f);

// Takes f out of the columns; the columns after it move up one. Its former
// 0-based position, or -1 when f is not a column.
int RemoveIndexColumn(books::CBookFile& book, int f);

}  // namespace config
