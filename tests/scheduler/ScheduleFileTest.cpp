// The event store and the ".ZQS" file: ids and slot reuse, the chain's order
// over saves and loads, the exact bytes written, and files that do not hold a
// schedule, which are refused without losing what the store holds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/RecordingMessageBoxService.h"
#include "scheduler/ScheduleFile.h"
#include "tests/support/TempDir.h"

namespace {

using scheduler::CScheduleFile;
using scheduler::EventId;
using scheduler::ScheduleEvent;

// Fills a store through AddEvent, passes it through SaveBytes and LoadBytes or through Save and
// Load, and compares the titles met along the chain from GetHead. The bytes are a header of 78,
// then for each event 72 bytes of words followed by its texts. New events go to the head and
// saving writes from the head, so one save and load turns the order round. Questions and failure
// reports go to a recording message box service, and an answer must be queued before the AddEvent
// that asks for it.
ScheduleEvent Event(const std::string& title, int day = 5, int hour = 10, int minute = 30) {
  ScheduleEvent event;
  event.day = day;
  event.month = 3;
  event.year = 1998;
  event.hour = hour;
  event.minute = minute;
  event.title = title;
  return event;
}

// Follows the chain until an id names no record. Id 0 is not valid, so an empty store, whose head
// is 0, gives an empty list.
std::vector<std::string> ChainTitles(const CScheduleFile& file) {
  std::vector<std::string> titles;
  for (EventId id = file.GetHead(); file.IsValidRecord(id); id = file.GetNext(id))
    titles.emplace_back(file.Title(id));
  return titles;
}

class ScheduleFileTest : public ::testing::Test {
 protected:
  platform::RecordingMessageBoxService boxes;
  platform::ScopedMessageBoxService scoped{boxes};
  test_files::TempDir dir;
};

TEST_F(ScheduleFileTest, EmptyScheduleIsTheHeaderAlone) {
  CScheduleFile file;
  file.Header().viewRect = {0, 0, 400, 300};
  file.Header().frameRect = {10, 20, 420, 340};
  file.Header().pitchAndFamily = 0x22;
  file.Header().height = -12;
  file.Header().weight = 400;
  file.Header().SetFaceName("Helvetica");
  const std::vector<std::uint8_t> bytes = file.SaveBytes();
  // Ten bytes of magic, the number 3 at 10, the view rectangle from 14, the frame rectangle from
  // 30, three font words from 46 and a face name of 20 bytes from 58 make 78. A rectangle is left,
  // top, right, bottom, so 22 is the view's right edge and 42 the frame's bottom.
  ASSERT_EQ(bytes.size(), 78u);
  EXPECT_EQ(std::memcmp(bytes.data(), "Schedule\0\0", 10), 0);
  EXPECT_EQ(platform::LoadU32(&bytes[10]), 3u);
  EXPECT_EQ(platform::LoadI32(&bytes[22]), 400);
  EXPECT_EQ(platform::LoadI32(&bytes[30]), 10);
  EXPECT_EQ(platform::LoadI32(&bytes[42]), 340);
  EXPECT_EQ(platform::LoadI32(&bytes[46]), 0x22);
  EXPECT_EQ(platform::LoadI32(&bytes[50]), -12);
  EXPECT_EQ(platform::LoadI32(&bytes[54]), 400);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[58])), "Helvetica");
  EXPECT_EQ(bytes[77], 0);

  // Loading the header alone keeps its rectangles and font.
  CScheduleFile reread;
  ASSERT_TRUE(reread.LoadBytes(bytes).Ok());
  EXPECT_EQ(reread.GetHead(), 0u);
  EXPECT_EQ(reread.Header().frameRect.right, 420);
  EXPECT_EQ(reread.Header().FaceName(), "Helvetica");
}

TEST_F(ScheduleFileTest, OneEventIsItsWordsAndTextsBehindTheHeader) {
  CScheduleFile file;
  ScheduleEvent event = Event("A", 5, 15, 45);
  event.messageFlag = 1;
  event.noticeFlag = 1;
  event.noticeAmount = 30;
  event.noticeUnit = scheduler::kNoticeHours;
  event.repeatInterval = 2;
  event.repeatUnit = scheduler::kRepeatWeek;
  ASSERT_EQ(file.AddEvent(event), 1u);
  const std::vector<std::uint8_t> bytes = file.SaveBytes();
  ASSERT_EQ(bytes.size(), 151u);
  // Eighteen words: date and time, message flag, notice flag, amount and unit, repeat interval and
  // unit, then from offset 44 the text lengths. The title's length is 1, and its letter follows
  // the words with no terminator: 78 + 72 + 1 = 151.
  const std::int32_t words[] = {5, 3, 1998, 15, 45, 1, 1, 30, 1, 2, 3, 1, 0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < std::size(words); ++i)
    EXPECT_EQ(platform::LoadI32(&bytes[78 + 4 * i]), words[i]) << "word " << 4 * i;
  EXPECT_EQ(bytes[150], 'A');

  CScheduleFile reread;
  ASSERT_TRUE(reread.LoadBytes(bytes).Ok());
  ScheduleEvent back;
  ASSERT_TRUE(reread.GetEvent(reread.GetHead(), back));
  EXPECT_EQ(back, event);
}

TEST_F(ScheduleFileTest, SaveWritesNewestFirstAndLoadReversesTheChain) {
  CScheduleFile file;
  file.SetPath(dir.File("week.zqs"));
  // Each title gets its own day, 1 to 3, so AddEvent finds no other event at the same minute and
  // has nothing to ask.
  for (const char* title : {"A", "B", "C"})
    ASSERT_NE(file.AddEvent(Event(title, title[0] - 'A' + 1)), 0u);
  EXPECT_EQ(ChainTitles(file), (std::vector<std::string>{"C", "B", "A"}));
  ASSERT_TRUE(file.Save());

  CScheduleFile first;
  first.SetPath(file.Path());
  ASSERT_EQ(first.Load().status, scheduler::LoadStatus::Loaded);
  // The file holds C, B, A, and loading puts each in turn at the head, which leaves A in front. A
  // second round trip restores the first order.
  EXPECT_EQ(ChainTitles(first), (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_TRUE(first.Save());
  CScheduleFile second;
  second.SetPath(file.Path());
  ASSERT_TRUE(second.Load().Ok());
  EXPECT_EQ(ChainTitles(second), (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(ScheduleFileTest, IdsRunAcrossPagesOf255Slots) {
  CScheduleFile file;
  for (int i = 0; i < 256; ++i) {
    // Day, hour and minute repeat together only after 840 events, the least common multiple of 28,
    // 24 and 60, so no two of these share a minute.
    const EventId id =
        file.AddEvent(Event("event " + std::to_string(i), 1 + i % 28, i % 24, i % 60));
    ASSERT_EQ(id, static_cast<EventId>(i + 1));
  }
  EXPECT_EQ(file.PageCount(), 2);
  EXPECT_FALSE(file.IsValidRecord(0));
  // 257 is an empty slot of the second page; 511 would be the first slot of a third, as two pages
  // hold 510.
  EXPECT_FALSE(file.IsValidRecord(257));
  EXPECT_FALSE(file.IsValidRecord(511));

  CScheduleFile reread;
  ASSERT_TRUE(reread.LoadBytes(file.SaveBytes()).Ok());
  EXPECT_EQ(reread.EventCount(), 256u);
  EXPECT_EQ(reread.Title(reread.GetHead()), "event 0");
}

TEST_F(ScheduleFileTest, FreedSlotsAreReusedWhenTheRecordFits) {
  struct Case {
    const char* name;
    std::size_t freedTitle;
    std::size_t newTitle;
    bool sameId;
  };
  const Case cases[] = {
      {"smaller record", 40, 10, true},
      {"same size", 40, 40, true},
      {"larger record", 40, 41, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CScheduleFile file;
    ASSERT_EQ(file.AddEvent(Event("first")), 1u);
    ASSERT_EQ(file.AddEvent(Event(std::string(c.freedTitle, 'x'), 6)), 2u);
    ASSERT_EQ(file.AddEvent(Event("third", 7)), 3u);
    ASSERT_TRUE(file.DeleteRecord(2));
    EXPECT_FALSE(file.DeleteRecord(2));
    const EventId id = file.AddEvent(Event(std::string(c.newTitle, 'y'), 8));
    // A freed slot keeps the space of its old record: 40 letters leave room for 10 or 40, while 41
    // need a new slot.
    EXPECT_EQ(id == 2, c.sameId) << id;
    EXPECT_EQ(ChainTitles(file),
              (std::vector<std::string>{std::string(c.newTitle, 'y'), "third", "first"}));
  }
}

TEST_F(ScheduleFileTest, APageKeepsTakingRecordsPastItsFirstSize) {
  CScheduleFile file;
  // 200 records of 72 + 400 bytes pass the page's first 43,860 bytes.
  for (int i = 0; i < 200; ++i)
    ASSERT_NE(file.AddEvent(Event(std::string(400, static_cast<char>('a' + i % 26)), 1 + i % 28,
                                  i % 24, i % 60)),
              0u);
  // 200 times 472 is 94,400 bytes. The page grows to take them, and 200 records are still within
  // its 255 slots.
  EXPECT_EQ(file.PageCount(), 1);
  CScheduleFile reread;
  ASSERT_TRUE(reread.LoadBytes(file.SaveBytes()).Ok());
  EXPECT_EQ(reread.EventCount(), 200u);
  // The last title added is made of the letter r (199 % 26 = 17), so a head of a's shows that the
  // whole chain was read and turned round.
  EXPECT_EQ(reread.Title(reread.GetHead()), std::string(400, 'a'));
}

TEST_F(ScheduleFileTest, SameMinuteAsksAboutTheNewerEventOnly) {
  struct Case {
    int answer;
    std::vector<std::string> chain;
  };
  const Case cases[] = {
      {platform::IDYES, {"new", "older"}},
      {platform::IDNO, {"new", "newer", "older"}},
      {platform::IDCANCEL, {"newer", "older"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    boxes.Clear();
    CScheduleFile file;
    ASSERT_NE(file.AddEvent(Event("older", 5, 9, 5)), 0u);
    boxes.QueueAnswer(platform::IDNO);
    ASSERT_NE(file.AddEvent(Event("newer", 5, 9, 5)), 0u);
    boxes.QueueAnswer(c.answer);
    const EventId id = file.AddEvent(Event("new", 5, 9, 5));
    EXPECT_EQ(id == 0, c.answer == platform::IDCANCEL);
    // One box came from adding "newer" and one from adding "new": the older event at that minute
    // is not asked about, and Yes replaces the newer alone.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Last()->text, "Record for time  9:05 exits do you replace it ?");
    EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Question);
    EXPECT_EQ(boxes.Last()->buttons, platform::MessageButtons::YesNoCancel);
    EXPECT_EQ(boxes.Last()->owner, 0u);
    EXPECT_EQ(ChainTitles(file), c.chain);
  }
}

TEST_F(ScheduleFileTest, ReplacingStoresTheNewEventBeforeTheOldGoes) {
  CScheduleFile file;
  const EventId old = file.AddEvent(Event("old", 5, 9, 5));
  const EventId other = file.AddEvent(Event("other", 5, 11, 0));
  // The edited event keeps its minute: it is not asked about itself.
  const EventId edited = file.AddEvent(Event("edited", 5, 9, 5), old);
  // The second argument names the event being replaced. It is left out of the search for the same
  // minute, and its id is no longer valid afterwards.
  ASSERT_NE(edited, 0u);
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_FALSE(file.IsValidRecord(old));
  EXPECT_EQ(ChainTitles(file), (std::vector<std::string>{"edited", "other"}));

  // Moved onto another event's minute, Cancel leaves both as they were.
  boxes.QueueAnswer(platform::IDCANCEL);
  // A cancelled move returns 0, and the event to be replaced must still be there, so nothing may
  // be removed before the answer is known.
  EXPECT_EQ(file.AddEvent(Event("moved", 5, 11, 0), edited), 0u);
  EXPECT_EQ(ChainTitles(file), (std::vector<std::string>{"edited", "other"}));
  EXPECT_TRUE(file.IsValidRecord(other));
}

TEST_F(ScheduleFileTest, TwelveOClockMapsToMidnightAndNoon) {
  // Twelve counts as zero before the half day is added: 12 AM is 0, 12 PM is 0 + 12, 3 PM is 3 +
  // 12.
  EXPECT_EQ(scheduler::StoredHourFrom(12, false), 0);
  EXPECT_EQ(scheduler::StoredHourFrom(12, true), 12);
  EXPECT_EQ(scheduler::StoredHourFrom(3, true), 15);
  EXPECT_EQ(scheduler::StoredHourFrom(8, false), 8);
  EXPECT_EQ(scheduler::TwelveHourOf(0).hour, 12);
  EXPECT_FALSE(scheduler::TwelveHourOf(0).pm);
  EXPECT_TRUE(scheduler::TwelveHourOf(12).pm);
  EXPECT_EQ(scheduler::TwelveHourOf(15).hour, 3);
  // Older files stored 12 PM as 24.
  EXPECT_EQ(scheduler::ClockHourOf(24), 12);
  EXPECT_TRUE(scheduler::TwelveHourOf(24).pm);
}

// A file of one event whose header words are patched.
std::vector<std::uint8_t> OneEventFile(const std::string& title) {
  CScheduleFile file;
  file.AddEvent(Event(title));
  return file.SaveBytes();
}

TEST_F(ScheduleFileTest, DamagedFilesAreRefusedAndTheStoreKeepsItsEvents) {
  const std::vector<std::uint8_t> good = OneEventFile("Dentist");
  struct Case {
    const char* name;
    std::size_t size;  // the file cut to this size (0: whole)
    std::size_t word;  // a length word set to value (0: none)
    std::int32_t value;
  };
  // The whole file is 78 + 72 + 7 = 157 bytes. The length words are at 44 for the title, 48 for
  // the description and 56 for the command. A title of 8 ends one byte too far, and the huge
  // length would overflow a signed 32-bit sum with the bytes before it.
  const Case cases[] = {
      {"ends inside the header", 40, 0, 0},
      {"ends inside a record header", 78 + 30, 0, 0},
      {"ends inside the texts", good.size() - 3, 0, 0},
      {"negative title length", 0, 44, -1},
      {"title past the end", 0, 44, 8},
      {"huge description", 0, 48, 0x7fffffff},
      {"command past the end", 0, 56, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = good;
    if (c.size != 0) bytes.resize(c.size);
    if (c.word != 0) platform::StoreI32(&bytes[78 + c.word], c.value);
    CScheduleFile file;
    file.AddEvent(Event("kept"));
    const scheduler::LoadResult result = file.LoadBytes(bytes);
    EXPECT_EQ(result.status, scheduler::LoadStatus::Damaged);
    EXPECT_NE(result.message.find("cannot be opened"), std::string::npos) << result.message;
    // The store may be replaced only once the whole file has proved readable; otherwise a bad
    // length in the last text would already have cost the kept event.
    EXPECT_EQ(ChainTitles(file), (std::vector<std::string>{"kept"}));
  }
}

TEST_F(ScheduleFileTest, ForeignHeadersLongTextsAndUnterminatedFacesAreRead) {
  // A title longer than an event holds, as only another program writes it.
  std::vector<std::uint8_t> bytes = OneEventFile("t");
  platform::StoreI32(&bytes[78 + 44], 600);
  // The 599 letters go in front of the one already there and make up the 600 that the length word
  // now states.
  bytes.insert(bytes.begin() + 78 + 72, 599, 't');
  std::memcpy(bytes.data(), "Calendar", 8);  // neither magic nor version is checked
  platform::StoreU32(&bytes[10], 7);
  std::memset(&bytes[58], 'F', 20);  // no terminator
  CScheduleFile file;
  ASSERT_EQ(file.LoadBytes(bytes).status, scheduler::LoadStatus::Loaded);
  EXPECT_EQ(file.Header().FaceName(), std::string(19, 'F'));
  ScheduleEvent event;
  ASSERT_TRUE(file.GetEvent(file.GetHead(), event));
  // An event takes 511 letters of a title, so the other 89 are dropped and the load still
  // succeeds.
  EXPECT_EQ(event.title, std::string(511, 't'));
  // An empty file is an empty schedule.
  EXPECT_EQ(file.LoadBytes({}).status, scheduler::LoadStatus::Loaded);
  EXPECT_EQ(file.GetHead(), 0u);
}

TEST_F(ScheduleFileTest, MissingFileIsEmptyButAnUnreadableOneIsReported) {
  CScheduleFile file;
  file.AddEvent(Event("kept"));
  file.SetPath(dir.File("none.zqs"));
  EXPECT_EQ(file.Load().status, scheduler::LoadStatus::Missing);
  // A missing file clears the store, unlike an unreadable one, which is why an event is added
  // again below.
  EXPECT_EQ(file.GetHead(), 0u);

  // A path that opens but cannot be read (a folder, whatever the rights).
  file.AddEvent(Event("kept"));
  const std::string folder = dir.File("folder.zqs");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  file.SetPath(folder);
  const scheduler::LoadResult result = file.Load();
  EXPECT_EQ(result.status, scheduler::LoadStatus::Unreadable);
  EXPECT_NE(result.message.find(folder), std::string::npos) << result.message;
  EXPECT_EQ(ChainTitles(file), (std::vector<std::string>{"kept"}));
}

TEST_F(ScheduleFileTest, FailedSaveIsReported) {
  struct Case {
    const char* name;
    std::string path;
  };
  const std::string folder = dir.File("taken.zqs");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const Case cases[] = {
      {"no such folder", dir.File("missing-folder/week.zqs")},
      {"a folder in the way", folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.Clear();
    CScheduleFile file;
    file.AddEvent(Event("new"));
    file.SetPath(c.path);
    EXPECT_FALSE(file.Save());
    ASSERT_EQ(boxes.Count(), 1u);
    // With position 0, rfind can match at the start alone, so this checks how the text begins.
    EXPECT_EQ(boxes.Last()->text.rfind("Open failed return = ", 0), 0u);
    EXPECT_NE(boxes.Last()->text.find("\n" + c.path), std::string::npos) << boxes.Last()->text;
  }
  EXPECT_EQ(boxes.Last()->owner, 0u);
  // Nothing was left beside the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
