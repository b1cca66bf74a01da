// Editing and lookups of the postal-codes database.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/ShellHelpers.h"
#include "postal/FoldedText.h"
#include "postal/PostalDatabase.h"

namespace postal {
namespace {

constexpr const char* kErrorAddingCity = "Error adding city to database.";
constexpr const char* kErrorDeletingCity = "Error deleting city from database.";
constexpr const char* kErrorUpdatingCity = "Error updating city in database.";
constexpr const char* kErrorAddingState = "Error adding state to database.";
constexpr const char* kErrorDeletingState = "Error deleting state from database.";
constexpr const char* kErrorUpdatingState = "Error updateing state in database.";

std::string ProperCased(std::string_view text) {
  std::string name(text);
  ProperCase(name);
  return name;
}

// The name is cut to kStateNameSize - 1 characters and then proper-cased; the abbreviation keeps
// the case it was given.
void StoreStateTexts(PostalState& state, std::string_view name, std::string_view abbreviation) {
  SetFixedText(state.abbreviation, abbreviation);
  SetFixedText(state.name, ProperCased(name.substr(0, kStateNameSize - 1)));
}

// "%05i" for the city dialog, "%05u" for the city lists.
std::string FormatSignedCode(std::uint32_t code) {
  // Sixteen bytes hold a sign, ten digits and the null. A code of 501 gives "00501"; 4294967295
  // gives "-0001" here but "4294967295" in the unsigned form.
  char text[16];
  std::snprintf(text, sizeof(text), "%05i", static_cast<int>(code));
  return text;
}
std::string FormatUnsignedCode(std::uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof(text), "%05u", static_cast<unsigned>(code));
  return text;
}

// The last entry the by-index lookups may read.
int LastLookupIndex(const PostalTable& table) {
  // An empty table gives -1, so the callers' loops up to this index do not run.
  return std::min<int>(kLastLookupCountry, static_cast<int>(table.countries.size()) - 1);
}

// The first of the state's cities of that name, -1 when none.
int FirstCityNamed(const PostalState& state, std::string_view name) {
  // The index is derived from the city array, which is why each city edit rebuilds it before
  // releasing the lock.
  auto it = state.lookup.firstByName.find(name);
  return it == state.lookup.firstByName.end() ? -1 : it->second;
}

}  // namespace

// Returns null before a table is published or when the index is out of range. The pointer leads
// into the table's own vector, so it is good only while the caller holds the lock and until the
// array next changes.
PostalCountry* CPostalDatabase::CountryAt(int country) {
  if (!m_table || country < 0 || country >= static_cast<int>(m_table->countries.size())) {
    return nullptr;
  }
  return &m_table->countries[static_cast<std::size_t>(country)];
}

const PostalCountry* CPostalDatabase::CountryAt(int country) const {
  // Shares the bounds check of the other overload, which changes nothing; the result becomes const
  // again on return.
  return const_cast<CPostalDatabase*>(this)->CountryAt(country);
}

PostalState* CPostalDatabase::StateAt(int country, int state) {
  PostalCountry* c = CountryAt(country);
  if (!c || state < 0 || state >= static_cast<int>(c->states.size())) return nullptr;
  return &c->states[static_cast<std::size_t>(state)];
}

const PostalState* CPostalDatabase::StateAt(int country, int state) const {
  return const_cast<CPostalDatabase*>(this)->StateAt(country, state);
}

// --- Editing -------------------------------------------------------------

int CPostalDatabase::EditLocked(const char* error, const std::function<int()>& change) {
  int result;
  {
    // The change and the modified flag share one lock. Save clears the flag under the same lock,
    // so an edit falls wholly before or wholly after a save.
    std::unique_lock lock(m_lock);
    result = change();
    // Only -1 is a refusal: 0 is a valid result, such as a city added at the front.
    if (result != -1) m_modified = true;
  }
  // The message box waits for the user, so it opens after the lock's scope has ended; otherwise
  // readers on other threads would wait as well.
  if (result == -1) Report(error);
  return result;
}

int CPostalDatabase::AddCity(int country, int state, std::int32_t postalCode,
                             std::string_view name) {
  return EditLocked(kErrorAddingCity, [&] {
    PostalState* s = StateAt(country, state);
    if (!s || s->cities.size() >= kMaxCount) return -1;
    // Before the first city whose code is not below the new one, so that an
    // equal code goes in front of the existing city.
    auto at = std::find_if(s->cities.begin(), s->cities.end(), [&](const PostalCity& city) {
      // Codes compare as signed numbers. Adding 200 to 100, 200, 300 stops at the existing 200 and
      // gives position 1; a code above all others reaches end() and is appended.
      return static_cast<std::int32_t>(city.postalCode) >= postalCode;
    });
    at =
        s->cities.insert(at, PostalCity{static_cast<std::uint32_t>(postalCode), ProperCased(name)});
    // Taken from the iterator that insert returned, as the insertion may have moved the array and
    // made earlier iterators invalid.
    const int position = static_cast<int>(at - s->cities.begin());
    RebuildCityLookup(*s);
    return position;
  });
}

bool CPostalDatabase::DeleteCity(int country, int state, int city) {
  const int result = EditLocked(kErrorDeletingCity, [&] {
    PostalState* s = StateAt(country, state);
    if (!s || city < 0 || city >= static_cast<int>(s->cities.size())) return -1;
    // Later cities move down by one, so item data made before the deletion can name a different
    // city and the lists need filling again.
    s->cities.erase(s->cities.begin() + city);
    s->cities.shrink_to_fit();
    RebuildCityLookup(*s);
    return 1;
  });
  return result != -1;
}

int CPostalDatabase::UpdateCity(int country, int state, int city, std::int32_t postalCode,
                                std::string_view name) {
  return EditLocked(kErrorUpdatingCity, [&] {
    PostalState* s = StateAt(country, state);
    if (!s || city < 0 || city >= static_cast<int>(s->cities.size())) return -1;
    // The city keeps its place: an update does not restore the code order.
    PostalCity& target = s->cities[static_cast<std::size_t>(city)];
    target.postalCode = static_cast<std::uint32_t>(postalCode);
    target.name = ProperCased(name);
    // Both the name index and the sorted codes come from the values just changed, so they are
    // rebuilt even though no city moved.
    RebuildCityLookup(*s);
    return 1;
  });
}

int CPostalDatabase::AddState(int country, std::string_view name, std::string_view abbreviation) {
  return EditLocked(kErrorAddingState, [&] {
    PostalCountry* c = CountryAt(country);
    // A country stored without a state array cannot take a state.
    if (!c || c->states.empty()) return -1;
    int index = -1;
    // The placeholder is reused only when it is the country's only state;
    // otherwise a real state in the last slot would be overwritten.
    if (c->states.size() == 1 && EqualsNoCase(FixedText(c->states[0].name), kNoStates)) {
      // Only the texts are replaced below, so cities kept under the placeholder pass to the new
      // state.
      index = 0;
    } else if (c->states.size() < kMaxCount) {
      // Growing the array may move the states, so pointers to them taken earlier no longer hold;
      // the new state is reached by index instead.
      c->states.emplace_back();
      index = static_cast<int>(c->states.size()) - 1;
    }
    // With the array full, index is still -1: nothing was changed, and EditLocked reports the
    // refusal.
    if (index >= 0) {
      StoreStateTexts(c->states[static_cast<std::size_t>(index)], name, abbreviation);
      RebuildStateLookup(*c);
    }
    return index;
  });
}

bool CPostalDatabase::DeleteState(int country, int state) {
  const int result = EditLocked(kErrorDeletingState, [&] {
    PostalCountry* c = CountryAt(country);
    if (!c || state < 0 || state >= static_cast<int>(c->states.size())) return -1;
    if (c->states.size() == 1) {
      // A country's last state stays, as the placeholder (its cities stay).
      SetFixedText(c->states[0].name, kNoStates);
      // Cleared together with the name so that the placeholder does not carry the deleted state's
      // abbreviation.
      c->states[0].abbreviation.fill('\0');
    } else {
      // The state's cities go with it, and the states behind it move down by one index.
      c->states.erase(c->states.begin() + state);
      c->states.shrink_to_fit();
    }
    RebuildStateLookup(*c);
    return 1;
  });
  return result != -1;
}

int CPostalDatabase::UpdateState(int country, int state, std::string_view name,
                                 std::string_view abbreviation) {
  return EditLocked(kErrorUpdatingState, [&] {
    PostalState* s = StateAt(country, state);
    if (!s) return -1;
    StoreStateTexts(*s, name, abbreviation);
    // The state lookup belongs to the country, not to the state. CountryAt cannot return null
    // here, because StateAt has just gone through the same country.
    RebuildStateLookup(*CountryAt(country));
    return 1;
  });
}

// --- Reading ---------------------------------------------------------------

int CPostalDatabase::GetCityCount(int country, int state) const {
  std::shared_lock lock(m_lock);
  const PostalState* s = StateAt(country, state);
  // Zero stands for an unknown state as well as for one without cities.
  return s ? static_cast<int>(s->cities.size()) : 0;
}

bool CPostalDatabase::GetStateText(int country, int state, std::string& name,
                                   std::string& abbreviation) const {
  std::shared_lock lock(m_lock);
  const PostalState* s = StateAt(country, state);
  // On failure both output strings keep their former contents.
  if (!s) return false;
  name = FixedText(s->name);
  abbreviation = FixedText(s->abbreviation);
  return true;
}

bool CPostalDatabase::GetCityText(int country, int state, int city, std::string& name,
                                  std::string& code) const {
  std::shared_lock lock(m_lock);
  const PostalState* s = StateAt(country, state);
  if (!s || city < 0 || city >= static_cast<int>(s->cities.size())) return false;
  const PostalCity& c = s->cities[static_cast<std::size_t>(city)];
  name = c.name;
  code = FormatSignedCode(c.postalCode);
  return true;
}

int CPostalDatabase::FindCountry(std::string_view name) const {
  std::shared_lock lock(m_lock);
  // Entry 0 doubles as the "not found" answer, here and for a missing name, so a caller cannot
  // tell a miss from a match on that entry.
  if (!m_table) return 0;
  auto it = m_table->lookup.firstByName.find(name);
  return it == m_table->lookup.firstByName.end() ? 0 : it->second;
}

std::string CPostalDatabase::GetCountryName(int country) const {
  std::shared_lock lock(m_lock);
  const PostalCountry* c = CountryAt(country);
  return c ? std::string(FixedText(c->name)) : std::string();
}

std::int16_t CPostalDatabase::GetCountryCode(std::string_view name) const {
  std::shared_lock lock(m_lock);
  if (!m_table) return 0;
  for (int i = 0; i <= LastLookupIndex(*m_table); ++i) {
    const PostalCountry& c = m_table->countries[static_cast<std::size_t>(i)];
    // This comparison is exact, letter case included, and the first matching entry wins.
    if (FixedText(c.name) == name) return c.dialingCode;
  }
  return 0;
}

int CPostalDatabase::GetZoneDifference(std::string_view countryName, int dialingCode, int areaA,
                                       int areaB) const {
  std::shared_lock lock(m_lock);
  if (!m_table) return 0;
  const int last = LastLookupIndex(*m_table);
  // Two countries are looked up: the one of areaB by dialing code and the one of areaA by name.
  // Without a name, both areas belong to the country of the dialing code.
  int byCode = -1, byName = -1;
  for (int i = 0; i <= last && byCode < 0; ++i) {
    // Several entries may share a dialing code; the loop ends at the first, so table order
    // decides.
    if (m_table->countries[static_cast<std::size_t>(i)].dialingCode == dialingCode) byCode = i;
  }
  if (countryName.empty()) {
    byName = byCode;
  } else {
    for (int i = 0; i <= last && byName < 0; ++i) {
      if (FixedText(m_table->countries[static_cast<std::size_t>(i)].name) == countryName) {
        byName = i;
      }
    }
  }
  if (byCode < 0 || byName < 0) return 0;
  auto zoneOf = [](const PostalCountry& country, int area) -> const AreaCodeZone* {
    if (country.zones.empty()) return nullptr;
    // An area code of -1 in the first zone makes that zone apply to the whole country, whatever
    // the area.
    if (country.zones[0].areaCode == -1) return &country.zones[0];
    for (const AreaCodeZone& zone : country.zones) {
      if (zone.areaCode == area) return &zone;
    }
    return nullptr;
  };
  const AreaCodeZone* zoneA = zoneOf(m_table->countries[static_cast<std::size_t>(byName)], areaA);
  const AreaCodeZone* zoneB = zoneOf(m_table->countries[static_cast<std::size_t>(byCode)], areaB);
  if (!zoneA || !zoneB) return 0;
  // Positive when area B is ahead: offsets of -5 for A and 1 for B give 6. Zero can mean equal
  // zones or a failed lookup.
  return zoneB->hourOffset - zoneA->hourOffset;
}

int CPostalDatabase::FindStateLocked(const PostalCountry& country, std::string_view text) const {
  // An exact name or abbreviation from the index comes first; the prefix search below is only a
  // fallback.
  auto it = country.lookup.firstByNameOrAbbreviation.find(text);
  if (it != country.lookup.firstByNameOrAbbreviation.end()) return it->second;
  // The view need not end in a null, which strncmp relies on to stop at the end of a short text.
  const std::string terminated(text);
  // Every state is tried with four characters before any with three, so the longest shared
  // beginning wins. "Texs" fails against "Texas" at four and matches at three. Letter case counts
  // here, and n stops at 0 without wrapping.
  for (std::size_t n = 4; n >= 1; --n) {
    for (std::size_t i = 0; i < country.states.size(); ++i) {
      if (std::strncmp(country.states[i].name.data(), terminated.c_str(), n) == 0) {
        return static_cast<int>(i);
      }
    }
  }
  return -1;
}

int CPostalDatabase::FindState(int country, std::string_view text) const {
  std::shared_lock lock(m_lock);
  const PostalCountry* c = CountryAt(country);
  if (!c) return 0;
  // A miss becomes state 0, the same answer as for an unknown country; callers that must notice a
  // miss use FindStateLocked.
  return std::max(0, FindStateLocked(*c, text));
}

void CPostalDatabase::FindQueryState(PostalQuery& query) const {
  std::shared_lock lock(m_lock);
  const PostalCountry* c = CountryAt(query.countryIndex);
  if (!c) return;
  // A state text that already resolves is left alone, and the state index is not set here either.
  if (!query.State().empty() && FindStateLocked(*c, query.State()) >= 0) return;
  // Without a city the query stays unchanged, even if its postal number would match.
  if (query.City().empty()) return;
  const std::string_view city = query.City();
  for (std::size_t s = 0; s < c->states.size(); ++s) {
    const PostalState& state = c->states[s];
    // Either the city name or the postal number is enough, so an earlier state holding just the
    // number wins over a later one holding the name. The binary search needs the separately sorted
    // codes, because UpdateCity can leave the cities themselves out of order.
    const bool found = FirstCityNamed(state, city) >= 0 ||
                       std::binary_search(state.lookup.sortedCodes.begin(),
                                          state.lookup.sortedCodes.end(), query.postalNumber);
    if (found) {
      query.stateIndex = static_cast<std::int32_t>(s);
      query.SetState(FixedText(state.name));
      return;
    }
  }
}

int CPostalDatabase::FindStateAnywhere(PostalQuery& query) const {
  std::shared_lock lock(m_lock);
  if (m_table) {
    const std::string_view text = query.State();
    // Entry 0 is passed over, since index 0 is what a miss reports. Only exact index hits count:
    // the prefix fallback could match a wrong country's state on a single letter.
    for (int c = 1; c <= LastLookupIndex(*m_table); ++c) {
      const auto& first =
          m_table->countries[static_cast<std::size_t>(c)].lookup.firstByNameOrAbbreviation;
      auto it = first.find(text);
      if (it != first.end()) {
        query.countryIndex = c;
        query.stateIndex = it->second;
        return 1;
      }
    }
  }
  // On a miss only the country index is reset; the state index keeps its old value.
  query.countryIndex = 0;
  return 5;
}

// --- What the fills show -------------------------------------------------------

std::vector<std::string> CPostalDatabase::GetCountryListNames() const {
  std::shared_lock lock(m_lock);
  std::vector<std::string> names;
  if (!m_table) return names;
  for (int i = 0; i <= LastLookupIndex(*m_table); ++i) {
    names.emplace_back(FixedText(m_table->countries[static_cast<std::size_t>(i)].name));
  }
  return names;
}

std::vector<std::string> CPostalDatabase::GetAllCountryNames() const {
  std::shared_lock lock(m_lock);
  std::vector<std::string> names;
  if (!m_table) return names;
  for (const PostalCountry& c : m_table->countries) names.emplace_back(FixedText(c.name));
  return names;
}

PostalTree CPostalDatabase::GetCountryTree(int country, int state) const {
  std::shared_lock lock(m_lock);
  PostalTree tree;
  if (!m_table) return tree;
  for (std::size_t c = 1; c < m_table->countries.size(); ++c) {
    const PostalCountry& entry = m_table->countries[c];
    PostalTreeCountry node{
        {std::string(FixedText(entry.name)), MakeCountryItemData(static_cast<int>(c))}, {}};
    // Item data holds each index plus one: country 3 with state 0 gives 0x00010004. A zero high
    // word therefore marks a country's own item, and 0 as a whole marks no selection.
    for (std::size_t s = 0; s < entry.states.size(); ++s) {
      node.states.push_back({std::string(FixedText(entry.states[s].name)),
                             MakeStateItemData(static_cast<int>(c), static_cast<int>(s))});
    }
    tree.countries.push_back(std::move(node));
  }
  if (StateAt(country, state) && country >= 1) {
    tree.selectedItemData = MakeStateItemData(country, state);
  } else if (CountryAt(country) && country >= 1) {
    tree.selectedItemData = MakeCountryItemData(country);
  }
  return tree;
}

std::vector<PostalCityRow> CPostalDatabase::GetCityRows(int country, int state) const {
  if (country == 0) return {};
  int unused;
  // No lock is taken here because the called method takes it, and one thread must not lock a
  // shared_mutex twice. The selected row is discarded.
  return GetCityRowsSelect(country, state, {}, 0, unused);
}

std::vector<PostalCityRow> CPostalDatabase::GetCityRowsSelect(int country, int state,
                                                              std::string_view name,
                                                              std::int32_t postalCode,
                                                              int& selectedRow) const {
  std::shared_lock lock(m_lock);
  std::vector<PostalCityRow> rows;
  selectedRow = -1;
  const PostalState* s = StateAt(country, state);
  if (!s) return rows;
  rows.reserve(s->cities.size());
  int exact = -1, lastNamed = -1;
  for (std::size_t i = 0; i < s->cities.size(); ++i) {
    const PostalCity& city = s->cities[i];
    rows.push_back({city.name, FormatUnsignedCode(city.postalCode),
                    MakeCityItemData(state, static_cast<int>(i))});
    if (EqualsNoCase(city.name, name)) {
      // Only the first row matching name and code is kept, while lastNamed moves on with each
      // match of the name.
      if (exact < 0 && static_cast<std::int32_t>(city.postalCode) == postalCode) {
        exact = static_cast<int>(i);
      }
      lastNamed = static_cast<int>(i);
    }
  }
  // If rows 2 and 5 share the name with codes 100 and 200, asking for 100 selects row 2, while
  // asking for 300 selects row 5.
  if (!rows.empty()) selectedRow = exact >= 0 ? exact : (lastNamed >= 0 ? lastNamed : 0);
  return rows;
}

const PostalCity* CPostalDatabase::CityOfItemData(int country, std::uint32_t itemData) const {
  // City item data holds plain indices, without the plus one of the tree: 0x00020001 is city 2 of
  // state 1. Both are checked against the present arrays, as an edit may have shortened them since
  // the list was filled.
  const PostalState* state = StateAt(country, LowWord(itemData));
  const auto city = static_cast<std::size_t>(HighWord(itemData));
  return state && city < state->cities.size() ? &state->cities[city] : nullptr;
}

int CPostalDatabase::CompareCityNames(int country, std::uint32_t itemData1,
                                      std::uint32_t itemData2) const {
  std::shared_lock lock(m_lock);
  const PostalCity* city1 = CityOfItemData(country, itemData1);
  const PostalCity* city2 = CityOfItemData(country, itemData2);
  // Rows that no longer name a city compare as equal instead of stopping the sort.
  if (!city1 || !city2) return 0;
  // Both names are folded into copies first, so the order ignores ASCII case while other bytes
  // compare by value.
  return FoldAscii(city1->name).compare(FoldAscii(city2->name));
}

int CPostalDatabase::CompareCityCodes(int country, std::uint32_t itemData1,
                                      std::uint32_t itemData2) const {
  std::shared_lock lock(m_lock);
  const PostalCity* city1 = CityOfItemData(country, itemData1);
  const PostalCity* city2 = CityOfItemData(country, itemData2);
  if (!city1 || !city2) return 0;
  // Signed, like the insertion order in AddCity: a stored 4294967295 counts as -1 and sorts before
  // 0. The values are compared rather than subtracted, since a difference could overflow.
  const auto a = static_cast<std::int32_t>(city1->postalCode);
  const auto b = static_cast<std::int32_t>(city2->postalCode);
  return a > b ? 1 : (a < b ? -1 : 0);
}

}  // namespace postal
