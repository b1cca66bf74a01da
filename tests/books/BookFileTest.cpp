/*
 * Exercises CBookFile on files in a fresh temporary folder and compares bytes, rows, captions and
 * message boxes with expected values. Loading and saving go on beside the UI thread and report
 * back through a command bus that the test pumps by hand. OpenAndLoad and SaveAndWait do that
 * pumping, so a test that calls Open or Save itself must run the bus before it looks at what the
 * loader or the save leaves behind. Damaged input is made by saving a good book, changing bytes at
 * known offsets and writing it back. Expected row and record orders rest on one rule: a record
 * enters the chain at its head, and a save writes the chain from the head.
 */
#include "books/BookFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <shared_mutex>
#include <string>
#include <vector>

#include "books/RecordingBookWindow.h"
#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/ManualCommandBus.h"
#include "platform/Paths.h"
#include "platform/RecordingMessageBoxService.h"
#include "resources/StringTable.h"

namespace books {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty result, not a failure, so check the size before
// using offsets into it.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates, so a shorter image leaves no tail of the file it replaces; the stream closes on
// return, before a book opens the path.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Copies exactly n bytes, embedded zeros included, so a comparison can cover a terminator too.
// offset + n must not pass the end of bytes.
std::string Text(const Bytes& bytes, std::size_t offset, std::size_t n) {
  return std::string(bytes.begin() + offset, bytes.begin() + offset + n);
}

// Field 3 (Last) of each record of a book file, in file order.
std::vector<std::string> FileOrder(const Bytes& file) {
  std::vector<std::string> names;
  // Records stand back to back after the book header, so a record header plus its stored data
  // length is the step to the next one. Just the record header is checked against the file's end;
  // pass whole files, not ones with a cut last record.
  for (std::size_t at = BookHeader::kSize; at + kRecordHeaderSize <= file.size();) {
    const std::uint8_t* image = file.data() + at;
    names.emplace_back(StoredFieldText(image, 3));
    at += kRecordHeaderSize + ImageDataLength(image);
  }
  return names;
}

// Books are locals of the test body, so they are destroyed before TearDown withdraws the bus and
// the message boxes that they use.
class BookFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/corvella-books-XXXXXX";
    folder_ = mkdtemp(pattern);
    platform::SetProgramDirectoryForTesting(folder_);
    platform::SetCommandBus(&bus_);
    platform::SetMessageBoxService(&boxes_);
    path_ = folder_ + "/Book.ZQ";
  }
  void TearDown() override {
    // The services are registered by address and process-wide, while boxes_ and bus_ die with the
    // fixture; they must be withdrawn here or the next user would hold dangling pointers.
    platform::SetMessageBoxService(nullptr);
    platform::SetCommandBus(nullptr);
    platform::SetProgramDirectoryForTesting("");
    fs::remove_all(folder_);
  }

  // Opens the book and runs the UI thread until the loader has ended.
  bool OpenAndLoad(CBookFile& book, RecordingBookWindow& window) {
    // The result is Open's own answer, not the success of the load: a book with damaged records
    // also returns true, and LoadIncomplete tells the difference.
    const bool opened = book.Open(&window);
    EXPECT_TRUE(bus_.RunUntil([&] { return !book.IsLoading(); }, std::chrono::seconds(20)));
    // Joining before the last pump matters: once the workers have ended, nothing can queue a
    // command behind RunPending.
    book.Workers().JoinAll();
    bus_.RunPending();
    return opened;
  }
  // Saves and runs the UI thread until the save has ended; the outcome.
  std::optional<bool> SaveAndWait(CBookFile& book) {
    // Three outcomes: empty if no save started or none ended in time, true if saved, false if the
    // write failed. Comparing with true therefore rejects the other two.
    std::optional<bool> outcome;
    // Set before Save, so that the end of even a very short save finds the handler in place.
    book.SetSaveFinishedHandler([&](bool saved) { outcome = saved; });
    if (book.Save() != SaveStart::Started) return outcome;
    EXPECT_TRUE(bus_.RunUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20)));
    // The handler refers to the local outcome, which is gone after the return.
    book.SetSaveFinishedHandler(nullptr);
    return outcome;
  }
  // Adds a record with a last name, a first name derived from it ("Lee" gives "First Lee"), notes
  // and links, and returns its id. The new record becomes the head of the chain.
  RecordId AddNamed(CBookFile& book, const std::string& last, const std::string& notes = {},
                    std::vector<std::string> links = {}) {
    RecordBuffer* buffer = buffer_.get();  // reused: a fresh one costs 166 KB of zeroing
    SetBufferField(buffer, 3, last);
    SetBufferField(buffer, 1, "First " + last);
    SetBufferField(buffer, kNotesField, notes);
    // The shared buffer still holds the links of the previous call; without this reset they would
    // be added to this record as well. The notes are likewise written even when empty.
    buffer->linkCount = 0;
    for (const std::string& link : links) AddBufferLink(buffer, link);
    // The loader and a running save use the same store from other threads, so a change to it needs
    // the exclusive lock.
    std::unique_lock lock(book.Store().Mutex());
    return book.Store().AddRecord(buffer);
  }
  // A new book with the given records, saved to path_.
  void SaveNewBook(const std::vector<std::string>& names) {
    // The file holds the names in reverse: {"a", "b", "c"} is written as c, b, a, because the last
    // one added is the head.
    CBookFile book(path_);
    RecordingBookWindow window;
    book.InitNewBook(&window);
    for (const std::string& name : names) AddNamed(book, name);
    // A failed ASSERT leaves just this helper; the calling test carries on with whatever file is
    // there.
    ASSERT_EQ(SaveAndWait(book), true);
  }

  std::unique_ptr<RecordBuffer> buffer_ = NewRecordBuffer();
  std::string folder_;
  std::string path_;
  platform::ManualCommandBus bus_;
  platform::RecordingMessageBoxService boxes_;
};

TEST_F(BookFileTest, NewEmptyBookIsByteExact) {
  CBookFile book(path_);
  RecordingBookWindow window;
  // Rectangles are left, top, right, bottom. The two differ in every value, so a swap of child and
  // main window would show in the bytes below.
  window.SetChildScreenRect({5, 6, 405, 306});
  window.SetMainWindowRect({1, 2, 801, 602});
  book.InitNewBook(&window);

  const std::vector<RecordingBookWindow::Column> columns = {
      {0, "Last", 100},       {1, "First", 100},    {2, "Company", 200},    {3, "Last Call", 150},
      {4, "Last EMail", 150}, {5, "Last Fax", 150}, {6, "Last Update", 150}};
  EXPECT_EQ(window.Columns(), columns);
  EXPECT_EQ(window.Font(), (ListFont{-11, 0, 18, "Arial"}));
  ASSERT_EQ(SaveAndWait(book), true);

  const Bytes file = ReadFile(path_);
  ASSERT_EQ(file.size(), BookHeader::kSize);
  // Starting from zeros makes the final comparison cover the gaps too: a byte not set below must
  // be zero in the file.
  Bytes expected(BookHeader::kSize, 0);
  // Four bytes, so the terminator of the magic is included.
  std::memcpy(expected.data(), "Q73", 4);
  // The number of index columns, 7, as in the list above.
  StoreI32(expected.data() + 10, 7);
  StoreU32(expected.data() + 14, 18);
  StoreI32(expected.data() + 18, -11);
  std::memcpy(expected.data() + 26, "Arial", 5);
  const std::int32_t rects[] = {5, 6, 405, 306, 1, 2, 801, 602};
  // The child window takes offsets 46 to 61 and the main window 62 to 77, directly before the
  // field definitions at 78.
  for (int i = 0; i < 8; ++i) StoreI32(expected.data() + 46 + 4 * i, rects[i]);
  for (int i = 0; i < kBookFieldCount; ++i) {
    // A field definition is 28 bytes: flags at 0, index column at 4, name at 8. Definition 2, for
    // example, starts at 78 + 56 = 134.
    std::uint8_t* def = expected.data() + 78 + 28 * i;
    const DefaultField& layout = DefaultFieldLayout[i];
    StoreU32(def, layout.code | (layout.indexColumn ? kFieldInIndex : 0));
    StoreI32(def + 4, layout.indexColumn);
    std::memcpy(def + 8, DefaultFieldTable[i], std::strlen(DefaultFieldTable[i]));
  }
  const int widths[] = {100, 100, 200, 150, 150, 150, 150};
  // Column entries are 12 bytes apart with the width first; the third column's 200 is at 918 + 24
  // = 942.
  for (int i = 0; i < 7; ++i) StoreI32(expected.data() + 918 + 12 * i, widths[i]);
  EXPECT_EQ(file, expected);
  // The title is changed when the save starts and put back when it ends, so both captions are
  // recorded in that order.
  EXPECT_EQ(window.Captions(), (std::vector<std::string>{"Book.ZQ - saving", "Book.ZQ"}));
  EXPECT_TRUE(window.ProgressHidden());
  // The book's folder became the data directory.
  EXPECT_EQ(CSettings().GetDataDirectory(), folder_);
}

TEST_F(BookFileTest, RecordsRoundTrip) {
  {
    CBookFile book(path_);
    RecordingBookWindow window;
    book.InitNewBook(&window);
    // Notes longer than 255 bytes show that their length is not held in a single byte.
    AddNamed(book, "Lee", std::string(300, 'n'), {"/home/a.txt", "/home/b.txt"});
    AddNamed(book, "Kim");
    AddNamed(book, "Ito", "short");
    ASSERT_EQ(SaveAndWait(book), true);
  }
  // A second book object on the same path, so what is checked comes from the file and not from
  // records still in memory.
  CBookFile book(path_);
  RecordingBookWindow window;
  ASSERT_TRUE(OpenAndLoad(book, window));
  EXPECT_EQ(book.FileKind(), kFileKindQ73);
  EXPECT_EQ(book.Store().RecordCount(), 3u);
  // The file held Ito, Kim, Lee: read to the head, the chain is Lee, Kim, Ito.
  EXPECT_EQ(window.Rows(), (std::vector<IndexRow>{{"Ito", 1}, {"Kim", 2}, {"Lee", 3}}));
  auto buffer = NewRecordBuffer();
  // Ids follow the order of reading: Lee was added first, stands last in the file and so gets id
  // 3.
  ASSERT_EQ(book.Store().ReadRecord(3, buffer.get()), 1);
  EXPECT_EQ(BufferFieldText(*buffer, 1), "First Lee");
  EXPECT_EQ(BufferFieldText(*buffer, kNotesField), std::string(300, 'n'));
  ASSERT_EQ(buffer->linkCount, 2u);
  // Link numbers start at 0, so 1 is the second link.
  EXPECT_EQ(BufferLinkText(*buffer, 1), "/home/b.txt");
  // The stamp's text depends on the moment of the add, so just its length is compared.
  EXPECT_EQ(BufferFieldText(*buffer, 27).size(), RecordDateStamp().size());  // the add's stamp

  EXPECT_EQ(window.StatusTexts(),
            (std::vector<RecordingBookWindow::Status>{{StringId::kRecordsIndexed, 3}}));
  EXPECT_EQ(window.Captions(), (std::vector<std::string>{"Book.ZQ - loading", "Book.ZQ"}));
  EXPECT_TRUE(window.RedrawOn());
  EXPECT_TRUE(window.ProgressHidden());
  // The row count announced to the list is an estimate from the file size, one per 100 bytes. The
  // header counts too, so it is well above the three real records here.
  EXPECT_EQ(window.ExpectedRows(), ReadFile(path_).size() / 100);
  EXPECT_EQ(window.Columns().size(), 7u);
  EXPECT_EQ(boxes_.Count(), 0u);
}

// Reading puts each record at the head and so turns the file order round. The file c, b, a loads
// as the chain a, b, c and is saved that way; the next round turns it back.
TEST_F(BookFileTest, EverySaveAndLoadReversesTheOrder) {
  SaveNewBook({"a", "b", "c"});
  EXPECT_EQ(FileOrder(ReadFile(path_)), (std::vector<std::string>{"c", "b", "a"}));
  for (const auto& expected :
       {std::vector<std::string>{"a", "b", "c"}, std::vector<std::string>{"c", "b", "a"}}) {
    CBookFile book(path_);
    RecordingBookWindow window;
    ASSERT_TRUE(OpenAndLoad(book, window));
    ASSERT_EQ(SaveAndWait(book), true);
    EXPECT_EQ(FileOrder(ReadFile(path_)), expected);
  }
}

TEST_F(BookFileTest, SavedImagesCarryTheirExactDataLength) {
  SaveNewBook({"x"});
  const Bytes file = ReadFile(path_);
  const std::uint8_t* image = file.data() + BookHeader::kSize;
  EXPECT_EQ(ImageDataLength(image), RecordDataLength(image));
  // With a single record, the file must end exactly where the stored data length says, with no
  // padding or trailer.
  EXPECT_EQ(file.size(), BookHeader::kSize + kRecordHeaderSize + ImageDataLength(image));
}

// Builds a "Q72" book by hand, since a save writes the "Q73" layout. It has 29 field definitions
// from offset 10 instead of 30 from offset 78, and its column count and font come after the
// columns.
Bytes OlderBook() {
  Bytes file(BookHeader::kQ72Size, 0);
  std::memcpy(file.data(), "Q72", 4);
  StoreU32(file.data() + 4, 0xA1B2C3D4);  // reserved, carried
  for (int i = 0; i < 29; ++i) {
    FieldDef def;
    def.SetName("Old " + std::to_string(i));
    // Field 3 alone is in the index, so the converted book must show a single column.
    def.flags = i == 3 ? (kCodeLastName | kFieldInIndex) : 0;
    def.indexColumn = i == 3 ? 1 : 0;
    def.Write(file.data() + 10 + 28 * i);
  }
  // The columns follow the definitions: 10 + 29 * 28 = 822.
  StoreI32(file.data() + 822, 123);  // width of column 1
  // The column count; 29 column entries of 12 bytes lie before it, 822 + 348 = 1170.
  StoreI32(file.data() + 1170, 1);
  StoreI32(file.data() + 1178, -13);
  std::memcpy(file.data() + 1186, "Courier", 7);
  // One record in the older layout: field 3 "Old", notes "memo".
  Bytes record(kRecordHeaderSize, 0);
  // A record header starts with one length byte per field, indexed by field number; "Old" is 3
  // bytes.
  record[3] = 3;
  // The notes length at 30 and the length of all data at 32 are two bytes wide: "memo" is 4, and 3
  // + 4 = 7.
  StoreU16(record.data() + 30, 4);
  StoreU16(record.data() + 32, 7);
  for (char c : std::string("Oldmemo")) record.push_back(static_cast<std::uint8_t>(c));
  file.insert(file.end(), record.begin(), record.end());
  return file;
}

TEST_F(BookFileTest, OlderBookConvertsAndSavesInTheCurrentLayout) {
  WriteFile(path_, OlderBook());
  CBookFile book(path_);
  RecordingBookWindow window;
  ASSERT_TRUE(OpenAndLoad(book, window));
  EXPECT_EQ(book.FileKind(), kFileKindQ72);
  EXPECT_EQ(window.Columns(), (std::vector<RecordingBookWindow::Column>{{0, "Old 3", 123}}));
  EXPECT_EQ(window.Font()->faceName, "Courier");
  EXPECT_EQ(window.Font()->height, -13);
  EXPECT_EQ(window.Rows(), (std::vector<IndexRow>{{"Old", 1}}));
  EXPECT_EQ(book.Store().FieldText(1, kNotesField), "memo");
  // The older layout ends at field 28, so field 29 has no name after the conversion.
  EXPECT_EQ(book.GetFieldName(29), "");

  ASSERT_EQ(SaveAndWait(book), true);
  const Bytes file = ReadFile(path_);
  // Converting adds nothing to the record: the data are still the 7 bytes of "Oldmemo".
  ASSERT_EQ(file.size(), BookHeader::kSize + kRecordHeaderSize + 7);
  EXPECT_EQ(Text(file, 0, 4), std::string("Q73\0", 4));
  EXPECT_EQ(LoadU32(file.data() + 4), 0xA1B2C3D4u);
  EXPECT_EQ(LoadI32(file.data() + 10), 1);
  // The name of the last older field, at 78 + 784 + 8 = 870, has moved with its definition to the
  // new place.
  EXPECT_EQ(Text(file, 78 + 28 * 28 + 8, 7), std::string("Old 28\0", 7));
  // Field 29, which the older book lacked, is written as 28 zero bytes.
  EXPECT_EQ(Bytes(file.begin() + 78 + 28 * 29, file.begin() + 78 + 28 * 30), Bytes(28, 0));
  const std::uint8_t* image = file.data() + BookHeader::kSize;
  EXPECT_EQ(ImageNotesLength(image), 4);
  EXPECT_EQ(ImageDataLength(image), 7);
  EXPECT_EQ(ImageLinksLength(image), 0);
}

// Each case fails on the magic or on a header that is too short for the magic it carries,
// including a file that ends before the fourth byte of the magic.
TEST_F(BookFileTest, FilesThatAreNotBooks) {
  Bytes truncated(500, 0);
  std::memcpy(truncated.data(), "Q73", 4);
  Bytes olderTruncated(1237, 0);
  std::memcpy(olderTruncated.data(), "Q72", 4);
  const struct {
    const char* name;
    Bytes content;
  } cases[] = {
      {"unknown magic", Bytes(2000, 'x')},
      {"schedule", Bytes{'S', 'c', 'h', 'e', 'd', 'u', 'l', 'e', 0, 0}},
      {"short header", truncated},
      {"short older header", olderTruncated},
      {"three bytes", Bytes{'Q', '7', '3'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.Clear();
    WriteFile(path_, c.content);
    CBookFile book(path_);
    RecordingBookWindow window;
    // The header is judged within Open itself, so the refusal and its message are there without
    // running the bus.
    EXPECT_FALSE(book.Open(&window));
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last()->text, "Invalid file format being opened.");
    EXPECT_EQ(boxes_.Last()->owner, window.MainWindowHandle());
    EXPECT_EQ(boxes_.Last()->icon, platform::MessageIcon::Error);
    EXPECT_EQ(boxes_.Last()->caption, "");
    // No loader may be started for a refused file.
    EXPECT_EQ(book.Workers().RunningCount(), 0u);
  }
}

// Unlike the three-byte file above, a file of no bytes gives no message, though Open refuses it
// too.
TEST_F(BookFileTest, EmptyFileOpensNothingSilently) {
  WriteFile(path_, {});
  CBookFile book(path_);
  RecordingBookWindow window;
  EXPECT_FALSE(book.Open(&window));
  EXPECT_EQ(boxes_.Count(), 0u);
  EXPECT_TRUE(window.Rows().empty());
}

// A missing file is an opening error that guards nothing; a file that is
// there but cannot be read (a link loop fails even for root) is guarded like a
// partly read book, so the empty book left open does not silently replace it.
TEST_F(BookFileTest, OpeningErrors) {
  // Two links that name each other: opening either fails whatever the user's rights, which
  // removing the read permission would not ensure for root.
  const std::string loop = folder_ + "/loop.ZQ";
  ASSERT_EQ(::symlink((folder_ + "/other.ZQ").c_str(), loop.c_str()), 0);
  ASSERT_EQ(::symlink(loop.c_str(), (folder_ + "/other.ZQ").c_str()), 0);
  const struct {
    std::string path;
    bool guarded;
  } cases[] = {{folder_ + "/missing.ZQ", false}, {loop, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    boxes_.Clear();
    CBookFile book(c.path);
    RecordingBookWindow window;
    // True although nothing was read: false means content that is not a book, while an opening
    // error leaves an empty book open.
    EXPECT_TRUE(book.Open(&window));
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last()->text, "Error opening file.");
    EXPECT_EQ(book.LoadIncomplete(), c.guarded);
  }
}

TEST_F(BookFileTest, RecordCutShortAtTheEndIsKept) {
  SaveNewBook({"first", "second"});
  Bytes file = ReadFile(path_);
  // "second" comes first in the file, so the three missing bytes belong to "first". A cut tail
  // alone is accepted without a message or a guard.
  file.resize(file.size() - 3);
  WriteFile(path_, file);
  CBookFile book(path_);
  RecordingBookWindow window;
  ASSERT_TRUE(OpenAndLoad(book, window));
  EXPECT_EQ(book.Store().RecordCount(), 2u);
  EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(BookFileTest, BadRecordInTheMiddleIsSkippedAndTheRestLoads) {
  SaveNewBook({"fourth", "third", "second", "first"});
  Bytes file = ReadFile(path_);
  // The second image of the file claims a field longer than its data.
  const std::size_t second =
      BookHeader::kSize + kRecordHeaderSize + ImageDataLength(file.data() + BookHeader::kSize);
  // Byte 5 of the image is the length of field 5. The stored data length stays intact, so the
  // loader can still find the next record and skip just this one.
  file[second + 5] = 250;
  WriteFile(path_, file);
  CBookFile book(path_);
  RecordingBookWindow window;
  ASSERT_TRUE(OpenAndLoad(book, window));
  EXPECT_EQ(book.Store().RecordCount(), 3u);
  std::vector<std::string> rows;
  for (const IndexRow& row : window.Rows()) rows.push_back(row.text);
  // The recorded rows are in file order, not sorted, which is why "third" stands before "fourth".
  EXPECT_EQ(rows, (std::vector<std::string>{"first", "third", "fourth"}));
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.Last()->text, "Error reading file.\n1 record(s) skipped.");
  EXPECT_EQ(boxes_.Last()->owner, window.MainWindowHandle());
  // The status counts the records that were loaded, not those met in the file.
  EXPECT_EQ(window.StatusTexts().back().number, 3u);
  // This state marks the book as partly read, so that a save does not silently replace records
  // that were skipped.
  EXPECT_TRUE(book.LoadIncomplete());
  EXPECT_EQ(book.OpenedPath(), path_);
}

TEST_F(BookFileTest, DamageAtTheEndIsReportedAndWhatWasReadStays) {
  SaveNewBook({"second", "first"});
  const Bytes whole = ReadFile(path_);
  const std::size_t second =
      BookHeader::kSize + kRecordHeaderSize + ImageDataLength(whole.data() + BookHeader::kSize);
  struct Damage {
    const char* what;
    Bytes file;
  };
  Bytes stray = whole;
  stray.insert(stray.end(), 20, 'x');  // too few bytes for another header
  Bytes badCut(whole.begin(), whole.end() - 1);
  // The file holds "first" and then "second", so this spoils the last record. Being cut would be
  // accepted by itself; with a length that cannot be right it is reported.
  badCut[second + 5] = 250;  // a bad last image cut short
  for (const Damage& damage : {Damage{"stray bytes", stray}, Damage{"bad and cut", badCut}}) {
    WriteFile(path_, damage.file);
    boxes_.Clear();
    CBookFile book(path_);
    RecordingBookWindow window;
    ASSERT_TRUE(OpenAndLoad(book, window));
    // The stray bytes cost no record, while the bad last image may be lost, so at least one record
    // is what holds for both.
    EXPECT_GE(book.Store().RecordCount(), 1u) << damage.what;
    ASSERT_EQ(boxes_.Count(), 1u) << damage.what;
    EXPECT_EQ(boxes_.Last()->text, "Error reading file.") << damage.what;
    EXPECT_TRUE(book.LoadIncomplete()) << damage.what;
  }
}

TEST_F(BookFileTest, RecordCutInsideItsLinkLengthsIsKeptWithoutThem) {
  {
    CBookFile book(path_);
    RecordingBookWindow window;
    book.InitNewBook(&window);
    AddNamed(book, "first");
    AddNamed(book, "linked", "notes", {"/a/one", "/b/two", "/c/three"});
    ASSERT_EQ(SaveAndWait(book), true);
  }
  Bytes file = ReadFile(path_);
  // "linked" is first in the file; "first" follows it. Put it last and cut
  // it inside its table of link lengths.
  const std::size_t linkedSize =
      kRecordHeaderSize + ImageDataLength(file.data() + BookHeader::kSize);
  Bytes linked(file.begin() + BookHeader::kSize, file.begin() + BookHeader::kSize + linkedSize);
  file.erase(file.begin() + BookHeader::kSize, file.begin() + BookHeader::kSize + linkedSize);
  // FieldOffset counts from the start of the record's data, so the record header is added to get a
  // place in the image. Three more bytes end the copy within the table of link lengths.
  const std::size_t area = kRecordHeaderSize + FieldOffset(kLinksField, linked.data());
  file.insert(file.end(), linked.begin(), linked.begin() + area + 3);
  WriteFile(path_, file);

  CBookFile book(path_);
  RecordingBookWindow window;
  ASSERT_TRUE(OpenAndLoad(book, window));
  EXPECT_EQ(boxes_.Count(), 0u);
  EXPECT_FALSE(book.LoadIncomplete());
  ASSERT_EQ(book.Store().RecordCount(), 2u);
  // The cut record was read last and is therefore the head.
  const RecordId cut = book.Store().Head();
  EXPECT_EQ(book.Store().FieldText(cut, 3), "linked");
  EXPECT_EQ(book.Store().FieldText(cut, kNotesField), "notes");
  EXPECT_EQ(book.Store().FieldText(cut, kLinksField), "");
}

TEST_F(BookFileTest, LargeBookAsksWhetherToBuildTheIndex) {
  std::vector<std::string> names;
  // 9000 records with 80 bytes of notes are 720,000 bytes; record headers and names bring the file
  // above the 1,000,000 that is checked below.
  for (int i = 0; i < 9000; ++i) names.push_back("Name" + std::to_string(i));
  {
    CBookFile book(path_);
    RecordingBookWindow window;
    book.InitNewBook(&window);
    for (const std::string& name : names) AddNamed(book, name, std::string(80, 'n'));
    ASSERT_EQ(SaveAndWait(book), true);
  }
  ASSERT_GT(fs::file_size(path_), 1000000u);
  for (int answer : {platform::IDYES, platform::IDNO}) {
    boxes_.Clear();
    // Queued before the open, because the question comes up while the book loads.
    boxes_.QueueAnswer(answer);
    CBookFile book(path_);
    RecordingBookWindow window;
    ASSERT_TRUE(OpenAndLoad(book, window));
    ASSERT_EQ(boxes_.Count(), 1u);
    const platform::MessageBoxRequest box = *boxes_.Last();
    EXPECT_EQ(box.text, path_ +
                            "\nis large bypassing building the index durning\nthe open process "
                            "will save alot of time.\n\nDo you wish to bypass building the index "
                            "?\n\nyou will still be able to access the records, but to\nview them "
                            "you will have to perform a search.");
    EXPECT_EQ(box.caption, "Open");
    EXPECT_EQ(box.icon, platform::MessageIcon::Question);
    EXPECT_EQ(box.buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(box.owner, window.ViewHandle());
    EXPECT_EQ(book.Store().RecordCount(), names.size());
    // The question is whether to bypass the index, so Yes gives an empty list and No gives 9000
    // rows. The records are loaded in both cases.
    const std::uint32_t rows = answer == platform::IDYES ? 0 : 9000;
    EXPECT_EQ(window.Rows().size(), rows);
    EXPECT_EQ(window.StatusTexts().back().number, rows);
  }
}

TEST_F(BookFileTest, SaveThatCannotCreateItsFileReportsAndWritesNothing) {
  CBookFile book(folder_ + "/no-such-folder/Book.ZQ");
  RecordingBookWindow window;
  book.InitNewBook(&window);
  bool called = false;
  book.SetSaveFinishedHandler([&](bool) { called = true; });
  // The folder is missing, so the failure is known before any save starts and is told by the
  // return value instead of the handler.
  EXPECT_EQ(book.Save(), SaveStart::CannotCreate);
  EXPECT_FALSE(called);  // the document stays modified
  ASSERT_EQ(boxes_.Count(), 1u);
  // A test for the beginning of the text; the rest of the message is left open.
  EXPECT_EQ(boxes_.Last()->text.rfind("Error saving file.", 0), 0u);
  EXPECT_TRUE(book.WaitForSave());  // no save ran
}

TEST_F(BookFileTest, WriteErrorKeepsTheOldFile) {
  SaveNewBook({"kept"});
  const Bytes before = ReadFile(path_);
  CBookFile book(path_);
  RecordingBookWindow window;
  ASSERT_TRUE(OpenAndLoad(book, window));
  // 500 notes of 200 bytes are 100,000 bytes, well beyond the 65,536 allowed below, so the save
  // fails part of the way through.
  for (int i = 0; i < 500; ++i) AddNamed(book, "more", std::string(200, 'n'));

  // A full disk, simulated: writes beyond 64 KB fail.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Just the soft limit is lowered, so it can be raised again afterwards. With SIGXFSZ ignored, a
  // write past it returns an error instead of ending the process.
  small.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  const std::optional<bool> outcome = SaveAndWait(book);
  // Restored before any check, as the limit applies to the whole process and would also make the
  // later save fail.
  setrlimit(RLIMIT_FSIZE, &old);

  EXPECT_EQ(outcome, false);
  // WaitForSave still reports the outcome of the last save after that save has ended.
  EXPECT_FALSE(book.WaitForSave());
  EXPECT_EQ(ReadFile(path_), before);
  ASSERT_EQ(boxes_.Count(), 1u);
  // The message names the book, not the temporary file it was written to.
  EXPECT_EQ(boxes_.Last()->text, "Error saving file.\ncannot write " + path_ + ": File too large");
  EXPECT_EQ(window.Captions().back(), "Book.ZQ");
  // A failed save must also remove the temporary file it was writing beside the book.
  for (const auto& entry : fs::directory_iterator(folder_)) {
    EXPECT_FALSE(
        platform::AtomicFileWriter::IsTemporaryNameOf(entry.path().filename().string(), "Book.ZQ"));
  }
  // The next save succeeds.
  EXPECT_EQ(SaveAndWait(book), true);
  EXPECT_EQ(CBookFile(path_).Open(&window), true);
}

TEST_F(BookFileTest, ANewBookTakesTheUmaskASavedOneKeepsItsMode) {
  // Permission bits of the book file, or 0 if it does not exist, which matches neither expected
  // mode.
  const auto modeOf = [this] {
    struct stat info {};
    return ::stat(path_.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  };
  const mode_t previous = ::umask(077);
  SaveNewBook({"private"});
  EXPECT_EQ(modeOf(), 0600u);
  // 0640 differs from the 0600 that the umask would give a new file, so the last check can tell a
  // kept mode from a fresh one.
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  {
    CBookFile book(path_);
    RecordingBookWindow window;
    ASSERT_TRUE(OpenAndLoad(book, window));
    AddNamed(book, "shared");
    EXPECT_EQ(SaveAndWait(book), true);
  }
  ::umask(previous);
  EXPECT_EQ(modeOf(), 0640u);
}

TEST_F(BookFileTest, SaveWhileLoadingSaysWhy) {
  SaveNewBook({"a", "b"});
  CBookFile book(path_);
  RecordingBookWindow window;
  bool called = false;
  {
    // The loader waits for the store while the list reads it.
    std::shared_lock reading(book.Store().Mutex());
    // The shared lock keeps the loader from adding records, so the book is certain to be loading
    // at the Save below, however small the file is.
    ASSERT_TRUE(book.Open(&window));
    ASSERT_TRUE(book.IsLoading());
    book.SetSaveFinishedHandler([&](bool) { called = true; });
    EXPECT_EQ(book.Save(), SaveStart::Busy);
  }
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.Last()->text,
            path_ + "\nis still loading: it can be saved once all its records are read.");
  EXPECT_EQ(boxes_.Last()->icon, platform::MessageIcon::Warning);
  // The lock must be released by now, or the loader could never end.
  EXPECT_TRUE(bus_.RunUntil([&] { return !book.IsLoading(); }, std::chrono::seconds(20)));
  // A refused save does not call the handler, neither at once nor when the load has ended.
  EXPECT_FALSE(called);
  EXPECT_EQ(SaveAndWait(book), true);
}

TEST_F(BookFileTest, SecondSaveWaitsForTheFirst) {
  CBookFile book(path_);
  RecordingBookWindow window;
  book.InitNewBook(&window);
  for (int i = 0; i < 3000; ++i) AddNamed(book, "r" + std::to_string(i));
  int finished = 0;
  book.SetSaveFinishedHandler([&](bool saved) { finished += saved ? 1 : 0; });
  EXPECT_EQ(book.Save(), SaveStart::Started);
  // A second save is accepted, not answered with Busy, and must bring its own call of the handler.
  EXPECT_EQ(book.Save(), SaveStart::Started);
  EXPECT_TRUE(book.WaitForSave());
  // WaitForSave covers the writing; the handler calls come over the bus and still have to be
  // pumped.
  EXPECT_TRUE(bus_.RunUntil([&] { return finished == 2; }, std::chrono::seconds(20)));
  EXPECT_EQ(FileOrder(ReadFile(path_)).size(), 3000u);
}

TEST_F(BookFileTest, DestroyingALoadingBookStopsItsLoader) {
  {
    CBookFile book(path_);
    RecordingBookWindow window;
    book.InitNewBook(&window);
    // Enough records that the loader is likely to be at work when the book is destroyed.
    for (int i = 0; i < 100000; ++i) AddNamed(book, "r");
    ASSERT_EQ(SaveAndWait(book), true);
  }
  for (int round = 0; round < 3; ++round) {
    // Declared before the book, so the window outlives it and the commands run after the reset.
    RecordingBookWindow window;
    auto book = std::make_unique<CBookFile>(path_);
    ASSERT_TRUE(book->Open(&window));
    // The loader may or may not have ended by now, so the expected answer follows the state of the
    // book.
    EXPECT_EQ(book->Save(), book->IsLoading() ? SaveStart::Busy : SaveStart::Started);
    book.reset();       // stops and joins the loader before the records go
    bus_.RunPending();  // queued commands find the book gone
  }
}

TEST_F(BookFileTest, ANameGivenWhileTheSaveRunsStays) {
  CBookFile book(path_);
  RecordingBookWindow window;
  book.InitNewBook(&window);
  std::optional<bool> outcome;
  book.SetSaveFinishedHandler([&](bool saved) { outcome = saved; });
  ASSERT_EQ(book.Save(), SaveStart::Started);
  EXPECT_EQ(window.Caption(), "Book.ZQ - saving");
  // Save As names the window after the file it chose, before the end of
  // the save arrives.
  window.SetCurrentCaption("Renamed.ZQ");
  // The end of a save normally puts "Book.ZQ" back in the title; here it must notice that the
  // title is no longer its own "saving" text.
  ASSERT_TRUE(bus_.RunUntil([&] { return outcome.has_value(); }, std::chrono::seconds(20)));
  book.SetSaveFinishedHandler(nullptr);
  EXPECT_EQ(window.Caption(), "Renamed.ZQ");
}

TEST_F(BookFileTest, WindowPlacement) {
  // Screen and client coordinates differ by the area's origin: a saved top of 140 becomes 100. The
  // client area is 1000 wide and 700 high.
  const platform::Rect area{0, 40, 1000, 740};  // client area on screen
  const struct {
    const char* name;
    platform::Rect saved;  // child rectangle in screen coordinates
    bool maximised;
    // For {800, 600, 1200, 900} the client position is {800, 560, 1200, 860}; at 400 by 300 it is
    // pushed back to end at 1000 and 700, giving {600, 400, 1000, 700}.
    platform::Rect moved;  // client coordinates
  } cases[] = {
      {"normal", {100, 140, 500, 440}, false, {100, 100, 500, 400}},
      // Partly off the area: moved wholly into it, keeping its size.
      {"past the bottom right", {800, 600, 1200, 900}, false, {600, 400, 1000, 700}},
      {"above the area", {-50, 0, 350, 300}, false, {0, 0, 400, 300}},
      // Saved as a title bar: grows to a window that shows some rows.
      {"stub", {100, 140, 220, 160}, false, {100, 100, 420, 300}},
      {"saved maximised", area, true, {}},
      {"larger than the area", {-4, 36, 1004, 744}, true, {}},
      {"outside", {2000, 2000, 2100, 2100}, true, {}},
      {"empty", {}, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      CBookFile book(path_);
      RecordingBookWindow window;
      window.SetChildScreenRect(c.saved);
      book.InitNewBook(&window);
      ASSERT_EQ(SaveAndWait(book), true);
    }
    CBookFile book(path_);
    RecordingBookWindow window;
    // Given just to the window that loads: the rectangle is stored as it is and fitted to the area
    // on opening.
    window.SetClientAreaScreenRect(area);
    ASSERT_TRUE(OpenAndLoad(book, window));
    EXPECT_EQ(window.ChildMaximised(), c.maximised);
    if (!c.maximised) {
      EXPECT_EQ(window.MovedChildTo(), c.moved);
    }
  }
}

TEST_F(BookFileTest, OnlyTheFirstBookOfStartUpPlacesTheMainWindow) {
  for (const platform::Rect& main : {platform::Rect{10, 20, 810, 620}, platform::Rect{}}) {
    {
      CBookFile book(path_);
      RecordingBookWindow window;
      window.SetMainWindowRect(main);
      book.InitNewBook(&window);
      ASSERT_EQ(SaveAndWait(book), true);
    }
    CBookFile first(path_);
    RecordingBookWindow starting;
    starting.SetStartupFinishedFlag(false);
    ASSERT_TRUE(OpenAndLoad(first, starting));
    EXPECT_TRUE(starting.StartupFinished());
    // Stands for the empty rectangle of the second round: without a usable stored place the main
    // window is maximised.
    if (main.right == 0) {
      EXPECT_TRUE(starting.MainMaximised());
    } else {
      EXPECT_EQ(starting.MainPlacedAt(), main);
    }
    CBookFile later(path_);
    RecordingBookWindow running;
    ASSERT_TRUE(OpenAndLoad(later, running));
    // Once start-up is finished, a further book leaves the main window where the user has it,
    // whatever its header stores.
    EXPECT_FALSE(running.MainPlacedAt().has_value());
    EXPECT_FALSE(running.MainMaximised());
  }
}

TEST_F(BookFileTest, HeaderValuesFromTheFileAreKeptInRange) {
  SaveNewBook({});
  Bytes file = ReadFile(path_);
  // 99 is above the 30 columns the header has room for and must be cut to 30, or the column loops
  // would run past the table.
  StoreI32(file.data() + 10, 99);
  std::memset(file.data() + 26, 'F', 20);  // no terminator
  for (int i = 0; i < 30; ++i) std::memset(file.data() + 78 + 28 * i + 8, 'N', 20);
  WriteFile(path_, file);
  CBookFile book(path_);
  RecordingBookWindow window;
  ASSERT_TRUE(OpenAndLoad(book, window));
  EXPECT_EQ(book.Header().columnCount, 30);
  // The name has 20 bytes, the last of them kept for the terminator, so 19 characters remain; the
  // field names follow the same rule.
  EXPECT_EQ(window.Font()->faceName, std::string(19, 'F'));
  EXPECT_EQ(book.GetFieldName(0), std::string(19, 'N'));

  StoreI32(file.data() + 10, -5);
  WriteFile(path_, file);
  CBookFile negative(path_);
  ASSERT_TRUE(OpenAndLoad(negative, window));
  EXPECT_EQ(negative.Header().columnCount, 0);
  // The count stops at 0, so taking a column from an empty set changes nothing and the next
  // addition gives 1, not 0.
  negative.AddColumns(-1);
  EXPECT_EQ(negative.Header().columnCount, 0);
  negative.AddColumns(+1);
  EXPECT_EQ(negative.Header().columnCount, 1);
}

TEST_F(BookFileTest, SaveStoresTheListColumnWidths) {
  CBookFile book(path_);
  RecordingBookWindow window;
  book.InitNewBook(&window);
  // Set after InitNewBook, so the stored widths must be read from the list at the time of the
  // save; the defaults would fail the check.
  window.SetColumnWidths({11, 22, 33, 44, 55, 66, 77});
  ASSERT_EQ(SaveAndWait(book), true);
  const Bytes file = ReadFile(path_);
  for (int p = 0; p < 7; ++p) EXPECT_EQ(LoadI32(file.data() + 918 + 12 * p), 11 * (p + 1));
}

}  // namespace
}  // namespace books
