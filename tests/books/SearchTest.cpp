// The server's record search and its text match.
#include "books/RecordSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace books {
namespace {

TEST(MatchSearchTextTest, Rules) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {"smi", "Smith", true},  {"smi", "BLACKSMITH", true}, {"SMI", "blacksmith", true},
      {"smi", "Smyth", false}, {"smi", "", false},          {"", "", true},
      {"*", "", true},         {" x", "abc", true},         {"*smi", "zzz", true},
      {"\xE9", "\xC9", false},  // only ASCII letters fold
      {"th", "Smi\0th", true},  // the whole stored length is searched
  };
  for (const Case& c : cases) {
    // strcmp stops at the first NUL, so it picks out the "Smi\0th" row, where strlen would give 3.
    // The true length is 3 + 1 + 2 = 6, and "th" at offset 4 is found only if the match runs on
    // past the NUL.
    const std::size_t length = std::strcmp(c.text, "Smi") == 0 ? 6 : std::strlen(c.text);
    EXPECT_EQ(MatchSearchText(c.pattern, c.text, length), c.match) << c.pattern << " / " << c.text;
  }
}

// Each test starts with an empty store and all field flags at zero. A nonzero flag at index n
// makes the search look at field n, so a test has to set at least one before it can find a record.
class SearchRecordsTest : public ::testing::Test {
 protected:
  RecordId Add(const std::string& last, const std::string& company) {
    auto buffer = NewRecordBuffer();
    SetBufferField(buffer.get(), 3, last);
    SetBufferField(buffer.get(), 5, company);
    return store_.AddRecord(buffer.get());
  }
  // The ids of the images in a result block, stepping by data lengths.
  static std::vector<RecordId> IdsIn(const RecordStore& store,
                                     const std::vector<std::uint8_t>& block) {
    std::vector<RecordId> found;
    // Images lie back to back, so the next one starts after this one's header plus the data length
    // it states.
    for (std::size_t at = 0; at < block.size();
         at += kRecordHeaderSize + ImageDataLength(block.data() + at)) {
      for (RecordId id = store.Head(); id != 0; id = ImageNextId(store.RecordData(id))) {
        const std::uint8_t* image = store.RecordData(id);
        const std::size_t size = kRecordHeaderSize + ImageDataLength(image);
        // The size is tested first so that memcmp does not read past the end of the block. The
        // header bytes compared include the next id, which differs along a chain, so records with
        // equal texts are still told apart.
        if (at + size <= block.size() && std::memcmp(image, block.data() + at, size) == 0)
          found.push_back(id);
      }
    }
    return found;
  }
  RecordStore store_;
  std::array<std::uint32_t, kFieldCount> flags_{};
};

TEST_F(SearchRecordsTest, TakesEachMatchingRecordOnceInChainOrder) {
  const RecordId a = Add("Smith", "Blacksmith Ltd");
  Add("Jones", "");
  const RecordId c = Add("", "Smithers");
  flags_[3] = 1;
  flags_[5] = 1;
  std::vector<std::uint8_t> block;
  EXPECT_EQ(SearchRecords(store_, "smi", flags_, &block), 2);
  // The later record c comes first because the chain starts at the newest record. Record a matches
  // in both flagged fields, 3 and 5, and still counts once.
  EXPECT_EQ(IdsIn(store_, block), (std::vector<RecordId>{c, a}));

  block.clear();
  flags_ = {};
  flags_[7] = 1;  // an empty field everywhere: "*" still takes every record
  EXPECT_EQ(SearchRecords(store_, "*", flags_, &block), 3);
  EXPECT_EQ(IdsIn(store_, block).size(), 3u);

  block.clear();
  flags_ = {};
  // With no field flagged there is nothing to look at, so even "*" takes no record.
  EXPECT_EQ(SearchRecords(store_, "*", flags_, &block), 0);
  EXPECT_TRUE(block.empty());
}

TEST_F(SearchRecordsTest, PatternIsCutTo254Characters) {
  const std::string long_text(254, 'a');
  Add(long_text, "");
  flags_[3] = 1;
  std::vector<std::uint8_t> block;
  // The pattern is 257 characters, and uncut it could not occur in a text of 254. Cutting it to
  // 254 drops the "zzz" and leaves exactly the stored name.
  EXPECT_EQ(SearchRecords(store_, long_text + "zzz", flags_, &block), 1);
}

}  // namespace
}  // namespace books
