#include "config/TextRules.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace config {
namespace {

// Both sets are collected in ascending byte order, so the expected strings must be too. The byte
// 0x7E (~) is plain but not printable, and 0x7F is neither.
TEST(TextRulesTest, PrintableAndPlainSets) {
  std::string printable, plain;
  for (int c = 0; c < 256; ++c) {
    if (IsPrintableChar(static_cast<unsigned char>(c))) printable += static_cast<char>(c);
    if (IsPlainChar(static_cast<unsigned char>(c))) plain += static_cast<char>(c);
  }
  std::string ascii, high;
  for (int c = 0x20; c <= 0x7D; ++c) ascii += static_cast<char>(c);
  for (int c = 0x80; c <= 0xFF; ++c) high += static_cast<char>(c);  // text, "Müller"
  EXPECT_EQ(printable, ascii + high);
  EXPECT_EQ(plain, "\n\r" + ascii + "~" + high);
}

TEST(TextRulesTest, DelimitersEndFieldsAndWriteTheirText) {
  const char* text = "a  b\t\r\n,\x01\x80~";
  struct Case {
    Delimiter id;
    std::string endsAt;  // positions of text that end a field
    std::string_view exportText;
  } cases[] = {
      {kMultipleSpaces, "2", " "}, {kSingleSpace, "12", " "},          {kTab, "4", "\t"},
      {kCrLf, "56", "\r\n"},       {kNonAlphaNumeric, "4568", "\x01"}, {kComma, "7", ","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    FieldOrderEntry entry{1, c.id};
    std::string endsAt;
    // Builds the list of ending positions as digits. In "a  b" the blanks stand at 1 and 2:
    // kSingleSpace ends at both, kMultipleSpaces just at 2, where a blank precedes.
    for (int i = 0; text[i]; ++i) {
      if (IsDelimiter(entry, text, i)) endsAt += static_cast<char>('0' + i);
    }
    EXPECT_EQ(endsAt, c.endsAt);
    EXPECT_EQ(DelimiterText(entry), c.exportText);
  }
  // The first position has nothing before it, so one blank there cannot be the second of two.
  EXPECT_FALSE(IsDelimiter({1, kMultipleSpaces}, " ", 0));
}

// A closing quote goes only together with an opening one, and quotes inside stay. The string and
// the char buffer forms must agree.
TEST(TextRulesTest, RemoveQuotesOnlyWithLeadingQuote) {
  struct Case {
    std::string in, out;
  } cases[] = {{"\"SMITH\"", "SMITH"},
               {"\"SMITH", "SMITH"},
               {"SMITH\"", "SMITH\""},
               {"\"", ""},
               {"\"\"", ""},
               {"\"a\"b\"", "a\"b"},
               {"", ""}};
  for (const Case& c : cases) {
    std::string s = c.in;
    RemoveQuotes(s);
    EXPECT_EQ(s, c.out) << c.in;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s", c.in.c_str());
    RemoveQuotes(buffer);
    EXPECT_EQ(std::string(buffer), c.out) << c.in;
  }
}

// The rest of each word is made small. \xFF becomes \x9F, a capital that lies outside the usual
// distance of 0x20.
TEST(TextRulesTest, CapitaliseWordsAtStartAndAfterBlanks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"SMITH", "Smith"},
      {"mary ann", "Mary Ann"},
      {"O'BRIEN-JONES", "O'brien-jones"},  // only blanks start words
      {"  two  blanks", "  Two  Blanks"},
      {"3RD street", "3rd Street"},
      {"\xC9LISE \xC0 \xD8ST", "\xC9lise \xC0 \xD8st"},        // Élise À Øst
      {"\x8ElINA \x8A \xFF \x9F", "\x8Elina \x8A \x9F \x9F"},  // Ž Š ÿ Ÿ keep real capitals
      {"\xDF \xB5 \xD7", "\xDF \xB5 \xD7"},  // ß, µ have no capital; × is no letter
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    CapitaliseWords(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

// Texts of eight bytes and more are capitalised eight bytes at a time; each
// byte must come out as it does alone after the byte that stood before it.
// Also the one-pass quote removal against RemoveQuotes then CapitaliseWords.
TEST(TextRulesTest, LongTextsCapitaliseAsByteByByte) {
  const std::string alphabet =
      std::string("aZAz@[`{ '-\"Mc.9\t") +
      "\x8A\x9A\xFF\x9F\xDF\xB5\xC0\xDE\xE0\xFE\xD7\xF7\x7F\x83\xAA\xBA\xC9\xE9";
  std::vector<std::string> texts = {"MCDONALD-O'BRIEN",
                                    "mary ann  van der BERG",
                                    "\"QUOTED TEXT OF SOME LENGTH\"",
                                    "\"",
                                    "\"\"",
                                    "\"ab",
                                    "ab\"",
                                    "\"\xC9LISE \xD8STERGAARD\"",
                                    "12345678",
                                    "        x",
                                    "ABCDEFG H",
                                    "ABCDEFGH I"};
  std::string every;
  for (int c = 0; c < 256; ++c) every += {static_cast<char>(c), static_cast<char>(c), ' '};
  texts.push_back(every);
  std::mt19937 random(14);
  for (int i = 0; i < 2000; ++i) {
    std::string text(random() % 40, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    if (i % 3 == 0) text = "\"" + text;
    if (i % 5 == 0) text += "\"";
    texts.push_back(text);
  }
  // A byte's result alone: after a blank it starts a word, after any other
  // byte it does not (texts this short take the plain path).
  auto alone = [](char before, char c) {
    std::string pair{before, c};
    CapitaliseWords(pair);
    return pair[1];
  };
  for (const std::string& text : texts) {
    std::string expected = text;
    for (std::size_t i = 0; i < text.size(); ++i)
      expected[i] = alone(i == 0 ? ' ' : text[i - 1], text[i]);
    std::string capitalised = text;
    CapitaliseWords(capitalised);
    EXPECT_EQ(capitalised, expected) << text;

    std::string twoSteps = text;
    RemoveQuotes(twoSteps);
    CapitaliseWords(twoSteps);
    std::vector<char> onePass(text.begin(), text.end());
    onePass.push_back('\0');
    const std::size_t kept = RemoveQuotesAndCapitalise(onePass.data(), text.size());
    EXPECT_EQ(std::string(onePass.data(), kept), twoSteps) << text;
    EXPECT_EQ(onePass[kept], '\0') << text;
  }
}

}  // namespace
}  // namespace config
