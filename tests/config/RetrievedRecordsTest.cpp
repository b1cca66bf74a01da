// Records retrieved from a server go into the book as sent, at the head of
// the chain with their rows; images that fail the record check are skipped,
// and a stream cut short or a count larger than the stream ends the walk;
// the user is told how many of the records found did not go in.
#include "config/RetrievedRecords.h"

#include <gtest/gtest.h>

#include "tests/config/TestRunWindow.h"
#include "tests/support/TestBooks.h"

namespace config_test {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

class RetrievedRecordsTest : public RunTest {
 protected:
  void Add(std::vector<std::uint8_t> stream, std::int32_t count) {
    config::StartAddRetrievedRecords(book, link, std::move(stream), count);
    Finish();
  }
};

TEST_F(RetrievedRecordsTest, RecordsStandFirstWithTheirRowsAndStamps) {
  const books::RecordId mine = RunTest::Add({{3, "Mine"}});
  const int stamp = book.Fields().FindLastUpdateField();
  ASSERT_GE(stamp, 0);
  const std::string sent = "01/02/97 - 10:11:12";
  Add(Bytes(test_books::RecordImage({{3, "Smith"}, {stamp, sent}}) +
            test_books::RecordImage({{3, "Jones"}, {stamp, sent}}) +
            test_books::RecordImage({{3, "Brown"}, {stamp, sent}})),
      3);
  const auto chain = Chain();
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_EQ(Field(chain[0], 3), "Brown");  // the last one sent heads the chain
  EXPECT_EQ(Field(chain[2], 3), "Smith");
  EXPECT_EQ(chain[3], mine);
  EXPECT_EQ(Field(chain[0], stamp), sent);
  EXPECT_EQ(window.RowTexts(), (std::vector<std::string>{"Brown", "Jones", "Smith"}));
  EXPECT_TRUE(window.modified);
  EXPECT_TRUE(window.redraw);
  EXPECT_FALSE(window.progressShown);
  EXPECT_EQ(window.progressRange, 3u);
}

TEST_F(RetrievedRecordsTest, BadImagesAreSkippedAndShortStreamsEndTheWalk) {
  std::string bad = test_books::RecordImage({{3, "Bad"}});
  bad[30] = 2;  // a data length the fields do not fit in
  bad[31] = 0;
  bad.resize(40);
  const std::string good = test_books::RecordImage({{3, "Good"}});
  const struct {
    const char* what;
    std::string stream;
    std::int32_t count;
    std::size_t added;
    const char* notImported;  // the count the box names, nullptr: no box
  } cases[] = {
      {"bad between good", good + bad + good, 3, 2, "1 of the 3"},
      {"five bad of seven", good + bad + bad + bad + bad + bad + good, 7, 2, "5 of the 7"},
      {"count past the stream", good, 50, 1, "49 of the 50"},
      {"count below the stream", good + good + good, 2, 2, nullptr},
      {"cut record at the end", good + good.substr(0, good.size() - 1), 2, 1, "1 of the 2"},
      {"cut header", good + good.substr(0, 20), 2, 1, "1 of the 2"},
      {"negative count", good, -4, 0, nullptr},
      {"empty", "", 3, 0, "3 of the 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = Chain().size();
    const std::size_t boxesBefore = boxes.Count();
    window.rows.Clear();
    Add(Bytes(c.stream), c.count);
    EXPECT_EQ(Chain().size() - before, c.added);
    EXPECT_EQ(window.rows.size(), c.added);
    if (c.notImported == nullptr) {
      EXPECT_EQ(boxes.Count(), boxesBefore);
      continue;
    }
    ASSERT_EQ(boxes.Count(), boxesBefore + 1);
    const platform::MessageBoxRequest box = *boxes.Last();
    EXPECT_EQ(box.text, std::string(c.notImported) +
                            " records found could not be imported: the server sent them "
                            "damaged or cut short.");
    EXPECT_EQ(box.caption, "Retrieve");
    EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
    EXPECT_EQ(box.owner, window.BoxOwner());
  }
}

}  // namespace
}  // namespace config_test
