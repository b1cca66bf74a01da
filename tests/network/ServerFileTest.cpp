/*
 * Checks the server file's byte format, its saving and loading, and the account rules of
 * ServerData. Expected or damaged files are put together by hand from little-endian words and
 * length-prefixed strings, then compared with what ServerFileBytes writes or passed to
 * ReadServerFile. This pins the layout itself, which a plain write-and-read-back test could not
 * do. The last two tests work on ServerData in memory, where an account's index serves as the
 * client's number.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "network/ServerFile.h"
#include "tests/support/TempDir.h"

namespace {

using network::ReadServerFile;
using network::ServerAccount;
using network::ServerData;
using network::ServerFileBytes;
using Bytes = std::vector<std::uint8_t>;

// Writes the lowest byte first whatever the host's byte order. Negative values are cast by the
// caller: -11 becomes F5 FF FF FF.
Bytes Le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Uses the production writer, so files built with it do not prove the length prefix right;
// ArchiveStringPrefixes checks that against literal bytes.
Bytes Str(const std::string& s) {
  Bytes out;
  network::AppendArchiveString(out, s);
  return out;
}

// Four words (16 bytes), the face with its length byte (6) and six words (24) make 46. The last
// six are the four of the frame, reserved word 1 and the account count.
TEST(ServerFileTest, NewDocumentIsTheFortySixByteFile) {
  const Bytes expected = Cat({Le32(18),
                              Le32(static_cast<std::uint32_t>(-11)),
                              Le32(200),
                              Le32(0),
                              {5, 'A', 'r', 'i', 'a', 'l'},
                              Le32(0),
                              Le32(0),
                              Le32(0),
                              Le32(0),
                              Le32(0),
                              Le32(0)});
  // Checks the hand-made bytes themselves before they are used to judge the writer.
  ASSERT_EQ(expected.size(), 46u);
  EXPECT_EQ(ServerFileBytes(ServerData{}), expected);

  const network::ServerFileResult read = ReadServerFile(expected);
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_EQ(read.data, ServerData{});
}

TEST(ServerFileTest, AccountsAndReservedWordsReadBackInOrder) {
  ServerData data;
  data.reserved1 = 7;
  data.reserved2 = -3;
  data.frameRect = platform::Rect{10, 20, 300, 400};
  data.accounts = {ServerAccount{"alice", 766, 770, 12}, ServerAccount{"Bob", 800, 0, 0}};
  const Bytes bytes = ServerFileBytes(data);
  // Fields in file order: reserved word 2 before the face, word 1 after
  // the frame.
  EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 16), Le32(static_cast<std::uint32_t>(-3)));
  // With the five-letter default face the frame starts at 22 and ends at 38; this word follows,
  // then the account count at 42 and the first account at 46. A longer face would shift all of
  // these.
  EXPECT_EQ(Bytes(bytes.begin() + 38, bytes.begin() + 42), Le32(7));
  EXPECT_EQ(Bytes(bytes.begin() + 46, bytes.begin() + 52), (Bytes{5, 'a', 'l', 'i', 'c', 'e'}));
  const network::ServerFileResult read = ReadServerFile(bytes);
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_EQ(read.data, data);
}

// The cases sit on both sides of each change of form. Up to 254 one byte is enough; 255 needs FF
// and a 16-bit length because FF is itself the marker. In the same way 65535 needs the 32-bit
// form, since FF FF marks that one.
TEST(ServerFileTest, ArchiveStringPrefixes) {
  struct Case {
    std::size_t length;
    Bytes prefix;
  };
  const Case cases[] = {
      {0, {0}},
      {254, {254}},
      {255, {0xFF, 0xFF, 0x00}},
      {65534, {0xFF, 0xFE, 0xFF}},
      {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {70000, Cat({{0xFF, 0xFF, 0xFF}, Le32(70000)})},
  };
  for (const Case& c : cases) {
    const Bytes out = Str(std::string(c.length, 'x'));
    // Must hold before the next line, which slices the prefix out of the result.
    ASSERT_EQ(out.size(), c.prefix.size() + c.length) << c.length;
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(c.prefix.size())), c.prefix)
        << c.length;
  }
}

// The 300-byte name is stored as FF 2C 01 and its text, and only 49 characters are kept. The
// numbers 1, 2, 3 after it come out right only if the reader skips all 300 bytes, not just those
// it keeps.
TEST(ServerFileTest, LongTextsInAFileAreCutToTheirFields) {
  const std::string face(120, 'F');
  const std::string name(300, 'n');
  const Bytes bytes =
      Cat({Le32(18), Le32(1), Le32(2), Le32(0), Str(face), Le32(0), Le32(0), Le32(0), Le32(0),
           Le32(0), Le32(1), Str(name), Le32(1), Le32(2), Le32(3)});
  const network::ServerFileResult read = ReadServerFile(bytes);
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_EQ(read.data.faceName, std::string(79, 'F'));
  ASSERT_EQ(read.data.accounts.size(), 1u);
  EXPECT_EQ(read.data.accounts[0], (ServerAccount{std::string(49, 'n'), 1, 2, 3}));
}

TEST(ServerFileTest, DamagedFilesAreRefusedWhole) {
  // This file is 80 bytes: 46, then 18 for alice and 16 for bob. Even the cut at 64, exactly
  // between the two accounts, must be refused because the count still says 2.
  const Bytes good = ServerFileBytes(ServerData{
      .accounts = {ServerAccount{"alice", 766, 770, 12}, ServerAccount{"bob", 1, 2, 3}}});
  // Every cut short of the last account's end is refused.
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_FALSE(ReadServerFile(std::span(good.data(), size)).ok) << size;

  const Bytes head = Cat({Le32(18), Le32(1), Le32(2), Le32(0)});
  // Five words: four for the frame and one for reserved word 1, so the next word in a case is the
  // account count.
  const Bytes frame = Cat({Le32(0), Le32(0), Le32(0), Le32(0), Le32(0)});
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Each case claims more than the file holds, for example a 200-byte face with one byte present,
  // or 0x1000 bytes with none. The 0xFFFFFFFF cases also need refusing before memory is set aside
  // for that size.
  const Case cases[] = {
      {"face longer than the file", Cat({head, {200, 'A'}})},
      {"16-bit face length past the end", Cat({head, {0xFF, 0x00, 0x10}})},
      {"32-bit face length past the end", Cat({head, {0xFF, 0xFF, 0xFF}, Le32(0xFFFFFFFFu)})},
      {"account count beyond the bytes", Cat({head, Str("Arial"), frame, Le32(0xFFFFFFFFu)})},
      {"account name past the end", Cat({head, Str("Arial"), frame, Le32(1), {40, 'a'}})},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadServerFile(c.bytes).ok) << c.what;
}

TEST(ServerFileTest, SaveReplacesTheFileWholeAndAFailureKeepsTheOld) {
  test_files::TempDir dir;
  const std::string path = dir.File("clients.Net");
  ServerData data;
  data.accounts.push_back(ServerAccount{"alice", 766, 0, 0});
  std::string error;
  ASSERT_TRUE(network::SaveServerFile(path, data, &error)) << error;
  const network::ServerFileResult read = network::LoadServerFile(path);
  ASSERT_TRUE(read.ok) << read.reason;
  EXPECT_EQ(read.data, data);

  // A folder that may not be written: the save fails and the file stays.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  data.accounts.push_back(ServerAccount{"bob", 1, 0, 0});
  // Root may write regardless of the folder's mode, so the failure cannot be provoked there. The
  // checks inside do not end the test, so the folder is made writable again even if one fails.
  if (::geteuid() != 0) {
    // Only the folder is read-only, not the file, so this failure shows that saving needs a new
    // entry in the folder and does not write over the old file in place.
    EXPECT_FALSE(network::SaveServerFile(path, data, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(network::LoadServerFile(path).data.accounts.size(), 1u);
  }
  ::chmod(dir.path().c_str(), 0755);

  EXPECT_FALSE(network::LoadServerFile(dir.File("missing.Net")).ok);
}

// Registering returns the account's index and adds an account only for an unknown name. A known
// one keeps its first day: alice stays at 766 when she returns on day 900.
TEST(ServerDataTest, AccountsAreFoundByTheirNameCutTo49) {
  ServerData data;
  EXPECT_EQ(data.RegisterClient("alice", 766), 0);
  EXPECT_EQ(data.RegisterClient("Alice", 767), 1);  // case counts
  EXPECT_EQ(data.RegisterClient("alice", 900), 0);
  const std::string longName(60, 'z');
  EXPECT_EQ(data.RegisterClient(longName, 800), 2);
  EXPECT_EQ(data.RegisterClient(longName, 801), 2);
  // The first 49 characters equal those of the stored name, so this is the same account although
  // the full texts differ.
  EXPECT_EQ(data.RegisterClient(longName.substr(0, 49) + "other", 802), 2);
  ASSERT_EQ(data.accounts.size(), 3u);
  EXPECT_EQ(data.accounts[0], (ServerAccount{"alice", 766, 0, 0}));
  EXPECT_EQ(data.accounts[2].name.size(), 49u);
  EXPECT_EQ(data.accounts[2].initialDay, 800);

  EXPECT_TRUE(data.RecordsSent(0, 3, 770));
  EXPECT_TRUE(data.RecordsSent(0, 4, 771));
  // Counts add up, 3 + 4 = 7, while the day is replaced by the latest.
  EXPECT_EQ(data.accounts[0], (ServerAccount{"alice", 766, 771, 7}));
  // Index 3 is the first one past the three accounts.
  for (int bad : {-1, 3, 1000}) EXPECT_FALSE(data.RecordsSent(bad, 5, 900)) << bad;
  EXPECT_FALSE(data.RecordsSent(1, -5, 900));
  EXPECT_EQ(data.accounts[1].retrieved, 0);
}

TEST(ServerDataTest, NewUsersGetNoAccountPastTheBound) {
  ServerData data;
  // Filled directly, as RegisterClient would apply the bound under test.
  for (std::size_t i = 0; i < network::kMaxAccounts; ++i)
    data.accounts.push_back(ServerAccount{"u" + std::to_string(i), 766, 0, 0});
  EXPECT_EQ(data.RegisterClient("newcomer", 800), -1);
  // At the bound only new names are turned away; a known one is still found at its index.
  EXPECT_EQ(data.RegisterClient("u99999", 800), 99999);
  EXPECT_EQ(data.accounts.size(), network::kMaxAccounts);
  // A file that holds more keeps them all.
  data.accounts.push_back(ServerAccount{"extra", 766, 0, 0});
  const network::ServerFileResult read = network::ReadServerFile(network::ServerFileBytes(data));
  ASSERT_TRUE(read.ok);
  // The bound applies to registering, not to reading, so loading a larger file loses no accounts.
  EXPECT_EQ(read.data.accounts.size(), network::kMaxAccounts + 1);
}

}  // namespace
