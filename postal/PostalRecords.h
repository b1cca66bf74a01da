#pragma once
// The records of the postal-codes table as the "Postal.Codes" file holds them:
// countries with their area-code zones and states, states with their cities.
// Fixed-size names keep the file's bytes (padding included) so that an
// unchanged database is written back as it was read.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "postal/FoldedText.h"

namespace postal {

inline constexpr std::size_t kHeaderSize = 1000;
inline constexpr std::size_t kCountryNameSize = 35;
inline constexpr std::size_t kStateNameSize = 30;
inline constexpr std::size_t kAbbreviationSize = 4;
// Counts are stored as signed 16-bit numbers.
inline constexpr std::size_t kMaxCount = 32767;
// The lookups that walk the table by index never go past this entry.
inline constexpr int kLastLookupCountry = 216;
inline constexpr const char* kNoStates = "No States";

// The text of a fixed, NUL-padded name up to its terminator.
template <std::size_t N>
std::string_view FixedText(const std::array<char, N>& field) {
  std::size_t length = 0;
  while (length < N && field[length] != '\0') ++length;
  return std::string_view(field.data(), length);
}

// Stores at most N - 1 bytes of the text and clears the rest of the field.
template <std::size_t N>
void SetFixedText(std::array<char, N>& field, std::string_view text) {
  field.fill('\0');
  text.copy(field.data(), std::min(text.size(), N - 1));
}

struct AreaCodeZone {
  std::int16_t areaCode = 0;  // -1: the whole country is this one zone
  std::int16_t hourOffset = 0;
};

struct PostalCity {
  std::uint32_t postalCode = 0;
  std::string name;
};

// Fast answers for the lookups of one state's cities, rebuilt after every
// change of the state's cities.
struct CityLookup {
  FoldedIndexMap firstByName;
  std::vector<std::int32_t> sortedCodes;  // compared as signed numbers
};

struct PostalState {
  std::array<char, kAbbreviationSize> abbreviation{};
  std::array<char, kStateNameSize> name{};
  std::vector<PostalCity> cities;
  CityLookup lookup;
};

struct StateLookup {
  FoldedIndexMap firstByNameOrAbbreviation;
};

struct PostalCountry {
  std::int16_t dialingCode = 0;
  std::vector<AreaCodeZone> zones;
  std::array<char, kCountryNameSize> name{};
  std::vector<PostalState> states;  // empty: the country has no state array
  StateLookup lookup;
};

struct CountryLookup {
  // First index among 0-216 and first among 1-216 of each name.
  FoldedIndexMap firstByName;
  FoldedIndexMap firstMatchableByName;
};

struct PostalTable {
  std::array<std::uint8_t, kHeaderSize> header{};
  std::vector<PostalCountry> countries;
  CountryLookup lookup;
};

// Rebuild the lookups after the records they answer for have changed.
void RebuildCityLookup(PostalState& state);
void RebuildStateLookup(PostalCountry& country);
void RebuildCountryLookup(PostalTable& table);
void RebuildAllLookups(PostalTable& table);

}  // namespace postal
