// Address matching over a table of cases, and the rule that adds an address.
#include "tests/postal/PostalTestSupport.h"

namespace postal_test {
namespace {

// Runs address matching and adding against a small table built in memory, then checks the text and
// number rules of the query itself. A query carries country, state, city and number in, and
// MatchAddress writes the country and state indexes and the trimmed texts back into it. AddAddress
// returns the result that held before the addition, so a second match shows whether the entry was
// stored. Message boxes go to a recorder, which lets the tests check both the texts and their
// absence.
PostalTable MatchTable() {
  PostalTable table;
  table.countries.push_back(MakeCountry("Ghost", 0, {MakeState("Alabama", "AL", {{100, "A"}})}));
  table.countries.push_back(
      MakeCountry("Freedonia", 1,
                  {MakeState("Alabama", "AL", {{100, "A"}, {200, "B"}, {300, "A"}}),
                   MakeState("Empty", "EM")}));
  return table;
}

// Each test gets a freshly loaded database, so cities added by one test do not alter the counts in
// another.
class AddressMatchTest : public PostalTest {
 protected:
  void SetUp() override {
    PostalTest::SetUp();
    Load(database, MatchTable());
  }
  static PostalQuery Query(const char* country, const char* state, const char* city, int number) {
    PostalQuery query;
    query.SetCountry(country);
    query.SetState(state);
    query.SetCity(city);
    query.postalNumber = number;
    return query;
  }
  CPostalDatabase database;
};

TEST_F(AddressMatchTest, EveryResultFromItsCase) {
  struct Case {
    const char *country, *state, *city;
    int number;
    int result, countryIndex, stateIndex;
  };
  // The codes of Alabama are 100, 200 and 300. Number 150 falls between two of them, so only city
  // A is known; C with 200 finds the code under B but no city of that name. Ghost holds the same
  // state and city as Freedonia, so its failure comes from being entry 0.
  const Case cases[] = {
      {"Freedonia", "Alabama", "A", 100, kMatch, 1, 0},
      {"Freedonia", "Alabama", "A", 300, kMatch, 1, 0},
      {"Freedonia", "Alabama", "A", 200, kMatch, 1, 0},  // the walk reaches B's code
      {"freedonia", "al", "a   ", 100, kMatch, 1, 0},    // case, abbreviation, trailing blanks
      {"Freedonia", "Alabama  ", "A", 100, kMatch, 1, 0},
      {"Freedonia", "Alabama", "A", 150, kMatchCityOnly, 1, 0},
      {"Freedonia", "Alabama", "A", 400, kMatchCityOnly, 1, 0},  // past the last city
      {"Freedonia", "Alabama", "C", 200, kMatchCodeOnly, 1, 0},
      {"Freedonia", "Alabama", "C", 250, kMatchNeitherCityNorCode, 1, 0},
      {"Freedonia", "Empty", "A", 100, kMatchNeitherCityNorCode, 1, 1},
      {"Freedonia", " ", "A", 100, kMatchNoState, 1, -1},       // one blank stays one blank
      {"Freedonia", "Alab", "A", 100, kMatchNoState, 1, -1},    // no prefix rule here
      {"Ghost", "Alabama", "A", 100, kMatchNoCountry, -1, 99},  // entry 0 is never matched
      {"Nowhere", "Alabama", "A", 100, kMatchNoCountry, -1, 99},
  };
  for (const Case& c : cases) {
    PostalQuery query = Query(c.country, c.state, c.city, c.number);
    // The marker 99 shows whether the match wrote the state index: it survives when the country is
    // not found, while a missing state sets -1.
    query.stateIndex = 99;
    EXPECT_EQ(database.MatchAddress(query), c.result)
        << c.country << "/" << c.state << "/" << c.city << "/" << c.number;
    EXPECT_EQ(query.countryIndex, c.countryIndex) << c.country << "/" << c.state;
    EXPECT_EQ(query.stateIndex, c.stateIndex) << c.country << "/" << c.state;
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(AddressMatchTest, TrailingBlanksAreCutFromTheQuery) {
  PostalQuery query = Query("Freedonia", "Alabama   ", "A  ", 100);
  database.MatchAddress(query);
  EXPECT_EQ(query.State(), "Alabama");
  EXPECT_EQ(query.City(), "A");
  // A text of one blank is not cut down to an empty one, unlike the trailing blanks after a word.
  query.SetState(" ");
  database.MatchAddress(query);
  EXPECT_EQ(query.State(), " ");
}

// Does without the fixture because the database has to stay unloaded, and so installs its own
// message recorder.
TEST(AddressMatchEmptyTest, AnEmptyDatabaseFailsWithItsMessage) {
  platform::RecordingMessageBoxService boxes;
  platform::SetMessageBoxService(&boxes);
  CPostalDatabase database;
  PostalQuery query;
  query.SetCountry("Freedonia");
  EXPECT_EQ(database.MatchAddress(query), kMatchFailed);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text,
            "Error matching postal fields. Check\nand make sure the 'postal.codes' file\nis in the "
            "data directory, and is valid...");
  EXPECT_EQ(database.AddAddress(query, 0), kMatchFailed);
  // The recorder is a local object, so the service pointer must be withdrawn before it goes out of
  // scope.
  platform::SetMessageBoxService(nullptr);
}

TEST_F(AddressMatchTest, AddingCreatesTheCityOrTheStateAndCityAndThenMatches) {
  struct Case {
    const char* city;
    int number, result;
  };
  for (const Case& c : {Case{"C", 200, kMatchCodeOnly}, Case{"A", 150, kMatchCityOnly},
                        Case{"D", 250, kMatchNeitherCityNorCode}}) {
    PostalQuery query = Query("Freedonia", "Alabama", c.city, c.number);
    EXPECT_EQ(database.AddAddress(query, 0), c.result) << c.city;
    EXPECT_EQ(database.MatchAddress(query), kMatch) << c.city;
  }
  // Three cities from the table plus one for each case: a new row is added even where the city or
  // the code was already known.
  EXPECT_EQ(database.GetCityCount(1, 0), 6);
  PostalQuery newState = Query("Freedonia", "new state", "new city", 42);
  EXPECT_EQ(database.AddAddress(newState, 0), kMatchNoState);
  std::string name, abbreviation;
  // The new state comes after Alabama (0) and Empty (1), gets capitalised words and has no
  // abbreviation.
  ASSERT_TRUE(database.GetStateText(1, 2, name, abbreviation));
  EXPECT_EQ(name, "New State");
  EXPECT_EQ(abbreviation, "");
  EXPECT_EQ(database.MatchAddress(newState), kMatch);
  EXPECT_EQ(database.AddAddress(newState, 0), kMatch) << "already there: nothing added";
  EXPECT_EQ(database.GetCityCount(1, 2), 1);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
}

// A country is never created by adding: the call reports it in a box owned by the window handle
// passed in, and leaves the database unmodified.
TEST_F(AddressMatchTest, AddingToAMissingCountryIsRefused) {
  PostalQuery query = Query("Atlantis", "Alabama", "A", 7);
  EXPECT_EQ(database.AddAddress(query, 1234), kMatchNoCountry);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "Missing country, cannot add.");
  EXPECT_EQ(boxes.Last()->owner, 1234u);
  EXPECT_FALSE(database.IsModified());
}

TEST(PostalQueryTest, LeadingPostalNumber) {
  struct Case {
    const char* text;
    std::int32_t number;
  };
  // Leading blanks and a sign are accepted, reading stops at the first other character, and text
  // without digits gives 0. Values beyond 32 bits are clamped to the nearest limit instead of
  // wrapping round.
  const Case cases[] = {{"12345-6789", 12345},
                        {"  -12ab", -12},
                        {"+7", 7},
                        {"abc", 0},
                        {"", 0},
                        {"99999999999", 2147483647},
                        {"-99999999999", -2147483647 - 1},
                        {"00501", 501}};
  for (const Case& c : cases) EXPECT_EQ(LeadingPostalNumber(c.text), c.number) << c.text;
}

TEST(PostalQueryTest, TextsAreCutToTheirFields) {
  PostalQuery query;
  query.SetCity(std::string(100, 'c'));
  query.SetPostalText(std::string(30, '9'));
  EXPECT_EQ(query.City().size(), 69u);
  EXPECT_EQ(query.PostalText().size(), 20u);
  EXPECT_FALSE(query.HasAllRoles());
  // Field 0 counts as a role that is present, so a test for non-zero would be wrong here.
  query.roleFields = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_TRUE(query.HasAllRoles());
}

}  // namespace
}  // namespace postal_test
