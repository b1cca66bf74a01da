// The "Postal.Codes" file: exact round trips, saving, opening and bad files.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "common/Settings.h"
#include "platform/Paths.h"
#include "tests/postal/PostalTestSupport.h"

namespace postal_test {
namespace {

// Builds a file image byte by byte, remembering where the counts are, so that
// the reader is checked against the layout rather than against the writer.
class FileImage {
 public:
  // The image so far; its size is also the offset at which the next field will start.
  std::vector<std::uint8_t> bytes;

  // Numbers are stored low byte first whatever the machine's own byte order, so 0x0102 becomes 02
  // 01.
  void U16(std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  // A NUL-padded name whose padding after the terminator holds other bytes,
  // which a save must carry over.
  void Name(const std::string& text, std::size_t size) {
    // The text must be shorter than the field, because the copy below does not check its length.
    std::vector<std::uint8_t> field(size, 0);
    std::memcpy(field.data(), text.data(), text.size());
    // The byte after the text and the last byte of the field stay zero. An empty name in 4 bytes
    // becomes 0, 'b', 'c', 0. The last byte has to be zero because the reader ends each name
    // there, and anything else would not survive a round trip.
    for (std::size_t i = text.size() + 1; i + 1 < size; ++i)
      field[i] = static_cast<std::uint8_t>('a' + i % 26);
    bytes.insert(bytes.end(), field.begin(), field.end());
  }
  std::size_t Here() const { return bytes.size(); }
};

struct HandmadeFile {
  std::vector<std::uint8_t> bytes;
  // Offsets of fields that the tests overwrite in place. They hold as long as nothing is inserted
  // or removed before them.
  std::size_t countryCountAt, zoneCountAt, stateCountAt, cityCountAt, nameLengthAt;
};

// Three countries: entry 0 without a state array; a country with two zones,
// a state with cities (one of them with a long name) and a state without;
// a country with one whole-country zone and the "No States" placeholder.
HandmadeFile MakeHandmadeFile() {
  HandmadeFile file;
  FileImage image;
  // The 1000-byte header gets a varying pattern (3, 10, 17 and so on, wrapping at 256), so that
  // header bytes lost or moved by a save show up.
  for (int i = 0; i < 1000; ++i) image.bytes.push_back(static_cast<std::uint8_t>(i * 7 + 3));
  file.countryCountAt = image.Here();
  image.U32(3);

  // A country record holds the state count, dialing code, 35-byte name, zone count, the zones and
  // then the states. Without zones and states it takes 41 bytes, so the next record starts at 1004
  // + 41 = 1045.
  image.U16(0);  // entry 0: no states, no zones
  image.U16(0);
  image.Name("Nowhere", 35);
  image.U16(0);

  file.stateCountAt = image.Here();
  image.U16(2);
  image.U16(123);
  image.Name("Atlantis", 35);
  file.zoneCountAt = image.Here();
  image.U16(2);
  // A zone is an area code and a signed hour offset of 16 bits each; -5 is stored as 0xFFFB.
  image.U16(212), image.U16(static_cast<std::uint16_t>(-5));
  image.U16(415), image.U16(static_cast<std::uint16_t>(-8));
  // A state record holds the city count, a 4-byte abbreviation, a 30-byte name and then its
  // cities.
  file.cityCountAt = image.Here();
  image.U16(2);
  image.Name("CR", 4);
  image.Name("Coral", 30);
  // A city is a 32-bit code, a 32-bit name length and the characters, with no terminator and no
  // padding.
  image.U32(100);
  file.nameLengthAt = image.Here();
  image.U32(4);
  for (char c : std::string("Reef")) image.bytes.push_back(static_cast<std::uint8_t>(c));
  // 300 does not fit in one byte, so the higher bytes of the length are tested too.
  const std::string longName(300, 'x');
  image.U32(200);
  image.U32(static_cast<std::uint32_t>(longName.size()));
  for (char c : longName) image.bytes.push_back(static_cast<std::uint8_t>(c));
  image.U16(0);
  image.Name("EM", 4);
  image.Name("Empty", 30);

  image.U16(1);
  image.U16(44);
  image.Name("Zed", 35);
  image.U16(1);
  // 0xFFFF reads back as -1, the area code of a zone for the whole country.
  image.U16(0xFFFF), image.U16(1);
  image.U16(0);
  image.Name("", 4);
  image.Name("No States", 30);

  file.bytes = image.bytes;
  return file;
}

// Overwrites four bytes low byte first without changing the size, so the recorded offsets stay
// valid. All four must lie inside the vector, as nothing here checks it.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The 16-bit counterpart of PutU32, with the same need for room at the offset.
void PutU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t v) {
  bytes[at] = static_cast<std::uint8_t>(v);
  bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

TEST(PostalFileTest, HandmadeFileReadsAsLaidOutAndWritesBackByteForByte) {
  const HandmadeFile file = MakeHandmadeFile();
  PostalTable table;
  std::string error;
  ASSERT_TRUE(ReadPostalFile(file.bytes, table, error)) << error;

  ASSERT_EQ(table.countries.size(), 3u);
  EXPECT_TRUE(table.countries[0].states.empty());
  const PostalCountry& atlantis = table.countries[1];
  EXPECT_EQ(FixedText(atlantis.name), "Atlantis");
  EXPECT_EQ(atlantis.dialingCode, 123);
  ASSERT_EQ(atlantis.zones.size(), 2u);
  EXPECT_EQ(atlantis.zones[1].areaCode, 415);
  // A negative offset shows that the 16 bits are read as signed.
  EXPECT_EQ(atlantis.zones[1].hourOffset, -8);
  ASSERT_EQ(atlantis.states.size(), 2u);
  EXPECT_EQ(FixedText(atlantis.states[0].abbreviation), "CR");
  ASSERT_EQ(atlantis.states[0].cities.size(), 2u);
  EXPECT_EQ(atlantis.states[0].cities[0].name, "Reef");
  EXPECT_EQ(atlantis.states[0].cities[1].name.size(), 300u);
  EXPECT_TRUE(atlantis.states[1].cities.empty());
  EXPECT_EQ(table.countries[2].zones[0].areaCode, -1);

  // Equality covers the header and the bytes after each name's terminator as well, so the table
  // has to carry them from reading to writing.
  EXPECT_EQ(WritePostalFile(table), file.bytes);
}

TEST(PostalFileTest, FixedNamesAlwaysEndWithATerminator) {
  HandmadeFile file = MakeHandmadeFile();
  // Fill Atlantis's 35-byte name with letters and no terminator.
  const std::size_t nameAt = file.stateCountAt + 4;
  std::memset(file.bytes.data() + nameAt, 'Q', 35);
  PostalTable table;
  std::string error;
  ASSERT_TRUE(ReadPostalFile(file.bytes, table, error)) << error;
  // The last of the 35 bytes is given up for the terminator, which leaves 34 letters.
  EXPECT_EQ(FixedText(table.countries[1].name), std::string(34, 'Q'));
}

TEST(PostalFileTest, EveryTruncationIsRejected) {
  const HandmadeFile file = MakeHandmadeFile();
  // Tries each shorter length from 0 to one byte less than the whole, so a cut inside any field or
  // between two records is covered.
  for (std::size_t size = 0; size < file.bytes.size(); ++size) {
    PostalTable table;
    std::string error;
    // The span tells the reader the cut length, although the vector behind it still holds the
    // rest.
    EXPECT_FALSE(ReadPostalFile(std::span(file.bytes.data(), size), table, error)) << size;
    EXPECT_FALSE(error.empty());
  }
}

TEST(PostalFileTest, CountsAndLengthsBeyondTheFileAreRejectedBeforeAllocating) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*damage)(HandmadeFile&);
  };
  // Counts are signed: 0x7FFF is the largest 16-bit count and 0x8000 and 0xFFFF are negative. The
  // image has 1567 bytes, so a name of 100000 bytes cannot fit either.
  const Case cases[] = {
      {"huge country count",
       [](HandmadeFile& f) { PutU32(f.bytes, f.countryCountAt, 0x7FFFFFFF); }},
      {"negative country count",
       [](HandmadeFile& f) { PutU32(f.bytes, f.countryCountAt, 0xFFFFFFFF); }},
      {"huge zone count", [](HandmadeFile& f) { PutU16(f.bytes, f.zoneCountAt, 0x7FFF); }},
      {"negative zone count", [](HandmadeFile& f) { PutU16(f.bytes, f.zoneCountAt, 0x8000); }},
      {"huge state count", [](HandmadeFile& f) { PutU16(f.bytes, f.stateCountAt, 0x7FFF); }},
      {"negative state count", [](HandmadeFile& f) { PutU16(f.bytes, f.stateCountAt, 0xFFFF); }},
      {"huge city count", [](HandmadeFile& f) { PutU16(f.bytes, f.cityCountAt, 0x7FFF); }},
      {"negative city count", [](HandmadeFile& f) { PutU16(f.bytes, f.cityCountAt, 0xFFFF); }},
      {"name length 0xFFFFFFFF",
       [](HandmadeFile& f) { PutU32(f.bytes, f.nameLengthAt, 0xFFFFFFFF); }},
      {"name length past the end",
       [](HandmadeFile& f) { PutU32(f.bytes, f.nameLengthAt, 100000); }},
  };
  for (const Case& c : cases) {
    // A new image for each case keeps one case's damage out of the next.
    HandmadeFile file = MakeHandmadeFile();
    c.damage(file);
    PostalTable table;
    // One entry put in beforehand acts as a marker: a failed read must leave the caller's table as
    // it was.
    table.countries.resize(1);
    std::string error;
    EXPECT_FALSE(ReadPostalFile(file.bytes, table, error)) << c.what;
    EXPECT_EQ(table.countries.size(), 1u) << c.what << ": the table given was changed";
  }
}

// A suite name of its own is needed because GoogleTest does not let TEST and TEST_F share one.
class PostalFileDatabaseTest : public PostalTest {};

TEST_F(PostalFileDatabaseTest, SavingAnUnchangedDatabaseChangesOnlyTheDatesAndComputerName) {
  const HandmadeFile file = MakeHandmadeFile();
  const std::string path = dir.File(kPostalFileName);
  WriteBytes(path, file.bytes);
  CPostalDatabase database;
  ASSERT_TRUE(database.Open(path));
  // Open returns while the loader thread may still be working, so the state is checked after
  // waiting.
  database.WaitForLoad();
  ASSERT_EQ(database.GetLoadState(), PostalLoadState::Loaded);
  EXPECT_EQ(database.GetCountryCount(), 3);

  // Saving under another name keeps the comparison with the original image simple.
  const std::string copy = dir.File("copy.codes");
  ASSERT_TRUE(database.Save(copy));
  const std::vector<std::uint8_t> saved = ReadBytes(copy);
  // Dates and computer name are overwritten in place, so the size must not change.
  ASSERT_EQ(saved.size(), file.bytes.size());

  char host[256] = {};
  // Passing one byte less than the buffer keeps its final zero, so the name is terminated even if
  // it was cut.
  gethostname(host, sizeof(host) - 1);
  // At most 49 characters are stored; the terminator of such a name falls on byte 14 + 49 = 63.
  const std::size_t nameLength = std::min<std::size_t>(std::strlen(host), 49);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data() + 14), nameLength),
            std::string(host, nameLength));
  EXPECT_EQ(saved[14 + nameLength], 0);

  const std::time_t now = std::time(nullptr);
  // The dates are in UTC. The tm structure counts years from 1900 and months from 0, hence the
  // additions below.
  std::tm utc{};
  gmtime_r(&now, &utc);
  auto u16 = [&](std::size_t at) { return saved[at] | (saved[at + 1] << 8); };
  EXPECT_EQ(u16(4), utc.tm_year + 1900);
  EXPECT_EQ(u16(6), utc.tm_mon + 1);
  EXPECT_EQ(u16(8), utc.tm_mday);
  // The second date, in the header's last six bytes, is ordered month, day, year, while the one at
  // byte 4 starts with the year.
  EXPECT_EQ(u16(994), utc.tm_mon + 1);
  EXPECT_EQ(u16(996), utc.tm_mday);
  EXPECT_EQ(u16(998), utc.tm_year + 1900);

  for (std::size_t i = 0; i < saved.size(); ++i) {
    // The name's range includes its terminator but nothing after it. For a three-letter host,
    // bytes 14 to 17 may differ and byte 18 must still hold the old pattern.
    const bool stamped =
        (i >= 4 && i < 10) || (i >= 14 && i <= 14 + nameLength) || (i >= 994 && i < 1000);
    if (!stamped) {
      ASSERT_EQ(saved[i], file.bytes[i]) << "byte " << i;
    }
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(PostalFileDatabaseTest, ABadFileLeavesTheDatabaseEmptyAndIsNeverOverwritten) {
  HandmadeFile file = MakeHandmadeFile();
  PutU32(file.bytes, file.nameLengthAt, 0xFFFFFFFF);
  const std::string path = dir.File(kPostalFileName);
  WriteBytes(path, file.bytes);

  CPostalDatabase database;
  // Opening succeeds because the file exists; the damage is found later by the loader and shows up
  // as the Failed state.
  ASSERT_TRUE(database.Open(path));
  database.WaitForLoad();
  EXPECT_EQ(database.GetLoadState(), PostalLoadState::Failed);
  EXPECT_EQ(database.GetCountryCount(), 0);
  EXPECT_EQ(database.FindCountry("Atlantis"), 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error initializing postal codes."});

  // With no countries loaded, index 1 names nothing, so the edit is refused and the modified flag
  // stays clear.
  EXPECT_EQ(database.AddState(1, "New", "NW"), -1);
  EXPECT_FALSE(database.IsModified());
  // Drops the boxes from the load and the refused edit, so that the counts below concern saving.
  boxes.Clear();
  EXPECT_FALSE(database.Save(path));
  EXPECT_EQ(boxes.Count(), 1u);
  // True here means that nothing stands in the way of leaving, not that a file was written.
  EXPECT_TRUE(database.SaveIfModified());
  EXPECT_EQ(boxes.Count(), 1u) << "the exit prompt must not ask";
  EXPECT_EQ(ReadBytes(path), file.bytes);
}

TEST_F(PostalFileDatabaseTest, AFileThatCannotBeReadIsReported) {
  // A folder opens for reading but cannot be read as a file.
  const std::string path = dir.File("folder.codes");
  std::filesystem::create_directory(path);
  CPostalDatabase database;
  // Open still returns true; the failed read is reported by the loader through the state and one
  // error box.
  ASSERT_TRUE(database.Open(path));
  database.WaitForLoad();
  EXPECT_EQ(database.GetLoadState(), PostalLoadState::Failed);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
}

// Lets files grow only to `bytes` while it lives, so that writes fail as on a
// full disk.
class FileSizeLimit {
 public:
  // The limit applies to the whole process, including its other threads, so an object of this
  // class should live just around the write under test.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error, and it
    // has to be ignored before the limit is lowered.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Lowering just the soft limit leaves the hard one alone, so the destructor can raise it again
    // without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so that no write can meet the low limit with the signal's old
    // handling.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

TEST_F(PostalFileDatabaseTest, AFailedSaveIsReportedKeepsTheOldFileAndTheModifiedFlag) {
  const HandmadeFile file = MakeHandmadeFile();
  const std::string path = dir.File(kPostalFileName);
  WriteBytes(path, file.bytes);
  CPostalDatabase database;
  ASSERT_TRUE(database.Open(path));
  database.WaitForLoad();
  // The image has 1567 bytes, below the 2000 allowed; this name takes it well above, so the write
  // fails partway.
  ASSERT_EQ(database.AddCity(1, 1, 500, std::string(3000, 'y')), 0);
  {
    // The inner block ends the limit before the files are compared and the later saves run.
    FileSizeLimit limit(2000);
    EXPECT_FALSE(database.Save(path));
  }
  EXPECT_TRUE(database.IsModified());
  // A save that wrote straight over the old file would fail here, as its contents would be partly
  // replaced.
  EXPECT_EQ(ReadBytes(path), file.bytes);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error saving postal codes file."});
  EXPECT_FALSE(database.Save(dir.File("no-such-folder/Postal.Codes")));
  EXPECT_TRUE(database.IsModified());

  // With the limit gone the same save works, and success is what clears the flag.
  ASSERT_TRUE(database.Save(path));
  EXPECT_FALSE(database.IsModified());
  // The new city adds 3000 characters plus 8 bytes for its code and length, so the growth is more
  // than 3000.
  EXPECT_GT(ReadBytes(path).size(), file.bytes.size() + 3000);
}

class StubBrowser : public PostalFileBrowser {
 public:
  // Left empty, it stands for the user cancelling the browse dialog.
  std::optional<std::string> answer;
  std::string askedIn;
  int asked = 0;
  std::optional<std::string> BrowseForPostalFile(const std::string& startDirectory) override {
    ++asked;
    askedIn = startDirectory;
    return answer;
  }
};

class PostalOpenTest : public PostalTest {
 protected:
  void SetUp() override {
    PostalTest::SetUp();
    // Picking a file changes the working directory of the whole process, so the old one is kept
    // for TearDown.
    previousDirectory = platform::CurrentDirectory();
    // Points the program at the scratch folder, so that a shipped database on the test machine
    // cannot be picked up.
    platform::SetProgramDirectoryForTesting(dir.path().string());
  }
  void TearDown() override {
    // Leaves the scratch folder before it is removed, which happens when the fixture is destroyed
    // after TearDown.
    platform::ChangeCurrentDirectory(previousDirectory);
    platform::SetProgramPathForTesting({});
    PostalTest::TearDown();
  }
  std::string previousDirectory;
};

TEST_F(PostalOpenTest, AMissingFileAsksToBrowseAndCancellingLeavesTheDatabaseEmpty) {
  const std::string dataDirectory = CSettings().GetDataDirectory();
  // Declared before the database, so it outlives the object that is given a pointer to it.
  StubBrowser browser;
  CPostalDatabase database;
  database.SetFileBrowser(&browser);
  EXPECT_FALSE(database.Open(dir.File("missing/Postal.Codes")));
  EXPECT_EQ(browser.asked, 1);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Cannot locate 'Postal.Codes' files in default "
                                     "directory\nBrowse to the directory well it lives."});
  // Cancelling gives Empty rather than Failed, because no load was started.
  EXPECT_EQ(database.GetLoadState(), PostalLoadState::Empty);
  EXPECT_EQ(database.GetCountryCount(), 0);
  EXPECT_EQ(CSettings().GetDataDirectory(), dataDirectory);
}

TEST_F(PostalOpenTest, AFilePickedElsewhereMakesItsFolderTheDataDirectoryForTheExitSave) {
  const std::string elsewhere = dir.File("elsewhere");
  std::filesystem::create_directory(elsewhere);
  const std::string picked = platform::JoinPath(elsewhere, kPostalFileName);
  WriteBytes(picked, MakeHandmadeFile().bytes);

  StubBrowser browser;
  browser.answer = picked;
  CPostalDatabase database;
  database.SetFileBrowser(&browser);
  ASSERT_TRUE(database.Open(dir.File("missing/Postal.Codes")));
  database.WaitForLoad();
  ASSERT_EQ(database.GetLoadState(), PostalLoadState::Loaded);
  // A fresh CSettings object sees the folder, so the choice is shared beyond the object that
  // stored it.
  EXPECT_EQ(CSettings().GetDataDirectory(), elsewhere);
  EXPECT_EQ(platform::CurrentDirectory(), elsewhere);

  // Removes the box about the missing file, which was shown before browsing.
  boxes.Clear();
  EXPECT_TRUE(database.SaveIfModified());
  EXPECT_TRUE(boxes.Boxes().empty()) << "an unchanged database asks nothing";

  ASSERT_EQ(database.AddCity(1, 1, 77, "harbour town"), 0);
  boxes.QueueAnswer(platform::IDNO);
  // Answering No still returns true, so the program may go on, but the changes stay marked as
  // unsaved.
  EXPECT_TRUE(database.SaveIfModified());
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text,
            "Postal database has been updated do you wish to save the changes ?");
  EXPECT_EQ(boxes.Last()->caption, "Postal Codes");
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Question);
  EXPECT_EQ(boxes.Last()->buttons, platform::MessageButtons::YesNo);
  EXPECT_TRUE(database.IsModified());

  boxes.QueueAnswer(platform::IDYES);
  // No path is passed: the file goes to the data directory, which is now the picked file's folder.
  EXPECT_TRUE(database.SaveIfModified());
  EXPECT_FALSE(database.IsModified());
  PostalTable reread;
  std::string error;
  // Reading the file from disk shows that the edit was written and not just held in memory.
  ASSERT_TRUE(ReadPostalFile(ReadBytes(picked), reread, error)) << error;
  ASSERT_EQ(reread.countries[1].states[1].cities.size(), 1u);
  EXPECT_EQ(reread.countries[1].states[1].cities[0].name, "Harbour Town");
}

// A data directory without its own database (a folder of books) opens the
// shipped one without a question; the save on exit goes to the data
// directory and leaves the shipped copy alone.
TEST_F(PostalOpenTest, AnEmptyDataDirectoryOpensTheShippedDatabaseAndSavesBesideTheBooks) {
  const std::vector<std::uint8_t> shippedBytes = MakeHandmadeFile().bytes;
  WriteBytes(ShippedPostalFilePath(), shippedBytes);
  const std::string books = dir.File("books");
  std::filesystem::create_directory(books);
  // Just the folder part matters; no file of that name is created here.
  CSettings().SetDataDirectoryFromPath(books + "/home.zq");

  StubBrowser browser;
  CPostalDatabase database;
  database.SetFileBrowser(&browser);
  // The path lies in the books folder, which holds no database yet, so Open falls back to the
  // shipped file.
  ASSERT_TRUE(database.Open(PostalFilePath()));
  database.WaitForLoad();
  EXPECT_EQ(database.GetLoadState(), PostalLoadState::Loaded);
  EXPECT_EQ(browser.asked, 0);
  EXPECT_TRUE(boxes.Boxes().empty());

  ASSERT_EQ(database.AddCity(1, 1, 77, "harbour town"), 0);
  boxes.QueueAnswer(platform::IDYES);
  EXPECT_TRUE(database.SaveIfModified());
  EXPECT_EQ(ReadBytes(ShippedPostalFilePath()), shippedBytes);
  PostalTable saved;
  std::string error;
  ASSERT_TRUE(ReadPostalFile(ReadBytes(books + "/Postal.Codes"), saved, error)) << error;
  // The file beside the books is complete: it holds the shipped data plus the new city.
  EXPECT_EQ(saved.countries[1].states[1].cities.size(), 1u);
}

// An installed program never writes its installed copy, even when a book
// opened from the installed data folder made that folder the data directory.
TEST_F(PostalOpenTest, TheInstalledCopyIsNeverTheSaveTarget) {
  const std::string share = dir.File("share/corvella");
  std::filesystem::create_directories(share);
  std::filesystem::create_directories(dir.File("bin"));
  // With the program in bin, the shipped data folder is found at share/corvella next to it, as the
  // next check confirms.
  platform::SetProgramDirectoryForTesting(dir.File("bin"));
  ASSERT_TRUE(platform::SameFile(platform::ShippedDataDirectory(), share));
  // The canonical form resolves symbolic links, so a scratch folder reached through one still
  // compares equal.
  EXPECT_EQ(ShippedPostalFilePath(), std::filesystem::canonical(share) / kPostalFileName);

  CSettings().SetDataDirectoryFromPath(share + "/Sample.ZQ");
  // Since the data directory is the shipped one, the path moves to the user's own data folder.
  EXPECT_EQ(PostalFilePath(), platform::JoinPath(platform::UserDataDirectory(), kPostalFileName));
  CSettings().SetDataDirectoryFromPath(dir.File("bin/Sample.ZQ"));
  // The program's folder is not the shipped data folder in this layout, so it is used as it
  // stands.
  EXPECT_EQ(PostalFilePath(), dir.File("bin/Postal.Codes"));
}

TEST_F(PostalOpenTest, LookupsDuringLoadingSeeNothingOrTheWholeTable) {
  // A table large enough that the loader is still busy when the lookups run.
  PostalTable table;
  table.countries.push_back(MakeCountry("Nowhere", 0, {}));
  std::vector<PostalCity> cities;
  // 30000 cities stay under the limit of 32767 for one state; ten such states make 300000 in the
  // file.
  for (int i = 0; i < 30000; ++i) cities.push_back({static_cast<std::uint32_t>(i), "Town"});
  std::vector<PostalState> states;
  for (int s = 0; s < 10; ++s)
    states.push_back(MakeState("State" + std::to_string(s), "S", cities));
  table.countries.push_back(MakeCountry("Big", 1, std::move(states)));
  const std::string path = dir.File(kPostalFileName);
  WriteBytes(path, WritePostalFile(table));

  CPostalDatabase database;
  ASSERT_TRUE(database.Open(path));
  while (database.GetLoadState() == PostalLoadState::Loading) {
    const int count = database.GetCountryCount();
    // The finished table must appear in one step, so a count of 1 would mean that a half-built one
    // was visible.
    ASSERT_TRUE(count == 0 || count == 2);
    if (count == 2) {
      // State 9 is the last in the file, so it would be the likeliest to be short if loading were
      // still going on.
      EXPECT_EQ(database.GetCityCount(1, 9), 30000);
    }
  }
  // The loop may not run at all if loading ends first, so the check is repeated once the load is
  // known to be over.
  database.WaitForLoad();
  EXPECT_EQ(database.GetCityCount(1, 9), 30000);
}

}  // namespace
}  // namespace postal_test
