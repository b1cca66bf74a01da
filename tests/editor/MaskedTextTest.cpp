/*
 * Checks the editing rules of CMaskedText, a text field whose mask mixes fixed literals with
 * positions that accept one kind of character. Most editing cases are rows of a table: a short
 * script goes through Play, which turns its steps into KeyDown, Char and editing calls, and the
 * resulting display, caret, beeps and clipboard are compared with the row. The plain tests below
 * it cover long masks, mask parsing, direct calls, focus, clicks and undo. The last group stores
 * display texts and loads them back, with fixed values and with random ones for each mask. Each
 * test builds its own field, and a field gets its mask before any input, since positions and caret
 * depend on it.
 */
#include "editor/MaskedText.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/InputMask.h"

namespace {

using editor::CMaskedText;
using Key = CMaskedText::Key;

// Records what the rules ask of the window and holds a string clipboard.
class FakeHost : public CMaskedText::Host {
 public:
  void Beep() override { ++beeps; }
  void NextControl() override { ++nextControls; }
  void PrevControl() override { ++prevControls; }
  std::optional<std::string> ReadClipboard() override { return clipboard; }
  void WriteClipboard(const std::string& text) override { clipboard = text; }

  // The counters start at zero and are not reset, so a test that plays several scripts on one host
  // compares running totals.
  int beeps = 0;
  int nextControls = 0;
  int prevControls = 0;
  // No value means the clipboard holds no text, which differs from an empty string; the row "paste
  // without clipboard text is refused" depends on it.
  std::optional<std::string> clipboard;
};

// The count must not be negative: the cast would turn it into a huge size. Expected texts use this
// for the blank tail of a long field, as in 7 prefix characters + 59 blanks = 66 positions.
std::string Repeat(char c, int count) {
  return std::string(static_cast<std::size_t>(count), c);
}

// Runs a script of steps separated by "|":
//   type:TEXT  each character through Char     bs del left right home end ins
//   sleft sright shome send (with Shift)       sel:A-C  anchor A, caret C
//   paste copy cut clear undo                  load:TEXT  LoadValue(TEXT)
//   ^C ^V ^X  the clipboard control characters
void Play(CMaskedText& m, const std::string& script) {
  // The bar always separates steps, so a type or load text cannot contain one. An empty script
  // runs no step.
  std::stringstream steps(script);
  std::string step;
  while (std::getline(steps, step, '|')) {
    // Only the first colon splits a step, so a loaded text may hold colons of its own. Without a
    // colon, find gives npos, substr then takes the whole step as the operation, and the argument
    // stays empty.
    const auto colon = step.find(':');
    const std::string op = step.substr(0, colon);
    const std::string arg = colon == std::string::npos ? "" : step.substr(colon + 1);
    // Only Backspace needs the second call: its character 8 is sent just when KeyDown reports the
    // key as handled. The other editing keys go through KeyDown alone.
    auto key = [&](Key k, bool shift) {
      // A handled key is followed by the character it produces, as on a keyboard.
      if (m.KeyDown(k, shift) && k == Key::Backspace) m.Char(8);
    };
    if (op == "type") {
      for (const char c : arg) {
        // The cast keeps a byte such as 0xE9 at 233 where char is signed; without it the value
        // would be negative. The result of KeyDown is ignored, so the character reaches Char in
        // each case.
        m.KeyDown(Key::Other, false, static_cast<unsigned char>(c));
        m.Char(static_cast<unsigned char>(c));
      }
    } else if (op == "bs") {
      key(Key::Backspace, false);
    } else if (op == "del") {
      key(Key::Delete, false);
    } else if (op == "left" || op == "sleft") {
      // The first letter tells the Shift form from the plain one, which works because none of the
      // plain movement names begins with "s".
      key(Key::Left, op[0] == 's');
    } else if (op == "right" || op == "sright") {
      key(Key::Right, op[0] == 's');
    } else if (op == "home" || op == "shome") {
      key(Key::Home, op[0] == 's');
    } else if (op == "end" || op == "send") {
      key(Key::End, op[0] == 's');
    } else if (op == "ins") {
      key(Key::Insert, false);
    } else if (op == "sel") {
      // The numbers are anchor and caret, not low and high: "sel:4-1" selects the same characters
      // as "sel:1-4" but leaves the caret at 1. The first dash splits them, so a negative anchor
      // cannot be written.
      const auto dash = arg.find('-');
      m.SetSel(std::stoi(arg.substr(0, dash)), std::stoi(arg.substr(dash + 1)));
    } else if (op == "paste") {
      m.Paste();
    } else if (op == "copy") {
      m.Copy();
    } else if (op == "cut") {
      m.Cut();
    } else if (op == "clear") {
      m.Clear();
    } else if (op == "undo") {
      m.Undo();
    } else if (op == "load") {
      m.LoadValue(arg);
    } else if (op == "^C") {
      m.KeyDown(Key::Other, false, 'C');
      // A control character is the letter's code less 64, so C, V and X arrive as 3, 22 and 24.
      // The key-down with the letter comes first, as it would from a keyboard.
      m.Char(3);
    } else if (op == "^V") {
      m.KeyDown(Key::Other, false, 'V');
      m.Char(22);
    } else if (op == "^X") {
      m.KeyDown(Key::Other, false, 'X');
      m.Char(24);
    } else {
      // FAIL returns from Play, which has to be a void function for that, so the remaining steps
      // are dropped. The calling test still goes on to its own checks.
      FAIL() << "unknown step " << step;
    }
  }
}

// One table row: the starting state, the script to play and the state expected afterwards. Rows
// are aggregate-initialized by position, so a new field in the middle would shift the values of
// the existing rows.
struct MaskCase {
  const char* name;
  // Number handed to SetMaskByIndex, which accepts 1 to 13.
  int mask;
  bool insertMode;
  const char* clipboard;  // nullptr: the clipboard holds no text
  const char* script;
  // Null skips the comparison, used where the script only moves the caret or the text is too long
  // to write out.
  const char* display;
  int caret;  // -1: not checked
  // Compared in every row, so a row whose input is refused has to count its beeps exactly.
  int beeps;
  const char* clipboardAfter;  // nullptr: not checked
};

// Display texts in the tables write the prompt as a blank.
const MaskCase kMaskCases[] = {
    // Typing.
    {"phone digits fill and skip literals", 1, false, nullptr, "type:5551234567", "(555) 123-4567",
     14, 0, nullptr},
    {"phone N positions take letters", 1, false, nullptr, "type:555abc1234", "(555) abc-1234", 14,
     0, nullptr},
    {"letter refused by a 9 position", 1, false, nullptr, "type:a", "(   )    -    ", 1, 1,
     nullptr},
    {"typing past the end beeps", 5, false, nullptr, "type:123456", "12345", 5, 1, nullptr},
    {"typing from a literal saves undo", 9, false, nullptr, "sel:2-2|type:5|undo", "  /  /  ", -1,
     0, nullptr},
    {"typing from a literal lands after it", 9, false, nullptr, "sel:2-2|type:5", "  /5 /  ", 4, 0,
     nullptr},
    {"date typed in order", 9, false, nullptr, "type:123197", "12/31/97", 8, 0, nullptr},
    {"time typed in order", 10, false, nullptr, "type:235959", "23:59:59", 8, 0, nullptr},
    {"date time", 11, false, nullptr, "type:010297123456", "01/02/97 - 12:34:56", 19, 0, nullptr},
    {"ssn", 4, false, nullptr, "type:123456789", "123-45-6789", 11, 0, nullptr},
    {"postal plus four", 6, false, nullptr, "type:12345", "12345-    ", 6, 0, nullptr},
    {"postal plus six", 7, false, nullptr, "type:12345678901", "12345-678901", 12, 0, nullptr},
    {"extension of four", 2, false, nullptr, "type:55512345671234", "(555) 123-4567 [1234]", 20, 0,
     nullptr},
    {"extension of five", 3, false, nullptr, "type:555123456712345", "(555) 123-4567 [12345]", 21,
     0, nullptr},
    {"url starts after the prefix", 13, false, nullptr, "type:www.x.org", nullptr, 16, 0, nullptr},
    {"url refuses a control character", 13, false, nullptr, "type:ab\x01", nullptr, 9, 1, nullptr},
    {"overwrite replaces", 5, false, nullptr, "load:12345|sel:1-1|type:9", "19345", 2, 0, nullptr},
    {"typing over a selection keeps what follows it", 5, false, nullptr,
     "load:12345|sel:1-3|type:9", "1945 ", 2, 0, nullptr},
    {"typing over a selection in insert mode", 5, true, nullptr, "load:12345|sel:1-3|type:9",
     "1945 ", 2, 0, nullptr},
    {"typing over a selection undoes to it", 5, false, nullptr, "load:12345|sel:1-3|type:9|undo",
     "12345", -1, 0, nullptr},
    {"typing over a selection from a literal", 1, false, nullptr,
     "load:(555) 123-4567|sel:0-14|type:9", "(9  )    -    ", 2, 0, nullptr},
    {"selection of literals only beeps", 1, false, nullptr, "load:(555) 123-4567|sel:4-6|type:9",
     "(555) 123-4567", -1, 1, nullptr},

    // Insert mode.
    {"insert shifts to the right", 1, true, nullptr, "load:(555) 123-456 |sel:1-1|type:9",
     "(955) 512-3456", 2, 0, nullptr},
    {"insert with the field full beeps", 5, true, nullptr, "load:12345|sel:0-0|type:9", "12345", 0,
     1, nullptr},
    {"insert with the last position filled beeps", 1, true, nullptr,
     "load:(   )    -   7|sel:1-1|type:1", "(   )    -   7", 1, 1, nullptr},
    {"insert at the end beeps", 5, true, nullptr, "load:123|sel:5-5|type:4", "123  ", 5, 1,
     nullptr},
    {"insert key toggles only when allowed", 5, true, nullptr, "ins|load:12345|sel:0-0|type:9",
     "12345", -1, 1, nullptr},

    // Deleting.
    {"backspace removes before the caret", 1, false, nullptr, "type:5551|bs", "(555)    -    ", 6,
     0, nullptr},
    {"backspace across a literal closes the gap", 1, false, nullptr,
     "load:(555) 123-4567|sel:6-6|bs", "(551) 234-567 ", 3, 0, nullptr},
    {"backspace after the date slash", 9, false, nullptr, "load:12/34/56|sel:3-3|bs", "13/45/6 ", 1,
     0, nullptr},
    {"backspace at the first position does nothing", 1, false, nullptr,
     "load:(555) 123-4567|sel:1-1|bs", "(555) 123-4567", 1, 0, nullptr},
    {"backspace over a selection", 5, false, nullptr, "load:12345|sel:4-1|bs", "15   ", 1, 0,
     nullptr},
    {"delete closes the gap", 1, false, nullptr, "load:(555) 123-4567|sel:1-1|del",
     "(551) 234-567 ", 1, 0, nullptr},
    {"delete on a literal changes nothing", 1, false, nullptr, "load:(555) 123-4567|sel:0-0|del",
     "(555) 123-4567", 0, 0, nullptr},
    {"delete at the last position empties it", 5, false, nullptr, "load:12345|sel:4-4|del", "1234 ",
     4, 0, nullptr},
    {"delete at the end does nothing", 5, false, nullptr, "load:12345|sel:5-5|del", "12345", 5, 0,
     nullptr},
    {"delete over a selection of everything", 1, false, nullptr, "load:(555) 123-4567|sel:0-14|del",
     "(   )    -    ", 1, 0, nullptr},
    {"backspace carries no letter into a digit position", 1, false, nullptr,
     "load:(   ) abc-defg|sel:6-6|bs", "(   ) abc-defg", 3, 0, nullptr},
    {"delete empties in place where the gap cannot close", 1, false, nullptr,
     "load:(12 ) abc-defg|sel:1-1|del", "( 2 ) abc-defg", 1, 0, nullptr},
    {"a gap of the same kind still closes", 1, false, nullptr, "load:(555) abc-defg|sel:7-7|bs",
     "(555) bcd-efg ", 6, 0, nullptr},
    {"clear is the delete key", 5, false, nullptr, "load:12345|sel:0-0|clear", "2345 ", 0, 0,
     nullptr},

    // Undo.
    {"a run of backspaces undoes at once", 1, false, nullptr, "type:5551234567|bs|bs|undo",
     "(555) 123-4567", -1, 0, nullptr},
    {"a second undo redoes", 1, false, nullptr, "type:5551234567|bs|bs|undo|undo", "(555) 123-45  ",
     -1, 0, nullptr},
    {"typing between backspaces starts a new run", 5, false, nullptr, "type:123|bs|type:9|bs|undo",
     "129  ", -1, 0, nullptr},
    {"plain typing saves no undo", 5, false, nullptr, "type:12|undo", "12   ", -1, 0, nullptr},

    // Clipboard.
    {"copy leaves out the literals", 1, false, nullptr, "load:(555) 123-4567|sel:0-14|copy",
     "(555) 123-4567", -1, 0, "5551234567"},
    {"ctrl+c copies a selection that starts on a literal", 1, false, nullptr,
     "load:(555) 123-4567|sel:0-14|^C", "(555) 123-4567", -1, 0, "5551234567"},
    {"copy keeps blanks of empty positions", 1, false, nullptr, "load:(5 5)    -    |sel:0-5|copy",
     "(5 5)    -    ", -1, 0, "5 5"},
    {"an empty selection copies nothing", 5, false, "old", "load:12345|sel:2-2|copy", "12345", -1,
     0, "old"},
    {"cut removes and undo restores", 5, false, nullptr, "load:12345|sel:1-3|cut", "145  ", 1, 0,
     "23"},
    {"ctrl+x cuts", 5, false, nullptr, "load:12345|sel:1-3|^X|undo", "12345", -1, 0, "23"},
    {"paste at the start fills an empty field", 5, false, "12345", "sel:0-0|paste", "12345", 0, 0,
     nullptr},
    {"paste at the start replaces the content", 5, false, "12", "load:99999|sel:0-0|paste", "12   ",
     0, 0, nullptr},
    {"paste drops what finds no position", 5, false, "34567", "load:12|sel:2-2|paste", "12345", 2,
     0, nullptr},
    {"paste in insert mode drops the overflow", 5, true, "34567", "load:12|sel:2-2|paste", "12345",
     2, 0, nullptr},
    {"paste skips refused characters", 1, false, "(555) 123-4567", "sel:1-1|paste",
     "(555) 123-4567", 1, 0, nullptr},
    {"paste on a literal goes to the next position", 9, false, "34", "load:12|sel:2-2|paste",
     "12/34/  ", 3, 0, nullptr},
    {"paste over a selection undoes to the replaced text", 5, false, "9",
     "load:12345|sel:1-3|paste|undo", "12345", -1, 0, nullptr},
    {"paste over a selection keeps what follows it", 5, false, "9", "load:12345|sel:1-3|paste",
     "1945 ", 1, 0, nullptr},
    {"paste over everything", 1, false, "5551234567", "load:(555) 000-0000|sel:0-14|paste",
     "(555) 123-4567", 1, 0, nullptr},
    {"ctrl+v pastes into an X position", 13, false, "a.b", "sel:7-7|^V", nullptr, 7, 0, nullptr},
    {"paste without clipboard text is refused", 5, false, nullptr, "load:12|sel:2-2|paste", "12   ",
     2, 0, nullptr},
    {"paste at the end is refused", 5, false, "9", "load:12345|sel:5-5|paste", "12345", 5, 0,
     nullptr},

    // Caret movement.
    {"home goes to the first editable position", 1, false, nullptr,
     "load:(555) 12 -    |sel:9-9|home", nullptr, 1, 0, nullptr},
    {"end goes after the last entered character", 1, false, nullptr,
     "load:(555) 12 -    |sel:1-1|end", nullptr, 8, 0, nullptr},
    {"end on an empty field", 1, false, nullptr, "end", nullptr, 1, 0, nullptr},
    {"right skips literals", 1, false, nullptr, "sel:3-3|right", nullptr, 6, 0, nullptr},
    {"left skips literals", 1, false, nullptr, "sel:6-6|left", nullptr, 3, 0, nullptr},
    {"left at the first position stays", 1, false, nullptr, "sel:1-1|left", nullptr, 1, 0, nullptr},
    {"right at the last position goes past it", 5, false, nullptr, "sel:4-4|right", nullptr, 5, 0,
     nullptr},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MaskCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const MaskCase& c, std::ostream* out) {
  *out << c.name;
}

class MaskCases : public ::testing::TestWithParam<MaskCase> {};

// Example: "load:12345|sel:1-3|type:9" selects the 2 and the 3. The 9 takes position 1, the 4 and
// 5 close up behind it, and the row expects "1945 " with the caret at 2 and no beep.
TEST_P(MaskCases, Play) {
  const MaskCase& c = GetParam();
  FakeHost host;
  // The null check is needed because building a std::string from a null pointer is undefined.
  // Skipping the assignment leaves the host without clipboard text.
  if (c.clipboard != nullptr) host.clipboard = c.clipboard;
  CMaskedText m(&host);
  // A mask number that is refused ends the case here, before the script can run on a field without
  // positions.
  ASSERT_TRUE(m.SetMaskByIndex(c.mask));
  m.SetInsertMode(c.insertMode);
  Play(m, c.script);
  if (c.display != nullptr) {
    EXPECT_EQ(m.DisplayText(), c.display);
  }
  // Holds for every row, whatever the script did: the display has one character per mask position,
  // with blanks for the empty ones.
  EXPECT_EQ(static_cast<int>(m.DisplayText().size()), m.Length());
  if (c.caret >= 0) {
    EXPECT_EQ(m.Caret(), c.caret);
  }
  EXPECT_EQ(host.beeps, c.beeps);
  if (c.clipboardAfter != nullptr) {
    // Has to be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(host.clipboard.has_value());
    EXPECT_EQ(*host.clipboard, c.clipboardAfter);
  }
}

// Turns a row's name into a test name. GoogleTest allows only letters, digits and underscores
// there, so "ctrl+x cuts" becomes "ctrl_x_cuts". Names must also be unique after this step: two
// rows that differ only in punctuation would collide.
std::string CaseName(const ::testing::TestParamInfo<MaskCase>& info) {
  std::string name;
  for (const char* p = info.param.name; *p != '\0'; ++p) {
    const char ch = *p;
    // isalnum is undefined for negative values other than EOF, hence the cast.
    name += (std::isalnum(static_cast<unsigned char>(ch)) != 0) ? ch : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskCases, ::testing::ValuesIn(kMaskCases), CaseName);

// Cases whose display is long (the 68-position masks) are checked here.
TEST(MaskedText, UrlFieldTypingAndControlCharacters) {
  FakeHost host;
  CMaskedText m(&host);
  ASSERT_TRUE(m.SetMaskByIndex(13));
  EXPECT_EQ(m.DisplayText(), "http://" + Repeat(' ', 59));
  EXPECT_EQ(m.Caret(), 7);
  // The text is split before "c" because a hex escape takes as many hex digits as follow; in one
  // piece "\x7f" and "c" would be read as a single escape. The three control characters are
  // refused with one beep each, and a, b and c are placed.
  Play(m,
       "type:ab\x01\x1b\x7f"
       "c");
  EXPECT_EQ(m.DisplayText(), "http://abc" + Repeat(' ', 56));
  EXPECT_EQ(host.beeps, 3);

  host.clipboard = "x.org\r\n";
  // End puts the caret after "abc", so the paste continues the text there. The line break at the
  // end of the clipboard text is refused by the mask and leaves nothing behind.
  Play(m, "end|^V");
  std::string text;
  m.GetText(text, true);
  EXPECT_EQ(text, "abcx.org");

  // Ctrl+C on the whole field copies the typed part.
  Play(m, "sel:0-66|^C");
  // The copy leaves out the 7 prefix literals but keeps blanks for empty positions: 8 typed
  // characters + 51 blanks = the 59 editable positions.
  EXPECT_EQ(*host.clipboard, "abcx.org" + Repeat(' ', 51));
}

TEST(MaskedText, FullStopThenDeleteStillSavesUndo) {
  CMaskedText m;
  ASSERT_TRUE(m.SetMaskByIndex(13));
  // Delete at position 7 removes the full stop and moves the "a" from 8 to 7. The undo text must
  // be the one from before the delete, with the full stop still in it.
  Play(m, "type:.a|sel:7-7|del");
  EXPECT_EQ(m.UndoText().substr(0, 9), "http://.a");
  EXPECT_EQ(m.DisplayText().substr(0, 9), "http://a ");
}

TEST(MaskedText, ParsesEscapesAndCaseRules) {
  CMaskedText m;
  // Thirteen mask characters give nine positions: L, L, U, U, the literals 9, A and slash from
  // three escaped pairs, then two digit positions. The last slash has nothing to escape.
  m.SetMask("LLUU/9/A//99/");
  // Trailing escape dropped; escaped mask characters and "//" are literals.
  EXPECT_EQ(m.DisplayText(), "    9A/  ");
  EXPECT_EQ(m.Length(), 9);
  // L positions turn letters to lower case and U positions to upper case, so "aBcD" is stored as
  // "abCD". The 1 and 2 then skip the three literals and land in positions 7 and 8.
  Play(m, "type:aBcD12");
  EXPECT_EQ(m.DisplayText(), "abCD9A/12");

  std::string parsed = "9ANLUX";
  // ParseMask rewrites the string in place. A mask character is marked by setting its high bit: 9
  // is 0x39 and becomes 0xB9, A is 0x41 and becomes 0xC1.
  CMaskedText::ParseMask(parsed);
  EXPECT_EQ(parsed, "\xB9\xC1\xCE\xCC\xD5\xD8");
}

TEST(MaskedText, CharacterClasses) {
  CMaskedText m;
  // One position per class, so the position number in the table below picks the class: 0 is 9, 1
  // is A, up to 5 for X.
  m.SetMask("9ANLUX");
  struct Check {
    int pos;
    char in;
    bool ok;
    char out;
  };
  // The out column shows that IsValidChar may change its argument: Q at the L position comes back
  // as q. A refused character comes back unchanged. The last two rows lie just outside the six
  // positions and are refused.
  const Check checks[] = {
      {0, '7', true, '7'},    {0, 'a', false, 'a'},       {1, 'z', true, 'z'},
      {1, '1', false, '1'},   {1, '\xE9', false, '\xE9'}, {2, 'Q', true, 'Q'},
      {2, '5', true, '5'},    {2, '-', false, '-'},       {3, 'Q', true, 'q'},
      {4, 'q', true, 'Q'},    {5, '\xE9', true, '\xE9'},  {5, ' ', true, ' '},
      {5, '\t', false, '\t'}, {5, '\x7f', false, '\x7f'}, {5, '\0', false, '\0'},
      {6, '1', false, '1'},   {-1, '1', false, '1'},
  };
  for (const Check& check : checks) {
    // A copy is needed because IsValidChar takes the character by reference and can change its
    // case.
    char c = check.in;
    EXPECT_EQ(m.IsValidChar(check.pos, c), check.ok) << check.pos << " " << int(check.in);
    EXPECT_EQ(c, check.out);
  }
}

TEST(MaskedText, InputMaskTable) {
  // The length counts literals, editable does not. Mask 1 has 14 positions, of which two
  // parentheses, a space and a dash are literals, leaving 10, the first at position 1.
  struct Row {
    int number;
    int length;
    int editable;
    int firstEditable;
  };
  const Row rows[] = {{1, 14, 10, 1}, {2, 21, 14, 1}, {3, 22, 15, 1},  {4, 11, 9, 0},
                      {5, 5, 5, 0},   {6, 10, 9, 0},  {7, 12, 11, 0},  {8, 0, 0, 0},
                      {9, 8, 6, 0},   {10, 8, 6, 0},  {11, 19, 12, 0}, {12, 68, 63, 1},
                      {13, 66, 59, 7}};
  for (const Row& row : rows) {
    CMaskedText m;
    ASSERT_TRUE(m.SetMaskByIndex(row.number));
    EXPECT_EQ(m.Length(), row.length) << row.number;
    std::string text;
    // With false the blanks of empty positions are kept, so on a new field the size of the text is
    // the number of editable positions.
    m.GetText(text, false);
    EXPECT_EQ(static_cast<int>(text.size()), row.editable) << row.number;
    EXPECT_EQ(m.Caret(), row.firstEditable) << row.number;
    EXPECT_FALSE(m.Modified());
  }
  CMaskedText m;
  // Numbers outside 1 to 13 are refused and leave a new field without positions. Mask 8 is
  // different: it is accepted, though its length is 0.
  EXPECT_FALSE(m.SetMaskByIndex(0));
  EXPECT_FALSE(m.SetMaskByIndex(14));
  EXPECT_FALSE(m.SetMaskByIndex(-1));
  EXPECT_EQ(m.Length(), 0);
  // The table holds the mask before parsing, where each slash of the date is escaped by another.
  // These ten characters give the eight positions of row 9.
  EXPECT_EQ(editor::InputMask(9).value(), "99//99//99");
}

TEST(MaskedText, InsertCharNeverWritesPastTheDisplay) {
  CMaskedText m;
  m.SetMaskByIndex(9);
  // Position 8 is one past the last of the eight, so there is nowhere to write. Each of the three
  // refused calls must leave the display untouched.
  EXPECT_FALSE(m.InsertChar(8, '1', true));
  EXPECT_FALSE(m.InsertChar(2, '1', true));  // literal
  EXPECT_FALSE(m.InsertChar(-1, '1', true));
  EXPECT_EQ(m.DisplayText(), "  /  /  ");
  EXPECT_TRUE(m.InsertChar(7, '1', true));
  EXPECT_EQ(m.DisplayText(), "  /  / 1");
  EXPECT_FALSE(m.InsertChar(0, '2', true));  // last position taken

  // Shifting would carry the letter into the digit position.
  m.SetMask("N9");
  m.LoadValue("a");
  EXPECT_FALSE(m.InsertChar(0, 'b', true));
  EXPECT_EQ(m.DisplayText(), "a ");
  m.LoadValue("1");
  // The digit may move here, since both N and 9 accept it.
  EXPECT_TRUE(m.InsertChar(0, 'b', true));
  EXPECT_EQ(m.DisplayText(), "b1");
}

TEST(MaskedText, SetTextFollowsThePlacingRules) {
  CMaskedText m;
  m.SetMaskByIndex(1);
  // Strict placing skips the blanks of a gap, so the number moves forward.
  EXPECT_TRUE(m.SetText("(   ) 123-4567", 0, false, true));
  EXPECT_EQ(m.DisplayText(), "(123) 456-7   ");
  // Without strict a blank leaves its position as it is.
  EXPECT_TRUE(m.SetText("   123", 0, false, false));
  EXPECT_EQ(m.DisplayText(), "(   ) 123-    ");
  // Placing from a later position keeps what is before it.
  EXPECT_TRUE(m.SetText("99", 4, false, true));
  EXPECT_EQ(m.DisplayText(), "(   ) 993-    ");
  // Position 14 is one past the end of the mask. That and a negative start are refused, as is any
  // text for a field that has no mask.
  EXPECT_FALSE(m.SetText("1", 14, false, true));
  EXPECT_FALSE(m.SetText("1", -1, false, true));

  CMaskedText empty;
  EXPECT_FALSE(empty.SetText("1", 0, false, true));
}

TEST(MaskedText, HasTextAndGetText) {
  CMaskedText m;
  m.SetMaskByIndex(6);
  // HasText can change its argument: when the value holds nothing but literals and blanks, it
  // returns false and empties the string. The dash of this mask does not count as text.
  std::string value = m.DisplayText();
  EXPECT_FALSE(m.HasText(value));
  EXPECT_EQ(value, "");
  Play(m, "type:12345");
  value = m.DisplayText();
  EXPECT_TRUE(m.HasText(value));
  EXPECT_EQ(value, "12345-    ");
  std::string text;
  m.GetText(text, false);
  EXPECT_EQ(text, "12345    ");
  // With true the trailing blanks are dropped; the false form above keeps all nine editable
  // positions.
  m.GetText(text, true);
  EXPECT_EQ(text, "12345");
}

TEST(MaskedText, ReadOnlyControl) {
  FakeHost host;
  host.clipboard = "9";
  CMaskedText m(&host);
  m.SetMaskByIndex(5);
  m.LoadValue("12345");
  // The value is loaded first and the modified flag cleared last, so the checks at the end measure
  // only what the scripts do to a read-only field.
  m.SetReadOnly(true);
  m.SetModified(false);
  // No selection exists during this script, so Ctrl+C leaves the "9" on the clipboard, and a paste
  // that went through would show in the display. The refused keys make no beep.
  Play(m, "sel:0-0|type:9|bs|del|^C|^V|ins");
  EXPECT_EQ(m.DisplayText(), "12345");
  EXPECT_EQ(*host.clipboard, "9");
  EXPECT_FALSE(m.Paste());
  EXPECT_FALSE(m.CanUndo());
  Play(m, "sel:0-2|copy");
  EXPECT_EQ(*host.clipboard, "12");
  // Cut on a read-only field still copies the selection but removes nothing.
  Play(m, "sel:2-4|cut");
  EXPECT_EQ(*host.clipboard, "34");
  EXPECT_EQ(m.DisplayText(), "12345");
  EXPECT_FALSE(m.Modified());
  EXPECT_EQ(host.beeps, 0);
}

TEST(MaskedText, InsertKeyTogglesWhenAllowed) {
  CMaskedText m;
  m.SetMaskByIndex(5);
  // KeyDown returns whether the field used the key. Until toggling is allowed Insert is left
  // alone, and the mode stays as it was.
  EXPECT_FALSE(m.KeyDown(Key::Insert, false));
  EXPECT_FALSE(m.InsertMode());
  m.SetInsertKeyToggles(true);
  EXPECT_TRUE(m.KeyDown(Key::Insert, false));
  EXPECT_TRUE(m.InsertMode());
  EXPECT_TRUE(m.KeyDown(Key::Insert, false));
  EXPECT_FALSE(m.InsertMode());
}

TEST(MaskedText, ShiftKeysSelect) {
  CMaskedText m;
  m.SetMaskByIndex(1);
  m.LoadValue("(555) 123-4567");
  Play(m, "sel:6-6|sright|sright");
  EXPECT_EQ(m.SelStart(), 6);
  EXPECT_EQ(m.SelEnd(), 8);
  // With Shift the caret moves one position at a time and may stop on a literal, here 5. Plain
  // Left from 6 skips the literals and goes to 3.
  Play(m, "sel:6-6|sleft");
  EXPECT_EQ(m.SelStart(), 5);
  EXPECT_EQ(m.SelEnd(), 6);
  // The anchor stays at 6 and the caret goes to 0. Home without Shift would stop at 1, the first
  // editable position.
  Play(m, "sel:6-8|shome");
  EXPECT_EQ(m.SelStart(), 0);
  EXPECT_EQ(m.SelEnd(), 6);
  Play(m, "sel:6-8|send");
  EXPECT_EQ(m.SelStart(), 6);
  EXPECT_EQ(m.SelEnd(), 14);
  // Left and Right with a selection move from its end.
  Play(m, "sel:1-8|left");
  EXPECT_EQ(m.Caret(), 7);
  Play(m, "sel:1-8|right");
  EXPECT_EQ(m.Caret(), 10);
}

TEST(MaskedText, AutoAdvanceAtTheEnds) {
  FakeHost host;
  CMaskedText m(&host);
  m.SetMaskByIndex(5);
  m.SetAutoAdvance(true);
  // Four of five positions are filled, so the focus must stay; the fifth digit fills the last one
  // and asks for the next control.
  Play(m, "type:1234");
  EXPECT_EQ(host.nextControls, 0);
  Play(m, "type:5");
  EXPECT_EQ(host.nextControls, 1);
  Play(m, "sel:0-0|left");
  EXPECT_EQ(host.prevControls, 1);

  m.SetInsertMode(true);
  m.LoadValue("1234");
  // Insert mode takes the same path once the last position is filled. The expected 2 includes the
  // request counted earlier on this host.
  Play(m, "sel:4-4|type:5");
  EXPECT_EQ(host.nextControls, 2);
}

TEST(MaskedText, CaretPositionFromClick) {
  CMaskedText m;
  m.SetMaskByIndex(1);
  // Empty field: every click lands on the first editable position.
  EXPECT_EQ(m.CaretPosFromClick(0), 1);
  EXPECT_EQ(m.CaretPosFromClick(9), 1);
  EXPECT_EQ(m.CaretPosFromClick(14), 1);
  m.LoadValue("(555) 12 -    ");
  EXPECT_EQ(m.CaretPosFromClick(2), 2);   // on a filled position: stays
  EXPECT_EQ(m.CaretPosFromClick(5), 5);   // literal before a filled position
  // The last entered character is the 2 at position 7, so clicks in the empty part go to 8.
  EXPECT_EQ(m.CaretPosFromClick(12), 8);  // after the text: just after it
  EXPECT_EQ(m.CaretPosFromClick(14), 8);
  m.LoadValue("(555) 123-4567");
  EXPECT_EQ(m.CaretPosFromClick(14), 14);

  m.SetSel(12, 12);
  m.LoadValue("(555) 12 -    ");
  m.SetSel(12, 12);
  // Returns true only when the caret was moved. The second call finds it already at 8, and a
  // selection, as at the end of this test, is left alone.
  EXPECT_TRUE(m.SnapCaretAfterClick());
  EXPECT_EQ(m.Caret(), 8);
  EXPECT_FALSE(m.SnapCaretAfterClick());
  m.SetSel(10, 12);
  EXPECT_FALSE(m.SnapCaretAfterClick());
}

TEST(MaskedText, FocusSelectsAllOrGoesToTheFirstPosition) {
  CMaskedText m;
  m.SetMaskByIndex(13);
  m.FocusIn();
  EXPECT_EQ(m.SelStart(), 0);
  // Selecting everything includes the seven literals of the prefix, so the range covers all 66
  // positions and not just the editable ones.
  EXPECT_EQ(m.SelEnd(), 66);
  m.SetSelectAllOnFocus(false);
  m.FocusIn();
  EXPECT_FALSE(m.HasSelection());
  EXPECT_EQ(m.Caret(), 7);
}

TEST(MaskedText, UndoIsDroppedWhenTheMaskChanges) {
  CMaskedText m;
  m.SetMaskByIndex(5);
  // Plain typing saves no undo text, so the backspace is what makes undo available.
  Play(m, "type:12|bs");
  EXPECT_TRUE(m.CanUndo());
  m.SetMaskByIndex(5);  // same mask: the undo text stays
  EXPECT_TRUE(m.CanUndo());
  // The held undo text has five characters and the new mask 66 positions. Restoring it would break
  // the rule that the display is as long as the mask, so it has to go.
  m.SetMaskByIndex(13);
  EXPECT_FALSE(m.CanUndo());
  EXPECT_FALSE(m.Undo());
  EXPECT_EQ(static_cast<int>(m.DisplayText().size()), m.Length());
  m.EmptyUndoBuffer();
  EXPECT_FALSE(m.CanUndo());
}

TEST(MaskedText, ClearRange) {
  CMaskedText m;
  m.SetMaskByIndex(5);
  m.LoadValue("12345");
  // The end is exclusive: 1 to 3 empties positions 1 and 2. The return value is the start of the
  // range, or -1 when the range is reversed or runs past the last position.
  EXPECT_EQ(m.ClearRange(1, 3), 1);
  EXPECT_EQ(m.DisplayText(), "1  45");
  EXPECT_EQ(m.ClearRange(3, 1), -1);
  EXPECT_EQ(m.ClearRange(0, 6), -1);
  m.SetInsertMode(true);
  // In insert mode the rest moves left to close the gap, so "1  45" becomes "  45 ". The overwrite
  // call above left the gap in place.
  EXPECT_EQ(m.ClearRange(0, 1), 0);
  EXPECT_EQ(m.DisplayText(), "  45 ");
}

// --- Value round trip ---------------------------------------------------

// The stored form of a masked field is its display text; loading it back must
// give the same display, gaps and literal-looking text included.
TEST(MaskedTextRoundTrip, StoredValuesComeBackUnchanged) {
  struct Value {
    int mask;
    std::string stored;
  };
  // Each text is as long as its mask. Some rows put text that looks like the mask's own literals
  // into editable positions, such as a second prefix in mask 13; loading must keep it and not skip
  // it as a literal.
  const Value values[] = {
      {1, "(   ) 123-4567"},
      {1, "(555) 1 3-45 7"},
      {2, "(555) 123-4567 [  12]"},
      {3, "(   )    -     [12345]"},
      {4, "123-  -6789"},
      {5, "1 3 5"},
      {6, "12345-    "},
      {7, "     -123456"},
      {9, "12/  /97"},
      {10, "  :30:  "},
      {11, "12/31/97 -   :  :59"},
      {12, "(555) 123-4567 " + std::string("server.example") + Repeat(' ', 39)},
      {12, "(   )    -     " + std::string("(555) 123") + Repeat(' ', 44)},
      {13, "http://www.example.org" + Repeat(' ', 44)},
      {13, "http://http://x" + Repeat(' ', 51)},
  };
  for (const Value& v : values) {
    CMaskedText m;
    ASSERT_TRUE(m.SetMaskByIndex(v.mask));
    // Checks the table itself: a row of the wrong length would not be a display text of its mask.
    ASSERT_EQ(v.stored.size(), m.DisplayText().size()) << v.stored;
    m.LoadValue(v.stored);
    EXPECT_EQ(m.DisplayText(), v.stored) << "mask " << v.mask;
  }
}

TEST(MaskedTextRoundTrip, ShortValuesInTheMaskLayoutGrowNoPrefix) {
  CMaskedText m;
  m.SetMaskByIndex(13);
  // The value already begins with the mask's prefix, so it is matched position by position
  // although it is shorter than the field. Placing it character by character would put a second
  // prefix into the editable part.
  m.LoadValue("http://www.example.org");
  EXPECT_EQ(m.DisplayText(), "http://www.example.org" + Repeat(' ', 44));
  m.SetMaskByIndex(12);
  m.LoadValue("(555) 123-4567 host");
  EXPECT_EQ(m.DisplayText(), "(555) 123-4567 host" + Repeat(' ', 49));
  // A value in another layout is placed character by character.
  m.SetMaskByIndex(1);
  m.LoadValue("5551234567");
  EXPECT_EQ(m.DisplayText(), "(555) 123-4567");
  m.SetMaskByIndex(9);
  m.LoadValue("123197");
  EXPECT_EQ(m.DisplayText(), "12/31/97");
  // An empty value blanks the field and does not keep the date loaded just before.
  m.LoadValue("");
  EXPECT_EQ(m.DisplayText(), "  /  /  ");
  // Characters a position refuses come back as blanks, not shifted.
  m.LoadValue("1a/31/97");
  EXPECT_EQ(m.DisplayText(), "1 /31/97");
}

// Every mask: random display texts (gaps, full, empty) survive store and load,
// and a value typed in comes back as typed.
TEST(MaskedTextRoundTrip, EveryMask) {
  // The fixed seed gives the same values in every run, so a failure can be repeated.
  std::mt19937 random(20240611);
  // The pools together must hold a character for each class of position, since the search below
  // runs until one is accepted. The index taken modulo 4 there has to match the number of pools.
  const std::string samples[] = {"0123456789", "abcxyzABCXYZ", "0123456789abcXYZ",
                                 "09azAZ .-/:@~\xE9\x80"};
  for (int mask = 1; mask <= editor::kLastInputMask; ++mask) {
    CMaskedText m;
    ASSERT_TRUE(m.SetMaskByIndex(mask));
    const std::string blank = m.DisplayText();
    for (int round = 0; round < 200; ++round) {
      std::string value = blank;
      for (int i = 0; i < m.Length(); ++i) {
        // Literals keep their character from the blank text. About one editable position in three
        // is left empty, which produces the gaps.
        if (!CMaskedText::IsLiteral(m.Mask()[static_cast<std::size_t>(i)]) && random() % 3 != 0) {
          // Pick a character this position accepts.
          for (;;) {
            const std::string& pool = samples[random() % 4];
            char c = pool[random() % pool.size()];
            // A blank is passed over because X positions accept it, yet in a display text it means
            // empty. IsValidChar may change the case of c, so the value gets the character as the
            // field would store it.
            if (c != ' ' && m.IsValidChar(i, c)) {
              value[static_cast<std::size_t>(i)] = c;
              break;
            }
          }
        }
      }
      m.LoadValue(value);
      ASSERT_EQ(m.DisplayText(), value) << "mask " << mask;
      std::string stored = m.DisplayText();
      // A second field is used so that nothing left in the first one can help the stored text come
      // back.
      CMaskedText reloaded;
      reloaded.SetMaskByIndex(mask);
      // HasText empties the stored text when no position was filled, which is always so for mask 8
      // with its zero positions. Loading the empty text must then give the blank display.
      if (m.HasText(stored)) {
        reloaded.LoadValue(stored);
        ASSERT_EQ(reloaded.DisplayText(), value) << "mask " << mask;
      } else {
        ASSERT_EQ(stored, "");
        reloaded.LoadValue(stored);
        ASSERT_EQ(reloaded.DisplayText(), blank);
      }
    }
  }
}

}  // namespace
