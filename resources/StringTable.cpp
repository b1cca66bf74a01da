/*
 * Holds a fixed table of numbered texts and looks a text up by its number. The table is built at
 * compile time, and a check that runs during compilation proves its ids strictly ascending, which
 * the binary search in the lookup relies on. Nothing changes the table at run time, so lookups
 * share no mutable state and need no set-up call first.
 */
#include "resources/StringTable.h"

#include <algorithm>
#include <iterator>

namespace {

// Pairs an id with its text. It stays a plain aggregate so that the table can be brace-initialised
// as a constant.
struct StringEntry {
  unsigned id;
  // Views a string literal, so the characters live as long as the program and nobody frees them.
  // Placeholders and line breaks are kept as written: id 47 yields "%u record(s) indexed..." with
  // the %u still to be filled in.
  std::string_view text;
};

// Sorted by id.
constexpr StringEntry kStrings[] = {
    {1,
     "The records showing in the index are records that did\nnot match in the Postal Table and "
     "could not be added\nbecause of partial addesss information.\n\nPlease make correction to "
     "these if appropriate.\n\n"},
    {2,
     "The records in the dialog below are the addresses\nthat contain full information, but "
     "cannot be found in the\nPostal Database. To add them press the ADD button."},
    {11, "The number of rows that will be printed"},
    {12, "Tag Record View"},
    {13, "Error creating printer driver"},
    {14, "Scheduled Events"},
    {15, "File not found : %s"},
    {16, "Import / Export"},
    {19, "Sounds"},
    {20, "Commands"},
    {24, "Last External Configuration File"},
    {25, "Answered"},
    {26, "Error"},
    {27, "Message"},
    {28, "Error allocating handle index rc=%u"},
    {29, "Last External File Imported"},
    {30, "Last External File Exported"},
    {31, "Last Mail File"},
    {32, "Last Mail Subject"},
    {33, "Data Directory"},
    {34, "Last Fax File"},
    {35, "Last Fax Subject"},
    {36, "Last Search"},
    {39, "Bitmap Directory"},
    {40, "Last Report"},
    {44, "%s.RPT"},
    {45, "'%s' exists do you wish to overwrite it ?"},
    {47, "%u record(s) indexed..."},
    {50, "%i records copied."},
    {54, "Error pasting record %i"},
    {55, "Pasting records in progress..."},
    {56, "%u records pasted"},
    {61, "[Fax Calls]"},
    {64, "ATDW%s"},
    {65, "[Mail Calls]"},
    {69, "ATDPW%s"},
    {70, "[Phone Calls]"},
    {75, "From"},
    {77, "Last Window Position"},
    {80, "The fields available to add to the report"},
    {81, "The reports available to be opened"},
    {82, "Load the fields with the previous record in the index"},
    {83, "Load the fields with the next record in the index"},
    {84, "Exit preview with out saving changes"},
    {85, "Open the report selected in the files list"},
    {86, "Save the current report to the file in the files list"},
    {87, "Print the report exiting with out saving changes"},
    {88, "Show the options dialog"},
    {90, "Fax"},
    {97, "Allocation error return=%u."},
    {103, "Schedule"},
    {104, "Corvella"},
    {105, "Server"},
    {106, "Check Postal Fields"},
    {110, "Record"},
    {111, "Config"},
    {112, "No fields selected to search"},
    {116, "%s,,,,,%s"},
    {118, "Q72"},
    {119, "Corvella : %s"},
    {120, "Q73"},
    {129, "\nCorvella\nCorvella\nCorvella Files (*.zq)\n.ZQ\nCorvella.Document\nCorvella Document"},
    {148, "\nSchedule\nSchedule\nSchedule Files (*.zqs)\n.ZQS\nZQS.Document\nZQS Document"},
    {226, "\nPhone\nPhone\nPhone Files (*.phone)\n.phone\nPhone.Document\nPhone Document"},
    {229, "\nOle\nOle\nCorvella Ole links (*.ole)\n.OLE\nOle.Document\nOle Document"},
    {247, "\nServer\nServer\nServer Files (*.net)\n.Net\nNet.Document\nNet Document"},
    {280, "%I :%M %p"},
    {301, "Label Font Face"},
    {302, "Label Font Height"},
    {303, "Label Font Weight"},
    {304, "Label Font Pitch And Family"},
    {305, "Server Port"},
    {306, "Server Listen Address"},
    {1080, "Sunday"},
    {1081, "Monday"},
    {1082, "Tuesday"},
    {1083, "Wednesday"},
    {1084, "Thursday"},
    {1085, "Friday"},
    {1086, "Saturday"},
    {1087, "January31"},
    {1088, "Feburary28"},
    {1089, "March31"},
    {1090, "April30"},
    {1091, "May31"},
    {1092, "June30"},
    {1093, "July31"},
    {1094, "August31"},
    {1095, "September30"},
    {1096, "October31"},
    {1097, "November30"},
    {1098, "December31"},
    {1103, "Location File"},
    {1120, "Sendmail Program"},
    {1121, "Mail From Address"},
    {1122, "Fax Command"},
    {1123, "Sending: %u message(s) left..."},
    {1124, "%u message(s) delivered"},
    {1125, "Sending stops after the message on its way..."},
    {2001, "%u record(s) not changed: the change would make them too long."},
    {57344, "Corvella"},
};

// Comparing neighbours is enough, because strict order between each pair carries over to the whole
// table.
constexpr bool IsSortedById() {
  for (std::size_t i = 1; i < std::size(kStrings); ++i) {
    // Equal ids fail as well as descending ones. An entry 21 put right after 24 gives 24 >= 21 and
    // so false.
    if (kStrings[i - 1].id >= kStrings[i].id) return false;
  }
  return true;
}
// A misplaced or repeated id stops the build here; at run time it could make the search miss
// entries that exist.
static_assert(IsSortedById(), "string table must stay sorted by id, without duplicates");

}  // namespace

// The returned view points into the table's literals and may be kept without copying. An unknown
// id gives an empty view whose data() is null, so check for empty before passing data() to code
// that expects a C string.
std::string_view StringText(unsigned id) {
  const auto* end = std::end(kStrings);
  // Finds the first entry whose id is not below the requested one, which is not necessarily a
  // match: 17 stops at entry 19.
  const auto* found = std::lower_bound(
      std::begin(kStrings), end, id, [](const StringEntry& e, unsigned key) { return e.id < key; });
  // The end test must come first, since an id above 57344 leaves found one past the last entry,
  // where reading the id would be undefined. The id test then turns down gaps, so 17 gives the
  // empty view and not the text of 19.
  return found != end && found->id == id ? found->text : std::string_view();
}
