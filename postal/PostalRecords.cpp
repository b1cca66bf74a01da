/*
 * Builds the lookups by clearing them and refilling them with indexes into the record vectors, so
 * inserting or removing a record leaves them stale until the next rebuild. Where a name repeats,
 * try_emplace keeps the first index.
 */
#include "postal/PostalRecords.h"

#include <algorithm>

namespace postal {

void RebuildCityLookup(PostalState& state) {
  CityLookup& lookup = state.lookup;
  lookup.firstByName.clear();
  lookup.sortedCodes.clear();
  lookup.firstByName.reserve(state.cities.size());
  lookup.sortedCodes.reserve(state.cities.size());
  for (std::size_t i = 0; i < state.cities.size(); ++i) {
    lookup.firstByName.try_emplace(state.cities[i].name, static_cast<int>(i));
    // Codes above 2147483647 become negative here and sort first, so a search must compare signed
    // values too.
    lookup.sortedCodes.push_back(static_cast<std::int32_t>(state.cities[i].postalCode));
  }
  std::sort(lookup.sortedCodes.begin(), lookup.sortedCodes.end());
}

void RebuildStateLookup(PostalCountry& country) {
  auto& first = country.lookup.firstByNameOrAbbreviation;
  first.clear();
  for (std::size_t i = 0; i < country.states.size(); ++i) {
    const PostalState& state = country.states[i];
    // Names and abbreviations share one map, so an earlier state's abbreviation wins over a later
    // state's equal name.
    first.try_emplace(std::string(FixedText(state.name)), static_cast<int>(i));
    first.try_emplace(std::string(FixedText(state.abbreviation)), static_cast<int>(i));
  }
}

void RebuildCountryLookup(PostalTable& table) {
  CountryLookup& lookup = table.lookup;
  lookup.firstByName.clear();
  lookup.firstMatchableByName.clear();
  // An empty table gives -1 and the loop does not run; 300 countries give 216.
  const int last = std::min<int>(kLastLookupCountry, static_cast<int>(table.countries.size()) - 1);
  for (int i = 0; i <= last; ++i) {
    const std::string name(FixedText(table.countries[i].name));
    lookup.firstByName.try_emplace(name, i);
    if (i >= 1) lookup.firstMatchableByName.try_emplace(name, i);
  }
}

void RebuildAllLookups(PostalTable& table) {
  for (PostalCountry& country : table.countries) {
    for (PostalState& state : country.states) RebuildCityLookup(state);
    RebuildStateLookup(country);
  }
  RebuildCountryLookup(table);
}

}  // namespace postal
