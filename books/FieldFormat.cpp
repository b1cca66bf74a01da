/*
 * Holds the fixed format table and the default fields, and answers questions about a book's field
 * definitions. A definition's flags word yields a code, the code selects a row in
 * FieldFormatTable, and the row gives the input mask and the mail address type. The finders go the
 * other way, from a code or a column to a field number. They scan from field 0, so the lowest
 * match wins, and -1 means none.
 */
#include "books/FieldFormat.h"

#include <algorithm>
#include <cstring>

#include "books/StoredRecord.h"

namespace books {

FieldDef FieldDef::Read(const std::uint8_t* bytes) {
  FieldDef def;
  // The flags are taken as stored, so a code without a table row, or a date-stamp code on the
  // notes, can arrive here; the lookups below have to cope with both.
  def.flags = LoadU32(bytes);
  def.indexColumn = LoadI32(bytes + 4);
  std::memcpy(def.name, bytes + 8, kFieldNameSize);
  // The 20 name bytes may be full, so the last is given up for the terminator.
  def.name[kFieldNameSize - 1] = 0;
  return def;
}

void FieldDef::Write(std::uint8_t* bytes) const {
  StoreU32(bytes, flags);
  StoreI32(bytes + 4, indexColumn);
  std::memcpy(bytes + 8, name, kFieldNameSize);
}

void FieldDef::SetName(std::string_view text) {
  std::memset(name, 0, sizeof name);
  // Clearing the array first ends the name and removes the tail of a longer earlier one.
  if (!text.empty()) std::memcpy(name, text.data(), std::min(text.size(), kFieldNameSize - 1));
}

// Codes 0x01 to 0x29 appear once each but not in order: 0x22 is row 1 and 0x02 is row 9. A row
// number therefore can't be worked out from a code. A new format needs a code of its own and a
// larger kFieldFormatCount.
const std::array<FieldFormat, kFieldFormatCount> FieldFormatTable = {{
    {"Text", 0x01, 0, ""},
    {"First Name", 0x22, 0, ""},
    {"Last Name", 0x23, 0, ""},
    {"Company", 0x24, 0, ""},
    {"Occupation", 0x25, 0, ""},
    {"Address", 0x26, 0, ""},
    {"City", 0x21, 0, ""},
    {"State", 0x27, 0, ""},
    {"Country", 0x28, 0, ""},
    {"Voice", 0x02, 1, ""},
    {"Voice + ext(4)", 0x03, 2, ""},
    {"Voice + ext(5)", 0x04, 3, ""},
    {"Fax", 0x05, 1, ""},
    {"SSN", 0x09, 4, ""},
    {"Postal Code", 0x0A, 5, ""},
    {"Postal Code (+4)", 0x0B, 6, ""},
    {"Postal Code (+6)", 0x0C, 7, ""},
    {"Last Call", 0x11, 11, ""},
    {"Last Update", 0x12, 11, ""},
    {"Last Fax", 0x13, 11, ""},
    {"Last EMail", 0x14, 11, ""},
    {"Date", 0x0E, 9, ""},
    {"Time", 0x0F, 10, ""},
    {"Date Time", 0x10, 11, ""},
    {"Internet", 0x07, 0, "SMTP"},
    {"Compuserve", 0x06, 0, "COMPUSERVE"},
    {"MS Network", 0x08, 0, "MSN"},
    {"MS Exchange Server", 0x15, 0, "EX"},
    {"MS Mail Server", 0x16, 0, "MS"},
    {"3Com", 0x17, 0, "3COM"},
    {"AT&T", 0x18, 0, "ATT"},
    {"cc:Mail", 0x19, 0, "CCMAIL"},
    {"MCI Mail", 0x1A, 0, "MCI"},
    {"Novell MHS", 0x1B, 0, "MHS"},
    {"PROFS", 0x1C, 0, "PROFS"},
    {"SNA Dist. System", 0x1D, 0, "SNADS"},
    {"Telex", 0x1E, 0, "TELEX"},
    {"X.400 MHS", 0x1F, 0, "X400"},
    {"X.500 Dir. Service", 0x20, 0, "X500"},
    {"RAS", 0x0D, 12, ""},
    {"URL", 0x29, 13, ""},
}};

const char* FieldFormatName(int row) {
  return row >= 0 && row < kFieldFormatCount ? FieldFormatTable[row].name : "";
}

std::uint32_t FieldFormatCode(int row) {
  return row >= 0 && row < kFieldFormatCount ? FieldFormatTable[row].code : 0;
}

int FieldFormatRowOfCode(std::uint32_t code) {
  // The first match is the only one, because no two rows share a code. Code 0, a field without a
  // format, ends at -1.
  for (int row = 0; row < kFieldFormatCount; ++row) {
    if (FieldFormatTable[row].code == code) return row;
  }
  return -1;
}

const std::array<const char*, kBookFieldCount> DefaultFieldTable = {
    "Titles",    "First",      "Middle",   "Last",        "Degrees",     "Company",
    "Position",  "Address",    "City",     "State",       "Postal Code", "Country",
    "Home",      "Work",       "Work Fax", "Home Fax",    "Cellular",    "Beeper",
    "Data 1",    "Data 2",     "Internet", "EMail 2",     "Spouse",      "Call Time",
    "Last Call", "Last EMail", "Last Fax", "Last Update", "Notes",       "Links",
};

// Runs parallel to DefaultFieldTable, so an entry moved in one must move in the other. The index
// columns in use are 1 to 7, once each, in step with kDefaultColumnCount.
const std::array<DefaultField, kBookFieldCount> DefaultFieldLayout = {{
    {0x00, 0, 200}, {0x22, 2, 100}, {0x00, 0, 200}, {0x23, 1, 100}, {0x00, 0, 200}, {0x24, 3, 200},
    {0x25, 0, 200}, {0x26, 0, 200}, {0x21, 0, 200}, {0x27, 0, 200}, {0x0A, 0, 150}, {0x28, 0, 200},
    {0x02, 0, 150}, {0x02, 0, 150}, {0x02, 0, 150}, {0x02, 0, 150}, {0x02, 0, 150}, {0x02, 0, 150},
    {0x00, 0, 200}, {0x00, 0, 200}, {0x07, 0, 150}, {0x06, 0, 150}, {0x00, 0, 200}, {0x10, 0, 150},
    {0x11, 4, 150}, {0x14, 5, 150}, {0x13, 6, 150}, {0x12, 7, 150}, {0x00, 0, 200}, {0x00, 0, 200},
}};

void BookFields::SetDefaults() {
  for (int i = 0; i < kBookFieldCount; ++i) {
    FieldDef& def = defs[i];
    def = FieldDef{};
    const DefaultField& layout = DefaultFieldLayout[i];
    // The in-index bit follows from the column number. Field 1 has code 0x22 and column 2, so its
    // flags become 0x40000022. The widths aren't applied here, as BookFields has no place for
    // them.
    def.flags = layout.code | (layout.indexColumn != 0 ? kFieldInIndex : 0);
    def.indexColumn = layout.indexColumn;
    def.SetName(DefaultFieldTable[i]);
  }
}

int BookFields::FindFieldByRole(std::uint32_t code) const {
  for (int i = 0; i < kBookFieldCount; ++i) {
    // Code() masks off the in-index and reserved bits, so 0x40000022 matches 0x22. Asking for code
    // 0 finds the first field that has no format.
    if (defs[i].Code() == code) return i;
  }
  return -1;
}

int BookFields::FindFieldByCode(std::uint32_t code) const {
  // Leaves out the last field, the links, which FindFieldByRole includes.
  for (int i = 0; i < kBookFieldCount - 1; ++i) {
    if (defs[i].Code() == code) return i;
  }
  return -1;
}

int BookFields::FindStampField(std::uint32_t code) const {
  for (int i = 0; i < kShortFieldCount; ++i) {
    if (defs[i].Code() == code) return i;
  }
  return -1;
}

bool IsDateStampCode(std::uint32_t code) {
  // The plain date-time format isn't among these, although it shares their input mask 11.
  return code == kCodeLastCall || code == kCodeLastUpdate || code == kCodeLastFax ||
         code == kCodeLastEMail;
}

bool FieldTakesFormat(int f, std::uint32_t code) {
  return f != kNotesField || !IsDateStampCode(code);
}

int BookFields::FindPostalCodeField() const {
  // The role decides before the position: with code 0B in field 3 and 0A in field 10, the result
  // is 10.
  for (std::uint32_t code : kPostalCodeRoles) {
    const int field = FindFieldByRole(code);
    if (field >= 0) return field;
  }
  return -1;
}

int BookFields::FieldOfColumn(int column) const {
  for (int i = 0; i < kBookFieldCount; ++i) {
    // Columns count from 1. Column 0 would match the first field that is not in the index. With
    // the default fields, column 1 gives field 3.
    if (defs[i].indexColumn == column) return i;
  }
  return -1;
}

std::uint32_t BookFields::GetFieldCode(int field) const {
  // Returns the whole flags word, in-index and reserved bits included, so it can't be compared
  // with a format code directly.
  return field >= 0 && field < kBookFieldCount ? defs[field].flags : 0;
}

void BookFields::SetFieldCode(int field, std::uint32_t flags) {
  // Replaces the whole word: a caller changing just the format must carry over the other bits. A
  // field out of range is ignored.
  if (field >= 0 && field < kBookFieldCount) defs[field].flags = flags;
}

int BookFields::FieldFormatRow(int field) const {
  // Out of range and without a known format both give -1, so callers need a single test.
  if (field < 0 || field >= kBookFieldCount) return -1;
  return FieldFormatRowOfCode(defs[field].Code());
}

int BookFields::FieldMaskNumber(int field) const {
  // The links field has no mask, whatever its code says.
  if (field < 0 || field > kNotesField) return 0;
  const int row = FieldFormatRow(field);
  return row < 0 ? 0 : FieldFormatTable[row].maskNumber;
}

bool BookFields::GetAddressType(int field, std::string* destination) const {
  const int row = FieldFormatRow(field);
  // On false the destination keeps its old text. True with an empty string means a known format
  // that is no mail address, such as "City".
  if (row < 0) return false;
  *destination = FieldFormatTable[row].addressType;
  return true;
}

std::string BookFields::GetFieldName(int field) const {
  if (field < 0 || field >= kBookFieldCount) return {};
  return std::string(defs[field].name, strnlen(defs[field].name, kFieldNameSize));
}

}  // namespace books
