/*
 * Picks the list row for a city in passes of falling precision, each starting again at the first
 * row, so a weaker match counts only when no row meets a stronger test.
 */
#include "postal/CityRowSelection.h"

#include "postal/FoldedText.h"

namespace postal {

int FindRecordCityRow(const std::vector<PostalCityRow>& rows, std::string_view city,
                      std::string_view postalText) {
  const int count = static_cast<int>(rows.size());
  int firstNamed = -1;
  for (int i = 0; i < count; ++i) {
    if (!EqualsNoCase(rows[i].name, city)) continue;
    if (rows[i].code == postalText) return i;
    if (firstNamed < 0) firstNamed = i;
  }
  if (firstNamed >= 0) return firstNamed;

  const std::int32_t number = LeadingPostalNumber(postalText);
  if (number != 0) {
    for (int i = 0; i < count; ++i) {
      if (LeadingPostalNumber(rows[i].code) == number) return i;
    }
  }
  for (int i = 0; i < count; ++i) {
    if (rows[i].name.size() >= city.size() &&
        EqualsNoCase(std::string_view(rows[i].name).substr(0, city.size()), city)) {
      return i;
    }
  }
  for (int i = 0; i < count; ++i) {
    const std::int32_t code = LeadingPostalNumber(rows[i].code);
    // With codes 100, 200, 300 and number 250, the third row stops the loop and i - 1 gives row 1.
    // That is the nearest lower code only while the rows rise by code.
    if (code >= number) {
      // No row lies before the first one: then nothing is selected.
      return code == number ? i : i - 1;
    }
  }
  return -1;
}

}  // namespace postal
