// Label printing without a printer: scaling, the grid of cells, the texts
// items print and the walk over the records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/IndexRows.h"
#include "books/RecordStore.h"
#include "reports/LabelGrid.h"
#include "reports/LabelPages.h"
#include "reports/LabelText.h"

namespace reports {
namespace {

// Halves round away from zero: 10 x 3 / 4 is 7.5 and gives 8, and -10 / 4 is -2.5 and gives -3. A
// zero denominator gives 0 instead of dividing. 100000 x 100000 does not fit in 32 bits, so the
// product has to be held in a wider type before the division.
TEST(LabelGridTest, MulDivRoundsToTheNearest) {
  struct Case {
    int value, numerator, denominator, expected;
  };
  const Case cases[] = {
      {10, 3, 4, 8},   {10, 1, 4, 3},
      {-10, 1, 4, -3}, {5, 1, 2, 3},
      {7, 0, 3, 0},    {7, 3, 0, 0},
      {10, 3, -4, -8}, {100000, 100000, 100000, 100000},
      {816, 0, 1, 0},  {2147483647, 2, 2, 2147483647},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDivRound(c.value, c.numerator, c.denominator), c.expected)
        << c.value << " x " << c.numerator << " / " << c.denominator;
}

// The number of columns is the result and the gap comes back through the pointer. With n columns
// there are n + 1 gaps, one before each column and one after the last: 1000 - 3 x 300 leaves 100,
// and 100 / 4 is 25.
TEST(LabelGridTest, ColumnGapSharesWhatTheCellsLeave) {
  struct Case {
    int width, cell, columns, gap;
  };
  const Case cases[] = {
      {2400, 600, 4, 0},   // cells fill the width exactly
      {500, 900, 1, 0},    // a cell wider than the width
      {1000, 300, 3, 25},  // 100 left over, four gaps
      {1000, 0, 1000, 0},  // a cell of no width counts as 1
  };
  for (const Case& c : cases) {
    // Starting from -1 shows up a call that leaves the gap unwritten, which a start of 0 would
    // hide in the rows that expect 0.
    int gap = -1;
    EXPECT_EQ(ColumnGap(c.width, c.cell, &gap), c.columns) << c.width << "/" << c.cell;
    EXPECT_EQ(gap, c.gap) << c.width << "/" << c.cell;
  }
}

TEST(LabelGridTest, ColumnsStayInsideThePrintableWidth) {
  for (const int cell : {300, 333, 600, 999, 1001, 1500}) {
    const int width = 1000;
    int gap = 0;
    const int n = ColumnGap(width, cell, &gap);
    int previous = -1;
    // The loop runs two columns past the last one that fits, because an offset asked for too high
    // a column must still keep the cell inside the width.
    for (int c = 1; c <= n + 2; ++c) {
      const int x = ColumnOffset(c, width, cell, gap);
      EXPECT_GE(x, 0);
      // A cell of 1001 or 1500 cannot fit into 1000, so for those only the non-negative offset is
      // checked.
      if (cell <= width) {
        EXPECT_LE(x + cell, width) << "cell " << cell << " column " << c;
      }
      if (c <= n) {
        EXPECT_GT(x, previous) << "cell " << cell << " column " << c;
        // From the second column on, neighbours must be at least a cell apart, or labels would
        // overlap. The first column has no neighbour, only the starting value -1.
        EXPECT_GE(x - previous, c == 1 ? 0 : cell);
      }
      previous = x;
    }
    EXPECT_EQ(ColumnOffset(1, width, cell, gap), gap);
  }
}

// Skip takes the number of the first label to use, counted from 1, not the number of labels to
// pass over. With two across, labels 1 and 2 fill the row at y = 0, so label 3 starts the row at y
// = 100.
TEST(LabelGridTest, FirstLabelThreeWithTwoAcrossIsRowTwoColumnOne) {
  LabelGrid grid(1000, 1000, 400, 100, 2, 0);
  grid.Skip(3);
  const LabelPlace first = grid.Next();
  EXPECT_FALSE(first.newPage);
  EXPECT_EQ(first.column, 1);
  EXPECT_EQ(first.y, 100);
  EXPECT_EQ(first.x, grid.Gap());
  const LabelPlace second = grid.Next();
  EXPECT_EQ(second.column, 2);
  EXPECT_EQ(second.y, 100);
  EXPECT_EQ(grid.Next().y, 200);

  // The last argument is the header height, which pushes every row down: 30 + 100 gives 130.
  LabelGrid headed(1000, 1000, 400, 100, 2, 30);
  headed.Skip(3);
  EXPECT_EQ(headed.Next().y, 130);
}

TEST(LabelGridTest, ARowMovesOnOnlyWhenItsUpperHalfDoesNotFit) {
  // Height 100, cells 40 high: rows at 0, 40 and 80 (80 + 20 is not past 100,
  // though its lower half is), then 120 + 20 goes to a new page.
  LabelGrid grid(100, 100, 100, 40, 1, 0);
  std::vector<int> ys;
  std::vector<int> pages;
  for (int i = 0; i < 5; ++i) {
    const LabelPlace place = grid.Next();
    ys.push_back(place.y);
    pages.push_back(grid.Page());
    // Page 1 counts as already open, so the first label reports no new page; only the fourth, i =
    // 3, does.
    EXPECT_EQ(place.newPage, i == 3) << i;
  }
  EXPECT_EQ(ys, (std::vector<int>{0, 40, 80, 0, 40}));
  EXPECT_EQ(pages, (std::vector<int>{1, 1, 1, 2, 2}));
}

// Label 10 in a single column would lie at 10 + 9 x 40 = 370, far below a page 100 high. The grid
// does not carry the surplus rows over several pages: it opens page 2 and starts again right below
// the header, at 10.
TEST(LabelGridTest, AFirstLabelBelowThePageLeavesTheFirstPageEmpty) {
  LabelGrid grid(100, 100, 100, 40, 1, 10);
  grid.Skip(10);
  const LabelPlace place = grid.Next();
  EXPECT_TRUE(place.newPage);
  EXPECT_EQ(place.y, 10);
  EXPECT_EQ(grid.Page(), 2);
}

// Horizontal values scale by 2400 / 816 and vertical ones by 3000 / 1056, each rounded to the
// nearest: 110 becomes 323.5 and so 324, and the font height -13 becomes -36.9 and so -37. Edges
// are scaled one by one, not as a corner and a size, so the item 100 wide ends up 324 - 29 = 295
// wide.
TEST(LabelGridTest, ScalingConvertsPlacedItemsTheCellAndTheDrawingArea) {
  ReportLayout layout;
  layout.items[3].placed = 1;
  layout.items[3].rect = {10, 20, 110, 70};
  layout.items[3].font.height = -13;
  layout.items[3].font.width = 7;
  layout.items[4].rect = {10, 20, 110, 70};  // not placed: left alone
  layout.items[4].font.height = -13;
  layout.cell = {6, 38, 206, 138};
  platform::Rect design{6, 38, 800, 600};
  ScaleLayoutToPrinter(layout, design, 816, 1056, 2400, 3000);
  EXPECT_EQ(layout.items[3].rect, (platform::Rect{29, 57, 324, 199}));
  EXPECT_EQ(layout.items[3].font.height, -37);
  EXPECT_EQ(layout.items[3].font.width, 21);
  EXPECT_EQ(layout.items[4].rect, (platform::Rect{10, 20, 110, 70}));
  EXPECT_EQ(layout.items[4].font.height, -13);
  EXPECT_EQ(layout.cell, (platform::Rect{18, 108, 606, 392}));
  EXPECT_EQ(design, (platform::Rect{18, 108, 2353, 1705}));
}

// --- Texts -----------------------------------------------------------------

TEST(LabelTextTest, FieldItemsPrintTheirFieldAndPrefixOnlyWhenThereIsAField) {
  struct Case {
    int slot;
    const char* field;
    bool showPrefix;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {3, "Smith", false, "Smith"},
      {3, "Smith", true, "Mr Smith"},
      {3, "", true, std::nullopt},  // no prefix without the field
      {3, "", false, std::nullopt},
      {11, "None", false, std::nullopt},
      {11, "Nonesuch", false, std::nullopt},  // anywhere in the text
      {11, "none", false, "none"},            // case matters
      {11, "France", true, "Mr France"},
      {12, "None", false, "None"},  // only the country slot
      {28, "line one\r\nline two", false, "line one\r\nline two"},
  };
  for (const Case& c : cases) {
    ReportLayout layout;
    ReportItem& item = layout.items[static_cast<std::size_t>(c.slot)];
    item.kind = kFieldItem;
    item.placed = 1;
    // The item's own text serves as the prefix here, and a space is put between it and the field.
    item.SetText("Mr");
    item.showPrefix = c.showPrefix ? 1 : 0;
    auto record = books::NewRecordBuffer();
    books::SetBufferField(record.get(), c.slot, c.field);
    // An item with nothing to print gives nullopt, not an empty string, so a field that is empty
    // can be told from one that prints.
    EXPECT_EQ(LabelItemText(layout, c.slot, *record), c.expected)
        << "slot " << c.slot << " field '" << c.field << "'";
  }
}

// The limit applies only once a prefix is joined on. The bare field of 3000 characters comes back
// whole, while the prefixed text is cut to kMaxLabelText, with the prefix kept and the end of the
// notes lost.
TEST(LabelTextTest, PrefixedTextsStopAtTheLimitAndNotesKeepTheirLength) {
  ReportLayout layout;
  ReportItem& notes = layout.items[28];
  notes.kind = kFieldItem;
  notes.SetText("Notes:");
  auto record = books::NewRecordBuffer();
  books::SetBufferField(record.get(), 28, std::string(3000, 'n'));
  EXPECT_EQ(LabelItemText(layout, 28, *record)->size(), 3000u);
  notes.showPrefix = 1;
  const std::string prefixed = *LabelItemText(layout, 28, *record);
  EXPECT_EQ(prefixed.size(), kMaxLabelText);
  EXPECT_EQ(prefixed.substr(0, 8), "Notes: n");
}

TEST(LabelTextTest, TextsDuplicatesAndPictures) {
  ReportLayout layout;
  layout.Reset({});
  layout.EnforceSlotPlan();
  layout.items[30].SetText("Season's greetings");
  // duplicateSource is the slot whose field the duplicate prints. The duplicate's own text,
  // "State:", is only its prefix and stays out until showPrefix is set.
  layout.items[38].duplicateSource = 9;
  layout.items[38].SetText("State:");
  auto record = books::NewRecordBuffer();
  books::SetBufferField(record.get(), 9, "Ohio");
  books::AddBufferLink(record.get(), "/home/a/b.txt");

  EXPECT_EQ(LabelItemText(layout, 30, *record), "Season's greetings");
  EXPECT_EQ(LabelItemText(layout, 38, *record), "Ohio");
  layout.items[38].showPrefix = 1;
  EXPECT_EQ(LabelItemText(layout, 38, *record), "State: Ohio");
  // Slot 29 has two sides: as a source it stands for the record's links, but as an item of its own
  // it is vacant and prints nothing, as the last check shows.
  layout.items[38].duplicateSource = 29;  // the links: the first one
  EXPECT_EQ(LabelItemText(layout, 38, *record), "State: /home/a/b.txt");
  layout.items[38].duplicateSource = 10;  // empty field
  // showPrefix is still set here, so an empty source suppresses the prefix too.
  EXPECT_EQ(LabelItemText(layout, 38, *record), std::nullopt);
  EXPECT_EQ(LabelItemText(layout, 34, *record), std::nullopt);  // a picture
  EXPECT_EQ(LabelItemText(layout, 29, *record), std::nullopt);  // vacant
}

// --- The walk over the records ------------------------------------------------

struct Printed {
  int page;
  int slot;
  platform::Rect rect;
  std::string text;
};

// Takes the place of the printer: it writes down each header and item instead of drawing them, and
// it can refuse a page or report a cancel at a chosen point. Its counters run on from one print to
// the next, so a test that sets a limit for a second run assigns a fresh canvas first.
class RecordingCanvas : public LabelCanvas {
 public:
  void PrintHeaders(int page) override { headers.push_back(page); }
  // The counter moves even when the page is refused. It starts at 1 for the page already open, so
  // with pagesThatStart = 1 the first call makes it 2 and fails.
  bool NewPage() override {
    ++page;
    return page <= pagesThatStart;
  }
  void PrintItemText(int slot, const platform::Rect& rect, const std::string& text) override {
    printed.push_back({page, slot, rect, text});
  }
  void PrintItemPicture(int slot, const platform::Rect& rect) override {
    printed.push_back({page, slot, rect, "<picture>"});
  }
  // Each call counts, including the one made before any label. With labelsBeforeCancel = 3, calls
  // 1 to 3 let printing go on and the fourth stops it, after three labels.
  bool Aborted() override { return ++pumps > labelsBeforeCancel; }

  int page = 1;
  // This limit and labelsBeforeCancel default to values far beyond what the tests print, so
  // neither ends a run unless a test lowers it.
  int pagesThatStart = 1000;
  int pumps = 0;
  int labelsBeforeCancel = 1000000;
  std::vector<int> headers;
  std::vector<Printed> printed;
};

// Sets up a page of 1000 x 1000 with cells of 400 x 100, two across, which makes ten rows and 20
// labels a page when there is no header. Tests add records, adjust the request or the canvas, call
// Print and then look at what the canvas collected.
class LabelPagesTest : public ::testing::Test {
 protected:
  LabelPagesTest() {
    // Reset has to come first: it shrinks the cell and clears the placed marks and rectangles, so
    // anything set before it would be lost.
    layout_.Reset({});
    layout_.EnforceSlotPlan();
    layout_.cell = {0, 0, 400, 100};
    ReportItem& last = layout_.items[3];
    last.placed = 1;
    last.rect = {10, 10, 390, 40};
    ReportItem& city = layout_.items[8];
    city.placed = 1;
    city.rect = {10, 50, 390, 90};
    request_.width = 1000;
    request_.height = 1000;
    request_.labelsPerRow = 2;
  }
  // Counting from 100 keeps all names equally long, so their text order is also the order they
  // were added in. Records with an even index get a city and the others leave that field empty.
  // The row holds the id the store returned, which ties the list to the record.
  void AddRecords(int count) {
    for (int i = 0; i < count; ++i) {
      auto buffer = books::NewRecordBuffer();
      books::SetBufferField(buffer.get(), 3, "Name " + std::to_string(100 + i));
      if (i % 2 == 0) books::SetBufferField(buffer.get(), 8, "City " + std::to_string(100 + i));
      const books::RecordId id = store_.AddRecord(buffer.get());
      rows_.Insert({"Name " + std::to_string(100 + i), id});
    }
  }
  // Every record made by AddRecords has a name, so taking slot 3 alone yields one entry per
  // printed label, in printing order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Printed& p : canvas_.printed)
      if (p.slot == 3) names.push_back(p.text);
    return names;
  }
  // The list of record ids is made anew on each call, before the printing starts, so it follows
  // the current selection and rows. The canvas is not cleared here.
  LabelPagesResult Print() {
    const StoreLabelRecords records(store_, rows_);
    return PrintLabelPages(layout_, request_, LabelRecordIds(records, selectedOnly_), records,
                           canvas_);
  }

  ReportLayout layout_;
  LabelPagesRequest request_;
  books::RecordStore store_;
  books::IndexRows rows_;
  bool selectedOnly_ = false;
  RecordingCanvas canvas_;
};

TEST_F(LabelPagesTest, SelectedRowsPrintOnceEachInListOrder) {
  AddRecords(6);
  // Rows count from 0, so rows 1 to 3 are the names 101 to 103.
  rows_.Select(1, true);
  rows_.Select(2, true);
  rows_.Select(3, true);
  selectedOnly_ = true;
  const LabelPagesResult result = Print();
  EXPECT_EQ(result.end, LabelPagesEnd::Done);
  EXPECT_EQ(result.labels, 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Name 101", "Name 102", "Name 103"}));

  selectedOnly_ = false;
  // Without this the names of the first run would still stand at the front of the list.
  canvas_.printed.clear();
  EXPECT_EQ(Print().labels, 6);
  EXPECT_EQ(Names().front(), "Name 100");
  EXPECT_EQ(Names().back(), "Name 105");
}

TEST_F(LabelPagesTest, ItemsAreMovedToTheirCellAndEmptyFieldsPrintNothing) {
  AddRecords(3);
  // Label 3 with two across is row 2, column 1, so the items move down by one cell height and an
  // item top of 10 becomes 110.
  request_.firstLabel = 3;
  Print();
  // Records 0 and 2 have a city, record 1 none.
  ASSERT_EQ(canvas_.printed.size(), 5u);
  int gap = 0;
  ColumnGap(1000, 400, &gap);
  const Printed& first = canvas_.printed[0];
  EXPECT_EQ(first.text, "Name 100");
  EXPECT_EQ(first.rect, (platform::Rect{10 + gap, 110, 390 + gap, 140}));  // row 2, column 1
  EXPECT_EQ(canvas_.printed[1].text, "City 100");
  EXPECT_EQ(canvas_.printed[2].text, "Name 101");
  // Two cells of 400 in 1000 leave 200 for three gaps, 66 each. Column 2 therefore starts at 66 +
  // 400 + 66 = 532, and the item 10 further in, at 542.
  EXPECT_EQ(canvas_.printed[2].rect.left, 10 + gap + 400 + gap);  // column 2
  EXPECT_EQ(canvas_.printed[3].text, "Name 102");
  EXPECT_EQ(canvas_.printed[3].rect.top, 210);  // row 3
}

TEST_F(LabelPagesTest, PagesBreakWithTheirHeaders) {
  AddRecords(25);  // two across, ten rows a page
  layout_.standardHeaders = 1;
  request_.headerHeight = 50;
  const LabelPagesResult result = Print();
  EXPECT_EQ(result.labels, 25);
  // Under a 50-pixel header rows start at 50, ..., 950 (950 + 50 reaches the
  // bottom without passing it): ten rows of two a page.
  EXPECT_EQ(result.pages, 2);
  // Page 1 gets its header as well, although NewPage is not called for it.
  EXPECT_EQ(canvas_.headers, (std::vector<int>{1, 2}));
  int onFirst = 0;
  for (const Printed& p : canvas_.printed)
    if (p.slot == 3 && p.page == 1) ++onFirst;
  EXPECT_EQ(onFirst, 20);
}

TEST_F(LabelPagesTest, CancelAPageThatFailsAndAMissingRecordEndTheRun) {
  AddRecords(40);
  canvas_.labelsBeforeCancel = 3;  // the first call comes before any label
  LabelPagesResult result = Print();
  EXPECT_EQ(result.end, LabelPagesEnd::Aborted);
  EXPECT_EQ(result.labels, 3);

  canvas_ = RecordingCanvas{};
  canvas_.pagesThatStart = 1;  // the second page fails
  result = Print();
  EXPECT_EQ(result.end, LabelPagesEnd::PageFailed);
  // Two across and ten rows fill page 1 with 20 labels; the 21st needs the page that is refused.
  // Labels already printed still count.
  EXPECT_EQ(result.labels, 20);

  canvas_ = RecordingCanvas{};
  {
    // The store is changed under its mutex, and the block lets go of the lock before Print reads
    // the store again.
    std::unique_lock lock(store_.Mutex());
    // Only the record goes; row 5 keeps its id, so the walk meets an id with no record behind it.
    store_.DeleteRecord(rows_.Id(5));
  }
  result = Print();
  EXPECT_EQ(result.end, LabelPagesEnd::Done);
  // The missing record ends the run after rows 0 to 4. It is not skipped, so the 34 rows after it
  // stay unprinted, yet the run counts as Done.
  EXPECT_EQ(result.labels, 5);
}

}  // namespace
}  // namespace reports
