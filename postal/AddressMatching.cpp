// Address matching and the rule by which an unmatched address is added.
#include <algorithm>
#include <mutex>

#include "postal/PostalDatabase.h"

namespace postal {
namespace {

constexpr const char* kErrorMatching =
    "Error matching postal fields. Check\nand make sure the 'postal.codes' file\nis in the data "
    "directory, and is valid...";
constexpr const char* kMissingCountry = "Missing country, cannot add.";

// Trailing blanks go; the first character stays even when it is a blank.
template <std::size_t N>
void TrimTrailingBlanks(std::array<char, N>& field) {
  std::size_t length = FixedText(field).size();
  while (length > 1 && field[length - 1] == ' ') field[--length] = '\0';
}

}  // namespace

// Works down from country to state to city and code, and stops at the first level not found. The
// indexes found stay in the query, where AddAddress uses them; a missing country or state sets its
// own index to -1 and leaves deeper ones untouched.
PostalMatchResult CPostalDatabase::MatchAddress(PostalQuery& query) const {
  // The trimming changes the caller's query, so AddAddress also stores the trimmed names.
  TrimTrailingBlanks(query.state);
  TrimTrailingBlanks(query.city);
  {
    std::shared_lock lock(m_lock);
    if (m_table && !m_table->countries.empty()) {
      const auto& countries = m_table->lookup.firstMatchableByName;
      auto country = countries.find(query.Country());
      if (country == countries.end()) {
        query.countryIndex = -1;
        return kMatchNoCountry;
      }
      query.countryIndex = country->second;
      const PostalCountry& c = m_table->countries[static_cast<std::size_t>(country->second)];
      auto state = c.lookup.firstByNameOrAbbreviation.find(query.State());
      if (state == c.lookup.firstByNameOrAbbreviation.end()) {
        query.stateIndex = -1;
        return kMatchNoState;
      }
      query.stateIndex = state->second;
      const PostalState& s = c.states[static_cast<std::size_t>(state->second)];
      const std::int32_t number = query.postalNumber;
      auto city = s.lookup.firstByName.find(query.City());
      if (city != s.lookup.firstByName.end()) {
        // From the first city of that name, walk on while the codes are not
        // past the number; the walk does not compare names.
        for (std::size_t i = static_cast<std::size_t>(city->second);; ++i) {
          // With codes 100, 200 and 400 from that city on, 200 matches at the second step, while
          // 300 stops at 200 because 400 is past it. This needs the cities in ascending order of
          // code.
          if (static_cast<std::int32_t>(s.cities[i].postalCode) == number) return kMatch;
          if (i + 1 == s.cities.size() ||
              static_cast<std::int32_t>(s.cities[i + 1].postalCode) > number) {
            return kMatchCityOnly;
          }
        }
      }
      // The city name is unknown here, so only the code is looked up; binary_search needs
      // sortedCodes ascending.
      const bool codeKnown =
          std::binary_search(s.lookup.sortedCodes.begin(), s.lookup.sortedCodes.end(), number);
      return codeKnown ? kMatchCodeOnly : kMatchNeitherCityNorCode;
    }
  }
  // Reached only when there is no table or it has no countries; the shared lock has been released
  // by then.
  Report(kErrorMatching);
  return kMatchFailed;
}

// Returns the outcome of the match made before adding, so a caller sees kMatchNoState even when
// the state has just been added.
int CPostalDatabase::AddAddress(PostalQuery& query, platform::WindowHandle owner) {
  const PostalMatchResult result = MatchAddress(query);
  switch (result) {
    case kMatchCodeOnly:
    case kMatchCityOnly:
    case kMatchNeitherCityNorCode:
      // In these three cases MatchAddress has set both the country and the state index.
      AddCity(query.countryIndex, query.stateIndex, query.postalNumber, query.City());
      break;
    case kMatchNoState: {
      const int state = AddState(query.countryIndex, query.State(), {});
      // The city needs the new state's index, so a negative result from AddState skips it.
      if (state >= 0) AddCity(query.countryIndex, state, query.postalNumber, query.City());
      break;
    }
    case kMatchNoCountry:
      platform::ShowMessageBox(owner, kMissingCountry, platform::kApplicationTitle,
                               platform::MessageIcon::Error);
      break;
    case kMatch:
    // Nothing is added for a full match, and MatchAddress has already reported a failure.
    case kMatchFailed:
      break;
  }
  return result;
}

}  // namespace postal
