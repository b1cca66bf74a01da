// Editing operations and lookups, with their result codes and invariants.
#include "tests/postal/PostalTestSupport.h"

namespace postal_test {
namespace {

// Edits, searches and lists a small postal table through CPostalDatabase and checks what the calls
// return and leave behind. SmallTable builds the data, and the main fixture writes it to a file
// and loads it afresh for each of its tests. Countries, states and cities are addressed by
// zero-based index, so the order in which the table is built matters. Results are read back
// through the database's getters, while the recorder in the base fixture shows which errors were
// reported. Codes turns one state's displayed codes into numbers, so that a whole city order can
// be compared at once.
std::vector<std::uint32_t> Codes(const CPostalDatabase& database, int country, int state) {
  std::vector<std::uint32_t> codes;
  for (const PostalCityRow& row : database.GetCityRows(country, state)) {
    // stoul reads base ten by default, so leading zeros do no harm: "00200" gives 200.
    codes.push_back(static_cast<std::uint32_t>(std::stoul(row.code)));
  }
  return codes;
}

// 0 entry 0; 1 a country with only the placeholder state and a one-zone
// table; 2 a country with zones by area code and three states; 3 a country
// stored without a state array; 4 a country whose placeholder is followed by
// a real state.
PostalTable SmallTable() {
  PostalTable table;
  table.countries.push_back(MakeCountry("Placeholder", 0, {}));
  // Area code -1 marks a zone that covers the whole country, here with an offset of 3.
  table.countries.push_back(MakeCountry("Utopia", 99, {MakeState(kNoStates, "")}, {{-1, 3}}));
  table.countries.push_back(
      MakeCountry("Freedonia", 1,
                  {MakeState("Alabama", "AL", {{100, "Alpha"}, {200, "Beta"}}),
                   MakeState("Alaska", "AK"), MakeState("Arizona", "AZ")},
                  {{212, -5}, {415, -8}}));
  table.countries.push_back(MakeCountry("NoArray", 7, {}));
  table.countries.push_back(
      MakeCountry("Sylvania", 1, {MakeState(kNoStates, ""), MakeState("Real", "RL")}));
  return table;
}

class PostalEditingTest : public PostalTest {
 protected:
  void SetUp() override {
    // The base fixture goes first because it installs the message-box recorder, which must be in
    // place before Load can raise a box.
    PostalTest::SetUp();
    Load(database, SmallTable());
  }
  // Being a member of the derived class, it is destroyed before the scratch folder and the
  // recorder in the base.
  CPostalDatabase database;
};

TEST_F(PostalEditingTest, CitiesAreAddedInAscendingCodeOrderAnEqualCodeFirst) {
  EXPECT_EQ(database.AddCity(2, 1, 300, "three"), 0);
  // The return value is the index where the city landed: 100 goes in front of 300, so it is 0, and
  // the first 200 then lands between them at 1.
  EXPECT_EQ(database.AddCity(2, 1, 100, "one"), 0);
  EXPECT_EQ(database.AddCity(2, 1, 200, "two"), 1);
  // An equal code is inserted before the one already there, so this city takes index 1 and pushes
  // "Two" to 2.
  EXPECT_EQ(database.AddCity(2, 1, 200, "second two"), 1);
  EXPECT_EQ(Codes(database, 2, 1), (std::vector<std::uint32_t>{100, 200, 200, 300}));
  std::string name, code;
  ASSERT_TRUE(database.GetCityText(2, 1, 1, name, code));
  EXPECT_EQ(name, "Second Two");
  EXPECT_EQ(code, "00200");
  EXPECT_TRUE(database.IsModified());
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PostalEditingTest, UpdatingACityKeepsItsPlaceAndProperCasesItsName) {
  // UpdateCity returns 1 for success, not an index. The list is not sorted again, so 400 stays in
  // front of 200.
  EXPECT_EQ(database.UpdateCity(2, 0, 0, 400, "nEW alpha"), 1);
  EXPECT_EQ(Codes(database, 2, 0), (std::vector<std::uint32_t>{400, 200}));
  std::string name, code;
  ASSERT_TRUE(database.GetCityText(2, 0, 0, name, code));
  EXPECT_EQ(name, "New Alpha");
}

TEST_F(PostalEditingTest, DeletingTheLastCityLeavesNoneAndAddingCreatesThemAgain) {
  EXPECT_TRUE(database.DeleteCity(2, 0, 0));
  // Index 0 again: after the first deletion Beta has moved down into it.
  EXPECT_TRUE(database.DeleteCity(2, 0, 0));
  EXPECT_EQ(database.GetCityCount(2, 0), 0);
  EXPECT_EQ(database.AddCity(2, 0, 5, "Again"), 0);
  EXPECT_EQ(database.GetCityCount(2, 0), 1);
}

TEST_F(PostalEditingTest, DeletingTheOnlyStateLeavesThePlaceholderWhichTheNextAddReuses) {
  // The placeholder state can hold cities like any other, which lets the test follow one through
  // the rename, the deletion and the reuse.
  ASSERT_EQ(database.AddCity(1, 0, 10, "Keep"), 0);
  EXPECT_EQ(database.UpdateState(1, 0, "Only", "ON"), 1);
  // Deleting a country's only state resets the slot's name and abbreviation but keeps the slot and
  // its city, so state index 0 stays valid.
  EXPECT_TRUE(database.DeleteState(1, 0));
  std::string name, abbreviation;
  ASSERT_TRUE(database.GetStateText(1, 0, name, abbreviation));
  EXPECT_EQ(name, "No States");
  EXPECT_EQ(abbreviation, "");
  EXPECT_EQ(database.GetCityCount(1, 0), 1);

  // Result 0 shows that the placeholder slot was renamed; an appended state would have returned 1.
  EXPECT_EQ(database.AddState(1, "new land", "NL"), 0);
  ASSERT_TRUE(database.GetStateText(1, 0, name, abbreviation));
  EXPECT_EQ(name, "New Land");
  EXPECT_EQ(abbreviation, "NL");
  EXPECT_EQ(database.GetCityCount(1, 0), 1) << "the slot keeps its cities";
}

TEST_F(PostalEditingTest, ThePlaceholderIsReusedOnlyWhenItIsTheOnlyState) {
  // Sylvania holds "No States" and then "Real": a new state goes after them
  // and "Real" stays.
  EXPECT_EQ(database.AddState(4, "Third", "TH"), 2);
  std::string name, abbreviation;
  ASSERT_TRUE(database.GetStateText(4, 1, name, abbreviation));
  EXPECT_EQ(name, "Real");
  EXPECT_EQ(abbreviation, "RL");
}

TEST_F(PostalEditingTest, DeletingOneOfSeveralStatesMovesTheOthersDown) {
  EXPECT_TRUE(database.DeleteState(2, 0));
  std::string name, abbreviation;
  ASSERT_TRUE(database.GetStateText(2, 0, name, abbreviation));
  EXPECT_EQ(name, "Alaska");
  EXPECT_FALSE(database.GetStateText(2, 2, name, abbreviation));
  // Arizona moved from 2 to 1. FindState answers 0 when nothing matches, so a 1 proves a real
  // match.
  EXPECT_EQ(database.FindState(2, "AZ"), 1);
}

TEST_F(PostalEditingTest, StateNamesAndAbbreviationsAreCutToTheirFields) {
  const std::string longName(35, 'm');
  // The name field has 30 bytes and the abbreviation field 4, each including its terminator. That
  // leaves 29 and 3 characters: 35 letters are cut to 29 and "ABCD" to "ABC".
  const int added = database.AddState(2, longName, "ABCD");
  ASSERT_EQ(added, 3);
  std::string name, abbreviation;
  ASSERT_TRUE(database.GetStateText(2, added, name, abbreviation));
  EXPECT_EQ(name, "M" + std::string(28, 'm'));
  EXPECT_EQ(abbreviation, "ABC");

  // An update must apply the same cuts as an add.
  EXPECT_EQ(database.UpdateState(2, added, std::string(40, 'z'), "WXYZ"), 1);
  ASSERT_TRUE(database.GetStateText(2, added, name, abbreviation));
  EXPECT_EQ(name.size(), 29u);
  EXPECT_EQ(abbreviation, "WXY");
}

TEST_F(PostalEditingTest, EditsThatNameNothingFailWithTheirMessageAndChangeNothing) {
  struct Case {
    const char* message;
    // Returns true when the edit reported failure, which is -1 for adding and updating and false
    // for deleting.
    std::function<bool(CPostalDatabase&)> failed;
  };
  // The indices lie just outside the table or far from it. State 0 of country 2 has cities 0 and
  // 1, so city 2 is the first missing one; its state 1 has no cities; its states end at 2; country
  // 3 has no states at all.
  const Case cases[] = {
      {"Error adding city to database.", [](auto& d) { return d.AddCity(2, 9, 1, "x") == -1; }},
      {"Error adding city to database.", [](auto& d) { return d.AddCity(99, 0, 1, "x") == -1; }},
      {"Error deleting city from database.", [](auto& d) { return !d.DeleteCity(2, 0, 2); }},
      {"Error updating city in database.",
       [](auto& d) { return d.UpdateCity(2, 1, 0, 1, "x") == -1; }},
      {"Error adding state to database.", [](auto& d) { return d.AddState(3, "x", "x") == -1; }},
      {"Error adding state to database.", [](auto& d) { return d.AddState(-1, "x", "x") == -1; }},
      {"Error deleting state from database.", [](auto& d) { return !d.DeleteState(3, 0); }},
      {"Error updateing state in database.",
       [](auto& d) { return d.UpdateState(2, 3, "x", "x") == -1; }},
  };
  for (const Case& c : cases) {
    // Clearing here makes the count below belong to this case alone.
    boxes.Clear();
    EXPECT_TRUE(c.failed(database)) << c.message;
    ASSERT_EQ(boxes.Count(), 1u) << c.message;
    EXPECT_EQ(boxes.Last()->text, c.message);
    EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
    EXPECT_EQ(boxes.Last()->caption, "Corvella");
  }
  EXPECT_FALSE(database.IsModified());
  EXPECT_EQ(database.GetCityCount(2, 0), 2);
}

TEST_F(PostalEditingTest, LookupsOfCountriesByNameAndDialingCode) {
  EXPECT_EQ(database.FindCountry("fREEDONIA"), 2);
  EXPECT_EQ(database.FindCountry("Placeholder"), 0);
  // No match gives 0, the same answer as for entry 0 itself, so a caller cannot tell the two
  // apart.
  EXPECT_EQ(database.FindCountry("Atlantis"), 0);
  // Unlike FindCountry, this lookup is case-sensitive: the wrong case gives 0, the exact name
  // gives dialing code 1.
  EXPECT_EQ(database.GetCountryCode("fREEDONIA"), 0);
  EXPECT_EQ(database.GetCountryCode("Freedonia"), 1);
  EXPECT_EQ(database.GetCountryName(4), "Sylvania");
}

TEST_F(PostalEditingTest, ZoneDifferences) {
  // The first area code is looked up in the country given by name, the second in the country given
  // by dialing code. The result is second minus first: -8 - (-5) = -3.
  EXPECT_EQ(database.GetZoneDifference("Freedonia", 1, 212, 415), -3);
  EXPECT_EQ(database.GetZoneDifference("", 1, 415, 212), 3);
  // Utopia's single zone answers for every area code.
  EXPECT_EQ(database.GetZoneDifference("Utopia", 1, 12345, 415), -11);
  EXPECT_EQ(database.GetZoneDifference("Utopia", 99, 1, 2), 0);
  // An unknown area code, an unknown dialing code or a country without zones gives 0, the same
  // result as two equal offsets.
  EXPECT_EQ(database.GetZoneDifference("Freedonia", 1, 999, 415), 0);
  EXPECT_EQ(database.GetZoneDifference("Freedonia", 55, 212, 415), 0);
  EXPECT_EQ(database.GetZoneDifference("NoArray", 1, 212, 415), 0);
}

TEST_F(PostalEditingTest, FindStateByNameAbbreviationAndLeadingCharacters) {
  EXPECT_EQ(database.FindState(2, "aLASKA"), 1);
  EXPECT_EQ(database.FindState(2, "az"), 2);
  EXPECT_EQ(database.FindState(2, "Arizx"), 2) << "first four characters";
  EXPECT_EQ(database.FindState(2, "Alasx"), 1);
  // "Arie" does not match "Ariz", so the search falls back to two characters and "Ar" finds
  // Arizona.
  EXPECT_EQ(database.FindState(2, "Ariel"), 2) << "first two characters";
  // Index 0 is both Alabama, which shares "Al", and the answer for no match, so this line cannot
  // tell which of them applied.
  EXPECT_EQ(database.FindState(2, "Alx"), 0);
  EXPECT_EQ(database.FindState(2, "Zzz"), 0);
  EXPECT_EQ(database.FindState(99, "Alaska"), 0);
}

TEST_F(PostalEditingTest, FindQueryStateFallsBackToTheStateHoldingTheCityOrCode) {
  PostalQuery query;
  query.countryIndex = 2;
  query.SetState("Nowhere");
  query.SetCity("beta");
  // -1 is no valid index, so a 0 afterwards must have been written by the call.
  query.stateIndex = -1;
  database.FindQueryState(query);
  EXPECT_EQ(query.stateIndex, 0);
  EXPECT_EQ(query.State(), "Alabama");

  // The state text has to be set again because the previous call replaced it with "Alabama".
  query.SetState("Nowhere");
  query.SetCity("Unknown");
  query.postalNumber = 100;
  query.stateIndex = -1;
  database.FindQueryState(query);
  EXPECT_EQ(query.stateIndex, 0) << "found by postal code";

  query.SetState("AK");
  // Country 2 has no state 7, so any write to the index would show.
  query.stateIndex = 7;
  database.FindQueryState(query);
  EXPECT_EQ(query.stateIndex, 7) << "a state the text names leaves the query as it was";
}

TEST_F(PostalEditingTest, FindStateAnywhereSkipsEntryZeroAndHasNoPrefixRule) {
  PostalQuery query;
  query.SetState("rl");
  EXPECT_EQ(database.FindStateAnywhere(query), 1);
  EXPECT_EQ(query.countryIndex, 4);
  EXPECT_EQ(query.stateIndex, 1);
  // FindState would accept this text, since "Ariz" matches Arizona. Here nothing matches: the
  // result is 5, equal to this table's number of countries, and the country index becomes 0.
  query.SetState("Arizo");
  EXPECT_EQ(database.FindStateAnywhere(query), 5);
  EXPECT_EQ(query.countryIndex, 0);
}

TEST_F(PostalEditingTest, CountryListsAndTree) {
  EXPECT_EQ(database.GetCountryListNames().size(), 5u);
  EXPECT_EQ(database.GetAllCountryNames()[0], "Placeholder");

  PostalTree tree = database.GetCountryTree(2, 1);
  ASSERT_EQ(tree.countries.size(), 4u) << "entry 0 is left out";
  EXPECT_EQ(tree.countries[1].country.name, "Freedonia");
  // Item data holds the country index plus one in the low 16 bits and the state index plus one
  // above them. Country 2 with state 1 gives 3 and 2, or 0x00020003. The added one keeps 0 free
  // for no selection.
  EXPECT_EQ(tree.countries[1].country.itemData, 3u);
  EXPECT_EQ(tree.countries[1].states[1].itemData, 3u | (2u << 16));
  EXPECT_EQ(tree.selectedItemData, MakeStateItemData(2, 1));
  // A missing state falls back to selecting its country; entry 0 or a missing country selects
  // nothing.
  EXPECT_EQ(database.GetCountryTree(2, 7).selectedItemData, MakeCountryItemData(2));
  EXPECT_EQ(database.GetCountryTree(0, 0).selectedItemData, 0u);
  EXPECT_EQ(database.GetCountryTree(50, 0).selectedItemData, 0u);
}

TEST_F(PostalEditingTest, CityRowsAndTheRowToSelect) {
  EXPECT_TRUE(database.GetCityRows(0, 0).empty());
  // A second Alpha, so that a name alone does not settle which row is meant.
  ASSERT_EQ(database.AddCity(2, 0, 300, "Alpha"), 2);
  const auto rows = database.GetCityRows(2, 0);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].itemData, MakeCityItemData(0, 2));
  EXPECT_EQ(rows[0].code, "00100");

  // -2 is none of the expected results, so a call that left the variable alone would show.
  int selected = -2;
  database.GetCityRowsSelect(2, 0, "ALPHA", 300, selected);
  EXPECT_EQ(selected, 2) << "name and code";
  database.GetCityRowsSelect(2, 0, "alpha", 999, selected);
  EXPECT_EQ(selected, 2) << "last row of that name";
  database.GetCityRowsSelect(2, 0, "Gamma", 999, selected);
  // With no match the first row is selected, or -1 when the list is empty.
  EXPECT_EQ(selected, 0);
  database.GetCityRowsSelect(2, 1, "Gamma", 999, selected);
  EXPECT_EQ(selected, -1);
}

TEST_F(PostalEditingTest, CityComparesUseTheListsOwnCountry) {
  ASSERT_EQ(database.AddCity(2, 0, 50, "zulu"), 0);
  // Item data carries indices, so it is built after the add, which moved Alpha from 0 to 1.
  const std::uint32_t zulu = MakeCityItemData(0, 0), alpha = MakeCityItemData(0, 1);
  EXPECT_GT(database.CompareCityNames(2, zulu, alpha), 0);
  EXPECT_LT(database.CompareCityCodes(2, zulu, alpha), 0);
  EXPECT_EQ(database.CompareCityCodes(2, alpha, alpha), 0);
  // Rows of another country's list name nothing here and compare equal.
  EXPECT_EQ(database.CompareCityNames(1, zulu, MakeCityItemData(0, 5)), 0);
  EXPECT_EQ(database.CompareCityCodes(3, zulu, alpha), 0);
}

// Derives from PostalTest directly, so that SmallTable is not loaded before the large table.
class PostalCountLimitTest : public PostalTest {};

TEST_F(PostalCountLimitTest, CitiesAndStatesPast32767AreRefused) {
  // 32767 is the largest signed 16-bit value, and the file stores city and state counts in 16
  // bits.
  std::vector<PostalCity> cities(32767, PostalCity{5, "Same"});
  std::vector<PostalState> states(32767, MakeState("S", "S"));
  states[0].cities = std::move(cities);
  PostalTable table;
  table.countries.push_back(MakeCountry("Zero", 0, {}));
  table.countries.push_back(MakeCountry("Full", 1, std::move(states)));
  CPostalDatabase database;
  Load(database, table);

  EXPECT_EQ(database.AddCity(1, 0, 1, "One Too Many"), -1);
  EXPECT_EQ(database.GetCityCount(1, 0), 32767);
  EXPECT_EQ(database.AddState(1, "One Too Many", "X"), -1);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Error adding city to database.",
                                                  "Error adding state to database."}));
  EXPECT_FALSE(database.IsModified());
  EXPECT_TRUE(database.DeleteCity(1, 0, 0));
  // One deletion makes room for one city; code 1 sorts before the remaining fives, hence index 0.
  EXPECT_EQ(database.AddCity(1, 0, 1, "Fits"), 0);
}

}  // namespace
}  // namespace postal_test
