// The index rows, their orders and the cells they show.
#include "books/IndexRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "books/DateStamp.h"
#include "books/IndexCompare.h"

namespace books {
namespace {

// Gives each test an empty store and an empty row list. Add fills the store alone, so a test has
// to call IndexAll or insert rows itself before the list shows anything. Texts reads the cells
// through the row ids, which makes it show the current row order with the store's current text.
class IndexRowsTest : public ::testing::Test {
 protected:
  // A record with field 3 (Last) and field 27 (Last Update) set. Raw
  // insertion keeps the given stamp.
  RecordId Add(const std::string& last, const std::string& stamp = {}) {
    auto buffer = NewRecordBuffer();
    SetBufferField(buffer.get(), 3, last);
    SetBufferField(buffer.get(), 27, stamp);
    // The image is sized from the filled buffer, so the fields have to be set before this line; a
    // field set later would not fit.
    std::vector<std::uint8_t> image(kRecordHeaderSize + RecordBufferLength(buffer.get()));
    PackRecord(buffer.get(), image.data());
    return store_.InsertRawRecord(image.data(), image.size());
  }
  std::vector<std::string> Texts(int field) const {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      texts.emplace_back(store_.FieldText(rows_.Id(i), field));
    return texts;
  }
  void IndexAll(int field) {
    std::vector<IndexRow> rows;
    // The chain is followed through the next ids kept in the images, and id 0 ends it. An empty
    // store has head 0 and gives no rows.
    for (RecordId id = store_.Head(); id != 0; id = ImageNextId(store_.RecordData(id)))
      rows.push_back({std::string(store_.FieldText(id, field)), id});
    rows_.InsertMany(rows);
  }

  RecordStore store_;
  IndexRows rows_;
};

// Each pair is compared in both directions, because a sort needs the two answers to agree. As
// plain text "01/01/100" would come before "12/31/99"; compared as numbers, year 100 comes after
// 99.
TEST(DateTimeTextTest, StampsCompareByTimeAcrossTheYear2000) {
  struct Case {
    const char* earlier;
    const char* later;
  };
  const Case cases[] = {
      {"12/31/99 - 23:59:59", "01/01/100 - 00:00:01"},
      {"01/02/99 - 10:00:00", "01/03/99 - 09:00:00"},
      {"01/02/99 - 09:59:59", "01/02/99 - 10:00:00"},
      {"02/01/99 - 00:00:00", "10/01/99 - 00:00:00"},  // month compared as a number
      {"01/01/99 - 00:00:09", "01/01/99 - 00:00:10"},
  };
  for (const Case& c : cases) {
    EXPECT_LT(CompareDateTimeText(c.earlier, c.later), 0) << c.earlier << " / " << c.later;
    EXPECT_GT(CompareDateTimeText(c.later, c.earlier), 0) << c.later;
  }
  EXPECT_EQ(CompareDateTimeText("03/04/105 - 06:07:08", "03/04/105 - 06:07:08"), 0);
  // The text has the month first, but the parts start with the year, so that comparing them from
  // left to right gives the order in time.
  const DateTimeParts parts = ParseDateTimeText("12/31/99 - 23:58:57");
  EXPECT_EQ(parts, (DateTimeParts{99, 12, 31, 23, 58, 57}));
}

TEST(DateTimeTextTest, EveryFormOfAYearMeansTheSameDate) {
  struct Case {
    std::uint32_t written;
    std::uint32_t since1900;
  };
  // Years below 70 belong to the 2000s: 26 becomes 126 and 69 becomes 169, while 70 and 99 stay.
  // Three-digit years already count from 1900. The four-digit ones here lose 1900, so 1997 becomes
  // 97 and 9999 becomes 8099. The five-digit 10000 is left as it is.
  const Case years[] = {{97, 97},   {99, 99},     {0, 100},      {26, 126},  {69, 169},
                        {70, 70},   {100, 100},   {126, 126},    {1997, 97}, {2026, 126},
                        {999, 999}, {9999, 8099}, {10000, 10000}};
  for (const Case& c : years) EXPECT_EQ(StampYearSince1900(c.written), c.since1900) << c.written;

  // The same moment in the two-digit, the older three-digit and the full form.
  EXPECT_EQ(CompareDateTimeText("12/19/26 - 01:40:18", "12/19/126 - 01:40:18"), 0);
  EXPECT_EQ(CompareDateTimeText("01/01/00 - 00:00:01", "01/01/2000 - 00:00:01"), 0);
  // Year 00 is read as 100 and so comes after 99.
  EXPECT_LT(CompareDateTimeText("12/31/99 - 23:59:59", "01/01/00 - 00:00:00"), 0);
  // The two forms are mixed here: 26 is read as 126, one more than 125.
  EXPECT_LT(CompareDateTimeText("12/31/125 - 23:59:59", "01/01/26 - 00:00:00"), 0);

  struct Text {
    const char* stored;
    const char* shown;
  };
  // A year is shortened only if its two digits read back as the same year. 126 becomes 26, which
  // reads as 126 again. 170 keeps its form because 70 would mean 1970, and 1969 keeps its form
  // because 69 would mean 2069.
  const Text texts[] = {
      {"12/19/126 - 01:40:18", "12/19/26 - 01:40:18"},
      {"1/2/100 - 03:04:05", "1/2/00 - 03:04:05"},
      {"12/31/1997 - 23:59:59", "12/31/97 - 23:59:59"},
      {"12/31/126", "12/31/26"},                       // a Date field
      {"12/19/26 - 01:40:18", "12/19/26 - 01:40:18"},  // already fits
      {"12/31/97 - 23:59:59", "12/31/97 - 23:59:59"},
      {"01/01/170 - 00:00:00", "01/01/170 - 00:00:00"},  // 2070: two digits would mean 1970
      {"01/01/1969 - 00:00:00", "01/01/1969 - 00:00:00"},
      {"01/01/12345 - 00:00:00", "01/01/12345 - 00:00:00"},
      {"Call back/soon/126", "Call back/soon/126"},  // not a date
      {"", ""},
  };
  for (const Text& t : texts) EXPECT_EQ(WithTwoDigitYear(t.stored), t.shown) << t.stored;
}

TEST(DateTimeTextTest, MissingPartsCountAsZeroAndHugeNumbersSaturate) {
  EXPECT_EQ(ParseDateTimeText(""), DateTimeParts{});
  EXPECT_EQ(ParseDateTimeText("x"), DateTimeParts{});
  EXPECT_EQ(ParseDateTimeText("12/31/99"), DateTimeParts{});  // no time: nothing found
  // A time counts even with no date before it, whereas the date without a time above counts for
  // nothing.
  EXPECT_EQ(ParseDateTimeText("- 10:20:30"), (DateTimeParts{0, 0, 0, 10, 20, 30}));
  // This year does not fit into 32 bits. It stays at the largest value instead of wrapping round
  // to a small number that would look like an ordinary year.
  EXPECT_EQ(ParseDateTimeText("1/2/99999999999999 - 01:02:03").year, UINT32_MAX);
}

TEST(IndexTextsTest, TextOrderIsBytewiseWithEmptyLast) {
  // A text that is the beginning of another comes first. Upper case comes before lower case
  // because 'Z' is 0x5A and 'a' is 0x61. The empty text is the exception to byte order and goes
  // behind the others.
  EXPECT_LT(CompareIndexTexts("Smith", "Smithson", false), 0);
  EXPECT_LT(CompareIndexTexts("Smithson", "Zoe", false), 0);
  EXPECT_LT(CompareIndexTexts("Zoe", "apple", false), 0);
  EXPECT_LT(CompareIndexTexts("apple", "", false), 0);
  EXPECT_GT(CompareIndexTexts("", "apple", false), 0);
  EXPECT_EQ(CompareIndexTexts("", "", false), 0);
  EXPECT_LT(CompareIndexTexts("z", "\xE9", false), 0);  // bytes compare unsigned
  // Date order: newest first, empty last, equal times the longer text first.
  EXPECT_LT(CompareIndexTexts("01/01/100 - 00:00:01", "12/31/99 - 23:59:59", true), 0);
  EXPECT_LT(CompareIndexTexts("12/31/99 - 23:59:59", "", true), 0);
  EXPECT_LT(CompareIndexTexts("1/2/99 - 1:2:3 x", "1/2/99 - 1:2:3", true), 0);
}

TEST_F(IndexRowsTest, InsertionKeepsAscendingOrderOfTheText) {
  rows_.Insert({"Smith", 1});
  rows_.Insert({"Adams", 2});
  rows_.Insert({"Zoe", 3});
  rows_.Insert({"Smith", 4});  // before the equal text already there
  rows_.Insert({"", 5});
  rows_.InsertMany({{"Brown", 6}, {"Smith", 7}, {"Brown", 8}});
  std::vector<RecordId> ids;
  for (std::size_t i = 0; i < rows_.size(); ++i) ids.push_back(rows_.Id(i));
  // A new row goes before the rows with an equal text, so Brown gives 8, 6 and Smith gives 7, 4,
  // 1. Insertion puts the empty text of id 5 first, unlike the column comparison, which puts empty
  // cells last.
  EXPECT_EQ(ids, (std::vector<RecordId>{5, 2, 8, 6, 7, 4, 1, 3}));

  // A batch gives what inserting its rows one by one gives.
  IndexRows one, many;
  // 200 rows share seven letters, so each letter has 28 or 29 rows. That many equal texts would
  // show a batch that orders ties differently from single insertion.
  std::vector<IndexRow> batch;
  for (int i = 0; i < 200; ++i)
    batch.push_back({std::string(1, static_cast<char>('a' + i % 7)), i + 1});
  for (const IndexRow& row : batch) one.Insert(row);
  many.InsertMany(batch);
  for (std::size_t i = 0; i < one.size(); ++i) ASSERT_EQ(one.Id(i), many.Id(i)) << i;
}

TEST_F(IndexRowsTest, SortByTextColumnAndByDateStampColumn) {
  const RecordId zoe = Add("Zoe", "12/31/99 - 23:59:59");
  Add("apple", "");
  const RecordId smithson = Add("Smithson", "01/01/100 - 00:00:01");
  Add("", "01/01/99 - 00:00:00");
  const RecordId smith = Add("Smith", "05/06/101 - 07:08:09");
  IndexAll(3);
  // The row is looked up by id because its position depends on the sorted texts, not on the order
  // in which the records were added.
  rows_.Select(static_cast<std::size_t>(rows_.FindById(zoe)), true);

  rows_.SortByField(store_, 3, false);
  EXPECT_EQ(Texts(3), (std::vector<std::string>{"Smith", "Smithson", "Zoe", "apple", ""}));
  EXPECT_TRUE(rows_.IsSelected(2));  // the selection moves with its row
  EXPECT_EQ(rows_.SelectedCount(), 1u);

  // Newest first puts year 101 before 100 and 99. The record named "apple" has no stamp and goes
  // last, while the one without a name takes its place by its 1999 stamp.
  rows_.SortByField(store_, 27, true);
  EXPECT_EQ(Texts(27),
            (std::vector<std::string>{"05/06/101 - 07:08:09", "01/01/100 - 00:00:01",
                                      "12/31/99 - 23:59:59", "01/01/99 - 00:00:00", ""}));
  EXPECT_EQ(rows_.Id(0), smith);
  EXPECT_EQ(rows_.Id(1), smithson);
  // Every neighbouring pair is in the comparison's order.
  for (std::size_t i = 1; i < rows_.size(); ++i)
    EXPECT_LE(CompareIndexRows(store_, rows_.Id(i - 1), rows_.Id(i), 27, true), 0);
}

TEST_F(IndexRowsTest, EveryDateColumnSortsOldAndNewStampsByTheirDates) {
  BookFields fields;
  fields.SetDefaults();
  // Newest first: 2026 and 2000 each written in both forms, 1997 once.
  const std::vector<std::string> order = {"12/19/26 - 01:40:18", "12/19/126 - 01:40:17",
                                          "01/01/00 - 00:00:01", "01/01/100 - 00:00:00",
                                          "12/31/97 - 23:59:59", ""};
  // These are the four stamp fields of a new book. Each gets its own store and rows, so nothing is
  // left over from the field before.
  for (int field : {24, 25, 26, 27}) {
    ASSERT_TRUE(IsDateStampField(fields, field)) << field;
    RecordStore store;
    IndexRows rows;
    // The records arrive in mixed order. The expected list has no ties, since the paired stamps
    // differ by one second, so exactly one result is right.
    for (const int i : {3, 0, 5, 2, 4, 1}) {
      auto buffer = NewRecordBuffer();
      SetBufferField(buffer.get(), field, order[static_cast<std::size_t>(i)]);
      std::vector<std::uint8_t> image(kRecordHeaderSize + RecordBufferLength(buffer.get()));
      PackRecord(buffer.get(), image.data());
      // The row text is left empty on purpose: the sort can find the stamps only by reading the
      // records in the store.
      rows.Insert({"", store.InsertRawRecord(image.data(), image.size())});
    }
    rows.SortByField(store, field, true);
    std::vector<std::string> sorted;
    for (std::size_t i = 0; i < rows.size(); ++i)
      sorted.emplace_back(store.FieldText(rows.Id(i), field));
    EXPECT_EQ(sorted, order) << field;
  }
}

TEST_F(IndexRowsTest, SortKeepsOrderOfEqualRowsAndHandlesGoneRecords) {
  for (int i = 0; i < 50; ++i) Add(i % 2 ? "same" : "");
  IndexAll(3);
  rows_.Insert({"gone", 99999});  // no such record: an empty cell
  // The order before the sort is kept as the reference for ties. Below, the rows with "same" must
  // still follow each other by their position in this list.
  std::vector<RecordId> before;
  for (std::size_t i = 0; i < rows_.size(); ++i) before.push_back(rows_.Id(i));
  rows_.SortByField(store_, 3, false);
  std::vector<RecordId> same, empty;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    (store_.FieldText(rows_.Id(i), 3).empty() ? empty : same).push_back(rows_.Id(i));
  EXPECT_EQ(same.size(), 25u);
  EXPECT_TRUE(std::is_sorted(same.begin(), same.end(), [&](RecordId a, RecordId b) {
    return std::find(before.begin(), before.end(), a) < std::find(before.begin(), before.end(), b);
  }));
  // Of the 50 records the 25 with an even number are empty, and the row whose record does not
  // exist counts as one more.
  EXPECT_EQ(empty.size(), 26u);
}

TEST_F(IndexRowsTest, SelectionCursorAndSelectedRecords) {
  for (int i = 1; i <= 5; ++i)
    rows_.Insert({std::string(1, static_cast<char>('a' + i)), Add("x" + std::to_string(i))});
  rows_.Select(1, true);
  rows_.Select(3, true);
  EXPECT_EQ(rows_.FirstSelected(), 1);
  EXPECT_EQ(rows_.SelectedIds(), (std::vector<RecordId>{rows_.Id(1), rows_.Id(3)}));
  EXPECT_EQ(rows_.SelectedIds(1), (std::vector<RecordId>{rows_.Id(1)}));

  // The walk starts at -1, before the first row. Running out of selected rows returns -1 and sets
  // the cursor back to -1, so the same cursor could start a new walk.
  int cursor = -1;
  std::vector<RecordId> walked;
  while (rows_.GetNextRecord(&cursor, kNextSelected) != -1) walked.push_back(rows_.Id(cursor));
  EXPECT_EQ(walked, rows_.SelectedIds());
  EXPECT_EQ(cursor, -1);
  // This mode moves to the next row whether or not it is selected: from row 3 to row 4, and then
  // there is none left, since the five rows end at 4.
  cursor = 3;
  EXPECT_EQ(rows_.GetNextRecord(&cursor, kNextBelow), rows_.Id(4));
  EXPECT_EQ(cursor, 4);
  EXPECT_EQ(rows_.GetNextRecord(&cursor, kNextBelow), -1);

  // 38 + data length of each image ("x1" packs to 2 bytes + 2 spare).
  EXPECT_EQ(SelectedImagesSize(store_, rows_.SelectedIds()), 2u * (38 + 4));

  // The ids come back because the rows are gone afterwards, and the caller can no longer ask the
  // list which records they were.
  const std::vector<RecordId> removed = rows_.RemoveSelected();
  EXPECT_EQ(removed.size(), 2u);
  EXPECT_EQ(rows_.size(), 3u);
  EXPECT_EQ(rows_.SelectedCount(), 0u);
  EXPECT_EQ(rows_.FindById(removed[0]), -1);
  // The second call has to clear what the first one selected, otherwise rows 0 and 2 would both be
  // listed.
  rows_.SelectOnly(2);
  rows_.SelectOnly(0);
  EXPECT_EQ(rows_.SelectedIds(), (std::vector<RecordId>{rows_.Id(0)}));
}

TEST_F(IndexRowsTest, RowsMarkedSelectedArriveSelected) {
  rows_.Insert({"m", 1});
  rows_.Insert({"c", 2, true});
  rows_.InsertMany({{"z", 3, true}, {"a", 4}, {"c", 5, true}});
  ASSERT_EQ(rows_.size(), 5u);
  std::vector<RecordId> ids;
  for (std::size_t i = 0; i < rows_.size(); ++i) ids.push_back(rows_.Id(i));
  // Id 5 arrives after id 2 with the same text "c" and goes before it. The marks travel with the
  // rows, so the selected ids come out in row order as 5, 2, 3 and not in the order of arrival.
  EXPECT_EQ(ids, (std::vector<RecordId>{4, 5, 2, 1, 3}));
  EXPECT_EQ(rows_.SelectedCount(), 3u);
  EXPECT_EQ(rows_.SelectedIds(), (std::vector<RecordId>{5, 2, 3}));
  EXPECT_EQ(rows_.RemoveSelected().size(), 3u);
  EXPECT_EQ(rows_.SelectedCount(), 0u);
}

TEST_F(IndexRowsTest, RemoveInOrderFollowsTheWalkThatFoundTheIds) {
  struct Case {
    std::vector<RecordId> ids;
    std::vector<RecordId> left;
  };
  // Rows hold ids 1..6 in this order; 2 and 4 are selected.
  const Case cases[] = {
      {{2, 4, 6}, {1, 3, 5}},        {{}, {1, 2, 3, 4, 5, 6}},
      {{4, 2}, {1, 2, 3, 5, 6}},      // 2 comes before 4 in the rows: only 4 is met
      {{3, 99, 5}, {1, 2, 4, 5, 6}},  // an id no row has ends the matching
      {{1, 2, 3, 4, 5, 6}, {}},
  };
  for (const Case& c : cases) {
    IndexRows rows;
    // The letters 'b' to 'g' rise with the ids, so insertion by text leaves the rows in id order.
    for (RecordId id = 1; id <= 6; ++id)
      rows.Insert({std::string(1, static_cast<char>('a' + id)), id, id == 2 || id == 4});
    // Rows and ids are matched in one pass downwards, so the ids have to be in row order. With {3,
    // 99, 5} row 3 goes, then 99 is looked for to the end and 5 is never reached, which leaves
    // five rows.
    const std::size_t removed = rows.RemoveInOrder(c.ids);
    std::vector<RecordId> left;
    std::size_t selected = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      left.push_back(rows.Id(i));
      if (rows.IsSelected(i)) ++selected;
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(removed, 6 - c.left.size());
    // The count the list keeps has to match the marks counted one by one. Removing 2, 4 and 6
    // takes away both selected rows, so a count not lowered with them would still say 2.
    EXPECT_EQ(rows.SelectedCount(), selected);
  }
}

TEST_F(IndexRowsTest, ReplacedIdsKeepTheirPlaceAndSelection) {
  rows_.InsertMany({{"a", 1}, {"b", 2, true}, {"c", 3}});
  // Old id 9 is in no row; the shorter list decides how many pairs count.
  EXPECT_EQ(rows_.ReplaceIds({{"B2", 20}, {"x", 90}, {"C3", 30}}, {2, 9}), 1u);
  EXPECT_EQ(rows_.ReplaceIds({{"C3", 30}}, {3}), 1u);
  ASSERT_EQ(rows_.size(), 3u);
  // The text changes but the row is not sorted again: "B2" would come before "a" in byte order,
  // yet it stays in row 1.
  EXPECT_EQ(rows_[1].text, "B2");
  EXPECT_EQ(rows_.Id(1), 20);
  EXPECT_TRUE(rows_.IsSelected(1));
  EXPECT_EQ(rows_.Id(2), 30);
  EXPECT_EQ(rows_.FindById(2), -1);
  EXPECT_EQ(rows_.SelectedIds(), (std::vector<RecordId>{20}));
}

TEST_F(IndexRowsTest, RefreshTextsReadsTheNewFieldAndReorders) {
  auto add = [&](const std::string& first, const std::string& last) {
    auto buffer = NewRecordBuffer();
    SetBufferField(buffer.get(), 1, first);
    SetBufferField(buffer.get(), 3, last);
    return store_.AddRecord(buffer.get());
  };
  const RecordId ann = add("Ann", "Zeta");
  const RecordId bob = add("Bob", "Alpha");
  const RecordId cy = add("", "Mid");
  IndexAll(3);
  rows_.Select(static_cast<std::size_t>(rows_.FindById(ann)), true);

  // By last name the order was Bob, Cy, Ann. The first names give Cy with the empty text, then
  // Ann, then Bob, and the selection has to follow Ann to her new row.
  rows_.RefreshTexts(store_, 1);
  EXPECT_EQ(Texts(1), (std::vector<std::string>{"", "Ann", "Bob"}));
  EXPECT_EQ(rows_[1].text, "Ann");
  EXPECT_EQ(rows_.SelectedIds(), (std::vector<RecordId>{ann}));

  // Without a column 1 every row's text is empty and the order stays.
  rows_.RefreshTexts(store_, -1);
  // With all texts equal, a reordering that did not keep ties in place would show up here as a
  // changed order.
  EXPECT_EQ(rows_.Id(0), cy);
  EXPECT_EQ(rows_.Id(2), bob);
  for (std::size_t i = 0; i < rows_.size(); ++i) EXPECT_EQ(rows_[i].text, "");
}

TEST_F(IndexRowsTest, CellsAreCutAt259CharactersAndShowRawBytesSafely) {
  auto buffer = NewRecordBuffer();
  SetBufferField(buffer.get(), 28, std::string(300, 'n'));
  SetBufferField(buffer.get(), 5, "tab\there\r\n");
  AddBufferLink(buffer.get(), "/home/a.txt");
  const RecordId id = store_.AddRecord(buffer.get());
  EXPECT_EQ(IndexCellText(store_, id, 28), std::string(259, 'n'));
  // Tab, carriage return and line feed each become one space, which keeps the cell on one line and
  // its length unchanged. That is why two spaces stand at the end.
  EXPECT_EQ(IndexCellText(store_, id, 5), "tab here  ");
  // The links area begins with its count byte and a zero reserved byte.
  EXPECT_EQ(IndexCellText(store_, id, 29), " ");
  EXPECT_EQ(IndexCellText(store_, id, 7), "");
  // A row can outlive its record, so an id the store does not know gives an empty cell.
  EXPECT_EQ(IndexCellText(store_, 4242, 3), "");
}

TEST(DateStampFieldTest, OnlyTheFieldsFoundByTheDateCodesSortAsDates) {
  BookFields fields;
  fields.SetDefaults();
  EXPECT_TRUE(IsDateStampField(fields, 24));  // Last Call
  EXPECT_TRUE(IsDateStampField(fields, 27));  // Last Update
  EXPECT_FALSE(IsDateStampField(fields, 3));  // Last
  // FieldOfColumn gives -1 for a column the book does not have, so -1 has to be accepted here and
  // means no date order.
  EXPECT_FALSE(IsDateStampField(fields, -1));
}

// The orders worked out off the user-interface thread against the orders they
// stand for: a batch against inserting its rows one by one, a column sort
// against a stable sort by the comparison, for each kind of column.
TEST(OffThreadOrderTest, MatchesOneByOneInsertionAndTheColumnComparison) {
  struct Column {
    const char* name;
    int field;
    bool dateOrder;
    std::function<std::string(std::mt19937&)> text;
  };
  const auto pick = [](std::mt19937& random, std::initializer_list<const char*> texts) {
    return std::string(texts.begin()[random() % texts.size()]);
  };
  const Column columns[] = {
      {"text with shared prefixes, case and empties", 3, false,
       [&](std::mt19937& r) {
         return pick(r, {"Smith", "Smithson", "Smit", "smith", "Zoe", "", "Smithsonian", "Sm"});
       }},
      {"date stamps across 2000, ties of length", 27, true,
       [&](std::mt19937& r) {
         return pick(r, {"12/31/99 - 23:59:59", "01/01/100 - 00:00:01", "1/1/100 - 0:0:1",
                         "05/06/101 - 07:08:09", "", "01/01/99 - 00:00:00", "garbage"});
       }},
      {"bytes of every kind: zeros and 0xFF inside, prefixes of each other", 3, false,
       [&](std::mt19937& r) {
         const char bytes[] = {'\0', 'a', '\xFF'};
         std::string text(r() % 8, ' ');
         for (char& c : text) c = bytes[r() % 3];
         return text;
       }},
      {"dates with huge, missing and equal parts", 27, true,
       [&](std::mt19937& r) {
         const unsigned second = static_cast<unsigned>(r() % 3);
         return pick(r, {"1/2/99999999999999 - 01:02:03", "1/2/88888888888888 - 01:02:03",
                         "13/99/5000 - 99:99:99", "12/31/99 - 23:59:5", "- 10:20:30", "x", "",
                         "01/31/99 - 23:59:59  ", "02/31/99 - 23:59:59"}) +
                std::string(second, ' ');
       }},
      {"stamps a few to a minute", 27, true,
       [&](std::mt19937& r) {
         char stamp[40];
         std::snprintf(stamp, sizeof stamp, "%02u/%02u/%u - %02u:%02u:%02u%s",
                       static_cast<unsigned>(1 + r() % 2), static_cast<unsigned>(30 + r() % 2),
                       static_cast<unsigned>(99 + r() % 2), static_cast<unsigned>(r() % 2),
                       static_cast<unsigned>(r() % 30), static_cast<unsigned>(r() % 3),
                       r() % 5 == 0 ? " " : "");
         return std::string(stamp);
       }},
      {"notes longer than the copied part", 28, false,
       [&](std::mt19937& r) {
         return std::string(300, 'n') + pick(r, {"b", "a", "", "ab"}) +
                (r() % 3 == 0 ? std::string(200, 'z') : std::string());
       }},
  };
  for (const Column& column : columns) {
    SCOPED_TRACE(column.name);
    RecordStore store;
    std::mt19937 random(5);
    std::vector<IndexRow> arriving;
    for (int i = 0; i < 3000; ++i) {
      // Stored as given, zero bytes and all (as a file's records can be).
      const std::string text = column.text(random);
      FieldTexts texts;
      texts.text[column.field] = text;
      const RecordId id = store.AddRecord(texts, -1);
      ASSERT_NE(id, 0);
      arriving.push_back({IndexRowText(store, id, column.field), id, i % 7 == 0});
    }

    IndexRows oneByOne, batched;
    for (const IndexRow& row : arriving) oneByOne.Insert(row);
    std::vector<IndexRow> ordered = arriving;
    ASSERT_TRUE(OrderRowsForInsert(ordered));
    batched.InsertOrdered(std::move(ordered));
    ASSERT_EQ(batched.Ids(), oneByOne.Ids());
    EXPECT_EQ(batched.SelectedCount(), oneByOne.SelectedCount());

    // A second batch merged into rows already there.
    std::vector<IndexRow> more(arriving.begin(), arriving.begin() + 500);
    for (const IndexRow& row : more) oneByOne.Insert(row);
    ASSERT_TRUE(OrderRowsForInsert(more));
    batched.InsertOrdered(std::move(more));
    ASSERT_EQ(batched.Ids(), oneByOne.Ids());

    // The column sort: equal rows keep their order, the selection its rows.
    std::vector<RecordId> expected = oneByOne.Ids();
    std::stable_sort(expected.begin(), expected.end(), [&](RecordId a, RecordId b) {
      return CompareIndexRows(store, a, b, column.field, column.dateOrder) < 0;
    });
    batched.ApplyOrder(ColumnSortOrder(store, batched.Ids(), column.field, column.dateOrder));
    ASSERT_EQ(batched.Ids(), expected);
    EXPECT_EQ(batched.SelectedCount(), oneByOne.SelectedCount());
    for (std::size_t i = 0; i < batched.size(); ++i)
      ASSERT_EQ(batched.IsSelected(i), batched.Id(i) % 7 == 1) << i;
  }
}

// A sort's order applied a few moves at a time: until the last move every
// read gives the old order, selection changes land on the row they name, and
// a change of the rows first makes the remaining moves.
TEST(ReorderTest, RowsReadInTheirOldOrderUntilTheLastMove) {
  // Fixed points, a cycle of two and a long cycle.
  const std::vector<std::uint32_t> order{0, 5, 2, 1, 7, 3, 9, 4, 8, 6, 11, 10};
  const auto make = [] {
    IndexRows rows;
    std::vector<IndexRow> batch;
    for (int i = 0; i < 12; ++i)
      batch.push_back({std::string(1, static_cast<char>('a' + i)) + std::string(i, 'x'), 100 + i,
                       i % 4 == 1});
    rows.InsertMany(batch);  // texts of 16 bytes and more are on the heap
    return rows;
  };
  IndexRows sorted = make();
  sorted.ApplyOrder(order);

  for (std::size_t step : {1u, 2u, 5u}) {
    SCOPED_TRACE(step);
    IndexRows rows = make();
    const IndexRows old = make();
    rows.BeginReorder(OrderDestinations(order));
    ASSERT_TRUE(rows.Reordering());
    bool done = false;
    while (!done) {
      ASSERT_EQ(rows.Ids(), old.Ids());
      for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i], old[i]) << i;
        ASSERT_EQ(rows.FindById(old.Id(i)), static_cast<std::ptrdiff_t>(i));
      }
      EXPECT_EQ(rows.SelectedIds(), old.SelectedIds());
      EXPECT_EQ(rows.FirstSelected(), old.FirstSelected());
      EXPECT_EQ(rows.InsertPosition("dx"), old.InsertPosition("dx"));
      int cursor = -1, oldCursor = -1;
      EXPECT_EQ(rows.GetNextRecord(&cursor, kNextSelected),
                old.GetNextRecord(&oldCursor, kNextSelected));
      done = rows.ContinueReorder(step);
    }
    EXPECT_FALSE(rows.Reordering());
    EXPECT_EQ(rows.Ids(), sorted.Ids());
    for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], sorted[i]) << i;
  }

  // The user selects a row the list shows while the moves go on: that row
  // is selected at its new place.
  IndexRows rows = make();
  rows.BeginReorder(OrderDestinations(order));
  rows.ContinueReorder(3);
  rows.SelectOnly(6);  // record 106, going to row 9
  rows.ContinueReorder(2);
  rows.Select(3, true);  // record 103, going to row 5
  rows.FinishReorder();
  EXPECT_EQ(rows.SelectedIds(), (std::vector<RecordId>{103, 106}));
  EXPECT_EQ(rows.FirstSelected(), 5);
  EXPECT_TRUE(rows.IsSelected(9));
  EXPECT_EQ(rows.SelectedCount(), 2u);
  rows.ClearSelection();
  EXPECT_EQ(rows.SelectedCount(), 0u);
  EXPECT_EQ(rows.FirstSelected(), -1);

  // A row inserted half way: the rows take their new order first.
  IndexRows inserted = make();
  inserted.BeginReorder(OrderDestinations(order));
  inserted.ContinueReorder(4);
  const std::size_t at = inserted.Insert({"c", 500});
  EXPECT_FALSE(inserted.Reordering());
  std::vector<RecordId> expected = sorted.Ids();
  expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), 500);
  EXPECT_EQ(inserted.Ids(), expected);
  EXPECT_EQ(inserted.SelectedCount(), sorted.SelectedCount());

  // Cleared half way: nothing left, and the next rows are whole.
  IndexRows cleared = make();
  cleared.BeginReorder(OrderDestinations(order));
  cleared.ContinueReorder(4);
  cleared.Clear();
  EXPECT_FALSE(cleared.Reordering());
  cleared.InsertMany({{"b", 1}, {"a", 2}});
  EXPECT_EQ(cleared.Ids(), (std::vector<RecordId>{2, 1}));
  EXPECT_EQ(cleared[0].text, "a");
}

TEST(OffThreadOrderTest, AStoppedSortGivesNoOrder) {
  RecordStore store;
  std::stop_source stop;
  stop.request_stop();
  // A stopped sort returns nothing instead of a partly sorted order. For three ids an empty result
  // cannot be a real order, so the caller can tell the two apart.
  EXPECT_TRUE(ColumnSortOrder(store, {1, 2, 3}, 3, false, stop.get_token()).empty());
  EXPECT_TRUE(ColumnSortOrder(store, {1, 2, 3}, 27, true, stop.get_token()).empty());
  std::vector<IndexRow> rows{{"b", 1}, {"a", 2}};
  // False means that the rows may not be in order, so they must not go on to InsertOrdered.
  EXPECT_FALSE(OrderRowsForInsert(rows, stop.get_token()));
}

TEST(IndexTextTest, KeepsEveryByteAcrossThePlaceAndHeapForms) {
  // In place up to 15 bytes, on the heap from 16; the longest cell text.
  for (const std::size_t length : {0u, 1u, 15u, 16u, 259u}) {
    SCOPED_TRACE(length);
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(0x80 + i % 0x80);
    IndexText text(bytes);
    EXPECT_EQ(text.view(), bytes);
    EXPECT_EQ(text.HeapBytes(), length > 15 ? length : 0u);
    IndexText copy = text;
    EXPECT_EQ(copy, bytes);
    IndexText moved = std::move(copy);
    EXPECT_EQ(moved, bytes);
    EXPECT_TRUE(copy.empty());  // NOLINT: moved-from texts are empty
    moved = IndexText("other");
    EXPECT_EQ(moved, "other");
    copy = text;
    // Through a second name, as code that assigns itself meets it.
    const IndexText& same = copy;
    copy = same;
    EXPECT_EQ(std::string(copy), bytes);
  }
  // Byte order, unsigned, a prefix first, between the two forms.
  const std::string fifteen(15, 'a');
  const IndexText inPlace(fifteen), onHeap(fifteen + "a"), high("\xE9");
  EXPECT_LT(inPlace, onHeap);
  EXPECT_LT(IndexText("z"), high);
  EXPECT_GT(onHeap, std::string_view(fifteen));
  EXPECT_EQ(IndexText(std::string_view("abc\0def", 7)).size(), 7u);
  // The quick comparison of texts in place against byte order, every pair.
  using namespace std::string_view_literals;
  const std::string_view texts[] = {"",
                                    "a",
                                    "ab",
                                    "ab\0"sv,
                                    "ab\x01",
                                    "abcdefgh",
                                    "abcdefgh\0"sv,
                                    "abcdefghi",
                                    "abcdefgi",
                                    "\xE9",
                                    "z",
                                    "aaaaaaaaaaaaaaa",
                                    "aaaaaaaaaaaaaab",
                                    "aaaaaaaaaaaaaaaa",
                                    "aaaaaaaaaaaaaa\xFF"};
  for (const std::string_view a : texts) {
    for (const std::string_view b : texts)
      EXPECT_EQ(TextBefore(IndexText(a), IndexText(b)), a < b) << a << " | " << b;
  }
}

// Rows ordered in chunks as they arrive, on a worker or not, against
// inserting them one by one; then merged into rows already in an index,
// also after the index was reordered by a column sort.
TEST(ChunkedOrderTest, RunsGiveWhatOneByOneInsertionGives) {
  struct Case {
    const char* name;
    std::vector<std::size_t> chunks;  // lengths, repeated until every row is in
    std::function<std::string(int)> text;
    int rows = 2000;
  };
  const std::string heap(20, 'h');
  const Case cases[] = {
      {"equal texts across chunk boundaries",
       {1, 2, 3, 64, 5},
       [](int i) { return std::string(1, static_cast<char>('a' + (i * 7) % 3)); }},
      {"one text only", {7}, [](int) { return std::string("Same"); }},
      {"long texts that tie past their first 15 bytes",
       {33, 100},
       [&](int i) { return heap + std::string(1, static_cast<char>('a' + i % 4)) + heap; }},
      {"arriving in descending order", {50}, [](int i) { return std::to_string(100000 - i); }},
      {"empty texts and prefixes",
       {300, 1},
       [](int i) { return std::string(static_cast<std::size_t>(i % 4), 'S'); }},
      {"a single chunk", {5000}, [](int i) { return std::to_string(i % 91); }},
      {"runs longer than a merge holds aside",
       {70000, 90000},
       [](int i) { return std::to_string(static_cast<long long>(i) * 7919 % 1000); },
       300000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<IndexRow> arriving;
    for (int i = 0; i < c.rows; ++i) arriving.push_back({c.text(i), i + 1, i % 5 == 0});
    std::vector<std::vector<IndexRow>> chunks;
    for (std::size_t at = 0, k = 0; at < arriving.size(); ++k) {
      const std::size_t end = std::min(arriving.size(), at + c.chunks[k % c.chunks.size()]);
      chunks.emplace_back(arriving.begin() + static_cast<std::ptrdiff_t>(at),
                          arriving.begin() + static_cast<std::ptrdiff_t>(end));
      at = end;
    }
    // One by one; a batch for many rows (which gives the same, as the test
    // above shows).
    IndexRows oneByOne;
    if (arriving.size() > 10000) {
      oneByOne.InsertMany(arriving);
    } else {
      for (const IndexRow& row : arriving) oneByOne.Insert(row);
    }

    RowRuns runs(arriving.size() / 3);  // an estimate too low: room grows
    for (const std::vector<IndexRow>& chunk : chunks) runs.Add(chunk);
    IndexRows fromRuns;
    fromRuns.InsertOrdered(runs.Take());
    ASSERT_EQ(fromRuns.Ids(), oneByOne.Ids());

    // On a worker, with the chunks handed over while it runs.
    RowOrderWorker worker(arriving.size());
    bool ordered = false;
    std::thread thread([&] { ordered = worker.Run({}); });
    for (std::size_t k = 0; k < chunks.size(); ++k) worker.Hand(chunks[k], k + 1 == chunks.size());
    worker.Wait();
    thread.join();
    EXPECT_TRUE(ordered);
    std::vector<IndexRow> result = worker.Take();
    IndexRows fromWorker;
    fromWorker.InsertOrdered(result);
    ASSERT_EQ(fromWorker.Ids(), oneByOne.Ids());
    for (std::size_t i = 0; i < fromWorker.size(); ++i)
      ASSERT_EQ(fromWorker.IsSelected(i), fromWorker.Id(i) % 5 == 1) << i;
    EXPECT_EQ(fromWorker.SelectedCount(), oneByOne.SelectedCount());

    // Into rows already there, in text order and after a column sort (here
    // the reverse order): as a batch of them all goes in (which in text
    // order is where one by one insertion puts each row).
    for (const bool sorted : {false, true}) {
      IndexRows there, expected;
      for (int i = 0; i < 300; ++i) {
        const IndexRow row{c.text(i * 13 + 1), 10000 + i};
        there.Insert(row);
        expected.Insert(row);
      }
      if (sorted) {
        std::vector<std::uint32_t> reverse(there.size());
        for (std::size_t i = 0; i < reverse.size(); ++i)
          reverse[i] = static_cast<std::uint32_t>(reverse.size() - 1 - i);
        there.ApplyOrder(reverse);
        expected.ApplyOrder(reverse);
      }
      if (sorted || arriving.size() > 10000) {
        expected.InsertMany(arriving);
      } else {
        for (const IndexRow& row : arriving) expected.Insert(row);
      }
      there.InsertOrdered(result);
      ASSERT_EQ(there.Ids(), expected.Ids()) << sorted;
    }
  }
}

TEST(ChunkedOrderTest, AStoppedOrAbandonedWorkerLeavesItsRowsToTake) {
  std::vector<IndexRow> first, second;
  for (int i = 0; i < 500; ++i) first.push_back({std::to_string(i % 17), i + 1});
  for (int i = 0; i < 300; ++i) second.push_back({std::to_string(i % 13), 1000 + i});
  IndexRows expected;
  for (const IndexRow& row : first) expected.Insert(row);
  for (const IndexRow& row : second) expected.Insert(row);

  for (const bool abandon : {false, true}) {
    SCOPED_TRACE(abandon);
    RowOrderWorker worker;
    std::stop_source stop;
    bool ordered = true;
    std::thread thread([&] { ordered = worker.Run(stop.get_token()); });
    worker.Hand(first, false);
    if (abandon)
      worker.Abandon();
    else
      stop.request_stop();
    worker.Wait();
    thread.join();
    EXPECT_FALSE(ordered);
    // Rows handed after the worker returned are ordered by Take.
    worker.Hand(second, true);
    IndexRows taken;
    taken.InsertOrdered(worker.Take());
    EXPECT_EQ(taken.Ids(), expected.Ids());
  }
}

}  // namespace
}  // namespace books
