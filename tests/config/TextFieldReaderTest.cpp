/*
 * Checks how import text is cut into fields, from memory and from files. ReadAllFields drives a
 * TextFieldReader over a TextInput, cycling through the delimiters as the columns of a row, and
 * returns Field values for comparison with tables of expected fields. The file tests write the
 * bytes to a temporary directory, open them with various chunk sizes and expect what memory input
 * gives. The last two tests turn to TextInput itself: conversion from UTF-8, and stepping back
 * over bytes already read.
 */
#include "config/TextFieldReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "config/TextRules.h"

#include "tests/config/TempDir.h"

namespace config {
namespace {

// Pairs what ReadField returned with the text it left in the buffer. The two can differ: an empty
// field is {1, ""}, which keeps it apart from the 0 that means the end.
struct Field {
  int length;
  std::string text;
  friend bool operator==(const Field&, const Field&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Field& f) {
    return os << f.length << ":\"" << f.text << "\"";
  }
};

// Reads fields under the given delimiters in turn, over and over, until a
// read reports the end.
std::vector<Field> ReadAllFields(std::string_view bytes, std::vector<Delimiter> delimiters,
                                 int maximum = kImportFieldMaximum) {
  TextInput input(bytes);
  TextFieldReader reader;
  std::vector<Field> fields;
  std::vector<char> buffer(static_cast<std::size_t>(maximum) + 1);
  // The limit of 1000 fields stops a reader that does not reach the end, instead of letting the
  // test hang. The delimiters must not be empty, because k wraps by their count: with two, k runs
  // 0, 1, 0, 1.
  for (std::size_t k = 0; fields.size() < 1000; k = (k + 1) % delimiters.size()) {
    int n = reader.ReadField(buffer.data(), input, maximum, {1, delimiters[k]});
    if (n == 0) break;
    fields.push_back({n, buffer.data()});
  }
  EXPECT_TRUE(reader.EndOfFile());
  return fields;
}

TEST(TextFieldReaderTest, FieldsUnderEachDelimiter) {
  const std::string longText(300, 'x');
  // The delimiters are the columns of one row and repeat for the next. Some literals are split
  // because a hex escape takes in every hex digit after it, so \x94 and a following b must stand
  // apart. An overflowing field runs on to its own delimiter: of 255 characters and a comma, 254
  // are kept, one is dropped and the next field is still z. Under kMultipleSpaces the single blank
  // and m after 260 letters are dropped too, and next begins after the two blanks.
  struct Case {
    const char* name;
    std::string input;
    std::vector<Delimiter> delimiters;
    std::vector<Field> expected;
  } cases[] = {
      {"comma and crlf",
       "\"SMITH\",\"JOHN\"\r\nDoe,Jane\r\n",
       {kComma, kCrLf},
       {{7, "\"SMITH\""}, {6, "\"JOHN\""}, {3, "Doe"}, {4, "Jane"}}},
      {"lone line feed", "a,b\nc,d", {kComma, kCrLf}, {{1, "a"}, {1, "b"}, {1, "c"}, {1, "d"}}},
      {"lone carriage return keeps next byte",
       "a,b\rc,d\r",
       {kComma, kCrLf},
       {{1, "a"}, {1, "b"}, {1, "c"}, {1, "d"}}},
      {"leading and trailing blanks",
       "   a b   ,  c  \r\n",
       {kComma, kCrLf},
       {{3, "a b"}, {1, "c"}}},
      {"empty fields count one", ",,\r\n", {kComma, kComma, kCrLf}, {{1, ""}, {1, ""}, {1, ""}}},
      {"empty line under comma is skipped",
       "a,b\r\n\r\n\r\nc,d\r\n",
       {kComma, kCrLf},
       {{1, "a"}, {1, "b"}, {1, "c"}, {1, "d"}}},
      {"empty line under crlf is one empty field",
       "a\r\n\r\nb\r\n",
       {kCrLf},
       {{1, "a"}, {1, ""}, {1, "b"}}},
      {"single space", "ab cd  ef", {kSingleSpace}, {{2, "ab"}, {2, "cd"}, {2, "ef"}}},
      {"multiple spaces keep one blank",
       "Mary Ann  Smith   x",
       {kMultipleSpaces},
       {{8, "Mary Ann"}, {5, "Smith"}, {1, "x"}}},
      {"tab", "a b\t\tc\r\n", {kTab, kTab, kCrLf}, {{3, "a b"}, {1, ""}, {1, "c"}}},
      {"non alpha numeric skips to printable",
       "ab\x01\x02\x1F"
       "cd\r\nef",
       {kNonAlphaNumeric},
       {{2, "ab"}, {2, "cd"}, {2, "ef"}}},
      {"non alpha numeric keeps letters from 0x80 up",
       "M\xFCller\x01\xC6r\xF8",
       {kNonAlphaNumeric},
       {{6, "M\xFCller"}, {3, "\xC6r\xF8"}}},
      {"non alpha numeric empty field", "\x01x", {kNonAlphaNumeric}, {{1, ""}, {1, "x"}}},
      {"0x1A ends the input",
       "a,b\r\nc\x1A,d\r\n",
       {kComma, kCrLf},
       {{1, "a"}, {1, "b"}, {1, "c"}}},
      {"0x1A first",
       "\x1A"
       "a,b",
       {kComma},
       {}},
      {"unprintable byte ends field and is dropped",
       "ab~cd,e",
       {kComma},
       {{2, "ab"}, {2, "cd"}, {1, "e"}}},
      {"tab ends a comma field", "a\tb,c", {kComma}, {{1, "a"}, {1, "b"}, {1, "c"}}},
      {"crlf entry keeps leading high bytes", "\xC4rger\r\n", {kCrLf}, {{5, "\xC4rger"}}},
      {"crlf entry skips leading control bytes", "\x02\x03x\r\n", {kCrLf}, {{1, "x"}}},
      {"accented letters neither split nor start a field",
       "\"M\xDCLLER\",\xC9mile\r\n",
       {kComma, kCrLf},
       {{8, "\"M\xDCLLER\""}, {5, "\xC9mile"}}},
      {"leading unplain bytes cut",
       "\x7F\x7F"
       "ab,\x84,",
       {kComma},
       {{2, "ab"}, {1, "\x84"}}},
      {"inner high printable kept",
       "a\x94"
       "b,",
       {kComma},
       {{3,
         "a\x94"
         "b"}}},
      {"quoted comma splits",
       "\"a,b\",c\r\n",
       {kComma, kComma, kCrLf},
       {{2, "\"a"}, {2, "b\""}, {1, "c"}}},
      {"300 characters keep 254",
       longText + ",next\r\n",
       {kComma, kCrLf},
       {{254, std::string(254, 'x')}, {4, "next"}}},
      {"254 characters and delimiter",
       std::string(254, 'y') + ",z",
       {kComma},
       {{254, std::string(254, 'y')}, {1, "z"}}},
      {"255 characters and delimiter",
       std::string(255, 'y') + ",z",
       {kComma},
       {{254, std::string(254, 'y')}, {1, "z"}}},
      {"overflow under multiple spaces ends at two blanks",
       std::string(260, 'm') + " m  next",
       {kMultipleSpaces},
       {{254, std::string(254, 'm')}, {4, "next"}}},
      {"overflow ended by crlf",
       longText + "\r\nnext\r\n",
       {kCrLf},
       {{254, std::string(254, 'x')}, {4, "next"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadAllFields(c.input, c.delimiters), c.expected);
  }
}

TEST(TextFieldReaderTest, EndedInputStaysEnded) {
  TextInput input("a");
  TextFieldReader reader;
  char buffer[255];
  // The input has no delimiter, so its end closes the field, and the flag is set by this same
  // read, not by the later one that returns 0.
  EXPECT_EQ(reader.ReadField(buffer, input, 254, {1, kComma}), 1);
  EXPECT_TRUE(reader.EndOfFile());
  EXPECT_EQ(reader.ReadField(buffer, input, 254, {1, kComma}), 0);
  // Clearing the flag does not rewind the input, which has no bytes left, so the next read returns
  // 0 again.
  reader.ClearEndOfFile();
  EXPECT_EQ(reader.ReadField(buffer, input, 254, {1, kComma}), 0);
}

// The file reader refills in chunks; a field and a put-back byte that straddle
// a chunk border read the same as from memory.
TEST(TextFieldReaderTest, FileInputMatchesMemoryAcrossChunks) {
  std::string text;
  // The run of blanks varies from 0 to 6 and a line end follows every fifth entry, so field
  // lengths change and chunk borders can fall at different places. The entry for i = 0 is read as
  // two fields, name0 and v with its comma.
  for (int i = 0; text.size() < (3u << 20); ++i) {
    text += "name" + std::to_string(i) + "\x01\x02" + std::string(i % 7, ' ') + "v,";
    if (i % 5 == 0) text += "\r\n";
  }
  config_test::TempDir dir;
  config_test::WriteAll(dir.File("in.txt"), text);
  TextInput file;
  ASSERT_FALSE(file.Open(dir.File("in.txt")));
  TextInput memory(text);
  TextFieldReader fromFile, fromMemory;
  char a[255], b[255];
  // Both readers advance in step. Lengths are compared before the end test, so an input that ends
  // early fails here, and the 0 that leaves the loop holds for both.
  for (;;) {
    int n = fromFile.ReadField(a, file, 254, {1, kNonAlphaNumeric});
    ASSERT_EQ(n, fromMemory.ReadField(b, memory, 254, {1, kNonAlphaNumeric}));
    if (n == 0) break;
    ASSERT_STREQ(a, b);
  }
  EXPECT_FALSE(file.error());
  TextInput missing;
  EXPECT_TRUE(missing.Open(dir.File("none.txt")));
  EXPECT_EQ(missing.Next(), -1);
}

// Fields are read in runs from the buffered bytes when enough of them are
// there, byte by byte otherwise: a file read one byte per chunk must give the
// same fields as the same bytes in memory.
TEST(TextFieldReaderTest, RunsReadLikeSingleBytes) {
  // Holds lengths on both sides of the 254 limit (253, 254, 255 and 300), blanks trailing just
  // below it, empty fields, lone line ends and control bytes. The lone \x84 is not valid UTF-8, so
  // the text arrives unconverted.
  const std::string tricky =
      "\"SMITH\",\"JOHN\"\r\n\"a \"\"b\"\" c\",\"x,y\",,\r\n  lead, trail  ,\t tab\t\r\n"
      "lone\rcr,lf\nonly\n\r\n,,,\r\n" +
      std::string(253, 'a') + "," + std::string(254, 'b') + "," + std::string(255, 'c') + "," +
      std::string(300, 'd') + "\r\n" + std::string(254, 'e') + "\r\n" +
      "\x7F\x7Fx,~y,z~,\x84w\x94,M\xDCLLER \xC9mile\r\n"
      "two  blanks  here,one blank\x01\x02next\r\n"
      "\x02\x03x\r\n ,  ,\"\",\"\r\n" +
      std::string(250, 'f') + "   \r\n" + std::string(40, ' ') + "g\r\n";
  const std::vector<std::vector<Delimiter>> delimiterSets = {
      {kComma, kCrLf},   {kComma},           {kComma, kComma, kComma, kCrLf},
      {kTab, kCrLf},     {kSingleSpace},     {kCrLf},
      {kMultipleSpaces}, {kNonAlphaNumeric}, {kSingleSpace, kComma, kTab, kCrLf}};
  // The second text has 0x1A in the middle, so fields after it must not appear by either way of
  // reading.
  for (const std::string& text : {tricky + tricky + tricky, tricky + "h\x1A" + tricky}) {
    config_test::TempDir dir;
    config_test::WriteAll(dir.File("in.txt"), text);
    for (const std::vector<Delimiter>& delimiters : delimiterSets) {
      SCOPED_TRACE(::testing::Message() << "first delimiter " << delimiters[0]);
      TextInput file;
      ASSERT_FALSE(file.Open(dir.File("in.txt"), 1));
      TextFieldReader reader;
      std::vector<Field> fields, cleanFields;
      char buffer[kImportFieldMaximum + 1];
      for (std::size_t k = 0;; k = (k + 1) % delimiters.size()) {
        int n = reader.ReadField(buffer, file, kImportFieldMaximum, {1, delimiters[k]});
        if (n == 0) break;
        fields.push_back({n, buffer});
        // The expected text comes from the two separate cleaning steps, but n stays the length
        // before cleaning. For SMITH in quotes ReadCleanField must therefore return 7, while size
        // becomes 5 and the buffer holds Smith.
        std::string clean = buffer;
        RemoveQuotes(clean);
        CapitaliseWords(clean);
        cleanFields.push_back({n, clean});
      }
      EXPECT_EQ(ReadAllFields(text, delimiters), fields);

      // The importer's reading, cleaned on the way.
      TextInput memory(text);
      TextFieldReader cleanReader;
      std::vector<Field> cleaned;
      for (std::size_t k = 0;; k = (k + 1) % delimiters.size()) {
        std::size_t size = 99;
        int n = cleanReader.ReadCleanField(buffer, memory, kImportFieldMaximum, {1, delimiters[k]},
                                           &size);
        if (n == 0) break;
        EXPECT_EQ(size, std::strlen(buffer));
        cleaned.push_back({n, buffer});
      }
      EXPECT_EQ(cleaned, cleanFields);
    }
  }
}

// The file layer: a UTF-8 file with characters beyond ASCII arrives as
// Windows-1252 bytes, whatever the chunk size (sequences split between
// chunks too); any other file arrives as it is.
TEST(TextInputTest, Utf8FilesArriveAsWindows1252InEveryChunkSize) {
  // The member bytes is what Next must deliver, and utf8 what IsUtf8 must report; plain ASCII
  // counts as false. A character without a Windows-1252 form becomes one question mark however
  // long it was: a three-byte and a four-byte sequence give two in all. One stray byte after 42
  // valid ones leaves the whole file unconverted.
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"utf-8",
       "M\xC3\xBCller,Hans\r\n\xC3\x85sa,\xC3\x96"
       "berg\r\n\xE2\x82\xAC",
       "M\xFCller,Hans\r\n\xC5sa,\xD6"
       "berg\r\n\x80",
       true},
      {"no 1252 form", "\xC5\x81ukasz,\xE4\xB8\xAD\xF0\x9F\x98\x80", "?ukasz,??", true},
      {"byte-order mark dropped", "\xEF\xBB\xBF\xC3\xA9mile", "\xE9mile", true},
      {"windows-1252 as it is", "M\xFCller,\xC5sa", "M\xFCller,\xC5sa", false},
      {"utf-8 until a 1252 byte late", "\xC3\xA9" + std::string(40, 'x') + "\xE9",
       "\xC3\xA9" + std::string(40, 'x') + "\xE9", false},
      {"ascii", "Doe,Jane\r\n", "Doe,Jane\r\n", false},
      {"empty", "", "", false},
  };
  config_test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_test::WriteAll(dir.File("in.txt"), c.file);
    for (std::size_t chunk : {1, 2, 3, 5, 4096}) {
      TextInput file;
      ASSERT_FALSE(file.Open(dir.File("in.txt"), chunk));
      // Asked before the first Next: the verdict has to cover the whole file by then, even where
      // the deciding byte lies many chunks later.
      EXPECT_EQ(file.IsUtf8(), c.utf8);
      std::string read;
      for (int b = file.Next(); b >= 0; b = file.Next()) read += static_cast<char>(b);
      EXPECT_EQ(read, c.bytes) << "chunk " << chunk;
      EXPECT_FALSE(file.error());
    }
    TextInput memory(c.file);
    std::string read;
    for (int b = memory.Next(); b >= 0; b = memory.Next()) read += static_cast<char>(b);
    EXPECT_EQ(read, c.bytes) << "from memory";
  }
}

// Stepping back over a chunk border, on a converted file too.
TEST(TextInputTest, BackWorksAcrossChunkBorders) {
  config_test::TempDir dir;
  config_test::WriteAll(dir.File("in.txt"), "a\xC3\xA9\x01\x02\xC3\xA9z\x01q");
  // After conversion the bytes are a, \xE9, \x01, \x02, \xE9, z, \x01, q. Each of the three sizes
  // puts a chunk border inside the two-byte form of the second \xE9, the byte that shows the
  // reader that the control bytes are over and that must still open the next field.
  for (std::size_t chunk : {1, 2, 3}) {
    TextInput file;
    ASSERT_FALSE(file.Open(dir.File("in.txt"), chunk));
    TextFieldReader reader;
    char b[255];
    std::vector<std::string> fields;
    while (reader.ReadField(b, file, 254, {1, kNonAlphaNumeric}) > 0) fields.emplace_back(b);
    EXPECT_EQ(fields, (std::vector<std::string>{"a\xE9", "\xE9z", "q"})) << chunk;
  }
}

}  // namespace
}  // namespace config
