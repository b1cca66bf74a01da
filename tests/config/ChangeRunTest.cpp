// The bulk change's run against a real store and a test index.
#include "config/ChangeRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "config/FieldMatch.h"
#include "resources/StringTable.h"
#include "tests/config/TestRunWindow.h"

namespace config_test {
namespace {

using books::RecordId;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDYES;

// Field numbers within a record. Field 3, written as a plain number in the tests, supplies the
// text of the index row.
constexpr int kAddress = 7;
constexpr int kCity = 8;

TEST(MatchFieldTextTest, Rules) {
  struct Case {
    const char* find;
    const char* field;
    bool match;
  };
  // An empty find text selects empty fields only. The asterisk and the text with a leading space
  // match fields that do not contain them.
  const Case cases[] = {
      {"", "", true},
      {"", "x", false},
      {"*", "", true},
      {" q", "abc", true},
      {"Street", "", false},
      {"Street", "1 Main Street", true},
      {"street", "1 Main Street", false},  // case sensitive
  };
  for (const Case& c : cases) EXPECT_EQ(config::MatchFieldText(c.find, c.field), c.match) << c.find;
}

TEST(ReplaceFieldTextTest, FirstOccurrenceWithinTheLimits) {
  auto buffer = books::NewRecordBuffer();
  books::SetBufferField(buffer.get(), kAddress, "Street and Street");
  EXPECT_EQ(config::ReplaceFieldText(buffer.get(), kAddress, "Street", "St"),
            config::ReplaceOutcome::Replaced);
  EXPECT_EQ(books::BufferFieldText(*buffer, kAddress), "St and Street");
  EXPECT_EQ(config::ReplaceFieldText(buffer.get(), kAddress, "Road", "Rd"),
            config::ReplaceOutcome::NotFound);
  // The city is still empty here, so the empty find text matches and the replacement becomes the
  // whole field.
  EXPECT_EQ(config::ReplaceFieldText(buffer.get(), kCity, "", "Paris"),
            config::ReplaceOutcome::Replaced);
  EXPECT_EQ(books::BufferFieldText(*buffer, kCity), "Paris");

  books::SetBufferField(buffer.get(), kAddress, std::string(250, 'a'));
  EXPECT_EQ(config::ReplaceFieldText(buffer.get(), kAddress, "a", "bbbbbbbbbbbb"),
            config::ReplaceOutcome::TooLong);
  // A replacement that would be too long is refused as a whole; the field is neither cut nor
  // partly changed.
  EXPECT_EQ(books::BufferFieldText(*buffer, kAddress), std::string(250, 'a'));

  // Links: the first link's text.
  books::AddBufferLink(buffer.get(), "/home/a.txt");
  EXPECT_EQ(config::ReplaceFieldText(buffer.get(), books::kLinksField, "a.txt", "b.txt"),
            config::ReplaceOutcome::Replaced);
  EXPECT_EQ(books::BufferLinkText(*buffer, 0), "/home/b.txt");
}

TEST(ChangeConfirmTextTest, ThreeLinesCutToFit) {
  EXPECT_EQ(config::ChangeConfirmText("Address", "1 Main Street", "1 Main St"),
            "Record match on field : Address\n'1 Main Street' will be changed to '1 Main St'\n"
            "Do you want to change this record ?");
  // Two texts of 255 characters cannot both fit in the message, so they are shortened with an
  // ellipsis.
  const std::string longText(255, 'x');
  const std::string text = config::ChangeConfirmText("Nineteen characters", longText, longText);
  EXPECT_LE(text.size(), config::kMaxConfirmText);
  EXPECT_NE(text.find("...' will be changed to '"), std::string::npos);
  // The closing question is 35 characters long and must survive the shortening, or the user would
  // not see what is being asked.
  EXPECT_EQ(text.substr(text.size() - 35), "Do you want to change this record ?");
}

// Adds to the shared run fixture a way to start a change and see it through, and a builder for
// options that ask no questions.
class ChangeRunTest : public RunTest {
 protected:
  // The checks read the store and the window straight after this call, so the run has to be
  // finished before it returns.
  void Change(const config::ChangeOptions& options) {
    config::StartChange(book, link, options);
    Finish();
  }
  static config::ChangeOptions Options(std::string find, std::string replacement,
                                       std::initializer_list<int> fields = {kAddress}) {
    config::ChangeOptions options;
    options.findText = std::move(find);
    options.replacement = std::move(replacement);
    options.confirm = false;
    // A field is selected by storing its own number in the slot of that number. The order of the
    // list is therefore lost, and fields are later tried by ascending number.
    for (int k : fields) options.fields[k] = k;
    return options;
  }
};

TEST_F(ChangeRunTest, ReplacesTheFirstOccurrenceInEveryMatchingRecord) {
  const RecordId a = Add({{3, "Able"}, {kAddress, "1 Main Street, Street End"}});
  const RecordId b = Add({{3, "Baker"}, {kAddress, "2 High street"}});  // other case
  const RecordId c = Add({{3, "Cole"}, {kAddress, "3 Street Lane"}});
  // This row is there to be replaced: after a completed run the index lists only the changed
  // records, and Baker does not match.
  window.InsertRows({{"Baker", b}});
  Change(Options("Street", "St"));

  EXPECT_TRUE(window.modified);
  ASSERT_EQ(window.RowTexts(), (std::vector<std::string>{"Able", "Cole"}));
  std::vector<std::string> addresses;
  // The ids come from the window because a changed record is stored anew and may no longer have
  // the id that Add returned.
  for (RecordId id : window.RowIds()) addresses.push_back(Field(id, kAddress));
  EXPECT_EQ(addresses, (std::vector<std::string>{"1 Main St, Street End", "3 St Lane"}));
  EXPECT_EQ(Field(b, kAddress), "2 High street");
  // Changed records carry a fresh Last Update stamp and lead the chain.
  for (RecordId id : window.RowIds()) EXPECT_FALSE(Field(id, 27).empty());
  EXPECT_EQ(Chain().size(), 3u);
  EXPECT_EQ(Chain().back(), b) << "the changed records were added at the head";
  (void)a;
  (void)c;
  EXPECT_EQ(window.statusId, StringId::kRecordsIndexed);
  EXPECT_EQ(window.statusNumber, 2u);
}

TEST_F(ChangeRunTest, EveryRecordIsVisitedOnceAndNewRecordsNotAtAll) {
  for (int i = 0; i < 3000; ++i) Add({{3, "R" + std::to_string(i)}, {kCity, "a"}});
  Change(Options("a", "aa", {kCity}));
  EXPECT_EQ(window.RowCount(), 3000u);
  // The replacement contains the find text, so a record visited twice would read aaa. This matters
  // because changed records are put back into the very chain the run is walking.
  for (RecordId id : Chain()) ASSERT_EQ(Field(id, kCity), "aa");
  // Longer records do not fit their freed slots: they go to the end.
  std::vector<RecordId> ids = Chain();
  const RecordId highest = *std::max_element(ids.begin(), ids.end());
  EXPECT_GT(highest, 3000);
  // Shorter ones take the slots just freed again: no id beyond those in use.
  Change(Options("aa", "a", {kCity}));
  for (RecordId id : Chain()) ASSERT_EQ(Field(id, kCity), "a");
  ids = Chain();
  // The second run shortens every record, so the store must reuse freed space; a higher maximum id
  // would mean that it had grown.
  EXPECT_EQ(*std::max_element(ids.begin(), ids.end()), highest);
}

TEST_F(ChangeRunTest, EmptyFindTextFillsTheFirstEmptySelectedField) {
  const RecordId a = Add({{3, "Able"}, {kAddress, "x"}});
  // Baker has no empty field among the selected ones, so it is left out of the result.
  Add({{3, "Baker"}, {kAddress, "y"}, {kCity, "z"}});
  Change(Options("", "Paris", {kAddress, kCity}));
  ASSERT_EQ(window.RowTexts(), (std::vector<std::string>{"Able"}));
  const RecordId changed = window.RowIds()[0];
  EXPECT_NE(changed, 0);
  EXPECT_EQ(Field(changed, kAddress), "x");
  EXPECT_EQ(Field(changed, kCity), "Paris");
  (void)a;
}

TEST_F(ChangeRunTest, OnlyTheFirstMatchingFieldChanges) {
  Add({{3, "Able"}, {kAddress, "Oak"}, {kCity, "Oak"}});
  // The city is listed first on purpose. The address still wins, because its field number, 7, is
  // lower than the city's 8.
  Change(Options("Oak", "Elm", {kCity, kAddress}));
  ASSERT_EQ(window.RowCount(), 1u);
  EXPECT_EQ(Field(window.RowIds()[0], kAddress), "Elm");
  EXPECT_EQ(Field(window.RowIds()[0], kCity), "Oak");
}

TEST_F(ChangeRunTest, ConfirmationAnswers) {
  // New records go to the head of the chain, so adding them backwards makes the run meet A first.
  for (const char* name : {"D", "C", "B", "A"}) Add({{3, name}, {kAddress, "Oak"}});
  // The chain runs A, B, C, D: Yes, No, Yes, then the run ends.
  boxes.QueueAnswer(IDYES);
  boxes.QueueAnswer(IDNO);
  boxes.QueueAnswer(IDYES);
  boxes.QueueAnswer(IDYES);
  config::ChangeOptions options = Options("Oak", "Elm");
  options.confirm = true;
  Change(options);
  // Each of the four matching records gets its own question, including the one after the No.
  ASSERT_EQ(boxes.Count(), 4u);
  const platform::MessageBoxRequest first = boxes.Boxes()[0];
  EXPECT_EQ(first.text,
            "Record match on field : Address\n'Oak' will be changed to 'Elm'\n"
            "Do you want to change this record ?");
  EXPECT_EQ(first.caption, "Change");
  EXPECT_EQ(first.buttons, platform::MessageButtons::YesNoCancel);
  EXPECT_EQ(first.icon, platform::MessageIcon::Question);
  EXPECT_EQ(first.owner, window.BoxOwner());
  // Answering No skips only B; the run goes on, and the new index holds the three records that
  // were changed.
  EXPECT_EQ(window.RowTexts(), (std::vector<std::string>{"A", "C", "D"}));
}

TEST_F(ChangeRunTest, CancelKeepsTheChangesMarksTheBookAndRepointsItsRows) {
  const RecordId b = Add({{3, "B"}, {kAddress, "Oak"}});
  // A is added last and so is asked about first: it receives the Yes, and B the Cancel.
  const RecordId a = Add({{3, "A"}, {kAddress, "Oak"}});
  window.InsertRows({{"A", a}, {"B", b}});
  boxes.QueueAnswer(IDYES);
  boxes.QueueAnswer(IDCANCEL);
  config::ChangeOptions options = Options("Oak", "Elm");
  options.confirm = true;
  Change(options);
  EXPECT_TRUE(window.modified);
  // A cancelled run keeps the rows that were there, unlike a completed one. The row for A must now
  // carry the id of the record that replaced the old one.
  ASSERT_EQ(window.RowTexts(), (std::vector<std::string>{"A", "B"}));
  for (RecordId id : window.RowIds()) {
    // The store is read under its mutex; a shared lock is enough because nothing is written.
    std::shared_lock lock(book.Store().Mutex());
    EXPECT_TRUE(book.Store().RecordExists(id)) << "no row names a deleted record";
  }
  EXPECT_EQ(Field(window.RowIds()[0], kAddress), "Elm");
  EXPECT_EQ(Field(window.RowIds()[1], kAddress), "Oak");
}

TEST_F(ChangeRunTest, ScopesOfRowsAndSelectedRows) {
  std::vector<RecordId> ids;
  for (int i = 0; i < 9; ++i) ids.push_back(Add({{3, "N" + std::to_string(i)}, {kAddress, "Oak"}}));
  std::vector<books::IndexRow> rows;
  for (int i = 0; i < 9; ++i) rows.push_back({"N" + std::to_string(i), ids[i]});
  window.InsertRows(rows);
  // Selection goes by row position, which here equals the number in the name, so N3 and N7 are the
  // only rows in scope.
  window.rows.Select(3, true);
  window.rows.Select(7, true);
  config::ChangeOptions options = Options("Oak", "Elm");
  options.scope = config::ChangeScope::SelectedRows;
  Change(options);
  EXPECT_EQ(window.RowTexts(), (std::vector<std::string>{"N3", "N7"}));

  window.ClearRows();
  // Only two rows are put back. N2 and others still contain Oak in the store, so they would turn
  // up in the result if the run looked beyond the index.
  window.InsertRows({{"N0", ids[0]}, {"N1", ids[1]}});
  options.scope = config::ChangeScope::IndexRows;
  Change(options);
  EXPECT_EQ(window.RowTexts(), (std::vector<std::string>{"N0", "N1"}));
  EXPECT_EQ(Field(window.RowIds()[0], kAddress), "Elm");
}

TEST_F(ChangeRunTest, NothingToChangeSaysSoAndLeavesTheIndex) {
  const RecordId a = Add({{3, "A"}, {kAddress, "Oak"}});
  window.InsertRows({{"A", a}});
  Change(Options("Pine", "Elm"));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "No matching records to change.");
  EXPECT_EQ(boxes.Last()->caption, "Change");
  // When no record matches, the old rows stay, whereas a run with changes would have replaced
  // them.
  EXPECT_EQ(window.RowIds(), (std::vector<RecordId>{a}));
  EXPECT_FALSE(window.modified);
}

TEST_F(ChangeRunTest, AChangeThatWouldNotFitSkipsTheRecordUntouched) {
  // Replacing one of the 250 letters by 200 others would give 449 characters, too many for the
  // field.
  const RecordId wide = Add({{3, "Wide"}, {kAddress, std::string(250, 'a')}});
  auto buffer = books::NewRecordBuffer();
  books::SetBufferField(buffer.get(), 3, "Full");
  books::SetBufferField(buffer.get(), kAddress, "a");
  // Here the field could take the new text, as the record named Fits shows, but the long notes
  // leave no room for 199 more characters in the record as a whole.
  books::SetBufferField(buffer.get(), books::kNotesField, std::string(65400, 'n'));
  RecordId full = 0;
  {
    // Adding a record changes the store, so this needs the exclusive lock.
    std::unique_lock lock(book.Store().Mutex());
    full = book.Store().AddRecord(buffer.get());
  }
  const RecordId fits = Add({{3, "Fits"}, {kAddress, "a"}});
  std::vector<std::uint8_t> before;
  {
    std::shared_lock lock(book.Store().Mutex());
    const std::uint8_t* image = book.Store().RecordData(wide);
    // The image is copied while the lock is held, because the pointer leads into the store's own
    // data.
    before.assign(image, image + books::kRecordHeaderSize + books::ImageDataLength(image));
  }
  Change(Options("a", std::string(200, 'b')));
  EXPECT_EQ(window.RowTexts(), (std::vector<std::string>{"Fits"}));
  EXPECT_EQ(window.statusId, StringId::kRecordsNotChanged);
  // Both refused records are counted, the one whose field is too small and the one that is full.
  EXPECT_EQ(window.statusNumber, 2u);
  std::shared_lock lock(book.Store().Mutex());
  const std::uint8_t* image = book.Store().RecordData(wide);
  ASSERT_NE(image, nullptr);
  // Comparing header and data byte for byte shows that the record was not rewritten at all; a
  // check of the address alone would miss a new time stamp.
  EXPECT_TRUE(std::equal(before.begin(), before.end(), image));
  EXPECT_TRUE(book.Store().RecordExists(full));
  (void)fits;
}

TEST_F(ChangeRunTest, ClosingTheBookAnswersAPendingConfirmationWithCancel) {
  Add({{3, "A"}, {kAddress, "Oak"}});
  config::ChangeOptions options = Options("Oak", "Elm");
  options.confirm = true;
  // The run is started directly and not through Change, because the question has to remain
  // unanswered in the queue.
  config::StartChange(book, link, options);
  // The question waits in the queue; the book closes before it is shown.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls only the number of queued entries, since running the queue would show the question. The
  // deadline keeps a run that never asks from hanging the test.
  while (bus.PendingCount() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(bus.PendingCount(), 2u);
  // The worker is waiting for an answer at this point, so stopping must release it with a cancel
  // or the join would never return.
  book.Workers().StopAndJoinAll();
  // The link is cleared before the queue runs, so that the waiting entries find no window to act
  // on.
  link->window = nullptr;
  bus.RunPending();
  EXPECT_EQ(boxes.Count(), 0u) << "a box for a closed book is never shown";
  EXPECT_EQ(Field(Chain()[0], kAddress), "Oak");
  // The fixture's window is put back so that the link is again as the test found it.
  link->window = &window;
}

}  // namespace
}  // namespace config_test
