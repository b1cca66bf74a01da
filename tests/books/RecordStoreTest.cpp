/*
 * Exercises a record store through real records: each test packs texts into a buffer or a raw
 * image, hands it to the store, and reads back ids, bytes, chain order or an error code. A
 * record's id names a slot in a block, while its place in the chain comes from the next id kept in
 * its own header, so the tests check the two separately. The fixture's helpers walk that chain and
 * copy out whole images, which lets a test show that neighbouring records were left alone. The
 * clock is a process-wide setting fixed before each test, which makes stamped records predictable
 * down to the byte.
 */
#include "books/RecordStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "books/BlockPages.h"
#include "platform/LocalTime.h"
#include "platform/MessageBox.h"
#include "platform/RecordingMessageBoxService.h"

namespace books {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives each test an empty store with default field codes and a clock stopped at 2000-01-02
// 03:04:05. The clock is global, so TearDown has to put it back or later tests in the same process
// would see the frozen time.
class RecordStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fields_.SetDefaults();
    platform::SetClockForTesting(platform::MakeLocalDateTime(2000, 1, 2, 3, 4, 5));
  }
  void TearDown() override { platform::ResetClockForTesting(); }

  // Adds a record whose field 0 holds the given text.
  RecordId Add(const std::string& text, RecordStore* store = nullptr) {
    // With the default codes AddRecord also writes a 19-character stamp into field 27, and the
    // packed length counts 2 bytes beyond the texts. A text of 100 characters therefore makes 100
    // + 19 + 2 = 121 data bytes, which matters wherever a test reasons about what fits in a freed
    // slot.
    auto buffer = NewRecordBuffer();
    SetBufferField(buffer.get(), 0, text);
    return (store ? *store : store_).AddRecord(buffer.get());
  }
  // Follows the next ids from the head until one names no record; 0 ends a normal chain. A chain
  // that loops would keep this walk going forever, so it must not be called on one.
  std::vector<RecordId> Chain() const {
    std::vector<RecordId> ids;
    for (RecordId id = store_.Head(); store_.RecordExists(id);
         id = ImageNextId(store_.RecordData(id))) {
      ids.push_back(id);
    }
    return ids;
  }
  // Copies header and data together, so comparing two copies also compares the next id. A test
  // that deletes a neighbour must take its copy after the delete, since relinking rewrites that
  // id.
  Bytes ImageOf(RecordId id) const {
    const std::uint8_t* image = store_.RecordData(id);
    return Bytes(image, image + kRecordHeaderSize + ImageDataLength(image));
  }
  // Measures a record's distance from the first record in use in its block, so the result does not
  // depend on where the block's memory lies. The id must be in use: the search then stops at that
  // id at the latest. Two results compare only while the same record stays first in the block.
  std::ptrdiff_t OffsetOf(RecordId id) const {
    const int block = (id - 1) / RecordStore::kSlotsPerBlock;
    for (RecordId first = block * RecordStore::kSlotsPerBlock + 1;; ++first) {
      if (store_.RecordExists(first)) return store_.RecordData(id) - store_.RecordData(first);
    }
  }

  // Declared ahead of store_, which is built with its address: members are constructed in this
  // order and destroyed in reverse, so the codes outlive the store. Tests change codes here after
  // construction and the store follows them.
  BookFields fields_;
  RecordStore store_{&fields_};
};

// A store made after another went takes its blocks' pages from the pool:
// what it writes reads back whole, however the pages were left.
TEST_F(RecordStoreTest, BlocksOfAStoreThatWentServeTheNextStore) {
  {
    // 5000 records at 1400 slots a block spread over four blocks, the last holding 800. The inner
    // scope destroys the store, and only then are its pages expected in the pool.
    RecordStore gone(&fields_);
    for (int i = 0; i < 5000; ++i) Add(std::string(200, static_cast<char>('a' + i % 26)), &gone);
  }
  EXPECT_GT(BlockPages::PooledBytes(), 0u);
  RecordStore next(&fields_);
  std::vector<RecordId> ids;
  // The texts are far shorter than the 200 characters written before and differ from one another,
  // so leftovers of the old store or a mixed-up slot would show when they are read back.
  for (int i = 0; i < 5000; ++i) ids.push_back(Add("n" + std::to_string(i), &next));
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(next.FieldText(ids[i], 0), "n" + std::to_string(i));
  // Growing a block past its pages and shrinking a full one keep the records.
  for (int i = 0; i < 2000; ++i) ids.push_back(Add(std::string(250, 'x'), &next));
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(next.FieldText(ids[i], 0), "n" + std::to_string(i));
  EXPECT_EQ(next.FieldText(ids.back(), 0), std::string(250, 'x'));
}

// Ids start at 1, and (id - 1) / 1400 gives the block: 1400 is the last slot of block 0, 1401 the
// first of block 1. The ids refused at the end cover zero, a negative, an unused slot in an
// existing block (1402) and a block that was never made (2801).
TEST_F(RecordStoreTest, IdsCountBlocksOf1400Slots) {
  EXPECT_EQ(Add("first"), 1);
  for (int i = 2; i <= 1400; ++i) ASSERT_EQ(Add("r"), i);
  EXPECT_EQ(Add("1401st"), 1401);
  EXPECT_EQ(store_.RecordCount(), 1401u);
  EXPECT_EQ(store_.FieldText(1401, 0), "1401st");
  EXPECT_EQ(store_.FieldText(1, 0), "first");
  EXPECT_FALSE(store_.RecordExists(0));
  EXPECT_FALSE(store_.RecordExists(-3));
  EXPECT_FALSE(store_.RecordExists(1402));
  EXPECT_FALSE(store_.RecordExists(2801));
  EXPECT_EQ(store_.RecordData(1402), nullptr);
}

// New records go in at the head, so the chain reads 4 3 2 1. Deleting the head moves Head() on;
// deleting from the middle must rewrite the next id of the record before it, here 3, from 2 to 1.
TEST_F(RecordStoreTest, ChainRunsNewestFirstAndDeletesRelink) {
  for (const char* name : {"a", "b", "c", "d"}) Add(name);
  EXPECT_EQ(Chain(), (std::vector<RecordId>{4, 3, 2, 1}));
  EXPECT_EQ(store_.DeleteRecord(4), 1);  // the head
  EXPECT_EQ(store_.Head(), 3);
  EXPECT_EQ(store_.DeleteRecord(2), 1);  // the middle
  EXPECT_EQ(Chain(), (std::vector<RecordId>{3, 1}));
  EXPECT_EQ(store_.RecordCount(), 2u);
  EXPECT_EQ(store_.DeleteRecord(1, 3), 1);  // with its predecessor named
  EXPECT_EQ(Chain(), (std::vector<RecordId>{3}));
}

TEST_F(RecordStoreTest, MissingIdsFailCleanly) {
  for (const char* name : {"a", "b", "c"}) Add(name);
  ASSERT_EQ(store_.DeleteRecord(2), 1);
  // Covers the ways an id can be missing: zero, negative, deleted (2), never used in an existing
  // block (4), and in blocks that do not exist (1401, 99999). The calls return 0, and the checks
  // after the loop show that neither the chain nor the count moved.
  for (RecordId missing : {0, -1, 2, 4, 1401, 99999}) {
    EXPECT_EQ(store_.DeleteRecord(missing), 0) << missing;
    EXPECT_EQ(store_.Unchain(missing), 0) << missing;
    EXPECT_EQ(store_.RemoveLink(missing, 0), 0) << missing;
    EXPECT_EQ(store_.ReadRecord(missing, NewRecordBuffer().get()), 0) << missing;
    char text[256];
    EXPECT_EQ(store_.ReadField(missing, 0, text), 0) << missing;
  }
  EXPECT_EQ(Chain(), (std::vector<RecordId>{3, 1}));
  EXPECT_EQ(store_.RecordCount(), 2u);
  // A wrong predecessor is only a hint.
  EXPECT_EQ(store_.DeleteRecord(1, 1), 1);
  EXPECT_EQ(Chain(), (std::vector<RecordId>{3}));
}

TEST_F(RecordStoreTest, FreedSlotTakesARecordThatFitsAndNothingElseMoves) {
  Add(std::string(100, 'a'));
  Add(std::string(100, 'b'));
  Add(std::string(100, 'c'));
  const std::ptrdiff_t offsetOfB = OffsetOf(2);
  ASSERT_EQ(store_.DeleteRecord(2), 1);  // relinks record 3 to record 1
  // Taken after the delete, because that already changed record 3's next id from 2 to 1. Later
  // additions link in at the head and so leave both images as they are.
  const Bytes first = ImageOf(1), third = ImageOf(3);

  // The freed slot keeps room for 121 data bytes. This record needs 60 + 19 + 2 = 81, so it takes
  // over both the id and the place in memory.
  EXPECT_EQ(Add(std::string(60, 'd')), 2);  // fits in b's space
  EXPECT_EQ(OffsetOf(2), offsetOfB);
  EXPECT_EQ(store_.FieldText(2, 0), std::string(60, 'd'));
  EXPECT_EQ(ImageOf(1), first);
  EXPECT_EQ(ImageOf(3), third);

  ASSERT_EQ(store_.DeleteRecord(2), 1);
  // 200 characters need 221 data bytes against a room of 121. The freed slot is passed over and
  // the next never-used slot, id 4, is taken instead.
  EXPECT_EQ(Add(std::string(200, 'e')), 4);  // does not fit: goes elsewhere
  EXPECT_EQ(ImageOf(1), first);
  EXPECT_EQ(ImageOf(3), third);
  // Slot 1 (id 2) is still free and keeps b's room for a record that fits.
  EXPECT_EQ(Add(std::string(100, 'f')), 2);
  EXPECT_EQ(OffsetOf(2), offsetOfB);
}

// The deleted record lies at the end of the used space, where it would be tempting to give its
// bytes back. The slot still owns them, so the larger record must be appended behind them;
// otherwise the later reuse of slot 2 would write over record 3.
TEST_F(RecordStoreTest, LastAppendedRecordDeletedThenLargerRecordNeverOverlaps) {
  Add("a");
  Add(std::string(50, 'b'));
  const Bytes first = ImageOf(1);
  ASSERT_EQ(store_.DeleteRecord(2), 1);
  EXPECT_EQ(Add(std::string(200, 'c')), 3);
  EXPECT_EQ(Add(std::string(40, 'd')), 2);  // fits in b's old space
  EXPECT_EQ(ImageOf(1), first);
  EXPECT_EQ(store_.FieldText(3, 0), std::string(200, 'c'));
  EXPECT_EQ(store_.FieldText(2, 0), std::string(40, 'd'));
}

TEST_F(RecordStoreTest, SlotWithoutRoomMovesToTheUsedEnd) {
  // An image of 0 data bytes (as book files hold them) leaves room 0.
  const Bytes empty(kRecordHeaderSize, 0);
  ASSERT_EQ(store_.InsertRawRecord(empty.data(), empty.size()), 1);
  Add("b");
  ASSERT_EQ(store_.DeleteRecord(1), 1);
  const Bytes second = ImageOf(2);
  // An empty text still needs 19 + 2 = 21 data bytes, more than the slot's room of 0. Unlike a
  // freed slot whose room is merely too small, one with no room is not skipped: it keeps id 1 and
  // gets new space, so its data now lies behind record 2's.
  EXPECT_EQ(Add(""), 1);  // the first free slot appends
  EXPECT_GT(store_.RecordData(1), store_.RecordData(2));
  EXPECT_EQ(ImageOf(2), second);
}

TEST_F(RecordStoreTest, LastSlotOfABlockAlwaysAppends) {
  for (int i = 0; i < 1400; ++i) Add("r");
  const std::ptrdiff_t before = OffsetOf(1400);
  ASSERT_EQ(store_.DeleteRecord(1400), 1);
  EXPECT_EQ(Add("r"), 1400);  // would fit, but slot 1399 appends
  EXPECT_GT(OffsetOf(1400), before);
}

// 1401 records fill block 0 and put one into block 1. A freed slot in block 0 is left waiting
// while block 1 can still take records, so id 5 comes back only after 1402 to 2800 have been
// handed out.
TEST_F(RecordStoreTest, BlocksAreSearchedFromTheLast) {
  for (int i = 0; i < 1401; ++i) Add("r");
  ASSERT_EQ(store_.DeleteRecord(5), 1);
  EXPECT_EQ(Add("r"), 1402);  // block 1 still has never-used slots
  for (int i = 1403; i <= 2800; ++i) ASSERT_EQ(Add("r"), i);
  EXPECT_EQ(Add("r"), 5);  // block 1 full: block 0's freed slot fits
}

TEST_F(RecordStoreTest, AddStampsTheLastUpdateField) {
  auto buffer = NewRecordBuffer();
  SetBufferField(buffer.get(), 3, "Lee");
  const RecordId id = store_.AddRecord(buffer.get());
  // AddRecord writes the stamp into the caller's buffer as well as into the stored record, so a
  // buffer passed in does not come back unchanged.
  EXPECT_EQ(BufferFieldText(*buffer, 27), "01/02/00 - 03:04:05");  // the caller sees it
  EXPECT_EQ(store_.FieldText(id, 27), "01/02/00 - 03:04:05");

  // Always the 19 characters of the date-time mask, years from 2000 on too.
  const std::pair<platform::LocalDateTime, const char*> stamps[] = {
      {platform::MakeLocalDateTime(1997, 3, 4, 5, 6, 7), "03/04/97 - 05:06:07"},
      {platform::MakeLocalDateTime(1999, 12, 31, 23, 59, 58), "12/31/99 - 23:59:58"},
      {platform::MakeLocalDateTime(2000, 1, 1, 0, 0, 1), "01/01/00 - 00:00:01"},
      {platform::MakeLocalDateTime(2026, 12, 19, 1, 40, 18), "12/19/26 - 01:40:18"},
  };
  for (const auto& [when, text] : stamps) {
    platform::SetClockForTesting(when);
    EXPECT_EQ(RecordDateStamp(), text);
  }

  // Clearing the code of field 27 leaves no field to stamp, since giving the code to field 29 has
  // no effect. A buffer with no text at all is still a valid record and gets an id.
  fields_.SetFieldCode(27, 0);
  fields_.SetFieldCode(29, kCodeLastUpdate);  // field 29 is never stamped
  auto plain = NewRecordBuffer();
  EXPECT_NE(store_.AddRecord(plain.get()), 0);
  EXPECT_EQ(BufferFieldText(*plain, 27), "");
}

// A record added from texts of known length is the record AddRecord packs
// from a buffer holding them, stamp included, byte for byte: in a freed slot
// whose old bytes are still there, from exact texts and from a buffer's areas,
// short images and long ones. Fields left out of `filled` take no room.
TEST_F(RecordStoreTest, RecordsFromFieldTextsMatchRecordsFromBuffers) {
  using Texts = std::vector<std::pair<int, std::string>>;
  Texts full;
  for (int k = 0; k < kShortFieldCount; ++k) full.push_back({k, std::string(255, 'a' + k % 26)});
  // Fills the record to exactly 65535 data bytes: 27 fields of 255, the 19-character stamp that
  // replaces the text of field 27, the 2 extra bytes and the notes. The notes come to 65535 - 2 -
  // 6885 - 19 = 58629 characters.
  full.push_back({kNotesField, std::string(65535 - 2 - 27 * 255 - 19, 'n')});
  Texts varied;
  for (int k = 0; k < kShortFieldCount; ++k) varied.push_back({k, std::string(k * 9 % 40, 'v')});
  varied.push_back({kNotesField, "Notes"});
  const struct Case {
    const char* name;
    Texts texts;
    std::uint32_t filled;
  } cases[] = {
      {"empty", {}, FieldTexts::kAllFields},
      {"a few fields",
       {{3, "Lee"}, {0, "Ann"}, {9, "x"}, {kNotesField, "a note"}},
       FieldTexts::kAllFields},
      {"lengths 0 to 39", varied, FieldTexts::kAllFields},
      {"fields left out", {{1, "kept"}, {5, "left out"}, {27, "stamped over"}}, 1u << 1},
      {"long notes", {{2, "Roe"}, {kNotesField, std::string(3000, 'q')}}, FieldTexts::kAllFields},
      {"every field full", full, FieldTexts::kAllFields},
  };
  for (const Case& c : cases) {
    for (const bool padded : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (padded ? ", padded" : ""));
      RecordStore fromBuffer(&fields_), fromTexts(&fields_);
      for (RecordStore* store : {&fromBuffer, &fromTexts}) {
        auto junk = NewRecordBuffer();
        for (int k = 0; k < kShortFieldCount; ++k) SetBufferField(junk.get(), k, "\xEE");
        // Makes each junk record exactly 65535 data bytes long: 27 one-byte fields, a 19-byte
        // stamp, the 2 extra bytes and the notes. Slot 2 can then hold any of the cases, which is
        // why id 2 is expected throughout, and bytes left unwritten in it would differ from the
        // other store's.
        SetBufferField(junk.get(), kNotesField, std::string(65535 - 2 - 27 - 19, '\xEE'));
        for (int i = 0; i < 3; ++i) ASSERT_NE(store->AddRecord(junk.get()), 0);
        ASSERT_EQ(store->DeleteRecord(2), 1);
      }

      auto buffer = NewRecordBuffer();
      for (const auto& [k, text] : c.texts) {
        // The reference buffer gets just the fields whose bit is set, mirroring what the mask
        // should do on the other side.
        if (c.filled & (1u << k)) SetBufferField(buffer.get(), k, text);
      }
      const RecordId expected = fromBuffer.AddRecord(buffer.get());

      auto areas = NewRecordBuffer();
      FieldTexts texts;
      texts.filled = c.filled;
      texts.padded = padded;
      for (const auto& [k, text] : c.texts) {
        char* area = k < kShortFieldCount ? areas->text[k] : areas->notes;
        std::memcpy(area, text.data(), text.size());
        // In the padded round each view points into a record buffer's area, which extends past the
        // text; otherwise it points at the exact string. Both rounds must give the same stored
        // bytes.
        texts.text[k] = padded ? std::string_view(area, text.size()) : std::string_view(text);
      }
      const RecordId id = fromTexts.AddRecord(texts, fromTexts.StampField());
      ASSERT_EQ(id, expected);
      EXPECT_EQ(id, 2);
      EXPECT_EQ(texts.text[27], "01/02/00 - 03:04:05");  // the caller sees the stamp
      const std::uint8_t* a = fromTexts.RecordData(id);
      const std::uint8_t* b = fromBuffer.RecordData(id);
      const std::size_t size = kRecordHeaderSize + ImageDataLength(b);
      EXPECT_EQ(Bytes(a, a + size), Bytes(b, b + size));
      EXPECT_EQ(fromTexts.Head(), id);
      // Deleting record 2 left the chain 3 1, so the record that takes its slot goes in front of
      // 3.
      EXPECT_EQ(ImageNextId(a), 3);
      // The records around it keep their bytes.
      EXPECT_EQ(fromTexts.FieldText(1, kNotesField), fromBuffer.FieldText(1, kNotesField));
      EXPECT_EQ(fromTexts.FieldText(3, 0), "\xEE");
    }
  }

  // Too long for a record: refused, nothing added.
  FieldTexts texts;
  // Notes of 65515 characters plus the 19-byte stamp and the 2 extra bytes come to 65536, one over
  // the limit. Dropping a single character below makes exactly 65535, which is accepted.
  const std::string notes(65535 - 2 - 18, 'n');
  texts.text[kNotesField] = notes;
  StoreError error = StoreError::None;
  EXPECT_EQ(store_.AddRecord(texts, store_.StampField(), &error), 0);
  EXPECT_EQ(error, StoreError::TooLong);
  EXPECT_EQ(store_.RecordCount(), 0u);
  texts.text[kNotesField] = std::string_view(notes).substr(1);
  EXPECT_NE(store_.AddRecord(texts, store_.StampField(), &error), 0);
  EXPECT_EQ(error, StoreError::None);
  EXPECT_EQ(ImageDataLength(store_.RecordData(store_.Head())), 65535);
}

// A raw image is stored with the stamp it carries, unlike a record passed to AddRecord. Its next
// id means nothing in this store, so 4242 gives way to 1, the previous head.
TEST_F(RecordStoreTest, RawInsertionKeepsItsStampAndGoesToTheHead) {
  auto buffer = NewRecordBuffer();
  SetBufferField(buffer.get(), 27, "05/06/97 - 01:02:03");
  const std::uint32_t n = RecordBufferLength(buffer.get());
  Bytes image(kRecordHeaderSize + n);
  PackRecord(buffer.get(), image.data());
  SetImageNextId(image.data(), 4242);  // a foreign next id is replaced
  Add("older");
  const RecordId id = store_.InsertRawRecord(image.data(), image.size());
  EXPECT_EQ(id, 2);
  EXPECT_EQ(store_.Head(), 2);
  EXPECT_EQ(ImageNextId(store_.RecordData(2)), 1);
  EXPECT_EQ(store_.FieldText(id, 27), "05/06/97 - 01:02:03");
}

TEST_F(RecordStoreTest, RefusesRecordsBeyondTheDataLimit) {
  fields_.SetFieldCode(27, 0);  // no stamp: the lengths below are exact
  Add("kept");
  auto buffer = NewRecordBuffer();
  for (int k = 0; k < kShortFieldCount; ++k) SetBufferField(buffer.get(), k, std::string(255, 'f'));
  // The short fields take 28 * 255 = 7140 bytes, so with these notes and the 2 extra bytes the
  // record would need 67142. A refusal must leave the count and the chain as they were.
  SetBufferField(buffer.get(), kNotesField, std::string(60000, 'n'));
  StoreError error = StoreError::None;
  EXPECT_EQ(store_.AddRecord(buffer.get(), &error), 0);
  EXPECT_EQ(error, StoreError::TooLong);
  EXPECT_EQ(store_.AllocRecord(65536, &error), 0);
  EXPECT_EQ(error, StoreError::TooLong);
  EXPECT_EQ(store_.RecordCount(), 1u);
  EXPECT_EQ(Chain(), (std::vector<RecordId>{1}));
  // The largest record that fits is stored whole.
  SetBufferField(buffer.get(), kNotesField, std::string(65535 - 28 * 255 - 2, 'n'));
  const RecordId id = store_.AddRecord(buffer.get(), &error);
  ASSERT_NE(id, 0);
  EXPECT_EQ(ImageDataLength(store_.RecordData(id)), 65535);
}

TEST_F(RecordStoreTest, RawInsertionRefusesBadImagesWhole) {
  Add("kept");
  Bytes image(kRecordHeaderSize + 4, 0);
  image[0] = 10;  // field 0 longer than the data
  SetImageDataLength(image.data(), 4);
  StoreError error = StoreError::None;
  EXPECT_EQ(store_.InsertRawRecord(image.data(), image.size(), &error), 0);
  EXPECT_EQ(error, StoreError::BadImage);
  // The field length now agrees with the 4 data bytes, so the one thing wrong in the next call is
  // the size passed in, one byte less than the header promises.
  image[0] = 4;
  EXPECT_EQ(store_.InsertRawRecord(image.data(), image.size() - 1, &error), 0);  // cut short
  EXPECT_EQ(store_.RecordCount(), 1u);
  EXPECT_EQ(store_.Head(), 1);
}

TEST_F(RecordStoreTest, RemoveLink) {
  auto buffer = NewRecordBuffer();
  SetBufferField(buffer.get(), 0, "name");
  for (const char* link : {"/a/zero", "/b/one", "/c/two"}) AddBufferLink(buffer.get(), link);
  const RecordId id = store_.AddRecord(buffer.get());
  const RecordId copy = store_.AddRecord(buffer.get());
  const std::uint16_t dataLength = ImageDataLength(store_.RecordData(id));

  ASSERT_EQ(store_.RemoveLink(id, 1), 1);
  auto out = NewRecordBuffer();
  ASSERT_EQ(store_.ReadRecord(id, out.get()), 1);
  ASSERT_EQ(out->linkCount, 2u);
  EXPECT_EQ(BufferLinkText(*out, 0), "/a/zero");
  EXPECT_EQ(BufferLinkText(*out, 1), "/c/two");
  // Removing "/b/one" takes out its 6 characters and its 2-byte entry in the length table. The
  // stored data shrinks by both, and the image must still pass the check at its new length.
  EXPECT_EQ(ImageDataLength(store_.RecordData(id)), dataLength - 6 - 2);
  EXPECT_EQ(CheckStoredRecord(store_.RecordData(id), ImageDataLength(store_.RecordData(id)) + 38),
            ImageCheck::Ok);

  // An index past the last link drops the whole links area, so its length becomes 0. Removing
  // links one at a time, as done for the other record below, leaves the 2-byte head behind
  // instead; both forms read back as no links.
  ASSERT_EQ(store_.RemoveLink(copy, 5), 1);  // beyond the count: all links
  ASSERT_EQ(store_.ReadRecord(copy, out.get()), 1);
  EXPECT_EQ(out->linkCount, 0u);
  EXPECT_EQ(ImageLinksLength(store_.RecordData(copy)), 0);
  EXPECT_EQ(BufferFieldText(*out, 0), "name");
  EXPECT_EQ(store_.RemoveLink(copy, 0), 0);  // no links left

  // Removing the last link leaves a 2-byte area with count 0: no links.
  ASSERT_EQ(store_.RemoveLink(id, 0), 1);
  ASSERT_EQ(store_.RemoveLink(id, 0), 1);
  EXPECT_EQ(ImageLinksLength(store_.RecordData(id)), 2);
  ASSERT_EQ(store_.ReadRecord(id, out.get()), 1);
  EXPECT_EQ(out->linkCount, 0u);
  EXPECT_EQ(store_.RemoveLink(id, 0), 0);
}

// A return of 0 must mean that no byte was touched, whether the index is 0 or far too large. The
// neighbour is compared too, because a wrong length would shift or overwrite what lies next to the
// record.
TEST_F(RecordStoreTest, RemoveLinkOnARecordWithoutLinksChangesNothing) {
  Add("x");
  const RecordId second = Add("y");
  const Bytes before = ImageOf(1);
  const Bytes neighbour = ImageOf(second);
  EXPECT_EQ(store_.RemoveLink(1, 0), 0);
  EXPECT_EQ(store_.RemoveLink(1, 7), 0);
  EXPECT_EQ(ImageOf(1), before);
  EXPECT_EQ(ImageOf(second), neighbour);
}

// Builds an image as a book file holds it. RecordBufferLength has to run first because it sets the
// totalLength that is then reduced; "one" gives 38 header bytes and 3 data bytes, 41 in all.
Bytes CurrentImage(const std::string& field0, RecordId next = 0) {
  auto buffer = NewRecordBuffer();
  SetBufferField(buffer.get(), 0, field0);
  RecordBufferLength(buffer.get());
  buffer->totalLength -= 2;  // as book files hold them: exactly the sum
  Bytes image(kRecordHeaderSize + buffer->totalLength);
  SetImageNextId(image.data(), next);
  PackRecord(buffer.get(), image.data());
  return image;
}

TEST_F(RecordStoreTest, ReadsStoredRecordsInReverse) {
  Bytes file;
  for (const char* name : {"one", "two", "three"}) {
    const Bytes image = CurrentImage(name, 999);
    file.insert(file.end(), image.begin(), image.end());
  }
  Bytes cut = CurrentImage("four-cut-short");
  // The header still promises 14 characters, but only "four-cut-" remains. The record is accepted,
  // with zeros in place of the 5 bytes that could not be read.
  cut.resize(cut.size() - 5);
  file.insert(file.end(), cut.begin(), cut.end());

  MemoryByteReader reader(file.data(), file.size());
  std::uint32_t consumed = 0, total = 0;
  StoreError error = StoreError::None;
  std::vector<RecordId> ids;
  // A return of 0 ends the loop, and only the error code tells a clean end from a failure.
  // `consumed` counts bytes really read, so the cut record adds 38 + 9 = 47 and the sum matches
  // the file: 41 + 41 + 43 + 47 = 172.
  while (RecordId id = store_.ReadStoredRecord(kFileKindQ73, reader, &consumed, &error)) {
    ids.push_back(id);
    total += consumed;
  }
  EXPECT_EQ(error, StoreError::EndOfFile);
  EXPECT_EQ(total, file.size());
  EXPECT_EQ(ids, (std::vector<RecordId>{1, 2, 3, 4}));
  EXPECT_EQ(Chain(), (std::vector<RecordId>{4, 3, 2, 1}));
  EXPECT_EQ(store_.FieldText(1, 0), "one");
  EXPECT_EQ(store_.FieldText(4, 0), std::string("four-cut-", 9) + std::string(5, '\0'));
  EXPECT_EQ(ImageNextId(store_.RecordData(1)), 0);
}

TEST_F(RecordStoreTest, BadStoredRecordIsSteppedOverByItsDataLength) {
  Bytes file = CurrentImage("good");
  Bytes bad = CurrentImage("bad");
  // Only the length of field 0 is spoiled. The total data length in the header still says 3, so
  // the reader can move on 38 + 3 = 41 bytes and find the next image intact.
  bad[0] = 200;  // field 0 runs past the data
  file.insert(file.end(), bad.begin(), bad.end());
  const Bytes after = CurrentImage("after");
  file.insert(file.end(), after.begin(), after.end());
  MemoryByteReader reader(file.data(), file.size());
  std::uint32_t consumed = 0;
  StoreError error = StoreError::None;
  EXPECT_EQ(store_.ReadStoredRecord(kFileKindQ73, reader, &consumed, &error), 1);
  EXPECT_EQ(store_.ReadStoredRecord(kFileKindQ73, reader, &consumed, &error), 0);
  EXPECT_EQ(error, StoreError::BadImage);
  EXPECT_EQ(consumed, bad.size());  // the reader stands at the next image
  const RecordId next = store_.ReadStoredRecord(kFileKindQ73, reader, &consumed, &error);
  ASSERT_NE(next, 0);
  EXPECT_EQ(store_.FieldText(next, 0), "after");
  EXPECT_EQ(store_.RecordCount(), 2u);
  EXPECT_EQ(Chain(), (std::vector<RecordId>{next, 1}));

  // A bad image whose data runs past the end cannot be stepped over.
  Bytes tail = CurrentImage("tail");
  tail[0] = 200;
  // One of the 4 data bytes is gone, so the announced length leads past the end and there is no
  // next image to continue from. That is reported as DamagedEnd, where the loop over images could
  // go on after BadImage.
  tail.resize(tail.size() - 1);
  MemoryByteReader cut(tail.data(), tail.size());
  EXPECT_EQ(store_.ReadStoredRecord(kFileKindQ73, cut, &consumed, &error), 0);
  EXPECT_EQ(error, StoreError::DamagedEnd);
  EXPECT_EQ(store_.RecordCount(), 2u);

  // Bytes after the last record too few for a header.
  MemoryByteReader stray(after.data(), 20);
  EXPECT_EQ(store_.ReadStoredRecord(kFileKindQ73, stray, &consumed, &error), 0);
  EXPECT_EQ(error, StoreError::DamagedEnd);
}

TEST_F(RecordStoreTest, RecordCutInsideItsLinksKeepsTheLinksReadWhole) {
  // Fields "rec" (3 bytes), notes "notes" (5), links "ab" and "cde": the
  // links area starts at data offset 8 with the count, the reserved byte, two
  // lengths (offsets 10-13) and the texts (14-18).
  auto buffer = NewRecordBuffer();
  SetBufferField(buffer.get(), 0, "rec");
  SetBufferField(buffer.get(), kNotesField, "notes");
  AddBufferLink(buffer.get(), "ab");
  AddBufferLink(buffer.get(), "cde");
  Bytes whole(kRecordHeaderSize + RecordBufferLength(buffer.get()));
  PackRecord(buffer.get(), whole.data());
  struct Cut {
    std::size_t dataRead;
    std::vector<std::string> links;
  };
  // dataRead is how many data bytes are available, so 15 covers offsets 0 to 14 and holds just the
  // "a" of "ab", while 17 holds all of "ab" and the "c" of the second link. A link survives only
  // if its text is complete.
  const Cut cuts[] = {
      {6, {}},             // inside the notes
      {9, {}},             // inside the area's head
      {12, {}},            // inside the length table
      {15, {}},            // inside the first link's text
      {17, {"ab"}},        // inside the second link's text
      {19, {"ab", "cde"}}  // whole
  };
  for (const Cut& cut : cuts) {
    store_.Clear();
    MemoryByteReader reader(whole.data(), kRecordHeaderSize + cut.dataRead);
    std::uint32_t consumed = 0;
    StoreError error = StoreError::None;
    const RecordId id = store_.ReadStoredRecord(kFileKindQ73, reader, &consumed, &error);
    ASSERT_NE(id, 0) << cut.dataRead;
    EXPECT_EQ(consumed, kRecordHeaderSize + cut.dataRead);
    EXPECT_EQ(store_.FieldText(id, 0), "rec");
    auto read = NewRecordBuffer();
    ASSERT_EQ(store_.ReadRecord(id, read.get()), 1);
    std::vector<std::string> links;
    for (std::size_t i = 0; i < read->linkCount; ++i) links.emplace_back(BufferLinkText(*read, i));
    EXPECT_EQ(links, cut.links) << cut.dataRead;
    // Whatever was cut off, the stored image must be consistent with its own data length, so that
    // later reads and link removal can rely on it.
    EXPECT_EQ(CheckStoredRecord(store_.RecordData(id),
                                kRecordHeaderSize + ImageDataLength(store_.RecordData(id))),
              ImageCheck::Ok);
  }
}

TEST_F(RecordStoreTest, ReadsTheOlderRecordLayout) {
  // Older header: lengths 0-27, 2 bytes not interpreted, notes length at 30,
  // data length at 32, 4 bytes not interpreted.
  Bytes image(kRecordHeaderSize, 0);
  image[2] = 3;
  // These two bytes and the four at offset 34 hold nonzero filler, so a reader that carried them
  // over would give the stored record a links length or a next id other than 0.
  image[28] = 0x55, image[29] = 0x66;
  StoreU16(image.data() + 30, 4);
  StoreU16(image.data() + 32, 7);
  StoreU32(image.data() + 34, 0xDEADBEEF);
  for (char c : std::string("Bobnote")) image.push_back(static_cast<std::uint8_t>(c));
  MemoryByteReader reader(image.data(), image.size());
  std::uint32_t consumed = 0;
  const RecordId id = store_.ReadStoredRecord(kFileKindQ72, reader, &consumed);
  ASSERT_EQ(id, 1);
  // 38 header bytes plus the 7 data bytes "Bobnote". The stored copy is in the current layout,
  // which is why the usual accessors work on it below.
  EXPECT_EQ(consumed, 45u);
  const std::uint8_t* stored = store_.RecordData(id);
  EXPECT_EQ(ImageNotesLength(stored), 4);
  EXPECT_EQ(ImageDataLength(stored), 7);
  EXPECT_EQ(ImageLinksLength(stored), 0);
  EXPECT_EQ(ImageNextId(stored), 0);
  EXPECT_EQ(store_.FieldText(id, 2), "Bob");
  EXPECT_EQ(store_.FieldText(id, kNotesField), "note");
}

// 2000 records occupy two blocks. After Clear() numbering starts over at 1, so ids held from
// before must not be used again.
TEST_F(RecordStoreTest, ClearEmptiesTheStore) {
  for (int i = 0; i < 2000; ++i) Add("r");
  store_.Clear();
  EXPECT_EQ(store_.RecordCount(), 0u);
  EXPECT_EQ(store_.Head(), 0);
  EXPECT_FALSE(store_.RecordExists(1));
  EXPECT_EQ(Add("again"), 1);
}

TEST_F(RecordStoreTest, CursorMovesPastUnchainedRecords) {
  for (int i = 0; i < 5; ++i) Add("r");  // chain 5 4 3 2 1
  ChainCursor cursor(store_, 4);
  // Deletes the record the cursor stands on. Position() then gives the record that followed it,
  // without a call to Advance(), and does so again when that one goes as well. Position 0 marks
  // the end of the chain.
  ASSERT_EQ(store_.DeleteRecord(4), 1);
  EXPECT_EQ(cursor.Position(), 3);
  ASSERT_EQ(store_.DeleteRecord(3), 1);
  EXPECT_EQ(cursor.Position(), 2);
  cursor.Advance();
  EXPECT_EQ(cursor.Position(), 1);
  cursor.Advance();
  EXPECT_EQ(cursor.Position(), 0);
}

TEST_F(RecordStoreTest, LoopInTheChainIsAFault) {
  platform::RecordingMessageBoxService boxes;
  platform::SetMessageBoxService(&boxes);
  for (int i = 0; i < 3; ++i) Add("r");            // 3 2 1
  SetImageNextId(store_.RecordData(1), 3);         // 3 2 1 3 2 1 ...
  // The record has to exist, or Unchain could return 0 without walking at all. As it is on no
  // chain, the walk circles through 3 2 1 without meeting it, and the store must notice that and
  // give up.
  const RecordId outside = store_.AllocRecord(0);  // in use, never chained
  EXPECT_EQ(store_.Unchain(outside), 0);
  // The service pointer is global and `boxes` is a local, so it is withdrawn before the first
  // ASSERT, which could leave the test early and let the pointer outlive the object.
  platform::SetMessageBoxService(nullptr);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "Error unchaining record");
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
  EXPECT_TRUE(boxes.Last()->foreground);
}

}  // namespace
}  // namespace books
