// Records retrieved from a server go into the book as sent, at the head of
// the chain with their rows; images that fail the record check are skipped,
// and a stream cut short or a count larger than the stream ends the walk.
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
  } cases[] = {
      {"bad between good", good + bad + good, 3, 2},
      {"count past the stream", good, 50, 1},
      {"count below the stream", good + good + good, 2, 2},
      {"cut record at the end", good + good.substr(0, good.size() - 1), 2, 1},
      {"cut header", good + good.substr(0, 20), 2, 1},
      {"negative count", good, -4, 0},
      {"empty", "", 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = Chain().size();
    window.rows.Clear();
    Add(Bytes(c.stream), c.count);
    EXPECT_EQ(Chain().size() - before, c.added);
    EXPECT_EQ(window.rows.size(), c.added);
  }
}

}  // namespace
}  // namespace config_test
