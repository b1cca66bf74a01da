/*
 * Looks up texts by numeric id and compares them with the literal wording, then checks that ids
 * without a text give an empty string.
 */
#include "resources/StringTable.h"

#include <gtest/gtest.h>

namespace {

TEST(StringTable, KnownTextsAndMissingIds) {
  // Weekday and month texts are reached by adding an offset to the first id of their group, so
  // each group must keep consecutive ids in calendar order.
  const std::pair<unsigned, const char*> cases[] = {
      {StringId::kSettingsSection, "Corvella"},
      {StringId::kApplicationTitle, "Corvella"},
      {StringId::kTagRecordView, "Tag Record View"},
      {StringId::kLastExternalConfigurationFile, "Last External Configuration File"},
      {StringId::kDataDirectory, "Data Directory"},
      {StringId::kLastWindowPosition, "Last Window Position"},
      {StringId::kCheckPostalFields, "Check Postal Fields"},
      {StringId::kLocationFile, "Location File"},
      {StringId::kRecordsIndexed, "%u record(s) indexed..."},
      {StringId::kBookMagicQ73, "Q73"},
      {StringId::kFirstWeekday + 6, "Saturday"},
      {StringId::kFirstMonth + 1, "Feburary28"},
  };
  for (const auto& [id, text] : cases) EXPECT_EQ(StringText(id), text) << id;
  // The ids without a text include both ends of the unsigned range, so the lookup must cope with
  // any number and not just with those near the table.
  for (unsigned missing : {0u, 46u, 49u, 51u, 100u, 57345u, 0xFFFFFFFFu}) {
    EXPECT_EQ(StringText(missing), "") << missing;
  }
}

}  // namespace
