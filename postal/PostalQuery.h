#pragma once
// The block in which the index view, the record editor and the verification
// run hand one record's address to the postal-codes database.

#include <array>
#include <cstdint>
#include <string_view>

#include "postal/PostalRecords.h"

namespace postal {

// What an address check found.
enum PostalMatchResult : int {
  kMatchFailed = -1,   // the check failed; its message was shown
  kMatch = 0,          // country, state and a city with that code found
  kMatchCodeOnly = 1,  // city name not in the state, the postal code is
  kMatchCityOnly = 2,  // city name in the state, with another code
  kMatchNeitherCityNorCode = 3,
  kMatchNoState = 4,
  kMatchNoCountry = 5,
};

// The address roles, in the order of the query's role fields.
enum AddressRole : int {
  kRoleFirstName = 0,
  kRoleLastName,
  kRoleAddress,
  kRoleCompany,
  kRoleOccupation,
  kRoleCity,
  kRoleState,
  kRoleCountry,
  kRolePostalCode,
  kRoleCount
};

struct PostalQuery {
  std::int32_t recordId = 0;
  std::array<char, 35> country{};
  std::array<char, 30> state{};
  std::array<char, 70> city{};
  std::array<char, 21> postalText{};
  std::int32_t postalNumber = 0;
  std::int32_t countryIndex = -1;
  std::int32_t stateIndex = -1;
  std::int32_t matchResult = kMatch;
  std::array<std::int32_t, kRoleCount> roleFields{-1, -1, -1, -1, -1, -1, -1, -1, -1};

  // The texts, each cut to the field's capacity.
  void SetCountry(std::string_view text) { SetFixedText(country, text); }
  void SetState(std::string_view text) { SetFixedText(state, text); }
  void SetCity(std::string_view text) { SetFixedText(city, text); }
  void SetPostalText(std::string_view text) { SetFixedText(postalText, text); }
  std::string_view Country() const { return FixedText(country); }
  std::string_view State() const { return FixedText(state); }
  std::string_view City() const { return FixedText(city); }
  std::string_view PostalText() const { return FixedText(postalText); }
  // True when the book has a field for every role.
  bool HasAllRoles() const;
};

// The leading decimal number of a postal text: leading white space and a sign
// are allowed, 0 when there is none; values beyond 32 bits saturate.
std::int32_t LeadingPostalNumber(std::string_view text);

}  // namespace postal
