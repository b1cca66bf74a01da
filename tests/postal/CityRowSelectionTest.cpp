// Which city row a record's city and postal text select.
#include <gtest/gtest.h>

#include "postal/CityRowSelection.h"

namespace {

using postal::FindRecordCityRow;
using postal::PostalCityRow;

TEST(CityRowSelectionTest, EachRuleInTurn) {
  const std::vector<PostalCityRow> rows = {
      {"Alpha", "00100", 0}, {"Beta", "00200", 0}, {"Alpha", "00300", 0}, {"Gamma", "00400", 0}};
  struct Case {
    const char *city, *postal;
    int row;
  };
  const Case cases[] = {
      {"alpha", "00300", 2},                     // name and code
      {"ALPHA", "99999", 0},                     // the first of that name
      {"Delta", "200", 1},                       // the code's number
      {"Gam", "", 3},                            // the name's beginning
      {"Zed", "250", 1},                         // nearest lower code
      {"Zed", "400", 3},     {"Zed", "50", -1},  // below the first row
      {"Zed", "999", -1},                        // no row reaches it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindRecordCityRow(rows, c.city, c.postal), c.row) << c.city << " " << c.postal;
  }
  EXPECT_EQ(FindRecordCityRow({}, "Alpha", "100"), -1);
}

}  // namespace
