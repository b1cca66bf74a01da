/*
 * Pins down the saved form of a report layout byte by byte: a 10-byte version text, 39 slots of
 * 610 bytes and 44 bytes of page settings, 23844 in all. Tests fill a ReportLayout, turn it into
 * bytes and compare these at fixed offsets, or damage the bytes and parse them again. Parsing
 * checks version and length and terminates the texts; EnforceSlotPlan is a separate later step
 * that restores what each slot may hold.
 */
#include "reports/ReportLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using reports::ReportLayout;

std::vector<std::string> FieldNames() {
  std::vector<std::string> names;
  for (int i = 0; i < reports::kFieldSlotCount; ++i) names.push_back("Field " + std::to_string(i));
  return names;
}

// substr returns less when the string ends early, so bytes that are missing make the comparison
// fail.
std::string At(const std::string& bytes, std::size_t offset, std::size_t size) {
  return bytes.substr(offset, size);
}

// Slot 0 follows the 10-byte version text, and slot 38 runs from 23190 to 23800, where the page
// settings begin.
std::size_t Slot(int k) {
  return 10 + 610 * static_cast<std::size_t>(k);
}

TEST(ReportLayoutTest, ResetLayoutHasTheSlotPlanAndOptionsOff) {
  ReportLayout layout;
  // Values are set before Reset to tell what it clears from what it keeps. The corner of the cell,
  // the orientation and the duplicate's source survive; snap, scrolling and the item's own
  // settings do not.
  layout.cell = {7, 8, 300, 400};
  layout.orientation = 1;
  layout.snap = 1;
  layout.scrollX = 20;
  layout.items[38].duplicateSource = 5;
  layout.items[3].placed = 1;
  layout.items[3].rect = {1, 2, 3, 4};
  layout.items[3].font.weight = 700;
  layout.items[3].color = 0xff;
  layout.Reset(FieldNames());

  const std::string bytes = layout.Bytes();
  ASSERT_EQ(bytes.size(), 23844u);
  EXPECT_EQ(At(bytes, 0, 10), std::string("Version 2\0", 10));
  EXPECT_EQ(layout.cell, (platform::Rect{7, 8, 50, 50}));
  EXPECT_EQ(layout.orientation, 1);
  EXPECT_EQ(layout.snap, 0);
  EXPECT_EQ(layout.scrollX, 0);
  EXPECT_EQ(layout.items[38].duplicateSource, 5);  // kept

  struct Case {
    int slot;
    int kind;
    std::string name;
  };
  // The cases take both ends of each range of kinds: fields 0 to 28, vacant 29, texts 30 to 33,
  // pictures 34 to 37 and the duplicate 38.
  const Case cases[] = {{0, 1, "Field 0"}, {28, 1, "Field 28"}, {29, 5, ""},
                        {30, 3, "TEXT"},   {33, 3, "TEXT"},     {34, 2, "BITMAP"},
                        {37, 2, "BITMAP"}, {38, 4, "DUPLICATE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    const std::size_t s = Slot(c.slot);
    EXPECT_EQ(static_cast<int>(bytes[s]), c.kind);
    EXPECT_EQ(bytes[s + 1], 0);                              // not placed
    EXPECT_EQ(At(bytes, s + 2, 16), std::string(16, '\0'));  // no rectangle
    EXPECT_EQ(At(bytes, s + 18, 255), c.name + std::string(255 - c.name.size(), '\0'));
    EXPECT_EQ(At(bytes, s + 273, 255), c.name + std::string(255 - c.name.size(), '\0'));
    // The check starts at 534 and covers the rest of the slot. It leaves out the bytes before the
    // font, since the duplicate's source is stored at 530 and slot 38 still holds 5 there.
    EXPECT_EQ(At(bytes, s + 534, 60 + 16), std::string(76, '\0'));  // font to bits offset
  }
}

TEST(ReportLayoutTest, SavedBytesReadBackToTheSameBytes) {
  ReportLayout layout;
  layout.Reset(FieldNames());
  // 254 characters are the most a text can hold, as the last of its 255 bytes is the terminator.
  layout.items[30].SetText(std::string(254, 'x'));
  layout.items[30].placed = 1;
  layout.items[30].rect = {-3, 10, 100, 0x7fffffff};
  layout.items[30].reserved = {1, 2, 3};
  layout.items[30].font.SetFaceName("Arial");
  layout.items[30].font.height = -13;
  layout.items[36].pictureHandle = 99;
  layout.orientation = -1;
  layout.cell = {1, 2, 3, 4};
  const std::string bytes = layout.Bytes();

  const reports::ReportReadResult read = reports::ParseReportLayout(bytes);
  ASSERT_EQ(read.error, reports::ReportReadError::None);
  // Comparing whole byte strings also covers the members not named below, such as the reserved
  // bytes and the picture handle 99.
  EXPECT_EQ(read.layout.Bytes(), bytes);
  EXPECT_EQ(read.layout.items[30].Text(), std::string(254, 'x'));
  EXPECT_EQ(bytes[Slot(30) + 273 + 254], '\0');
  EXPECT_EQ(At(bytes, 23812, 16), std::string("\1\0\0\0\2\0\0\0\3\0\0\0\4\0\0\0", 16));
}

TEST(ReportLayoutTest, VersionAndLengthAreChecked) {
  // The lambda yields one valid layout, from which each case below departs in a single respect.
  std::string good = [] {
    ReportLayout layout;
    layout.Reset(FieldNames());
    return layout.Bytes();
  }();
  struct Case {
    const char* what;
    std::string bytes;
    reports::ReportReadError error;
  };
  std::string otherNumber = good, otherCase = good, noZero = good;
  otherNumber[8] = '3';
  otherCase[0] = 'v';
  noZero[9] = ' ';
  // The version is judged before the length: fewer than 10 bytes is a wrong version, and a correct
  // version with too little after it is Short. Extra bytes at the end do no harm.
  const Case cases[] = {
      {"empty", "", reports::ReportReadError::WrongVersion},
      {"version only in part", "Version", reports::ReportReadError::WrongVersion},
      {"other number", otherNumber, reports::ReportReadError::WrongVersion},
      {"other case", otherCase, reports::ReportReadError::WrongVersion},
      {"no terminator", noZero, reports::ReportReadError::WrongVersion},
      {"version only", good.substr(0, 10), reports::ReportReadError::Short},
      {"one byte short", good.substr(0, good.size() - 1), reports::ReportReadError::Short},
      {"longer", good + "tail", reports::ReportReadError::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(reports::ParseReportLayout(c.bytes).error, c.error);
  }
}

TEST(ReportLayoutTest, DamagedTextsGetTerminatorsAndTheSlotPlanHolds) {
  ReportLayout layout;
  layout.Reset(FieldNames());
  std::string bytes = layout.Bytes();
  // The name, the text and the 32-byte face name are filled to the last byte, with no zero left.
  // Reading gives up the last character of each for a terminator, which leaves 254, 254 and 31.
  bytes.replace(Slot(5) + 18, 255, std::string(255, 'N'));
  bytes.replace(Slot(5) + 273, 255, std::string(255, 'T'));
  bytes.replace(Slot(5) + 534 + 28, 32, std::string(32, 'F'));
  bytes[Slot(29)] = 1;
  bytes[Slot(29) + 2] = 9;
  bytes[Slot(31)] = 2;
  bytes[Slot(38)] = 1;
  // The cast is needed because 200 does not fit a signed char. As a source slot it is out of
  // range, and EnforceSlotPlan brings it to 29.
  bytes[Slot(38) + 530] = static_cast<char>(200);
  bytes[Slot(35) + 602] = 7;

  reports::ReportReadResult read = reports::ParseReportLayout(bytes);
  ASSERT_EQ(read.error, reports::ReportReadError::None);
  EXPECT_EQ(read.layout.items[5].Name(), std::string(254, 'N'));
  EXPECT_EQ(read.layout.items[5].Text(), std::string(254, 'T'));
  EXPECT_EQ(read.layout.items[5].font.FaceName(), std::string(31, 'F'));
  read.layout.EnforceSlotPlan();
  EXPECT_EQ(read.layout.items[29].kind, reports::kVacantItem);
  EXPECT_TRUE(read.layout.items[29].rect == platform::Rect{});
  EXPECT_EQ(read.layout.items[31].kind, reports::kTextItem);
  EXPECT_EQ(read.layout.items[38].kind, reports::kDuplicateItem);
  EXPECT_EQ(read.layout.items[38].duplicateSource, 29);
  // Parsing alone keeps a stored handle, as the round trip above shows; EnforceSlotPlan is what
  // clears it.
  EXPECT_EQ(read.layout.items[35].pictureHandle, 0u);
  const std::string again = read.layout.Bytes();
  EXPECT_EQ(again[Slot(5) + 18 + 254], '\0');
  EXPECT_EQ(again[Slot(5) + 534 + 28 + 31], '\0');
}

}  // namespace
