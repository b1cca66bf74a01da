#include <gtest/gtest.h>

#include <map>
#include <string>

#include "telephony/CarrierTable.h"
#include "telephony/DialString.h"
#include "telephony/PhoneLocation.h"

namespace {

using namespace telephony;

struct Rules {
  std::string area = "212", longDistance = "1", international = "011", outside = "9";
  std::string exchange = "555", card;
  int carrier = 0;
  std::string country = "USA";
};

std::string Translate(const Rules& s, std::string number, std::string_view destination,
                      bool empty = false) {
  // With false as the last argument the location starts without items, so the rules see just what
  // is appended below, or nothing when empty is set.
  CPhoneLocation location(0, nullptr, false);
  if (!empty) {
    location.AppendItem(kChainCountry, s.country);
    location.AppendItem(kChainAreaCode, s.area);
    location.AppendItem(kChainLocalExchanges, s.exchange);
    location.AppendItem(kChainCardNumber, s.card);
    location.AppendItem(kChainInternational, s.international);
    location.AppendItem(kChainOutsideLine, s.outside);
    location.AppendItem(kChainLongDistance, s.longDistance);
    location.Header().SetSelected(kChainCarrier, s.carrier);
  }
  static const std::map<std::string, int, std::less<>> kCodes = {
      {"USA", 1}, {"United Kingdom", 44}, {"Nowhere", 0}};
  // An unlisted name gives 0, the same value as Nowhere, so Atlantis and Nowhere both act as a
  // country without a code.
  location.SetCountryCodes([](std::string_view name) {
    const auto it = kCodes.find(name);
    return it == kCodes.end() ? 0 : it->second;
  });
  location.TranslateNumber(number, destination);
  return number;
}

TEST(DialingRulesTest, TranslateNumber) {
  Rules plain;
  Rules card = plain;
  card.card = "123456";
  card.carrier = 29;
  Rules homeless = plain;
  homeless.country = "Nowhere";
  struct Case {
    const char* name;
    const Rules& setup;
    const char* number;
    const char* destination;
    const char* dialed;
  };
  // The fax abroad is 9 for the outside line, 011 for international, 44 for the country, then the
  // number without its opening bracket. In the own area, exchange 555 is listed and gets the 1,
  // while 777 is not and gets just the 9.
  const Case cases[] = {
      {"own area, listed exchange", plain, "(212) 555-0100", "USA", "9 1 555-0100"},
      {"own area, other exchange", plain, "(212) 777-0100", "USA", "9 777-0100"},
      {"other area", plain, "(415) 555-0199", "USA", "9 1 415) 555-0199"},
      {"fax abroad", plain, "(415) 555-0199", "United Kingdom", "9 011 44 415) 555-0199"},
      {"destination without code", plain, "(415) 555-0199", "Atlantis", "9 1 415) 555-0199"},
      {"own country without code", homeless, "555-0100", "United Kingdom", "9 1 555-0100"},
      {"leading 0 and +", plain, "+0 (212) 777-0100", "USA", "9 777-0100"},
      {"only junk", plain, "+00", "USA", "9 1 "},
      {"card and carrier", card, "(415) 555-0199", "USA", "9 1 415) 555-0199,,,,,123456 10333"},
      {"card only on long distance", card, "(212) 777-0100", "USA", "9 777-0100"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Translate(c.setup, c.number, c.destination), c.dialed) << c.name;
  }
  // No items at all: a voice number (to the own country, here none) is long
  // distance with an empty prefix.
  EXPECT_EQ(Translate(plain, "5551234", "", true), " 5551234");
}

TEST(DialingRulesTest, TextSteps) {
  // Every letter, upper and lower case, beside its keypad key.
  const std::pair<const char*, const char*> letters[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "2223334445556667Q77888999Z"},
      {"abcdefghijklmnopqrstuvwxyz", "2223334445556667Q77888999Z"},
      {"1-800-PIZZA", "1-800-74ZZ2"},
      {"1-800-CAB", "1-800-222"},
      {"quiz", "Q84Z"},
      {"1-800-FLOWERS", "1-800-3569377"}};
  for (const auto& [in, out] : letters) {
    std::string text = in;
    LettersToDigits(text);
    EXPECT_EQ(text, out) << in;
  }
  const std::pair<const char*, const char*> junk[] = {
      {"0+(555)", "555)"}, {"  (0)12", "12"}, {"+-0", ""}, {"Acme", "Acme"}};
  for (const auto& [in, out] : junk) {
    std::string text = in;
    StripLeadingJunk(text);
    EXPECT_EQ(text, out);
  }
  // A stored number can never end the dial command or start another one.
  EXPECT_EQ(DialCharactersOnly("555-0100\r\nATH;Z9"), "555-0100T9");
  EXPECT_EQ(DialCharactersOnly("(212) 555-0100,,*70#W!@P"), "(212) 555-0100,,*70#W!@P");
  EXPECT_EQ(CarrierTable[0].name, "default");
  EXPECT_EQ(CarrierCode(40), " 10277");
  EXPECT_EQ(CarrierCode(41), "");
}

}  // namespace
