// The database shipped with the program has the shape the program relies on.
#include <cstdlib>

#include "tests/postal/PostalTestSupport.h"

namespace postal_test {
namespace {

class ShippedDatabaseTest : public PostalTest {
 protected:
  void SetUp() override {
    PostalTest::SetUp();
    const char* source = std::getenv("CORVELLA_SOURCE_DIR");
    // Without this check a missing variable would hand a null pointer to std::string. A failed
    // ASSERT in SetUp also keeps the test body from running.
    ASSERT_NE(source, nullptr);
    const std::string path = std::string(source) + "/resources/data/Postal.Codes";
    ASSERT_TRUE(database.Open(path));
    // The load state is read only after this wait, so the tests never query entries that are still
    // loading.
    database.WaitForLoad();
    ASSERT_EQ(database.GetLoadState(), PostalLoadState::Loaded);
  }
  CPostalDatabase database;
};

TEST_F(ShippedDatabaseTest, HasThePlaceholderUsaAt204AndAtMost217Entries) {
  EXPECT_LE(database.GetCountryCount(), 217);
  EXPECT_EQ(database.GetCountryName(204), "USA");
  EXPECT_EQ(database.FindCountry("usa"), 204);
  EXPECT_EQ(database.GetCountryCode("USA"), 1);
  EXPECT_EQ(database.GetCountryCode("Germany"), 49);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ShippedDatabaseTest, MatchesRealAddressesAndZones) {
  PostalQuery query;
  query.SetCountry("USA");
  query.SetState("NY");
  query.SetCity("Holtsville");
  // The number comes from text because a C++ literal 00501 would be octal, that is 321.
  query.postalNumber = LeadingPostalNumber("00501");
  EXPECT_EQ(database.MatchAddress(query), kMatch);
  EXPECT_EQ(query.countryIndex, 204);

  // The same query is used again: the country stays set, and the state is now its full name
  // instead of two letters.
  query.SetState("California");
  query.SetCity("Beverly Hills");
  query.postalNumber = 90210;
  EXPECT_EQ(database.MatchAddress(query), kMatch);

  // New York (212) to San Francisco (415): three hours back.
  EXPECT_EQ(database.GetZoneDifference("USA", 1, 212, 415), -3);
  EXPECT_EQ(database.GetZoneDifference("Germany", 49, 30, 89), 0);

  // Entry 0 is never matched.
  query.SetCountry(database.GetCountryName(0));
  // State, city and number still hold the Beverly Hills values that matched above, so only the
  // country can cause this result.
  EXPECT_EQ(database.MatchAddress(query), kMatchNoCountry);
}

}  // namespace
}  // namespace postal_test
