// The search page's run against a real store and a test index.
#include "config/SearchRun.h"

#include <gtest/gtest.h>

#include "config/FieldMatch.h"
#include "resources/StringTable.h"
#include "tests/config/TestRunWindow.h"

namespace config_test {
namespace {

using books::RecordId;

// Builds a table in which each chosen field stands at its own index and the others keep the empty
// table's value.
config::FieldTable Fields(std::initializer_list<int> fields) {
  config::FieldTable table = config::EmptyFieldTable();
  for (int k : fields) table[k] = k;
  return table;
}

TEST(SearchMatcherTest, Rules) {
  struct Case {
    const char* text;
    bool caseSensitive;
    bool matchBlank;
    std::string field;
    bool match;
  };
  // A text matches anywhere inside the field. An empty field fails an ordinary text unless
  // matchBlank is set. The texts "", "*" and " x" match without being looked up, the first and
  // last even in an empty field with matchBlank off.
  const Case cases[] = {
      {"smi", false, false, "BLACKSMITH", true},
      {"smi", true, false, "BLACKSMITH", false},
      {"SMI", true, false, "BLACKSMITH", true},
      {"smi", false, false, "Smyth", false},
      {"\xE9t", false, false, "\xC9TIENNE", true},  // Windows-1252 letters fold too
      {"\xE9t", true, false, "\xC9TIENNE", false},
      {"x", false, false, "", false},
      {"x", false, true, "", true},
      {"", false, false, "", true},
      {"*", false, false, "abc", true},
      {" x", false, false, "", true},
      {"abc", false, false, "ab", false},
  };
  for (const Case& c : cases) {
    const config::SearchMatcher matcher(c.text, c.caseSensitive, c.matchBlank);
    EXPECT_EQ(matcher.Matches(c.field), c.match)
        << c.text << " in " << c.field << " case " << c.caseSensitive;
  }
}

TEST(RunFieldTextTest, EndsAtTheFirstZeroByte) {
  auto buffer = books::NewRecordBuffer();
  // The length 5 carries the zero byte into the field; a plain literal would end at "ab" and test
  // nothing.
  books::SetBufferField(buffer.get(), 3, std::string("ab\0cd", 5));
  const std::uint32_t n = books::RecordBufferLength(buffer.get());
  // The packed image is the fixed header followed by the buffer's text, so its size is the sum of
  // the two.
  std::vector<std::uint8_t> image(books::kRecordHeaderSize + n);
  books::PackRecord(buffer.get(), image.data());
  // SetBufferField keeps the bytes; the test sees the text up to the zero.
  EXPECT_EQ(config::RunFieldText(image.data(), 3), "ab");
}

class SearchRunTest : public RunTest {
 protected:
  // Four records cover the cases: smith matches in two fields, jones and capitals differ in case,
  // and noLast has no text for the first index column.
  SearchRunTest() {
    smith = Add({{3, "Smith"}, {5, "Blacksmith Ltd"}});
    jones = Add({{3, "Jones"}});
    capitals = Add({{1, "Ann"}, {3, "JONES"}, {5, "Jones Inc"}});
    noLast = Add({{5, "Acme"}});
  }
  void Search(config::SearchOptions options) {
    config::StartSearch(book, link, options);
    Finish();
  }
  // Leaves the remaining options at their defaults; tests that exclude rows or keep the old index
  // switch include and clearIndex off themselves.
  static config::SearchOptions Include(std::string text,
                                       config::FieldTable fields = Fields({1, 3, 5})) {
    config::SearchOptions options;
    options.text = std::move(text);
    options.fields = fields;
    return options;
  }
  RecordId smith, jones, capitals, noLast;
};

TEST_F(SearchRunTest, IncludeFindsTheMatchingRecordsInTextOrder) {
  struct Case {
    const char* text;
    bool caseSensitive;
    bool matchBlank;
    config::FieldTable fields;
    std::vector<std::string> rows;  // texts of index column 1 (Last)
  };
  // "smith" occurs in two fields of one record but gives one row. Case-sensitive "jones" finds
  // nothing, because each stored Jones begins with a capital. In the fifth case the row reads
  // JONES although the match was in Company, since a row shows the Last column whichever field
  // matched. With matchBlank and field 1, the three records without a first name are found.
  const Case cases[] = {
      {"smith", false, false, Fields({1, 3, 5}), {"Smith"}},
      {"jones", false, false, Fields({1, 3, 5}), {"JONES", "Jones"}},
      {"jones", true, false, Fields({1, 3, 5}), {}},
      {"Jones", true, false, Fields({3}), {"Jones"}},
      {"Jones", true, false, Fields({1, 3, 5}), {"JONES", "Jones"}},  // "Jones Inc"
      {"acme", false, false, Fields({3}), {}},
      {"zzz", false, false, Fields({3}), {}},
      {"zzz", false, true, Fields({3}), {""}},  // the record without a Last name
      {"zzz", false, true, Fields({1}), {"", "Jones", "Smith"}},
      {"*", false, false, Fields({3}), {"", "JONES", "Jones", "Smith"}},
      {" ", false, false, Fields({3}), {"", "JONES", "Jones", "Smith"}},
      {"", false, false, Fields({3}), {"", "JONES", "Jones", "Smith"}},
      {"*", false, false, Fields({}), {}},  // no field: nothing is tested
  };
  for (const Case& c : cases) {
    config::SearchOptions options = Include(c.text, c.fields);
    options.caseSensitive = c.caseSensitive;
    options.matchBlank = c.matchBlank;
    Search(options);
    EXPECT_EQ(window.RowTexts(), c.rows) << "'" << c.text << "' case " << c.caseSensitive;
    EXPECT_EQ(window.statusId, StringId::kRecordsIndexed);
    // The status shows the number of rows in the index after the run.
    EXPECT_EQ(window.statusNumber, c.rows.size());
  }
}

TEST_F(SearchRunTest, ReportsThroughCaptionProgressAndStatus) {
  Search(Include("*"));
  // The caption changes while the run is on and returns to the book's plain name at the end.
  EXPECT_EQ(window.captions, (std::vector<std::string>{"Book.ZQ - searching", "Book.ZQ"}));
  // The progress range is the number of records in the store, and a complete run ends at its full
  // value.
  EXPECT_EQ(window.progressRange, 4u);
  EXPECT_EQ(window.progressPosition, 4u);
  EXPECT_FALSE(window.progressShown);
  EXPECT_TRUE(window.redraw);
  EXPECT_EQ(window.focused, 1);
  EXPECT_EQ(window.statusNumber, 4u);
}

TEST_F(SearchRunTest, AddToIndexAddsASecondRow) {
  Search(Include("smith"));
  config::SearchOptions again = Include("smith");
  // Keeps the rows of the first run. Rows already present are not checked for, so the same record
  // appears twice.
  again.clearIndex = false;
  Search(again);
  EXPECT_EQ(window.RowIds(), (std::vector<RecordId>{smith, smith}));
}

TEST_F(SearchRunTest, ExcludeRemovesTheMatchingRowsAndKeepsTheOrder) {
  Search(Include("*"));
  config::SearchOptions exclude = Include("jones");
  exclude.include = false;
  exclude.clearIndex = false;
  Search(exclude);
  // Both jones and capitals match without regard to case; the two remaining rows stay in their
  // earlier order.
  EXPECT_EQ(window.RowIds(), (std::vector<RecordId>{noLast, smith}));

  // Clearing comes before the exclusion, so no rows are left to compare and the index ends empty.
  exclude.clearIndex = true;
  Search(exclude);
  EXPECT_EQ(window.RowCount(), 0u);
  EXPECT_EQ(window.statusNumber, 0u);
}

TEST_F(SearchRunTest, ExcludeEndsAtARowWhoseRecordIsGone) {
  Search(Include("*"));  // rows: noLast, capitals, jones, smith
  {
    // The store's mutex is held for the deletion and released at the end of the block, before the
    // next run starts.
    std::unique_lock lock(book.Store().Mutex());
    book.Store().DeleteRecord(capitals);
  }
  config::SearchOptions exclude = Include("*");
  exclude.include = false;
  exclude.clearIndex = false;
  Search(exclude);
  // The text "*" matches each record, so noLast is removed first. The next row, capitals, has no
  // record any more, and the run stops there, leaving it and the rows behind it.
  EXPECT_EQ(window.RowIds(), (std::vector<RecordId>{capitals, jones, smith}));
}

TEST_F(SearchRunTest, ABookWithoutColumnOneGivesEmptyRowTexts) {
  // The column number and the flag are cleared together, as they must agree. The search still
  // finds two records, because its fields come from the options and not from the index columns.
  for (books::FieldDef& def : book.Fields().defs) {
    def.indexColumn = 0;
    def.flags &= ~books::kFieldInIndex;
  }
  Search(Include("jones"));
  EXPECT_EQ(window.RowTexts(), (std::vector<std::string>{"", ""}));
}

TEST_F(SearchRunTest, EveryOpenBookRunsItsOwnWorker) {
  books::CBookFile other;
  other.Fields().SetDefaults();
  TestRunWindow otherWindow;
  // Each run reports through its own link, which is what keeps the two books' rows and counts
  // apart.
  auto otherLink = std::make_shared<config::RunLink>();
  otherLink->window = &otherWindow;
  for (const char* name : {"Smith", "Smithers", "Brown"}) {
    auto buffer = books::NewRecordBuffer();
    books::SetBufferField(buffer.get(), 3, name);
    other.Store().AddRecord(buffer.get());
  }
  const config::SearchOptions options = Include("smith");
  config::StartSearch(book, link, options);
  config::StartSearch(other, otherLink, options);
  Finish();
  // The second book has its own workers, so their end is awaited separately, for at most 20
  // seconds, while the bus keeps delivering commands.
  ASSERT_TRUE(
      bus.RunUntil([&] { return other.Workers().RunningCount() == 0; }, std::chrono::seconds(20)));
  // Delivers what the worker queued just before it ended, so that the counts below are final.
  bus.RunPending();
  EXPECT_EQ(window.statusNumber, 1u);
  EXPECT_EQ(otherWindow.statusNumber, 2u);
  EXPECT_EQ(otherWindow.RowTexts(), (std::vector<std::string>{"Smith", "Smithers"}));
  // The link is shared and may outlive the local window, so it is detached first.
  otherLink->window = nullptr;
}

TEST_F(SearchRunTest, ClosingTheBookStopsARunAndDropsItsQueuedCommands) {
  // Enough records that the run is likely to be still going when it is told to stop.
  for (int i = 0; i < 50000; ++i) Add({{3, "Many"}});
  config::StartSearch(book, link, Include("*"));
  // Joining first means that nothing more can be queued once the window is detached.
  book.Workers().StopAndJoinAll();
  link->window = nullptr;  // the view goes with the book
  bus.RunPending();        // what the worker queued finds no window
  EXPECT_EQ(book.Workers().RunningCount(), 0u);
  // Gives the fixture's link its window back before teardown.
  link->window = &window;
}

}  // namespace
}  // namespace config_test
