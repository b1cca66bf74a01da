/*
 * Builds bitmap files byte by byte, feeds them to PictureBlock::Parse and checks the block that
 * comes out. Whatever header the input has, an accepted picture is held in one form: a 40-byte
 * header, a table of four-byte colours and then the pixel rows, with no file header. The small
 * builders are joined in file order, so a test can damage or shorten one part and leave the rest
 * valid. A refused picture must give a particular error and hold no bytes. The last tests cover
 * reading from disk, fitting a rectangle to a picture and the names that call for no picture.
 */
#include "reports/PictureBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/LittleEndian.h"
#include "tests/support/TempDir.h"

namespace {

using reports::PictureBlock;
using reports::PictureReadError;

// Writes the low byte first whatever the byte order of the machine, as bitmap files require. Put32
// keeps to this by writing its low half first.
void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, static_cast<std::uint16_t>(v));
  Put16(s, static_cast<std::uint16_t>(v >> 16));
}

// Makes the 14 bytes that may precede a bitmap. bitsOffset counts from the start of the file, so
// it includes these 14 bytes.
std::string FileHeader(std::uint32_t bitsOffset) {
  std::string s = "BM";
  Put32(s, 0);
  Put32(s, 0);
  Put32(s, bitsOffset);
  return s;
}

// Makes the 40-byte header. The compression field is at offset 16, the image size at 20 and the
// colour count at 32. Zero for either of the last two means unstated, and Parse then works the
// value out. Width and height are signed so that tests can pass negative ones.
std::string InfoHeader(std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t image = 0,
                       std::uint32_t colorsUsed = 0) {
  std::string s;
  Put32(s, 40);
  Put32(s, static_cast<std::uint32_t>(w));
  Put32(s, static_cast<std::uint32_t>(h));
  Put16(s, 1);
  Put16(s, bits);
  Put32(s, 0);
  Put32(s, image);
  Put32(s, 0);
  Put32(s, 0);
  Put32(s, colorsUsed);
  Put32(s, 0);
  return s;
}

// The older 12-byte header: sizes have 16 bits, and there is no field for an image size or a
// colour count.
std::string CoreHeader(std::uint16_t w, std::uint16_t h, std::uint16_t bits) {
  std::string s;
  Put32(s, 12);
  Put16(s, w);
  Put16(s, h);
  Put16(s, 1);
  Put16(s, bits);
  return s;
}

// at() throws on an index past the end, so a block that is too short fails the test instead of
// reading stray memory.
std::uint8_t At(const PictureBlock& p, std::size_t i) {
  return p.Bytes().at(i);
}

TEST(PictureBlockTest, CoreHeaderIsWidenedWithItsThreeByteColours) {
  std::string table;
  // Each byte of an entry is one more than the last and wraps after 255, so entry 255 is 255, 0,
  // 1. A mixed-up order or a table shifted by a byte would show.
  for (int i = 0; i < 256; ++i) table += std::string{char(i), char(i + 1), char(i + 2)};
  const std::string bits(4 * 2, '\x5a');  // 3 x 2 pixels, rows of 4 bytes
  const std::string file = FileHeader(14 + 12 + 768) + CoreHeader(3, 2, 8) + table + bits;

  const auto read = PictureBlock::Parse(file);
  ASSERT_EQ(read.error, PictureReadError::None);
  const PictureBlock& p = read.picture;
  // The three-byte entries grow to four, so the bits start at 40 + 256 x 4 = 1064, while in the
  // input they start at 14 + 12 + 768 = 794.
  EXPECT_EQ(p.BitsOffset(), 1064u);
  EXPECT_EQ(p.Bytes().size(), 1064u + 8);
  EXPECT_EQ(platform::LoadU32(p.Bytes().data()), 40u);
  EXPECT_EQ(platform::LoadI32(p.Bytes().data() + 4), 3);
  EXPECT_EQ(platform::LoadI32(p.Bytes().data() + 8), 2);
  EXPECT_EQ(platform::LoadU32(p.Bytes().data() + 20), 8u);    // image size filled in
  EXPECT_EQ(platform::LoadU32(p.Bytes().data() + 32), 256u);  // colours used
  // Entry 255: blue, green, red, then the zero byte.
  EXPECT_EQ(At(p, 40 + 4 * 255), 255);
  EXPECT_EQ(At(p, 40 + 4 * 255 + 1), 0);
  EXPECT_EQ(At(p, 40 + 4 * 255 + 2), 1);
  EXPECT_EQ(At(p, 40 + 4 * 255 + 3), 0);
  EXPECT_EQ(At(p, 1064), 0x5a);
}

TEST(PictureBlockTest, InfoHeaderWithoutFileHeaderHasTableAndBitsAfterIt) {
  // The explicit length keeps the zero bytes; without it the string would end at the first one.
  const std::string table = std::string("\1\2\3\0\4\5\6\0", 8);
  const std::string bits = std::string("\x80\0\0\0\x40\0\0\0", 8);  // 1 x 2, 1 bit
  const auto read = PictureBlock::Parse(InfoHeader(1, 2, 1) + table + bits);
  ASSERT_EQ(read.error, PictureReadError::None);
  EXPECT_EQ(read.picture.ColorCount(), 2u);
  // One bit per pixel with no stated count means two colours, so the bits start at 40 + 2 x 4 =
  // 48.
  EXPECT_EQ(read.picture.BitsOffset(), 48u);
  EXPECT_EQ(std::string(read.picture.Bytes().begin() + 40, read.picture.Bytes().end()),
            table + bits);
}

TEST(PictureBlockTest, FileHeaderBitsOffsetIsFollowed) {
  const std::string gap = "gap!";
  const std::string bits(4, '\7');  // 1 x 1, 24 bits
  // The offset 58 points past four filler bytes between header and bits. They are dropped from the
  // block, where the bits follow the header directly at 40.
  const std::string file = FileHeader(14 + 40 + 4) + InfoHeader(1, 1, 24) + gap + bits;
  const auto read = PictureBlock::Parse(file);
  ASSERT_EQ(read.error, PictureReadError::None);
  EXPECT_EQ(read.picture.BitsOffset(), 40u);
  EXPECT_EQ(At(read.picture, 40), 7);
}

// The 64 zero bytes are ample for a 1 x 1 picture, so the size and colour cases fail for their
// header alone. The huge side gives BadSize, not CutShort, so sizes are judged before the data
// length. The stated image size 8 is too small because 4 x 4 at 24 bits needs 4 rows of 12 bytes,
// 48 in all.
TEST(PictureBlockTest, MalformedPicturesAreRefusedBeforeTheBits) {
  const std::string bits(64, '\0');
  const struct {
    const char* what;
    std::string bytes;
    PictureReadError error;
  } cases[] = {
      {"empty", "", PictureReadError::BadHeader},
      {"file header only", FileHeader(54), PictureReadError::BadHeader},
      {"other header size", std::string("\x6c\0\0\0", 4) + std::string(120, '\0'),
       PictureReadError::BadHeader},
      {"cut core header", CoreHeader(1, 1, 24).substr(0, 8), PictureReadError::BadHeader},
      {"cut info header", InfoHeader(1, 1, 24).substr(0, 39), PictureReadError::BadHeader},
      {"zero width", InfoHeader(0, 1, 24) + bits, PictureReadError::BadSize},
      {"negative width", InfoHeader(-4, 1, 24) + bits, PictureReadError::BadSize},
      {"zero height", InfoHeader(1, 0, 24) + bits, PictureReadError::BadSize},
      {"huge side", InfoHeader(1 << 20, 1, 24) + bits, PictureReadError::BadSize},
      {"odd bit count", InfoHeader(1, 1, 7) + bits, PictureReadError::BadSize},
      {"huge colour count", InfoHeader(1, 1, 8, 0, 0x40000000) + bits,
       PictureReadError::BadColorCount},
      {"image size below the rows", InfoHeader(4, 4, 24, 8) + bits, PictureReadError::BadSize},
      {"huge image size", InfoHeader(1, 1, 24, 0xffffffffu) + bits, PictureReadError::BadSize},
      {"cut colour table", InfoHeader(1, 1, 8) + std::string(100, '\0'),
       PictureReadError::CutShort},
      {"cut bits", InfoHeader(8, 8, 24) + bits, PictureReadError::CutShort},
      {"bits offset past the end", FileHeader(5000) + InfoHeader(1, 1, 24) + bits,
       PictureReadError::CutShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto read = PictureBlock::Parse(c.bytes);
    EXPECT_EQ(read.error, c.error);
    EXPECT_TRUE(read.picture.Bytes().empty());
  }
}

// Uncompressed rows have a length that follows from width and bit count, so a stated 1000 can be
// cut to the real 8. With run-length bits the length cannot be worked out that way, and the same
// overstatement is refused.
TEST(PictureBlockTest, AnImageSizePastTheEndIsCutToTheRowsOrRefused) {
  const std::string rows(8, '\3');  // 2 x 1 at 24 bits: one row of 8 bytes
  const auto plain = PictureBlock::Parse(InfoHeader(2, 1, 24, 1000) + rows);
  ASSERT_EQ(plain.error, PictureReadError::None);
  EXPECT_EQ(plain.picture.Header().imageSize, 8u);
  EXPECT_EQ(plain.picture.Bytes().size(), 48u);

  std::string compressed = InfoHeader(2, 1, 8, 1000) + std::string(1024, '\0') + rows;
  compressed[16] = 1;  // run-length bits
  EXPECT_EQ(PictureBlock::Parse(compressed).error, PictureReadError::CutShort);
}

TEST(PictureBlockTest, ReadPictureFileNeedsNoWriteAccess) {
  test_files::TempDir dir;
  const std::string path = dir.File("logo.bmp");
  ASSERT_TRUE(platform::WriteFileAtomically(path, InfoHeader(1, 1, 24) + std::string(4, '\1')));
  // This replaces all permissions with read for the owner, so opening the file for writing as well
  // would fail for an ordinary user.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  EXPECT_EQ(reports::ReadPictureFile(path).error, PictureReadError::None);
  EXPECT_EQ(reports::ReadPictureFile(dir.File("gone.bmp")).error, PictureReadError::CannotOpen);
}

// The top left corner stays and one side shrinks. A 200 x 50 picture in a 100 x 50 box is limited
// by the width, so its height becomes 25 and the bottom 35. A 50 x 200 picture in 100 x 100 is
// limited by the height and becomes 25 wide.
TEST(PictureBlockTest, FitRectToPictureKeepsTheCornerAndTheProportions) {
  const struct {
    platform::Rect rect;
    int w, h;
    platform::Rect fitted;
  } cases[] = {
      {{10, 10, 110, 60}, 200, 50, {10, 10, 110, 35}},
      {{0, 0, 100, 100}, 50, 200, {0, 0, 25, 100}},
      {{5, 5, 8, 8}, 3, 3, {5, 5, 8, 8}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(reports::FitRectToPicture(c.rect, c.w, c.h), c.fitted) << c.w << "x" << c.h;
}

// BITMAP is the name Reset gives to picture slots. It counts in any case but only as the whole
// name, so a path ending in it still needs a picture, and so does an empty name.
TEST(PictureBlockTest, OnlyAResetNameNeedsNoPicture) {
  for (const char* name : {"BITMAP", "bitmap", "Bitmap"})
    EXPECT_FALSE(reports::ItemNeedsPicture(name));
  for (const char* name : {"BITMAPS", "/tmp/BITMAP", ""})
    EXPECT_TRUE(reports::ItemNeedsPicture(name));
}

}  // namespace
