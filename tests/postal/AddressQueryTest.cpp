// Preparing a query from a book: role fields, then the record's address.
#include <gtest/gtest.h>

#include "postal/AddressQuery.h"

namespace {

using namespace postal;

// Follows an address from a book into a query in two steps. FindAddressRoles maps each role to a
// field index, or -1 if no field has a fitting code, and FillAddressFromRecord then reads the
// record through those indexes, so the roles must be found first.
TEST(AddressQueryTest, RolesOfTheDefaultBookAndOfABookWithoutAPostalField) {
  books::BookFields fields;
  fields.SetDefaults();
  PostalQuery query;
  FindAddressRoles(fields, query);
  EXPECT_TRUE(query.HasAllRoles());
  EXPECT_EQ(query.roleFields[kRoleCity], 8);
  EXPECT_EQ(query.roleFields[kRoleState], 9);
  EXPECT_EQ(query.roleFields[kRolePostalCode], 10);
  EXPECT_EQ(query.roleFields[kRoleCountry], 11);

  fields.SetFieldCode(10, books::kCodePostalCode6);
  FindAddressRoles(fields, query);
  EXPECT_EQ(query.roleFields[kRolePostalCode], 10) << "the (+6) format still counts";
  // The same query is used again, so the index 10 found earlier must be reset to -1 and not merely
  // left alone.
  fields.SetFieldCode(10, books::kCodeText);
  FindAddressRoles(fields, query);
  EXPECT_EQ(query.roleFields[kRolePostalCode], -1);
  EXPECT_FALSE(query.HasAllRoles());
}

TEST(AddressQueryTest, TheRecordsAddressGoesIntoTheQuery) {
  books::BookFields fields;
  fields.SetDefaults();
  books::RecordStore store(&fields);
  auto buffer = books::NewRecordBuffer();
  books::SetBufferField(buffer.get(), 8, "Springfield");
  books::SetBufferField(buffer.get(), 9, "IL");
  books::SetBufferField(buffer.get(), 10, " 62701-1234");
  books::SetBufferField(buffer.get(), 11, "USA");
  const books::RecordId id = store.AddRecord(buffer.get());
  ASSERT_NE(id, 0);

  PostalQuery query;
  FindAddressRoles(fields, query);
  ASSERT_TRUE(FillAddressFromRecord(store, id, query, true));
  EXPECT_EQ(query.recordId, id);
  EXPECT_EQ(query.City(), "Springfield");
  EXPECT_EQ(query.State(), "IL");
  EXPECT_EQ(query.Country(), "USA");
  // The number skips the leading blank and stops at the hyphen, while the postal text keeps both.
  EXPECT_EQ(query.postalNumber, 62701);
  EXPECT_EQ(query.PostalText(), " 62701-1234");
  // An id with no record behind it makes the call return false.
  EXPECT_FALSE(FillAddressFromRecord(store, id + 1000, query, false));
}

}  // namespace
