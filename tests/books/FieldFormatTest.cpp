/*
 * Pins down the table of field formats, the byte layout of a field definition and the searches
 * over a book's fields. The table is reached by row or by code, while BookFields holds one
 * definition per field and answers which field has a given code, role or column. A BookFields
 * starts without columns or stamp fields, so tests that need a new book's layout call SetDefaults
 * first. Failed searches give -1, and rows or fields outside the range give an empty or zero
 * answer.
 */
#include "books/FieldFormat.h"

#include <gtest/gtest.h>

#include "books/StoredRecord.h"

#include <cstring>

namespace books {
namespace {

TEST(FieldFormat, TableRows) {
  ASSERT_EQ(FieldFormatTable.size(), 41u);
  const struct {
    int row;
    const char* name;
    std::uint32_t code;
    int mask;
    const char* addressType;
  } rows[] = {
      {0, "Text", 0x01, 0, ""},
      {6, "City", 0x21, 0, ""},
      {10, "Voice + ext(4)", 0x03, 2, ""},
      {14, "Postal Code", 0x0A, 5, ""},
      {18, "Last Update", 0x12, 11, ""},
      {24, "Internet", 0x07, 0, "SMTP"},
      {30, "AT&T", 0x18, 0, "ATT"},
      {38, "X.500 Dir. Service", 0x20, 0, "X500"},
      {39, "RAS", 0x0D, 12, ""},
      {40, "URL", 0x29, 13, ""},
  };
  for (const auto& r : rows) {
    EXPECT_STREQ(FieldFormatName(r.row), r.name);
    EXPECT_EQ(FieldFormatCode(r.row), r.code) << r.row;
    EXPECT_EQ(FieldFormatTable[r.row].maskNumber, r.mask) << r.row;
    EXPECT_STREQ(FieldFormatTable[r.row].addressType, r.addressType);
  }
  // The 41 rows are numbered 0 to 40, so 41 is the first row past the end. It gives an empty name
  // instead of a read outside the table.
  EXPECT_STREQ(FieldFormatName(41), "");
  EXPECT_EQ(FieldFormatCode(-1), 0u);
  EXPECT_EQ(FieldFormatRowOfCode(0), -1);
}

TEST(FieldFormat, FieldDefReadsLittleEndianAndTerminatesTheName) {
  std::uint8_t bytes[kFieldDefSize];
  std::memset(bytes, 'A', sizeof bytes);  // a name of 20 letters, no terminator
  // Little-endian, the bytes 12 00 00 40 make 0x40000012. Code() drops the high bit and leaves
  // 0x12.
  bytes[0] = 0x12, bytes[1] = 0, bytes[2] = 0, bytes[3] = 0x40;
  bytes[4] = 7, bytes[5] = 0, bytes[6] = 0, bytes[7] = 0;
  const FieldDef def = FieldDef::Read(bytes);
  EXPECT_EQ(def.flags, 0x40000012u);
  EXPECT_EQ(def.Code(), 0x12u);
  EXPECT_EQ(def.indexColumn, 7);
  // The last of the 20 name bytes has to hold the terminator, so one letter is lost. Writing back
  // therefore matches the 8 bytes of numbers and 19 letters, and byte 27 becomes 0.
  EXPECT_EQ(std::strlen(def.name), 19u);

  std::uint8_t written[kFieldDefSize];
  def.Write(written);
  EXPECT_EQ(0, std::memcmp(written, bytes, 8 + 19));
  EXPECT_EQ(written[27], 0);
}

TEST(FieldFormat, DefaultFieldsOfANewBook) {
  BookFields fields;
  fields.SetDefaults();
  const struct {
    int field;
    const char* name;
    std::uint32_t flags;
    int column;
  } cases[] = {
      {0, "Titles", 0, 0},
      {1, "First", 0x40000022, 2},
      {3, "Last", 0x40000023, 1},
      {5, "Company", 0x40000024, 3},
      {10, "Postal Code", 0x0A, 0},
      {12, "Home", 0x02, 0},
      {17, "Beeper", 0x02, 0},
      {23, "Call Time", 0x10, 0},
      {24, "Last Call", 0x40000011, 4},
      {25, "Last EMail", 0x40000014, 5},
      {26, "Last Fax", 0x40000013, 6},
      {27, "Last Update", 0x40000012, 7},
      {29, "Links", 0, 0},
  };
  // In these rows the 0x40000000 bit goes together with a column number: field 27 has 0x40000012
  // and column 7, field 10 has 0x0A and column 0.
  for (const auto& c : cases) {
    EXPECT_EQ(fields.GetFieldName(c.field), c.name);
    EXPECT_EQ(fields.GetFieldCode(c.field), c.flags) << c.field;
    EXPECT_EQ(fields.defs[c.field].indexColumn, c.column) << c.field;
  }
  const int widths[] = {100, 100, 200, 150, 150, 150, 150};
  for (int column = 1; column <= kDefaultColumnCount; ++column) {
    // The layout is indexed by field and not by column, so the column is turned into its field
    // first: column 1 is field 3, with width 100.
    EXPECT_EQ(DefaultFieldLayout[fields.FieldOfColumn(column)].width, widths[column - 1]);
  }
  EXPECT_EQ(fields.FieldOfColumn(8), -1);
}

TEST(FieldFormat, Lookups) {
  BookFields fields;
  fields.SetDefaults();
  EXPECT_EQ(fields.FindLastUpdateField(), 27);
  EXPECT_EQ(fields.FindFieldByRole(kCodeCity), 8);
  EXPECT_EQ(fields.FieldMaskNumber(12), 1);
  EXPECT_EQ(fields.FieldMaskNumber(29), 0);
  EXPECT_EQ(fields.FieldMaskNumber(-1), 0);
  EXPECT_EQ(fields.FieldFormatRow(8), 6);
  EXPECT_EQ(fields.FieldFormatRow(0), -1);  // code 0 matches no row
  EXPECT_EQ(fields.GetFieldCode(30), 0u);

  std::string type = "unchanged";
  EXPECT_FALSE(fields.GetAddressType(0, &type));
  EXPECT_EQ(type, "unchanged");
  EXPECT_TRUE(fields.GetAddressType(20, &type));
  EXPECT_EQ(type, "SMTP");

  // A role on field 29 is found by role, not by code.
  fields.SetFieldCode(29, kCodeRas);
  EXPECT_EQ(fields.FindFieldByRole(kCodeRas), 29);
  EXPECT_EQ(fields.FindFieldByCode(kCodeRas), -1);
  fields.SetFieldCode(30, kCodeRas);  // outside: ignored

  // The in-index and reserved bits do not take part in matching.
  fields.SetFieldCode(4, kCodeLastUpdate | kFieldReservedBit);
  // Field 27 still has the same code from the defaults, so the answer 4 also shows that the lower
  // field number wins.
  EXPECT_EQ(fields.FindLastUpdateField(), 4);
}

TEST(FieldFormat, PostalCodeRoleOrder) {
  BookFields fields;
  EXPECT_EQ(fields.FindPostalCodeField(), -1);
  fields.SetFieldCode(3, kCodePostalCode6);
  // The order of the codes decides, not the order of the fields: field 9 displaces field 3, and
  // field 12 then displaces field 9, although both have higher numbers.
  EXPECT_EQ(fields.FindPostalCodeField(), 3);
  fields.SetFieldCode(9, kCodePostalCode4);
  EXPECT_EQ(fields.FindPostalCodeField(), 9);
  fields.SetFieldCode(12, kCodePostalCode);
  EXPECT_EQ(fields.FindPostalCodeField(), 12);
}

TEST(FieldFormat, TheNotesNeverTakeAStamp) {
  BookFields fields;
  fields.SetFieldCode(kNotesField, kCodeLastUpdate);
  EXPECT_EQ(fields.FindLastUpdateField(), -1);  // an older book: the notes stay
  fields.SetFieldCode(27, kCodeLastUpdate);
  EXPECT_EQ(fields.FindLastUpdateField(), 27);
  fields.SetFieldCode(kNotesField, kCodeLastCall);
  EXPECT_EQ(fields.FindStampField(kCodeLastCall), -1);  // a call is not logged over the notes
  fields.SetFieldCode(24, kCodeLastCall);
  EXPECT_EQ(fields.FindStampField(kCodeLastCall), 24);

  for (std::uint32_t code : {kCodeLastCall, kCodeLastUpdate, kCodeLastFax, kCodeLastEMail}) {
    EXPECT_FALSE(FieldTakesFormat(kNotesField, code)) << code;
    EXPECT_TRUE(FieldTakesFormat(27, code)) << code;
  }
  // Only the four stamp codes above are refused for the notes; an ordinary date and time format is
  // still accepted.
  EXPECT_TRUE(FieldTakesFormat(kNotesField, kCodeDateTime));
  EXPECT_TRUE(FieldTakesFormat(kNotesField, kCodeText));
}

TEST(FieldFormat, BookWithoutColumns) {
  BookFields fields;
  EXPECT_EQ(fields.FieldOfColumn(1), -1);
  EXPECT_EQ(fields.FindLastUpdateField(), -1);
}

}  // namespace
}  // namespace books
