// The field names, formats and index columns edits on a book's definitions.
#include "config/FieldDefEdits.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace config_test {
namespace {

class FieldDefEditsTest : public ::testing::Test {
 protected:
  // SetDefaults fills the field definitions, while the column count sits in the book's header, so
  // both are set here to start out in agreement.
  FieldDefEditsTest() {
    book.Fields().SetDefaults();
    book.Header().columnCount = books::kDefaultColumnCount;
  }
  books::BookFields& fields() { return book.Fields(); }
  // Each column field must carry the in-index bit, and nothing else may.
  void ExpectConsistent() {
    const std::vector<int> columns = config::IndexColumnFields(fields());
    EXPECT_EQ(static_cast<int>(columns.size()), book.Header().columnCount);
    for (int f = 0; f < books::kBookFieldCount; ++f) {
      const bool column = std::find(columns.begin(), columns.end(), f) != columns.end();
      // Membership is held twice, as a flag and as a column number, and both must agree with the
      // list. A field with one but not the other fails here.
      EXPECT_EQ((fields().defs[f].flags & books::kFieldInIndex) != 0, column) << f;
      EXPECT_EQ(fields().defs[f].indexColumn != 0, column) << f;
    }
  }
  books::CBookFile book;
};

TEST_F(FieldDefEditsTest, NamesKeepNineteenCharacters) {
  EXPECT_TRUE(config::RenameField(fields(), 5, "Employer"));
  EXPECT_EQ(fields().GetFieldName(5), "Employer");
  // The cut falls after the nineteenth character, which here is the space behind "longer", and
  // that space is kept.
  EXPECT_TRUE(config::RenameField(fields(), 5, "A name much longer than nineteen"));
  EXPECT_EQ(fields().GetFieldName(5), "A name much longer ");
  // Cut to nineteen characters this is the stored name again, so the result is false although the
  // argument differs.
  EXPECT_FALSE(config::RenameField(fields(), 5, "A name much longer than that"));  // unchanged
  EXPECT_FALSE(config::RenameField(fields(), 30, "x"));
}

TEST_F(FieldDefEditsTest, FormatChangeKeepsTheIndexAndReservedBits) {
  fields().defs[3].flags |= books::kFieldReservedBit;
  const int postalRow = books::FieldFormatRowOfCode(books::kCodePostalCode);
  ASSERT_TRUE(config::SetFieldFormatRow(fields(), 3, postalRow));
  // Field 3 is a default column, so its index bit was set beforehand. Exact equality also proves
  // that the old format code is gone.
  EXPECT_EQ(fields().GetFieldCode(3),
            books::kFieldInIndex | books::kFieldReservedBit | books::kCodePostalCode);
  EXPECT_EQ(fields().FieldFormatRow(3), postalRow);
  fields().defs[0].flags = 0x8000001F;  // a stray high bit is not kept
  ASSERT_TRUE(config::SetFieldFormatRow(fields(), 0, 0));
  EXPECT_EQ(fields().GetFieldCode(0), books::kCodeText);
  // Rows count from 0, so the row count itself is the first invalid row.
  EXPECT_FALSE(config::SetFieldFormatRow(fields(), 0, books::kFieldFormatCount));
}

TEST_F(FieldDefEditsTest, AddAppendsTheLastColumnOnce) {
  // The result is a position counted from 0, while indexColumn counts from 1: the eighth column
  // gives 7 here and 8 below.
  EXPECT_EQ(config::AddIndexColumn(book, 7), 7);
  EXPECT_EQ(fields().defs[7].indexColumn, 8);
  EXPECT_EQ(book.Header().columnCount, 8);
  EXPECT_EQ(config::AddIndexColumn(book, 7), -1);
  EXPECT_EQ(config::AddIndexColumn(book, 3), -1);
  EXPECT_EQ(book.Header().columnCount, 8);
  ExpectConsistent();
}

TEST_F(FieldDefEditsTest, RemoveCloseTheGap) {
  // Columns: 3 Last, 1 First, 5 Company, 24, 25, 26, 27.
  EXPECT_EQ(config::RemoveIndexColumn(book, 1), 1);
  // Field 5 moves up from column 3 to column 2, and the later columns follow.
  EXPECT_EQ(config::IndexColumnFields(fields()), (std::vector<int>{3, 5, 24, 25, 26, 27}));
  ExpectConsistent();
  EXPECT_EQ(config::RemoveIndexColumn(book, 1), -1);
  EXPECT_EQ(config::RemoveIndexColumn(book, 3), 0);
  EXPECT_EQ(fields().FieldOfColumn(1), 5);
  ExpectConsistent();
  // The column list is fetched once, before the first removal renumbers the rest.
  for (int f : config::IndexColumnFields(fields())) config::RemoveIndexColumn(book, f);
  EXPECT_EQ(fields().FieldOfColumn(1), -1);
  EXPECT_EQ(book.Header().columnCount, 0);
  EXPECT_EQ(config::AddIndexColumn(book, 10), 0);
  ExpectConsistent();
}

}  // namespace
}  // namespace config_test
