/*
 * Checks how a phone location is stored in a file, read back and edited in memory. Files are
 * either written by CPhoneLocation itself or put together byte by byte from Header and Item, then
 * opened through the parser, the location or both. A scripted chooser stands in for the file
 * dialog and a recording service for message boxes, so a test sets the user's answer first and
 * afterwards checks what was asked. The last tests work on the item slots and the area code chain
 * without a file.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/LittleEndian.h"
#include "platform/Paths.h"
#include "platform/RecordingMessageBoxService.h"
#include "resources/StringTable.h"
#include "telephony/LocationFile.h"
#include "telephony/PhoneLocation.h"
#include "tests/support/TempDir.h"

namespace {

using telephony::CPhoneLocation;
using telephony::LocationReadError;

// Plays the user in the file dialog. An unset answer means Cancel, and asked keeps the save flag
// of each call in order, so a test can tell an open dialog from a save dialog and see that none
// appeared.
class ScriptedChooser : public telephony::LocationFileChooser {
 public:
  std::optional<std::string> ChooseLocationFile(bool save, const std::string&) override {
    asked.push_back(save);
    return answer;
  }
  std::optional<std::string> answer;
  std::vector<bool> asked;
};

// Builds one stored item: a 16-byte head with the chain number at 0 and the text length at 4, the
// other bytes zero, followed by the text. Passing length makes the head disagree with the text, as
// in Item(1, "12", 40), which promises 40 bytes and delivers 2. The head is copied with an
// explicit size because it contains zero bytes.
std::string Item(int chain, std::string_view text, std::optional<int> length = {}) {
  std::uint8_t head[16] = {};
  platform::StoreI32(head, chain);
  platform::StoreI32(head + 4, length.value_or(static_cast<int>(text.size())));
  return std::string(reinterpret_cast<const char*>(head), 16) + std::string(text);
}

// The magic fills at most the first ten bytes here, so byte 10 stays zero and ends it; the
// location name starts at byte 11. All the rest is zero.
std::string Header(std::string_view magic = "LOCATION01") {
  std::string header(telephony::kLocationHeaderSize, '\0');
  header.replace(0, magic.size(), magic);
  header.replace(11, 4, "Home");
  return header;
}

class LocationFileTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetProgramDirectoryForTesting(dir.path().string()); }
  void TearDown() override { platform::SetProgramPathForTesting(""); }

  std::string Read(const std::string& path) { return platform::ReadFileOrEmpty(path).value(); }
  // ASSERT_TRUE returns from the function it stands in, so a failed write is recorded but the
  // calling test carries on.
  void Write(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(platform::WriteFileAtomically(path, bytes));
  }
  void SetLocationSetting(const std::string& path) {
    CSettings().PutString(StringId::kSettingsSection, StringId::kLocationFile, path);
  }

  test_files::TempDir dir;
  platform::RecordingMessageBoxService boxes;
  // Must be declared after boxes, since members are built in order of declaration and this one
  // takes a reference to it.
  platform::ScopedMessageBoxService scoped{boxes};
  ScriptedChooser chooser;
};

TEST_F(LocationFileTest, DefaultLocationWrittenToANewFileAndSavedWithoutItsEmptyItems) {
  const std::string path = dir.File("new.location");
  SetLocationSetting(path);
  chooser.answer = path;  // a new name typed in the dialog
  CPhoneLocation location(0, &chooser);
  // The setting named no file yet: message, then the dialog.
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->caption, "Location File");
  EXPECT_TRUE(location.AskedForFile());

  const std::string bytes = Read(path);
  // Nine items with heads of 16 bytes take 144 of these bytes; the file header and the texts make
  // up the rest.
  ASSERT_EQ(bytes.size(), 484u);
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  EXPECT_EQ(std::string(bytes.data(), 11), std::string("LOCATION01\0", 11));
  EXPECT_EQ(std::string(bytes.data() + 11), CPhoneLocation::kDefaultLocationName);
  // Fifteen 32-bit integers follow each other from offset 266, the last one ending at 266 + 60 =
  // 326.
  const int expected[] = {1, 1, 10, 1, 0, 1, 204, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(platform::LoadI32(p + 266 + 4 * i), expected[i]) << i;

  const telephony::LocationFileContents read = telephony::ParseLocationFile(bytes);
  ASSERT_EQ(read.error, LocationReadError::None);
  // {'\0'} is a string of one zero byte, not an empty string: the default file stores its blank
  // items, chains 2, 3, 4, 6 and 7, with a length of 1. Those are the chains that are gone after
  // Save, which leaves 0, 1, 5 and 8.
  const std::vector<std::string> texts = {"USA",  std::string(CPhoneLocation::kDefaultAreaCode),
                                          {'\0'}, {'\0'},
                                          {'\0'}, "01",
                                          {'\0'}, {'\0'},
                                          "1"};
  ASSERT_EQ(read.items.size(), 9u);
  for (int chain = 0; chain < 9; ++chain) {
    EXPECT_EQ(read.items[chain].chain, chain);
    EXPECT_EQ(read.items[chain].text, texts[chain]);
  }

  const std::string saved = dir.File("saved.location");
  chooser.answer = saved;
  EXPECT_EQ(location.Save(), 1);
  const telephony::LocationFileContents again = telephony::ParseLocationFile(Read(saved));
  std::vector<int> chains;
  for (const auto& item : again.items) chains.push_back(item.chain);
  EXPECT_EQ(chains, (std::vector<int>{0, 1, 5, 8}));
  // Saving does not change the setting.
  EXPECT_EQ(CSettings().GetText(StringId::kSettingsSection, StringId::kLocationFile), path);
}

TEST_F(LocationFileTest, SavedLocationOpensWithTheSameChainsInOrder) {
  const std::string path = dir.File("home.location");
  CPhoneLocation location(0, &chooser, false);
  location.OpenLocationFile(path, false);  // not there: the default
  location.AppendItem(telephony::kChainAreaCode, "415");
  // Prepending makes 650 the new head, ahead of the default area code that was already in the
  // chain, while 415 stays at the end. The reopened file must show the same order, because a
  // selection is an index counted from the head.
  location.PrependItem(telephony::kChainAreaCode, "650");
  location.AppendItem(telephony::kChainLocalExchanges, "555");
  location.Header().SetName("Office");
  chooser.answer = path;
  ASSERT_EQ(location.Save(), 1);

  CPhoneLocation reopened(0, &chooser, false);
  reopened.OpenLocationFile(path, false);
  EXPECT_EQ(reopened.Header().Name(), "Office");
  EXPECT_EQ(
      reopened.ChainTexts(telephony::kChainAreaCode),
      (std::vector<std::string>{"650", std::string(CPhoneLocation::kDefaultAreaCode), "415"}));
  EXPECT_EQ(reopened.GetItemText(reopened.ChainHead(telephony::kChainAreaCode)), "650");
  EXPECT_EQ(reopened.ChainTexts(telephony::kChainLocalExchanges), std::vector<std::string>{"555"});
  EXPECT_TRUE(reopened.ChainTexts(telephony::kChainCardNumber).empty());
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(LocationFileTest, MalformedFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    LocationReadError error;
    std::vector<std::string> areaCodes;  // chain 1 as read (when no error)
  };
  const std::string h = Header();
  // Two kinds of damage are told apart. An item of chain 9 or a rest shorter than an item head
  // ends the reading quietly and keeps the items before it, so 999 after chain 9 is never seen. A
  // wrong length or a cut text is an error for the whole file, even though a good 818 may come
  // first.
  const std::vector<Case> cases = {
      {"other magic is read all the same",
       Header("SOMETHING") + Item(1, "818"),
       LocationReadError::None,
       {"818"}},
      {"chain 9 ends the items",
       h + Item(1, "818") + Item(9, "x") + Item(1, "999"),
       LocationReadError::None,
       {"818"}},
      {"end inside an item header",
       h + Item(1, "818") + std::string(10, '\1'),
       LocationReadError::None,
       {"818"}},
      {"header cut short", h.substr(0, 300), LocationReadError::ShortHeader, {}},
      {"negative length",
       h + Item(1, "818") + Item(1, "", -5),
       LocationReadError::BadItemLength,
       {}},
      {"length over the item limit",
       h + Item(1, std::string(300, '7')),
       LocationReadError::BadItemLength,
       {}},
      {"text cut short",
       h + Item(1, "818") + Item(1, "12", 40),
       LocationReadError::CutItemText,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(telephony::ParseLocationFile(c.bytes).error, c.error);
    const std::string path = dir.File("case.location");
    Write(path, c.bytes);
    // The recorder is shared by all cases, so it is emptied before each one to make the counts
    // below belong to this file alone.
    boxes.Clear();
    CPhoneLocation location(0, &chooser, false);
    location.OpenLocationFile(path, true);
    // Whatever was wrong, the user's file stays as it was.
    EXPECT_EQ(Read(path), c.bytes);
    if (c.error == LocationReadError::None) {
      EXPECT_EQ(boxes.Count(), 0u);
      EXPECT_EQ(location.ChainTexts(telephony::kChainAreaCode), c.areaCodes);
      EXPECT_EQ(location.Header().Name(), "Home");
    } else {
      ASSERT_EQ(boxes.Count(), 1u);
      EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
      EXPECT_NE(boxes.Last()->text.find(path), std::string::npos);
      // The built header is named Home, so finding the default name shows that nothing of the
      // rejected file was kept.
      EXPECT_EQ(location.Header().Name(), CPhoneLocation::kDefaultLocationName);
    }
  }
}

TEST_F(LocationFileTest, EmptyFileReceivesTheDefaultAndCancelAtConstructionWritesItToTheSetting) {
  const std::string empty = dir.File("empty.location");
  Write(empty, "");
  CPhoneLocation fromEmpty(0, &chooser, false);
  // A file of zero bytes is not treated like a header cut short: it gets the default location
  // without a message.
  fromEmpty.OpenLocationFile(empty, true);
  EXPECT_EQ(Read(empty).size(), 484u);
  EXPECT_EQ(boxes.Count(), 0u);

  const std::string missing = dir.File("missing.location");
  SetLocationSetting(missing);
  chooser.answer.reset();  // Cancel
  CPhoneLocation cancelled(0, &chooser);
  // One entry with the value false: the dialog was shown once, for opening and not for saving.
  EXPECT_EQ(chooser.asked, std::vector<bool>{false});
  EXPECT_EQ(Read(missing).size(), 484u);

  // Cancel on the page's Open keeps what is loaded and writes nothing.
  cancelled.Header().SetName("Kept");
  cancelled.OpenLocationFile("", false);
  EXPECT_EQ(cancelled.Header().Name(), "Kept");
}

TEST_F(LocationFileTest, QuerySaveAsksOnceAndNoLeavesTheFile) {
  const std::string path = dir.File("home.location");
  CPhoneLocation location(0, &chooser, false);
  location.OpenLocationFile(path, false);
  const std::string before = Read(path);
  // Forgets anything asked while opening, so that the last check covers the save question alone.
  chooser.asked.clear();
  location.Header().SetLogCalls(0);
  location.SetModified(true);
  // One answer is queued for two calls, because the second must not ask again after No.
  boxes.QueueAnswer(platform::IDNO);
  location.QuerySaveLocation(0);
  location.QuerySaveLocation(0);  // the next page's Cancel
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text,
            "Location has been modified\nDo you want to save the changes befor existing ?");
  EXPECT_EQ(boxes.Last()->caption, "Location Modified");
  EXPECT_EQ(boxes.Last()->buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(Read(path), before);
  EXPECT_TRUE(chooser.asked.empty());
}

TEST_F(LocationFileTest, FreedSlotsAreReusedOnlyByTextsThatFit) {
  CPhoneLocation location(0, nullptr, false);
  const telephony::ItemHandle a = location.AppendItem(telephony::kChainAreaCode, "12345");
  const telephony::ItemHandle b = location.AppendItem(telephony::kChainAreaCode, "678");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // The freed item was the head of its chain, so the head moves on to b. The slot keeps room for
  // the five characters of its first text and may pass to another chain: seven characters need a
  // new slot, four go into slot 1.
  location.FreeItem(a);
  EXPECT_FALSE(location.IsValidItem(a));
  EXPECT_EQ(location.ChainHead(telephony::kChainAreaCode), b);
  EXPECT_EQ(location.AppendItem(telephony::kChainCardNumber, "1234567"), 3);  // too long for 1
  EXPECT_EQ(location.AppendItem(telephony::kChainCardNumber, "9876"), 1);     // fits in 1
  EXPECT_EQ(location.GetItemText(1), "9876");
  // Handle 0 belongs to no item, as handles start at 1, and reads as an empty text.
  EXPECT_EQ(location.GetItemText(0), "");
}

TEST_F(LocationFileTest, OwnAreaCodeFollowsTheSelectedIndexFromTheHead) {
  CPhoneLocation location(0, nullptr, false);
  location.AppendItem(telephony::kChainAreaCode, "212");
  // The trailing letter checks that just the leading digits count: 718x is read as 718.
  location.AppendItem(telephony::kChainAreaCode, "718x");
  EXPECT_EQ(location.OwnAreaCode(), 212);
  location.Header().SetSelected(telephony::kChainAreaCode, 1);
  EXPECT_EQ(location.OwnAreaCode(), 718);
  location.Header().SetSelected(telephony::kChainAreaCode, 5);  // off the chain: the last text
  EXPECT_EQ(location.OwnAreaCode(), 718);
}

}  // namespace
