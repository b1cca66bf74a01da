/*
 * Checks both directions of the text engine: delimited text into records, and records back into
 * text, each steered by a field order of field numbers and delimiters. The fixture imports from
 * memory, fixes the clock so that stamps are predictable, and collects the reported rows, whose
 * ids lead the checks back to the stored records. One test rebuilds the import step by step from
 * the reader and the cleaning functions and compares the two stores byte for byte. The export
 * tests compare whole files, including after a write that fails part way.
 */
#include "config/TextEngine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "config/TextRules.h"
#include "platform/LocalTime.h"
#include "tests/config/TempDir.h"

namespace config {
namespace {

using config_test::ReadAll;
using config_test::TempDir;
using config_test::WriteAll;

// These count from 1, as in a field order. The store and the record buffers count from 0, which is
// why the tests subtract 1: kLast is 4 and its text is field 3.
constexpr int kFirst = 2, kLast = 4, kCompany = 6, kNotes = 29;  // field numbers

struct Row {
  std::string text;
  books::RecordId id;
  bool selected;
};

class RecordingRows : public ImportRowSink {
 public:
  // Copies the text, because the view need not outlive the call.
  void InsertRow(std::string_view text, books::RecordId id, bool selected) override {
    rows.push_back({std::string(text), id, selected});
  }
  std::vector<Row> rows;
};

FieldOrder Order(std::initializer_list<FieldOrderEntry> entries) {
  // Unused places stay zero, and a zero entry ends the order. This is also why an empty FieldOrder
  // imports nothing.
  FieldOrder order{};
  int k = 0;
  for (const FieldOrderEntry& e : entries) order[k++] = e;
  return order;
}

class TextEngineTest : public testing::Test {
 protected:
  // The fixed clock gives each record the same known stamp, so stamps can be compared as text and
  // as part of an image.
  TextEngineTest() : store(&fields) {
    fields.SetDefaults();
    platform::SetClockForTesting(platform::MakeLocalDateTime(1999, 12, 31, 23, 59, 58));
  }
  // The clock is shared by the whole process, so later tests would otherwise keep running in 1999.
  ~TextEngineTest() override { platform::ResetClockForTesting(); }

  // Store and rows are not emptied here: a second call adds to what the first one left, and a test
  // that wants a fresh list clears rows itself.
  ImportResult Import(std::string_view text, const FieldOrder& order) {
    TextInput input(text);
    engine.PrepareRun();
    return engine.ImportRecords(input, order, store, fields, &rows);
  }

  // The named book fields (0-28) of the imported records, oldest first.
  std::vector<std::vector<std::string>> Records(std::initializer_list<int> bookFields) {
    std::vector<std::vector<std::string>> records;
    // Goes by the reported rows and not by the chain, so the result is in file order and leaves
    // out records whose rows were cleared earlier.
    for (const Row& row : rows.rows) {
      std::vector<std::string> record;
      for (int f : bookFields) record.emplace_back(store.FieldText(row.id, f));
      records.push_back(record);
    }
    return records;
  }

  // Fields are counted from 0 here, unlike in a field order. An id of 0 from the store means the
  // record was not added.
  void AddRecord(std::initializer_list<std::pair<int, std::string>> texts) {
    auto buffer = books::NewRecordBuffer();
    for (const auto& [field, text] : texts) books::SetBufferField(buffer.get(), field, text);
    ASSERT_NE(store.AddRecord(buffer.get()), 0);
  }

  books::BookFields fields;
  books::RecordStore store;
  TextEngine engine;
  RecordingRows rows;
};

// Runs small texts through the import and compares the cleaned Last and First. In "order ends at a
// bad entry" the number 99 cuts the order down to Last alone, so both a comma and a line end
// finish a record and two lines give four. In "300 characters keep 254" one capital and 253 small
// letters remain, and the rest of the field is dropped without spilling into First.
TEST_F(TextEngineTest, ImportTable) {
  using RecordList = std::vector<std::vector<std::string>>;
  const FieldOrder lastFirst = Order({{kLast, kComma}, {kFirst, kCrLf}});
  struct Case {
    const char* name;
    std::string input;
    FieldOrder order;
    RecordList expected;  // fields Last, First of each record, in file order
  } cases[] = {
      {"quoted capitals", "\"SMITH\",\"JOHN\"\r\n", lastFirst, {{"Smith", "John"}}},
      {"quoted text holding the delimiter is split",
       "\"SMITH, JR\",JOHN\r\n",
       Order({{kLast, kComma}, {kCompany, kComma}, {kFirst, kCrLf}}),
       {{"Smith", "John"}}},
      {"capitals only at word starts",
       "o'NEIL-SMITH,mary ANN\r\n",
       lastFirst,
       {{"O'neil-smith", "Mary Ann"}}},
      {"blanks around fields", "   doe   ,\t jane  \r\n", lastFirst, {{"Doe", "Jane"}}},
      {"single space",
       "Doe Jane\r\nRoe Rick\r\n",
       Order({{kLast, kSingleSpace}, {kFirst, kCrLf}}),
       {{"Doe", "Jane"}, {"Roe", "Rick"}}},
      {"multiple spaces",
       "Van Dyke  Dick\r\n",
       Order({{kLast, kMultipleSpaces}, {kFirst, kCrLf}}),
       {{"Van Dyke", "Dick"}}},
      {"tab", "Doe\tJane\r\n", Order({{kLast, kTab}, {kFirst, kCrLf}}), {{"Doe", "Jane"}}},
      {"non alpha numeric",
       "Doe\x01Jane\x01\r\nRoe\x01Rick\x01\r\n",
       Order({{kLast, kNonAlphaNumeric}, {kFirst, kNonAlphaNumeric}}),
       {{"Doe", "Jane"}, {"Roe", "Rick"}}},
      {"accented letters are text",
       "M\xDCLLER,hans\r\n\xC5SA,\xE9MILE \xD8STER\r\n",
       lastFirst,
       {{"M\xFCller", "Hans"}, {"\xC5sa", "\xC9mile \xD8ster"}}},
      {"utf-8 text is read as windows-1252",
       "M\xC3\xBCller,Hans\r\n\xC5\x81ukasz,Zo\xC3\xAB\r\n",
       lastFirst,
       {{"M\xFCller", "Hans"}, {"?ukasz", "Zo\xEB"}}},
      {"0x1A ends the file", "Doe,Jane\r\n\x1ARoe,Rick\r\n", lastFirst, {{"Doe", "Jane"}}},
      {"0x1A inside a record keeps its start", "Doe,Ja\x1Ane\r\n", lastFirst, {{"Doe", "Ja"}}},
      {"empty lines are skipped",
       "\r\n\r\nDoe,Jane\r\n\r\n\nRoe,Rick",
       lastFirst,
       {{"Doe", "Jane"}, {"Roe", "Rick"}}},
      {"delimiters only add an empty record", ",\r\n", lastFirst, {{"", ""}}},
      {"300 characters keep 254",
       std::string(300, 'A') + ",Jane\r\n",
       lastFirst,
       {{"A" + std::string(253, 'a'), "Jane"}}},
      {"discard column",
       "x,Doe,y,Jane\r\n",
       Order({{31, kComma}, {kLast, kComma}, {30, kComma}, {kFirst, kCrLf}}),
       {{"Doe", "Jane"}}},
      {"empty file", "", lastFirst, {}},
      {"no field order", "Doe,Jane\r\n", FieldOrder{}, {}},
      {"order ends at a bad entry",
       "Doe,Jane\r\nRoe,Rick\r\n",
       Order({{kLast, kComma}, {99, kComma}, {kFirst, kCrLf}}),
       {{"Doe", ""}, {"Jane", ""}, {"Roe", ""}, {"Rick", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The store keeps the records of earlier cases; clearing the rows is enough, since Records
    // looks up the ids found in them.
    rows.rows.clear();
    Import(c.input, c.order);
    EXPECT_EQ((Records({kLast - 1, kFirst - 1})), c.expected);
  }
}

// The import packs each record's image itself. It must be the image the store
// packs from a record buffer (AddRecord, with its stamp) when the same file
// is read byte by byte and each text cleaned in two steps: byte for byte,
// chain order and row texts included.
TEST_F(TextEngineTest, ImportedImagesMatchRecordsAddedFromBuffers) {
  // Turns the field counted from 0 into the number a field order uses. The assertion stops the
  // test if the book has no such field.
  const int lastUpdate = fields.FindLastUpdateField() + 1;  // its field number
  ASSERT_GT(lastUpdate, 0);
  // Gathers the awkward input in one text: doubled quotes, a lone \r and a lone \n inside a line,
  // bytes above 0x7F, fields at and over the 254 limit, a line of delimiters, empty lines, and a
  // last line without a line end.
  const std::string lines =
      "\"SMITH\",\"JOHN\",\"ACME, INC\",1 HIGH ST,SPRINGFIELD,IL,62701,(555) 010-1234,a@b.c\r\n"
      "\"o'NEIL-McDONALD\",\"mary ann\",\"\"\"Big\"\" Co\",,,,,,\r\n"
      "  van der BERG  ,\t JEAN-LUC ,x\ty,a\rb,c\nd,e,f,g,h\r\n"
      "M\xDCLLER,\xC9MILE \xD8STER,\x8ALOMO \x9A\xFF,\x7F\x7Fz,~q,\xDF\xB5\xD7,\x84,\x94,\r\n" +
      std::string(300, 'L') + "," + std::string(254, 'F') + ",\"" + std::string(260, 'c') +
      "\",,,,,,\r\n,,,,,,,,\r\n\r\n\r\nlast,line";
  const FieldOrder bench = Order({{4, kComma},
                                  {2, kComma},
                                  {6, kComma},
                                  {8, kComma},
                                  {9, kComma},
                                  {10, kComma},
                                  {11, kComma},
                                  {14, kComma},
                                  {21, kCrLf}});
  struct Case {
    const char* name;
    FieldOrder order;
  } cases[] = {
      {"last and first", Order({{kLast, kComma}, {kFirst, kCrLf}})},
      {"nine fields", bench},
      {"discards and a field named twice",
       Order({{31, kComma}, {kLast, kComma}, {30, kComma}, {kLast, kComma}, {kNotes, kCrLf}})},
      {"the stamp field named", Order({{lastUpdate, kComma}, {kCompany, kCrLf}})},
      {"blanks and tabs", Order({{kLast, kSingleSpace}, {kFirst, kTab}, {kNotes, kCrLf}})},
      {"multiple spaces", Order({{kLast, kMultipleSpaces}, {kFirst, kCrLf}})},
      {"non alpha numeric", Order({{kLast, kNonAlphaNumeric}, {kCompany, kNonAlphaNumeric}})},
  };
  // The field shown in index column 1, which supplies the row text of the expected rows.
  const int rowField = fields.FieldOfColumn(1);
  // The first text runs the lines twice, so the unfinished last line is also met in the middle of
  // a file. In the second, 0x1A stands between the copies and ends the reading there.
  for (const std::string& text : {lines + "\r\n" + lines, lines + "\x1A" + lines}) {
    TempDir dir;
    WriteAll(dir.File("in.txt"), text);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Both stores start empty for each case, so ids and chain links can be compared as well as
      // texts.
      books::RecordStore imported(&fields);
      rows.rows.clear();
      engine.PrepareRun();
      const ImportResult result =
          engine.ImportFile(dir.File("in.txt"), c.order, imported, fields, &rows);

      books::RecordStore expected(&fields);
      std::vector<std::string> expectedRows;
      TextInput input;
      // The 1 makes this input hand over the file byte by byte, so the expected records do not
      // depend on where a larger block would end. Open returns a true value on failure.
      ASSERT_FALSE(input.Open(dir.File("in.txt"), 1));
      TextFieldReader reader;
      auto buffer = books::NewRecordBuffer();
      // Receives the columns to be discarded, with one byte more than the maximum for the
      // terminating zero.
      char scratch[kImportFieldMaximum + 1];
      while (!reader.EndOfFile()) {
        // Without this, a field the next line leaves alone would keep the text of the record
        // before it.
        books::ClearRecordBuffer(buffer.get());
        int total = 0;
        for (int k = 0; k < FieldOrderLength(c.order); ++k) {
          const FieldOrderEntry& entry = c.order[k];
          // A discarded column still has to be read to move past it. A field named twice is read
          // into the same place twice, so the later text replaces the earlier one.
          char* into = entry.IsDiscard() ? scratch : buffer->field[entry.BookField()];
          // Discarded columns count as well, so a line whose only text is discarded still gives a
          // record.
          total += reader.ReadField(into, input, kImportFieldMaximum, entry);
          if (!entry.IsDiscard()) {
            RemoveQuotes(into);
            CapitaliseWords(into);
          }
        }
        // Nothing was read for this record, as on an empty line, and the import must not add one
        // either.
        if (total == 0) continue;
        ASSERT_NE(expected.AddRecord(buffer.get()), 0);
        // Taken now, because the buffer is cleared for the next record.
        expectedRows.emplace_back(books::BufferFieldText(*buffer, rowField));
      }

      EXPECT_EQ(result.recordsAdded, expected.RecordCount());
      ASSERT_EQ(imported.RecordCount(), expected.RecordCount());
      std::vector<std::string> rowTexts;
      for (const Row& row : rows.rows) rowTexts.push_back(row.text);
      EXPECT_EQ(rowTexts, expectedRows);
      // Walks both chains side by side from the newest record.
      books::RecordId a = imported.Head(), b = expected.Head();
      while (a != 0 && b != 0) {
        const std::uint8_t* x = imported.RecordData(a);
        const std::uint8_t* y = expected.RecordData(b);
        // The length comes from the expected image. Header and data are compared together, so
        // field lengths and the stamp are covered too.
        const std::size_t size = books::kRecordHeaderSize + books::ImageDataLength(y);
        EXPECT_EQ(std::vector<std::uint8_t>(x, x + size), std::vector<std::uint8_t>(y, y + size));
        a = books::ImageNextId(x);
        b = books::ImageNextId(y);
      }
      // The loop stops as soon as either chain ends. Equal ids here mean both are 0, so neither
      // chain is longer than the other.
      EXPECT_EQ(a, b);
    }
  }
}

TEST_F(TextEngineTest, ImportAddsStampedSelectedRowsAndReportsModified) {
  ImportResult result =
      Import("\"SMITH\",\"JOHN\"\r\nDoe,Jane\r\n", Order({{kLast, kComma}, {kFirst, kCrLf}}));
  EXPECT_EQ(result.recordsAdded, 2u);
  EXPECT_TRUE(result.BookModified());
  EXPECT_EQ(store.RecordCount(), 2u);
  ASSERT_EQ(rows.rows.size(), 2u);
  // The quotes are gone and the capitals lowered before the row is reported, so the index shows
  // the stored text.
  EXPECT_EQ(rows.rows[0].text, "Smith");  // index column 1 is Last
  EXPECT_EQ(rows.rows[1].text, "Doe");
  EXPECT_TRUE(rows.rows[0].selected && rows.rows[1].selected);
  EXPECT_EQ(store.Head(), rows.rows[1].id);  // the newest heads the chain
  EXPECT_EQ(store.FieldText(rows.rows[0].id, 27), "12/31/99 - 23:59:58");  // Last Update
  EXPECT_EQ(store.FieldText(rows.rows[0].id, 5), "");  // fields not named stay empty

  // Neither an empty text nor an empty order adds a record, and without added records the book
  // does not count as modified.
  EXPECT_FALSE(Import("", Order({{kLast, kComma}})).BookModified());
  EXPECT_FALSE(Import("x", FieldOrder{}).BookModified());
}

TEST_F(TextEngineTest, BookWithoutColumnOneGivesEmptyRowText) {
  // Column 0 takes a field out of the index, so no field is left for column 1. The record and its
  // row are still added, just with an empty text.
  for (books::FieldDef& def : fields.defs) def.indexColumn = 0;
  Import("Doe,Jane\r\n", Order({{kLast, kComma}, {kFirst, kCrLf}}));
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0].text, "");
  EXPECT_EQ(store.FieldText(rows.rows[0].id, kLast - 1), "Doe");
}

TEST_F(TextEngineTest, ImportIntoNotesAndWithoutRowSink) {
  TextInput input("Doe,long note text\r\n");
  engine.PrepareRun();
  ImportResult result = engine.ImportRecords(input, Order({{kLast, kComma}, {kNotes, kCrLf}}),
                                             store, fields, nullptr);
  EXPECT_EQ(result.recordsAdded, 1u);
  // Notes are field 28 when counted from 0, and their words are capitalised like those of the
  // other fields.
  EXPECT_EQ(store.FieldText(store.Head(), 28), "Long Note Text");
}

TEST_F(TextEngineTest, ImportFileThatCannotBeOpenedImportsNothing) {
  TempDir dir;
  ImportResult result =
      engine.ImportFile(dir.File("none.txt"), Order({{kLast, kCrLf}}), store, fields, &rows);
  // A file that cannot be opened is told apart from an empty one by this flag; both add no
  // records.
  EXPECT_TRUE(result.openError);
  EXPECT_FALSE(result.BookModified());
  EXPECT_EQ(store.RecordCount(), 0u);

  WriteAll(dir.File("in.txt"), "Doe\r\nRoe\r\n");
  // The same engine goes on after the failed import, and the flag from that run must not carry
  // over.
  engine.PrepareRun();
  result = engine.ImportFile(dir.File("in.txt"), Order({{kLast, kCrLf}}), store, fields, &rows);
  EXPECT_FALSE(result.openError);
  EXPECT_EQ(result.recordsAdded, 2u);
}

TEST_F(TextEngineTest, ExportWritesChainOrderWithBlankForEmptyFields) {
  // Records are added at the head of the chain, so the export writes these three in reverse.
  AddRecord({{kLast - 1, "Doe"}, {kFirst - 1, "Jane"}});
  AddRecord({{kLast - 1, "Roe"}});
  AddRecord({{kFirst - 1, "O'Neil, Jr"}, {5, "Acme"}});
  TempDir dir;
  std::string path = dir.File("out.txt");
  ExportResult result = engine.ExportFile(path, store, Order({{kLast, kComma}, {kFirst, kCrLf}}));
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(result.recordsWritten, 3u);
  // An empty field is written as one blank, which keeps the columns in place. The comma in
  // "O'Neil, Jr" is written as it stands, without quotes.
  EXPECT_EQ(ReadAll(path), " ,O'Neil, Jr\r\nRoe, \r\nDoe,Jane\r\n");

  // In the first case Roe is followed by four spaces: one for kSingleSpace, two from the discard
  // entry with its kMultipleSpaces, and one blank for the empty company. No entry ends in kCrLf,
  // so the records share one line. The literal is split because a D straight after \x01 would be
  // read as part of the escape.
  struct Case {
    FieldOrder order;
    std::string expected;
  } cases[] = {
      {Order({{kLast, kSingleSpace}, {31, kMultipleSpaces}, {6, kTab}, {kFirst, kNonAlphaNumeric}}),
       "    Acme\tO'Neil, Jr\x01"
       "Roe    \t \x01"
       "Doe    \tJane\x01"},
      {FieldOrder{}, ""},
  };
  // The same path is written again each time, so the empty order also shows that the earlier
  // contents are replaced by an empty file.
  for (const Case& c : cases) {
    ASSERT_TRUE(engine.ExportFile(path, store, c.order).ok());
    EXPECT_EQ(ReadAll(path), c.expected);
  }
}

// Records cut short or pasted from outside may hold zero bytes: a text ends at
// its first one, and one that begins with it is empty.
TEST_F(TextEngineTest, ExportWritesNoZeroBytes) {
  auto buffer = books::NewRecordBuffer();
  // Builds the record image by hand, so that the zero bytes inside the texts are stored as they
  // are.
  std::vector<std::uint8_t> image(books::kRecordHeaderSize + 64, 0);
  // The lengths are given because a text taken from a plain literal would end at its first zero
  // byte.
  const std::string last("Do\0e", 4), first("\0Jane", 5), notes("note\0\0\0", 7);
  image[kLast - 1] = static_cast<std::uint8_t>(last.size());
  image[kFirst - 1] = static_cast<std::uint8_t>(first.size());
  // The length of the notes takes two bytes at an offset of its own, while the other fields have
  // one length byte each.
  books::StoreU16(image.data() + books::kNotesLengthOffset,
                  static_cast<std::uint16_t>(notes.size()));
  // The texts fill 5 + 4 + 7 = 16 of these 64 data bytes; the rest stays zero.
  books::StoreU16(image.data() + books::kDataLengthOffset, 64);
  std::uint8_t* data = image.data() + books::kRecordHeaderSize;
  std::memcpy(data, first.data(), first.size());  // field 1 comes before field 3
  std::memcpy(data + first.size(), last.data(), last.size());
  std::memcpy(data + first.size() + last.size(), notes.data(), notes.size());
  ASSERT_NE(store.InsertRawRecord(image.data(), image.size()), 0);

  TempDir dir;
  ASSERT_TRUE(engine
                  .ExportFile(dir.File("out.txt"), store,
                              Order({{kLast, kComma}, {kFirst, kComma}, {kNotes, kCrLf}}))
                  .ok());
  const std::string written = ReadAll(dir.File("out.txt"));
  // Last is cut at its zero byte. First begins with one and so counts as empty, which gives the
  // blank, and the zeros after the notes are dropped.
  EXPECT_EQ(written, "Do, ,note\r\n");
  EXPECT_EQ(written.find('\0'), std::string::npos);
}

TEST_F(TextEngineTest, ExportReadsBackWithTheSameOrder) {
  const FieldOrder order = Order({{kLast, kComma}, {kFirst, kTab}, {kCompany, kCrLf}});
  // The words already have the capitals the import would give them, so the lines come back
  // unchanged, in reverse order.
  Import("Doe,Jane\tAcme Ltd\r\nRoe,Rick\tBig Co\r\n", order);
  TempDir dir;
  ASSERT_TRUE(engine.ExportFile(dir.File("out.txt"), store, order).ok());
  EXPECT_EQ(ReadAll(dir.File("out.txt")), "Roe,Rick\tBig Co\r\nDoe,Jane\tAcme Ltd\r\n");
}

TEST_F(TextEngineTest, ExportThatCannotBeWrittenReportsAndKeepsOldFile) {
  AddRecord({{kLast - 1, std::string(200, 'x')}});
  // At 10 bytes for "Doe,Jane\r\n", 20000 records make about 200000 bytes, well over the 65536
  // allowed below, so the export fails in the middle of writing.
  for (int i = 0; i < 20000; ++i) AddRecord({{kLast - 1, "Doe"}, {kFirst - 1, "Jane"}});
  const FieldOrder order = Order({{kLast, kComma}, {kFirst, kCrLf}});

  // New files cannot be made under /proc by any user, root included.
  ExportResult result = engine.ExportFile("/proc/corvella-export.txt", store, order);
  EXPECT_EQ(result.failure, ExportResult::Failure::CannotCreate);
  EXPECT_FALSE(result.error.empty());

  TempDir dir;
  std::string path = dir.File("out.txt");
  WriteAll(path, "previous");
  // Root is not held back by permission bits, so this part would not fail for it. For other users
  // the folder becomes read-only while out.txt itself stays writable, so the failure shows that
  // the export needs to create a file in the folder.
  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0500);
    EXPECT_EQ(engine.ExportFile(path, store, order).failure, ExportResult::Failure::CannotCreate);
    ::chmod(dir.path().c_str(), 0700);
  }
  {
    // The block lifts the limit as soon as the export returns, before the checks.
    config_test::FileSizeLimit limit(64 * 1024);  // the disk fills part way
    result = engine.ExportFile(path, store, order);
  }
  EXPECT_EQ(result.failure, ExportResult::Failure::WriteFailed);
  EXPECT_FALSE(result.error.empty());
  // The old contents survive a failed write, so the target is not touched until the new text is
  // complete.
  EXPECT_EQ(ReadAll(path), "previous");
  // The one entry left is out.txt, so the unfinished output has been removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace config
