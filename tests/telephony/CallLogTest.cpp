/*
 * Checks how a line about a call gets into a record's notes, first on plain strings and then on a
 * book held in memory. The string tests give InsertCallLogLine the notes, a section header and a
 * size limit, and compare the whole text that comes back. The book tests add a record through
 * TestBook, pass its id to LogCallInBook and read the outcome from the store and from what
 * TestBook recorded. Logging replaces the record, so later lookups must use the new id in the
 * result. The fixture sets the clock before a book test and resets it afterwards.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "books/RecordStore.h"
#include "platform/LocalTime.h"
#include "telephony/CallLog.h"
#include "telephony/CallLogBook.h"

namespace {

using namespace telephony;

TEST(CallLogTest, LinesGoUnderTheirHeaderNewestFirst) {
  const std::string h = "[Phone Calls]";
  struct Case {
    const char* name;
    std::string notes;
    std::size_t limit;
    bool fits;
    std::string after;
  };
  // The limit counts bytes of the whole notes and may be reached exactly. In the full case the
  // notes are 37 bytes and the new line with its break adds 5, making 42; dropping "a" leaves 39
  // and dropping "b" leaves 36, which fits. The fax section is never cut to make room. When header
  // and line cannot fit at all, the notes stay unchanged.
  const Case cases[] = {
      {"empty notes", "", 65535, true, h + "\r\nnew"},
      {"other text", "Met at fair", 65535, true, "Met at fair\r\n" + h + "\r\nnew"},
      {"second call", h + "\r\nold", 65535, true, h + "\r\nnew\r\nold"},
      {"another section after", h + "\r\nold\r\n[Fax Calls]\r\nfax", 65535, true,
       h + "\r\nnew\r\nold\r\n[Fax Calls]\r\nfax"},
      {"full: the oldest lines go", h + "\r\nb\r\na\r\n[Fax Calls]\r\nfax", 36, true,
       h + "\r\nnew\r\n[Fax Calls]\r\nfax"},
      {"no room even alone", "Met at fair", 12, false, "Met at fair"},
  };
  for (const Case& c : cases) {
    std::string notes = c.notes;
    EXPECT_EQ(InsertCallLogLine(notes, h, "new", c.limit), c.fits) << c.name;
    EXPECT_EQ(notes, c.after) << c.name;
  }
}

// A field's text goes into the line as it stands; a line break in it must
// not make a line of its own, such as a false section header.
TEST(CallLogTest, ALogLineIsOneLine) {
  const std::string h = "[Mail Calls]";
  // Each control byte becomes one space, so a CR LF pair leaves two, while bytes from 0x80 up
  // stay. The text with a NUL needs its explicit length of 21, or it would end at the NUL.
  const std::pair<std::string, std::string> lines[] = {
      {"to eve@example.org\r\nBcc: x at", "to eve@example.org  Bcc: x at"},
      {"John\r\n[Phone Calls]\r\nSmith", "John  [Phone Calls]  Smith"},
      {"555\n0100\r", "555 0100 "},
      {std::string("tab\tnul\0bell\aesc\x1b" "del\x7f", 21), "tab nul bell esc del "},
      {"caf\xe9 \x80 stays", "caf\xe9 \x80 stays"},
  };
  for (const auto& [line, logged] : lines) {
    std::string notes = h + "\r\nold";
    ASSERT_TRUE(InsertCallLogLine(notes, h, line, 65535));
    EXPECT_EQ(notes, h + "\r\n" + logged + "\r\nold");
  }
}

TEST(CallLogTest, LineAndStatusTexts) {
  const auto t = platform::MakeLocalDateTime(2026, 3, 9, 7, 5, 0);
  // Date and time parts are not padded with zeros. The stamp ends in a space and the status text
  // begins with one, which accounts for the spacing of the joined line below.
  EXPECT_EQ(CallLogEntryStamp(t), "3/9/2026 7:5:0 ");
  EXPECT_EQ(CallLogLine(t, "9 1 555-0100", ModemCallStatus(7)),
            "3/9/2026 7:5:0  9 1 555-0100 Number busy");
  const std::pair<int, const char*> statuses[] = {{0, " Dialed"},      {1, " Dialed"},
                                                  {3, " Dialed"},      {4, " Error"},
                                                  {7, " Number busy"}, {8, " No answer"}};
  for (const auto& [code, text] : statuses) EXPECT_EQ(ModemCallStatus(code), text);
}

class TestBook : public CallLogBook {
 public:
  TestBook() { fields.SetDefaults(); }
  books::RecordStore& Store() override { return store; }
  const books::BookFields& Fields() const override { return fields; }
  void ReplaceRow(books::RecordId oldId, books::RecordId newId, const std::string& text) override {
    replaced.push_back({oldId, newId, text});
  }
  void SetModified() override { modified = true; }
  books::BookWorkers& Workers() override { return workers; }
  void SetStatusText(unsigned, std::uint32_t) override {}
  std::vector<Row> IndexRows(bool) const override { return {}; }
  void RebuildRows(const std::vector<books::RecordId>&,
                   const std::vector<books::IndexRow>&) override {}

  books::RecordId Add(const std::string& last, const std::string& notes) {
    auto buffer = books::NewRecordBuffer();
    books::SetBufferField(buffer.get(), 3, last);
    books::SetBufferField(buffer.get(), books::kNotesField, notes);
    books::RecordBufferLength(buffer.get());
    std::unique_lock lock(store.Mutex());
    return store.AddRecord(buffer.get());
  }
  // The text is copied into the returned string while the shared lock is still held, so callers
  // must not hold the store's mutex themselves.
  std::string Field(books::RecordId id, int n) {
    std::shared_lock lock(store.Mutex());
    return std::string(store.FieldText(id, n));
  }

  struct Replaced {
    books::RecordId oldId, newId;
    std::string text;
  };
  books::BookFields fields;
  books::RecordStore store{&fields};
  std::vector<Replaced> replaced;
  bool modified = false;
  books::BookWorkers workers;
};

class CallLogBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClockForTesting(platform::MakeLocalDateTime(1999, 12, 31, 23, 59, 58));
  }
  void TearDown() override { platform::ResetClockForTesting(); }
  TestBook book;
};

TEST_F(CallLogBookTest, RecordReplacedStampedAndItsRowFoundById) {
  const books::RecordId id = book.Add("Smith", "");
  const CallLogResult result =
      LogCallInBook(book, id, "[Phone Calls]", "line", books::kCodeLastCall);
  ASSERT_EQ(result.status, CallLogStatus::Logged);
  EXPECT_NE(result.newId, id);
  EXPECT_EQ(book.Field(result.newId, books::kNotesField), "[Phone Calls]\r\nline");
  EXPECT_EQ(book.Field(result.newId, 24), "12/31/99 - 23:59:58");  // Last Call
  EXPECT_FALSE(book.store.RecordExists(id));
  ASSERT_EQ(book.replaced.size(), 1u);
  EXPECT_EQ(book.replaced[0].oldId, id);
  EXPECT_EQ(book.replaced[0].newId, result.newId);
  EXPECT_EQ(book.replaced[0].text, "Smith");
  EXPECT_TRUE(book.modified);

  // The caller's id is stale once the record was replaced.
  EXPECT_EQ(LogCallInBook(book, id, "[Phone Calls]", "x", books::kCodeLastCall).status,
            CallLogStatus::NoRecord);
}

TEST_F(CallLogBookTest, FullNotesLoseTheirOldestLogLinesNotTheRecord) {
  std::string notes = "[Phone Calls]";
  // Each pass adds 92 bytes, a line break and 90 letters. Starting from the 13-byte header, the
  // loop stops after 707 lines at 65057 bytes.
  for (int i = 0; notes.size() < 65000; ++i) notes += "\r\n" + std::string(90, 'a' + i % 26);
  const books::RecordId id = book.Add("Smith", notes);
  ASSERT_NE(id, 0);
  const std::string line(700, 'N');
  const CallLogResult result = LogCallInBook(book, id, "[Phone Calls]", line, books::kCodeLastCall);
  ASSERT_EQ(result.status, CallLogStatus::Logged);
  const std::string after = book.Field(result.newId, books::kNotesField);
  EXPECT_EQ(after.compare(0, 15 + line.size(), "[Phone Calls]\r\n" + line), 0);
  // Locked only now because Field above takes the same mutex itself.
  std::shared_lock lock(book.store.Mutex());
  EXPECT_LE(books::RecordDataLength(book.store.RecordData(result.newId)), books::kMaxDataLength);
  // Whole lines went, from the end.
  EXPECT_EQ((after.size() - 15 - line.size()) % 92, 0u);
}

}  // namespace
