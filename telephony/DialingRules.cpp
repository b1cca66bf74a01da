// The dialing rules of a location: CPhoneLocation::TranslateNumber.

#include <algorithm>

#include "telephony/CarrierTable.h"
#include "telephony/DialString.h"
#include "telephony/PhoneLocation.h"

namespace telephony {

namespace {

// strncmp(a, b, 3) == 0 over zero-terminated texts.
bool SameFirstThree(std::string_view a, std::string_view b) {
  // A short text counts as ending in a zero byte: "55" equals "55" but not "555", and two empty
  // texts are equal.
  for (std::size_t i = 0; i < 3; ++i) {
    const char x = i < a.size() ? a[i] : '\0';
    const char y = i < b.size() ? b[i] : '\0';
    if (x != y) return false;
    if (x == '\0') return true;
  }
  return true;
}

std::string Join(std::string_view a, std::string_view b) {
  std::string out(a);
  out.push_back(' ');
  out.append(b);
  return out;
}

}  // namespace

// Rewrites number in place. The country and area code choose the prefix, then the card number, the
// outside line and the carrier code are added in that order. With own country 1, destination 44
// and international prefix "011", "2071234567" becomes "011 44 2071234567".
void CPhoneLocation::TranslateNumber(std::string& number, std::string_view destinationCountry) {
  // Texts end at their first zero byte, as they would in a C buffer.
  number.resize(std::min(number.find('\0'), number.size()));
  StripLeadingJunk(number);

  const int own = CountryCode(HeadText(kChainCountry));
  const int dest = CountryCode(destinationCountry);
  bool exchangeStep = false;
  if (dest != 0 && own != dest) {
    if (own == 0) {
      exchangeStep = true;
    } else {
      number = HeadText(kChainInternational) + " " + std::to_string(dest) + " " + number;
    }
  } else if (SameFirstThree(number, HeadText(kChainAreaCode))) {
    number.erase(0, std::min<std::size_t>(3, number.size()));
    // With area code "555", "555-123-4567" is cut to "-123-4567"; this second pass removes the
    // hyphen, so that the exchange test sees "123".
    StripLeadingJunk(number);
    longDistance_ = 0;
    exchangeStep = true;
  } else {
    number = Join(HeadText(kChainLongDistance), number);
    longDistance_ = 1;
  }

  if (exchangeStep) {
    bool listed = false;
    for (const std::string& exchange : ChainTexts(kChainLocalExchanges)) {
      if (!exchange.empty() && SameFirstThree(number, exchange)) {
        listed = true;
        break;
      }
    }
    if (listed) {
      longDistance_ = 1;
      // A listed exchange is dialed as long distance although the area code is the own one.
      // Without an item in the chain, Join would only put a stray blank in front.
      if (ChainHead(kChainLongDistance) != 0) number = Join(HeadText(kChainLongDistance), number);
    } else {
      longDistance_ = 0;
    }
  }

  const std::string card = HeadText(kChainCardNumber);
  if (longDistance_ == 1 && !card.empty()) {
    // String 116, "%s,,,,,%s": the card number after five commas.
    number = number + ",,,,," + card;
  }
  const std::string outside = HeadText(kChainOutsideLine);
  // Added after the other prefixes so that it comes first in the dialed text: "9" and "1
  // 5551234567" give "9 1 5551234567".
  if (!outside.empty()) number = Join(outside, number);
  const int carrier = header_.Selected(kChainCarrier);
  // The code brings its own leading blank, so it is appended without Join.
  if (longDistance_ == 1 && carrier != 0) number += CarrierCode(carrier);
}

}  // namespace telephony
