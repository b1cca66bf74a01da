/*
 * Checks the stored form of a book record, an image made of a 38-byte header and the data after
 * it. The header holds 28 one-byte field lengths, then the 16-bit lengths of notes, data and links
 * area at 28, 30 and 32, and the 32-bit next id at 34, low byte first. Several tests fill a
 * RecordBuffer, turn it into an image with Pack and read that back. The tests of extreme lengths
 * and of CheckStoredRecord write the header by hand, so that lengths can disagree with the data.
 */
#include "books/StoredRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace books {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The 0xEE fill makes a byte that PackRecord leaves unwritten show up in a comparison. The next id
// is stored before packing and the tests expect to find it afterwards, so PackRecord must leave
// those four bytes alone.
Bytes Pack(RecordBuffer* buffer, RecordId next = 0) {
  const std::uint32_t n = RecordBufferLength(buffer);
  Bytes image(kRecordHeaderSize + n, 0xEE);
  SetImageNextId(image.data(), next);
  PackRecord(buffer, image.data());
  return image;
}

Bytes Concat(std::initializer_list<std::string> parts) {
  Bytes bytes;
  for (const std::string& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

TEST(StoredRecord, EmptyRecordPacksToHeaderAndTwoSpareBytes) {
  auto buffer = NewRecordBuffer();
  const Bytes image = Pack(buffer.get(), 77);
  ASSERT_EQ(image.size(), 40u);
  EXPECT_EQ(ImageDataLength(image.data()), 2);
  EXPECT_EQ(ImageLinksLength(image.data()), 0);
  EXPECT_EQ(ImageNextId(image.data()), 77);
  EXPECT_EQ(RecordDataLength(image.data()), 0u);
  for (std::size_t i = 0; i < kNextIdOffset; ++i) {
    // Byte 30 is the low byte of the data length, here 2; its high byte at 31 is still checked and
    // must be 0.
    if (i != kDataLengthOffset) {
      EXPECT_EQ(image[i], 0) << i;
    }
  }
  // The spare bytes must be written as zeros. They count in the stored data length of 2 but not in
  // RecordDataLength, which sums the field lengths to 0.
  EXPECT_EQ(image[38], 0);
  EXPECT_EQ(image[39], 0);
}

TEST(StoredRecord, PacksByteForByte) {
  auto buffer = NewRecordBuffer();
  SetBufferField(buffer.get(), 1, "Ann");
  SetBufferField(buffer.get(), 3, "Lee");
  SetBufferField(buffer.get(), kNotesField, "Hi");
  AddBufferLink(buffer.get(), "a.txt");
  AddBufferLink(buffer.get(), "bc");
  const Bytes image = Pack(buffer.get(), 0x01020304);

  Bytes expected(kRecordHeaderSize, 0);
  expected[1] = 3;
  expected[3] = 3;
  expected[28] = 2;   // notes length
  expected[30] = 21;  // data length: 8 text bytes + 13 links-area bytes
  expected[32] = 13;  // links-area length: 2 + 2 x 2 + 7
  expected[34] = 0x04, expected[35] = 0x03, expected[36] = 0x02, expected[37] = 0x01;
  // The links area is the count 2, the lengths 5 and 2, then both texts without terminators. The
  // explicit size 6 keeps the zero bytes, at which a plain literal would end.
  const Bytes data = Concat({"AnnLeeHi", std::string("\x02\x00\x05\x00\x02\x00", 6), "a.txtbc"});
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(image, expected);
  EXPECT_EQ(RecordDataLength(image.data()), 21u);
}

TEST(StoredRecord, FieldOffsets) {
  auto buffer = NewRecordBuffer();
  SetBufferField(buffer.get(), 1, "Ann");
  SetBufferField(buffer.get(), 3, "Lee");
  SetBufferField(buffer.get(), kNotesField, std::string(300, 'n'));
  const Bytes image = Pack(buffer.get());
  const RecordHeader header = RecordHeader::Read(image.data());
  const struct {
    int field;
    // An empty field shares the offset of the next one: field 2 and field 3 both give 3. Links
    // start at 3 + 3 + 300 = 306, which needs both bytes of the notes length.
    std::size_t offset;
  } cases[] = {{0, 0}, {1, 0}, {2, 3}, {3, 3}, {4, 6}, {27, 6}, {28, 6}, {29, 306}};
  for (const auto& c : cases) {
    EXPECT_EQ(FieldOffset(c.field, image.data()), c.offset) << c.field;
    EXPECT_EQ(FieldOffset(c.field, header), c.offset) << c.field;
  }
}

// Offsets of headers whose length bytes are at or near their largest, every
// one different: each field's offset is the sum of the lengths before it.
TEST(StoredRecord, FieldOffsetsOfLongFields) {
  for (const int pattern : {0, 1, 2}) {
    std::uint8_t image[kRecordHeaderSize] = {};
    for (int k = 0; k < kShortFieldCount; ++k) {
      // Pattern 0 gives 255 throughout, pattern 1 runs from 255 down to 228, and pattern 2 from 0
      // up to 243, so every value fits its byte.
      image[k] = static_cast<std::uint8_t>(pattern == 0 ? 255 : pattern == 1 ? 255 - k : k * 9);
    }
    StoreU16(image + kNotesLengthOffset, 65535);
    StoreU16(image + kLinksLengthOffset, 1234);
    std::size_t sum = 0;
    for (int n = 0; n < kFieldCount; ++n) {
      // With pattern 0 the notes start at 28 x 255 = 7140 and the links at 7140 + 65535 = 72675,
      // so an offset held in 16 bits would wrap.
      EXPECT_EQ(FieldOffset(n, image), sum) << pattern << " " << n;
      EXPECT_EQ(FieldOffset(n, RecordHeader::Read(image)), sum) << pattern << " " << n;
      sum += StoredFieldLength(image, n);
    }
    EXPECT_EQ(RecordDataLength(image), sum) << pattern;
  }
}

TEST(StoredRecord, HeaderReadWriteRoundTrip) {
  std::uint8_t bytes[kRecordHeaderSize];
  // The 38 values are all different and none is 0, even where the sum wraps past 255. A swapped
  // byte, or one that Write leaves at zero, therefore fails the comparison.
  for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const RecordHeader header = RecordHeader::Read(bytes);
  EXPECT_EQ(header.fieldLength[27], bytes[27]);
  EXPECT_EQ(header.notesLength, bytes[28] | bytes[29] << 8);
  EXPECT_EQ(header.nextId, static_cast<RecordId>(LoadU32(bytes + 34)));
  std::uint8_t written[kRecordHeaderSize] = {};
  header.Write(written);
  EXPECT_EQ(0, std::memcmp(bytes, written, sizeof bytes));
}

TEST(StoredRecord, UnpackRoundTrips) {
  struct Case {
    const char* name;
    std::size_t fieldLength;
    std::size_t notesLength;
    std::size_t links;
  } cases[] = {
      {"notes and two links", 5, 300, 2},
      {"fields at the limit", 255, 0, 0},
      {"two hundred links", 0, 0, 200},
      {"long notes", 0, 60000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = NewRecordBuffer();
    for (int k = 0; k < 2; ++k)
      SetBufferField(buffer.get(), k, std::string(c.fieldLength, 'a' + k));
    SetBufferField(buffer.get(), kNotesField, std::string(c.notesLength, 'n'));
    for (std::size_t i = 0; i < c.links; ++i) {
      AddBufferLink(buffer.get(), "/path/" + std::to_string(i));
    }
    const Bytes image = Pack(buffer.get(), 9);
    // Checked first, because unpacking relies on the lengths in the image.
    ASSERT_EQ(CheckStoredRecord(image.data(), image.size()), ImageCheck::Ok);
    EXPECT_EQ(image[0], c.fieldLength);

    auto out = NewRecordBuffer();
    // A reused buffer: stale texts and links must not survive.
    SetBufferField(out.get(), 5, "stale");
    // Three old links are more than some cases store, so the count has to be replaced, not added
    // to or kept.
    for (int i = 0; i < 3; ++i) AddBufferLink(out.get(), "old");
    UnpackRecord(image.data(), out.get());
    EXPECT_EQ(out->nextId, 9);
    EXPECT_EQ(out->linkCount, c.links);
    EXPECT_EQ(BufferFieldText(*out, 0), std::string(c.fieldLength, 'a'));
    EXPECT_EQ(BufferFieldText(*out, 1), std::string(c.fieldLength, 'b'));
    EXPECT_EQ(BufferFieldText(*out, 5), "");
    EXPECT_EQ(BufferFieldText(*out, kNotesField), std::string(c.notesLength, 'n'));
    for (std::size_t i = 0; i < c.links; ++i) {
      EXPECT_EQ(BufferLinkText(*out, i), "/path/" + std::to_string(i));
    }
    // Both sides are character pointers, so this compares addresses: the links field must point at
    // the first link's storage.
    EXPECT_EQ(out->field[kLinksField], out->links[0]);
  }
}

TEST(StoredRecord, ReadsOneField) {
  auto buffer = NewRecordBuffer();
  SetBufferField(buffer.get(), 3, "Lee");
  AddBufferLink(buffer.get(), "x");
  const Bytes image = Pack(buffer.get());
  // Room for the longest 16-bit length, 65535, and a terminator.
  char text[65536];
  ReadStoredField(image.data(), 3, text);
  EXPECT_STREQ(text, "Lee");
  // Reading an empty field must still write the terminator; otherwise the z's would remain.
  std::memset(text, 'z', 10);
  ReadStoredField(image.data(), 7, text);
  EXPECT_STREQ(text, "");
  // Field 29 gives the raw links area.
  EXPECT_EQ(StoredFieldText(image.data(), kLinksField), std::string("\x01\x00\x01\x00x", 5));
}

TEST(StoredRecord, ZeroedBufferIsInitialisedOnFirstUse) {
  auto buffer = std::make_unique<RecordBuffer>();
  EXPECT_EQ(RecordBufferLength(buffer.get()), 2u);
  // The length call above has to come first: the field pointers are expected to be set up by it.
  // Addresses are compared here, not texts.
  EXPECT_EQ(buffer->field[0], buffer->text[0]);
  EXPECT_EQ(buffer->field[kNotesField], buffer->notes);
  EXPECT_EQ(buffer->totalLength, 2);
}

TEST(StoredRecord, TextsAreCutAtTheirLimits) {
  auto buffer = NewRecordBuffer();
  SetBufferField(buffer.get(), 0, std::string(400, 'x'));
  EXPECT_EQ(BufferFieldText(*buffer, 0).size(), 255u);
  AddBufferLink(buffer.get(), std::string(500, 'l'));
  EXPECT_EQ(BufferLinkText(*buffer, 0).size(), 364u);
  // With the long link already in, 254 more make 255, the most a buffer takes; the next one is
  // refused with false.
  for (int i = 1; i < 255; ++i) ASSERT_TRUE(AddBufferLink(buffer.get(), "l"));
  EXPECT_FALSE(AddBufferLink(buffer.get(), "one too many"));
}

// The texts alone come to 28 x 255 + 65535 = 72675 bytes. The length must be reported in full,
// since cut to 16 bits it would look like a small record.
TEST(StoredRecord, LengthBeyondTheDataLimitIsReported) {
  auto buffer = NewRecordBuffer();
  for (int k = 0; k < kShortFieldCount; ++k) SetBufferField(buffer.get(), k, std::string(255, 'f'));
  SetBufferField(buffer.get(), kNotesField, std::string(65535, 'n'));
  EXPECT_GT(RecordBufferLength(buffer.get()), kMaxDataLength);
}

// Builds an image by hand: the given header fields and data bytes.
Bytes Image(std::uint8_t field0, std::uint16_t notes, std::uint16_t dataLength,
            std::uint16_t linksLength, const Bytes& data) {
  // Sized once: gcc 12 at -O3 takes a growing insert for an overflow.
  Bytes image(kRecordHeaderSize + data.size(), 0);
  // Only field 0, the notes and the links get lengths; the other fields and the next id stay 0.
  // Nothing ties these lengths to the size of the data.
  image[0] = field0;
  StoreU16(image.data() + kNotesLengthOffset, notes);
  SetImageDataLength(image.data(), dataLength);
  SetImageLinksLength(image.data(), linksLength);
  std::copy(data.begin(), data.end(), image.begin() + kRecordHeaderSize);
  return image;
}

TEST(StoredRecord, CheckRejectsBadImagesWhole) {
  const Bytes oneLink = Concat({"ab", std::string("\x01\x00\x03\x00", 4), "xyz"});  // 2 + 7
  // One link of 365 bytes, one over the limit, after a two-byte count and a two-byte length. The
  // area's sum is right, so only the link's own length can fail.
  Bytes longLink(4 + 365, 'l');
  longLink[0] = 1;
  longLink[1] = 0;
  longLink[2] = 365 & 0xFF;
  longLink[3] = 365 >> 8;
  // Bad cases mostly miss by one: 37 available bytes against a 38-byte header, 46 against 38 + 9,
  // or a links area of 6 or 8 where one link of 3 needs 2 + 2 + 3 = 7.
  const struct {
    const char* name;
    Bytes image;
    std::size_t available;  // 0: the image's size
    ImageCheck expected;
  } cases[] = {
      {"good with a link", Image(2, 0, 9, 7, oneLink), 0, ImageCheck::Ok},
      {"good, spare bytes",
       Image(2, 0, 11, 7, Concat({"ab", std::string("\x01\x00\x03\x00", 4), "xyz", "..."})), 0,
       ImageCheck::Ok},
      {"good, empty", Image(0, 0, 0, 0, {}), 0, ImageCheck::Ok},
      {"short header", Image(0, 0, 0, 0, {}), 37, ImageCheck::ShortHeader},
      {"data past the end", Image(2, 0, 9, 7, oneLink), 46, ImageCheck::ShortData},
      {"field past data length", Image(10, 0, 9, 0, oneLink), 0, ImageCheck::FieldsOverflow},
      {"notes past data length", Image(2, 8, 9, 0, oneLink), 0, ImageCheck::FieldsOverflow},
      {"links area past data length", Image(2, 0, 8, 7, oneLink), 0, ImageCheck::FieldsOverflow},
      {"links area of one byte", Image(2, 0, 9, 1, oneLink), 0, ImageCheck::BadLinksArea},
      {"links sum too small", Image(2, 0, 9, 6, oneLink), 0, ImageCheck::BadLinksArea},
      {"links sum too large",
       Image(2, 0, 10, 8, Concat({"ab", std::string("\x01\x00\x03\x00", 4), "xyz!"})), 0,
       ImageCheck::BadLinksArea},
      {"count beyond area", Image(0, 0, 4, 4, {200, 0, 0, 0}), 0, ImageCheck::BadLinksArea},
      {"link over 364",
       Image(0, 0, static_cast<std::uint16_t>(longLink.size()),
             static_cast<std::uint16_t>(longLink.size()), longLink),
       0, ImageCheck::BadLinksArea},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckStoredRecord(c.image.data(), c.available ? c.available : c.image.size()),
              c.expected)
        << c.name;
  }
}

}  // namespace
}  // namespace books
