#pragma once
// Which row of a city list holds a record's city: used by the verification
// page and the postal-code picker.

#include <string_view>
#include <vector>

#include "postal/PostalDatabase.h"

namespace postal {

// The first row of that name whose code column equals the postal text, else
// the first of that name; else the first whose code has the postal text's
// leading number; else the first whose name begins with the city text; else
// the row of the nearest lower code. -1 when none applies.
int FindRecordCityRow(const std::vector<PostalCityRow>& rows, std::string_view city,
                      std::string_view postalText);

}  // namespace postal
