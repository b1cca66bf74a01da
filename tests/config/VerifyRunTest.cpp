// The verification run: how records are sorted into the index and the add
// dialog, and what the run reports.
#include "config/VerifyRun.h"

#include <gtest/gtest.h>

#include "postal/PostalFile.h"
#include "resources/StringTable.h"
#include "tests/config/TestRunWindow.h"
#include "tests/postal/PostalTestSupport.h"

namespace config_test {
namespace {

using books::RecordId;

class TestVerifyWindow : public config::VerifyWindow {
 public:
  void ShowMissingRoles(const std::array<std::int32_t, postal::kRoleCount>& roles) override {
    missing = roles;
    ++missingShown;
  }
  void InsertAddRows(std::vector<config::AddressRow> inserted) override {
    // Puts each row in front of the earlier ones, so rows ends up in the reverse of the order
    // given.
    for (auto& row : inserted) rows.insert(rows.begin(), std::move(row));
  }
  void ShowAddDialog() override { ++shown; }
  void EndAddDialog() override { ++ended; }
  void RunEnded() override { ++runsEnded; }

  std::vector<config::AddressRow> rows;
  std::array<std::int32_t, postal::kRoleCount> missing{};
  int missingShown = 0;
  int shown = 0;
  int ended = 0;
  int runsEnded = 0;
};

constexpr int kCity = 8, kState = 9, kPostal = 10, kCountry = 11;

class VerifyRunTest : public RunTest {
 protected:
  VerifyRunTest() { page->window = &pageWindow; }
  // Runs before the destructor of RunTest, which still pumps commands left in the queue. By then
  // pageWindow is gone, so the link must already be empty.
  ~VerifyRunTest() override { page->window = nullptr; }

  // Writes a small postal file and opens it. Freedonia has one state, Alabama or AL, with city A
  // at code 100 and city B at 200; Ghost has no states at all. WaitForLoad() keeps a run from
  // starting on a table that is still being read.
  void LoadDatabase() {
    postal::PostalTable table;
    table.countries.push_back(postal_test::MakeCountry("Ghost", 0, {}));
    table.countries.push_back(postal_test::MakeCountry(
        "Freedonia", 1, {postal_test::MakeState("Alabama", "AL", {{100, "A"}, {200, "B"}})}));
    const std::string path = dir.File(postal::kPostalFileName);
    postal_test::WriteBytes(path, postal::WritePostalFile(table));
    ASSERT_TRUE(database.Open(path));
    database.WaitForLoad();
  }
  RecordId Address(const char* last, const char* city, const char* state, const char* code,
                   const char* country = "Freedonia") {
    return Add({{3, last}, {kCity, city}, {kState, state}, {kPostal, code}, {kCountry, country}});
  }
  config::VerifyOutcome Run() {
    config::VerifyJob job;
    job.store = &book.Store();
    job.fields = book.Fields();
    job.database = &database;
    job.index = link;
    job.page = page;
    // Differs from the 7 that TestRunWindow gives as its owner, so a test can tell which of the
    // two a message box used.
    job.boxOwner = 9;
    config::VerifyOutcome outcome;
    // The worker writes to the local outcome by reference, so it must be done before Run()
    // returns; Finish() waits for that.
    book.Workers().Start(
        [&](std::stop_token stop) { outcome = config::VerifyRecordsThread(job, stop); });
    Finish();
    return outcome;
  }

  postal_test::TempDir dir;
  postal::CPostalDatabase database;
  TestVerifyWindow pageWindow;
  config::VerifyLinkPtr page = std::make_shared<config::VerifyLink>();
};

// Whether state, city and code are known decides where a record goes. Code 00200 exists in Alabama
// but city Zed does not, so that record is offered in the add dialog. The others lack more:
// NoNumber has neither a known city nor a code, NoState an unknown state, and CityOnly a code,
// 150, that is not in the table; these three go to the index. A match goes to neither.
TEST_F(VerifyRunTest, SortsRecordsByTheirMatchAndGoesOnAfterAMatch) {
  LoadDatabase();
  const RecordId codeOnly = Address("Code", "Zed", "Alabama", "00200");
  const RecordId noNumber = Address("NoNumber", "Zed", "Alabama", "");
  const RecordId noState = Address("NoState", "A", "Nowhere", "00100");
  const RecordId cityOnly = Address("CityOnly", "A", "Alabama", "00150");
  Address("Match", "A", "AL", "00100");  // the newest: the walk starts with a match
  const config::VerifyOutcome outcome = Run();

  EXPECT_EQ(outcome.indexRows, 3u);
  EXPECT_EQ(outcome.addRows, 1u);
  // The rows stand in the order of their texts. The walk from the newest record met NoState before
  // NoNumber.
  EXPECT_EQ(window.RowTexts(), (std::vector<std::string>{"CityOnly", "NoNumber", "NoState"}));
  ASSERT_EQ(pageWindow.rows.size(), 1u);
  EXPECT_EQ(pageWindow.rows[0],
            (config::AddressRow{"Zed", "Alabama", "00200", "Freedonia", codeOnly}));
  EXPECT_EQ(pageWindow.shown, 1);
  EXPECT_EQ(pageWindow.ended, 0);
  EXPECT_EQ(pageWindow.runsEnded, 1);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->caption, "Addresse's");
  // Both kinds of record turned up, so the box joins both messages with a line break.
  EXPECT_EQ(boxes.Last()->text, std::string(StringText(StringId::kPartialAddresses)) + "\n" +
                                    std::string(StringText(StringId::kUnknownAddresses)));
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
  EXPECT_EQ(boxes.Last()->owner, 9u);
  // The run must leave the window as it found it, with the progress bar closed and redrawing on
  // again.
  EXPECT_FALSE(window.progressShown);
  EXPECT_TRUE(window.redraw);
  (void)noNumber;
  (void)noState;
  (void)cityOnly;
}

// The caption depends on which of the two counts are above zero, not on their size. With both at
// zero the text and the caption stay empty.
TEST_F(VerifyRunTest, OutcomeMessages) {
  struct Case {
    std::uint32_t indexRows, addRows;
    const char* caption;
  };
  const Case cases[] = {
      {1, 1, "Addresse's"}, {1, 0, "Partial Addresse's"}, {0, 1, "Add Addresse's"}, {0, 0, ""}};
  for (const Case& c : cases) {
    config::VerifyOutcome outcome;
    outcome.indexRows = c.indexRows;
    outcome.addRows = c.addRows;
    std::string text, caption;
    config::VerifyOutcomeMessage(outcome, &text, &caption);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(text.empty(), c.indexRows == 0 && c.addRows == 0);
  }
}

TEST_F(VerifyRunTest, EveryAddressMatchingEndsQuietly) {
  LoadDatabase();
  Address("One", "A", "Alabama", "00100");
  // City "b" and state "al" still match B and AL, so case does not matter, and the text 00200
  // matches code 200.
  Address("Two", "b", "al", "00200");
  const config::VerifyOutcome outcome = Run();
  EXPECT_EQ(outcome.indexRows + outcome.addRows, 0u);
  EXPECT_EQ(window.RowCount(), 0u);
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(pageWindow.ended, 1) << "command 172 ends the add dialog";
  EXPECT_EQ(pageWindow.shown, 0);
}

TEST_F(VerifyRunTest, AMissingRoleShowsTheRolesAndEnds) {
  LoadDatabase();
  Address("One", "Zed", "Alabama", "00100");
  // Now no field carries the city role, which is reported as -1, while roles that are found hold
  // their field number, such as 9 for the state. The record has an unknown city, yet the run adds
  // no row for it to the index.
  book.Fields().SetFieldCode(kCity, books::kCodeText);
  const config::VerifyOutcome outcome = Run();
  EXPECT_TRUE(outcome.missingRoles);
  EXPECT_EQ(pageWindow.missingShown, 1);
  EXPECT_EQ(pageWindow.missing[postal::kRoleCity], -1);
  EXPECT_EQ(pageWindow.missing[postal::kRoleState], kState);
  EXPECT_EQ(pageWindow.ended, 1);
  EXPECT_EQ(window.RowCount(), 0u);
}

// LoadDatabase() is left out on purpose, so there is no postal data to compare with. The run
// reports failure in its outcome and in one message box, and must not list the address as
// unmatched.
TEST_F(VerifyRunTest, AnEmptyDatabaseFailsWithItsMessageOnTheInterfaceThread) {
  Address("One", "A", "Alabama", "00100");
  const config::VerifyOutcome outcome = Run();
  EXPECT_TRUE(outcome.failed);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_NE(boxes.Last()->text.find("Error matching postal fields"), std::string::npos);
  EXPECT_EQ(window.RowCount(), 0u);
}

}  // namespace
}  // namespace config_test
