/*
 * Keeps the index columns and the codes of a book's field definitions consistent while single
 * edits are applied. Each edit checks its arguments before it writes anything, so a refused call
 * leaves the definitions as they were. Adding relies on the column walk to find the next free
 * number, and removing closes the gap that this walk would otherwise stop at.
 */
#include "config/FieldDefEdits.h"

#include <algorithm>
#include <cstring>

namespace config {

std::vector<int> IndexColumnFields(const books::BookFields& fields) {
  std::vector<int> columns;
  for (int c = 1; c <= books::kMaxColumns; ++c) {
    const int f = fields.FieldOfColumn(c);
    if (f < 0) break;
    columns.push_back(f);
  }
  return columns;
}

std::string FieldNameOf(std::string_view text) {
  text = text.substr(0, std::min(text.size(), books::kFieldNameSize - 1));
  const auto zero = text.find('\0');
  return std::string(zero == std::string_view::npos ? text : text.substr(0, zero));
}

bool RenameField(books::BookFields& fields, int f, std::string_view name) {
  if (f < 0 || f >= books::kBookFieldCount) return false;
  const std::string kept = FieldNameOf(name);
  // The cut form is compared, so a new name that differs only past the cut counts as unchanged.
  if (kept == fields.defs[f].name) return false;
  fields.defs[f].SetName(kept);
  return true;
}

bool SetFieldFormatRow(books::BookFields& fields, int f, int row) {
  if (f < 0 || f >= books::kBookFieldCount || row < 0 || row >= books::kFieldFormatCount) {
    return false;
  }
  if (!books::FieldTakesFormat(f, books::FieldFormatCode(row))) return false;
  // The format replaces the rest of the code; without the kept bits a column field would lose its
  // in-index mark.
  const std::uint32_t kept =
      fields.GetFieldCode(f) & (books::kFieldInIndex | books::kFieldReservedBit);
  fields.SetFieldCode(f, kept | books::FieldFormatCode(row));
  return true;
}

int AddIndexColumn(books::CBookFile& book, int f) {
  books::BookFields& fields = book.Fields();
  if (f < 0 || f >= books::kBookFieldCount) return -1;
  if (fields.defs[f].indexColumn != 0) return -1;
  const std::vector<int> columns = IndexColumnFields(fields);
  if (static_cast<int>(columns.size()) >= books::kMaxColumns) return -1;
  // With columns 1 to 3 taken, the position is 3 and the stored column number 4.
  const int position = static_cast<int>(columns.size());
  fields.defs[f].indexColumn = position + 1;
  fields.defs[f].flags |= books::kFieldInIndex;
  book.AddColumns(1);
  return position;
}

int RemoveIndexColumn(books::CBookFile& book, int f) {
  books::BookFields& fields = book.Fields();
  if (f < 0 || f >= books::kBookFieldCount) return -1;
  const int old = fields.defs[f].indexColumn;
  if (old == 0) return -1;
  fields.defs[f].indexColumn = 0;
  fields.defs[f].flags &= ~books::kFieldInIndex;
  // Removing column 2 of 4 turns 3 into 2 and 4 into 3, and returns 1.
  for (books::FieldDef& def : fields.defs) {
    if (def.indexColumn > old) --def.indexColumn;
  }
  book.AddColumns(-1);
  return old - 1;
}

}  // namespace config
