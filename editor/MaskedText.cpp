/*
 * Edits text under a mask without drawing anything itself. m_strMask and m_strText have the same
 * length and match position by position; literals are part of the display, and editing steps over
 * them with NextEditPos and PrevEditPos. A key press goes to KeyDown first and its character to
 * Char, with m_bKeyHandled telling Char to skip a key already dealt with. Inserting and deleting
 * work on a copy and give up if a character would land where the mask refuses it. m_strUndo holds
 * one earlier text, and m_host supplies the clipboard, the beep and the neighbouring controls.
 */
#include "editor/MaskedText.h"

#include <algorithm>
#include <cstring>

#include "editor/InputMask.h"

namespace editor {

namespace {

// Letters and digits are the 7-bit ranges only; the C library's classes would
// follow the locale.
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsLetter(char c) {
  return IsLower(c) || IsUpper(c);
}

// Marks a parsed mask byte as an editable position; without it the byte is a literal shown as it
// is.
constexpr char kEditableBit = static_cast<char>(0x80);

}  // namespace

bool CMaskedText::SetMask(std::string_view maskText) {
  std::string parsed(maskText);
  ParseMask(parsed);
  // An undo text of another mask would not fit the new positions.
  if (parsed != m_strMask) m_strUndo.clear();
  m_strMask = std::move(parsed);
  BuildDisplayText(m_strMask, m_strText);
  Redisplay();
  // Must come after Redisplay, which sets the flag: a fresh mask is no edit by the user.
  m_bModified = false;
  SetCaret(0);
  // Starting from -1 finds the first editable position, such as 1 in "(999) NNN-NNNN".
  MoveCaret(-1, +1, 0);
  return true;
}

// An unknown number returns false and leaves the present mask and text alone.
bool CMaskedText::SetMaskByIndex(int maskNumber) {
  const auto mask = InputMask(maskNumber);
  if (!mask) return false;
  return SetMask(*mask);
}

// Turns mask text into one byte per display position: "99//99" becomes two editable digits, a
// literal slash and two more digits, five bytes in all. An escape at the very end has nothing to
// act on and is dropped.
void CMaskedText::ParseMask(std::string& mask) {
  std::string parsed;
  bool escaped = false;
  for (const char c : mask) {
    // strchr also finds the terminating zero of kMaskChars, so a zero byte is ruled out first.
    if (c != '\0' && std::strchr(kMaskChars, c) != nullptr) {
      // An escaped mask character loses its meaning and stays a literal.
      parsed += escaped ? c : static_cast<char>(c | kEditableBit);
      escaped = false;
    } else if (escaped) {
      parsed += c;
      escaped = false;
    } else if (c == kEscape) {
      escaped = true;
    } else {
      parsed += c;
    }
  }
  mask = std::move(parsed);
}

int CMaskedText::BuildDisplayText(const std::string& mask, std::string& display) const {
  display.assign(mask.size(), kPrompt);
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (IsLiteral(mask[i])) display[i] = mask[i];
  }
  return static_cast<int>(display.size());
}

// Includes the range test, so callers may pass -1 or Length() and get false.
bool CMaskedText::IsEditable(int pos) const {
  return pos >= 0 && pos < Length() && !IsLiteral(m_strMask[static_cast<std::size_t>(pos)]);
}

// An empty position is known by the prompt character alone, so a typed character equal to kPrompt
// counts as empty too.
bool CMaskedText::IsFilled(int pos) const {
  return IsEditable(pos) && m_strText[static_cast<std::size_t>(pos)] != kPrompt;
}

// Besides testing c this may rewrite it: an L position turns 'B' into 'b', a U position 'b' into
// 'B'. Callers pass a copy and store that copy.
bool CMaskedText::IsValidChar(int pos, char& c) const {
  if (c == '\0' || pos < 0 || pos >= Length()) return false;
  const char maskByte = m_strMask[static_cast<std::size_t>(pos)];
  if (IsLiteral(maskByte)) return false;
  switch (static_cast<char>(maskByte & 0x7F)) {
    case '9':
      return IsDigit(c);
    case 'A':
      return IsLetter(c);
    case 'L':
      if (!IsLetter(c)) return false;
      if (IsUpper(c)) c = static_cast<char>(c - 'A' + 'a');
      return true;
    case 'U':
      if (!IsLetter(c)) return false;
      if (IsLower(c)) c = static_cast<char>(c - 'a' + 'A');
      return true;
    case 'N':
      return IsLetter(c) || IsDigit(c);
    case 'X': {
      // Control characters stay out of the field, so Ctrl+C, Ctrl+V and
      // Ctrl+X keep their clipboard meaning here too.
      const auto u = static_cast<unsigned char>(c);
      return u >= 0x20 && u != 0x7F;
    }
    default:
      return false;
  }
}

// Looks strictly after pos, so -1 finds the first editable position. The result is -1 when none
// follows, but pos itself when pos is at or past the end or the mask is empty.
int CMaskedText::NextEditPos(int pos) const {
  const int n = Length();
  if (n == 0 || pos >= n) return pos;
  for (int i = std::max(pos + 1, 0); i < n; ++i) {
    if (IsEditable(i)) return i;
  }
  return -1;
}

// Looks strictly before pos, so PrevEditPos(Length()) is the last editable position; -1 if there
// is none.
int CMaskedText::PrevEditPos(int pos) const {
  const int n = Length();
  if (n == 0) return pos;
  int i = std::min(pos, n) - 1;
  while (i >= 0 && !IsEditable(i)) --i;
  return i;
}

// Both ends are clamped to 0 up to Length(), the latter being the place after the last character.
// Callers may therefore step one too far.
void CMaskedText::SetSel(int anchor, int caret) {
  const int n = Length();
  m_nAnchor = std::clamp(anchor, 0, n);
  m_nCaret = std::clamp(caret, 0, n);
}

// Moves to the nearest editable position in the given direction and returns it. A return of -1
// means there was none, though the caret may still have moved, for example past the last position.
// Char relies on this to notice that the field is complete.
int CMaskedText::MoveCaret(int pos, int direction, int length) {
  const int n = Length();
  if (n == 0) return pos;
  int q = pos;
  if (direction == -1) {
    q = PrevEditPos(pos);
    if (q >= 0) {
      SetSel(q, q + length);
    } else if (m_bAutoAdvance && m_host != nullptr) {
      m_host->PrevControl();
    }
  } else if (direction == +1) {
    q = NextEditPos(pos);
    if (q >= 0) {
      SetSel(q, q + length);
    } else if (pos == -1) {
      SetCaret(0);
    } else if (!IsEditable(pos)) {
      SetSel(pos, pos + length);
    } else {
      SetSel(pos + 1, pos + 1 + length);
    }
  }
  return q >= 0 && q < n ? q : -1;
}

// Puts a click in the empty part right behind the text before it. With "12" typed into "(999)
// NNN-NNNN", a click at 8 walks back over 7, 6 and 3 to the filled position 2 and returns 3.
// Without any text it returns the first editable position.
int CMaskedText::CaretPosFromClick(int pos) const {
  const int n = Length();
  if (n == 0) return pos;
  const int first = std::max(NextEditPos(-1), 0);
  int p = pos;
  if (p >= n) {
    if (IsFilled(n - 1)) return p;
    p = n - 1;
  }
  if (p < 0) return first;
  const int q = IsEditable(p) ? p : NextEditPos(p);
  // A click on a filled position, or on a literal followed by one, stays where it is.
  if (q >= 0 && IsFilled(q)) return p;
  if (!IsEditable(p)) p = PrevEditPos(p);
  while (p > 0 && !IsFilled(p)) p = PrevEditPos(p);
  if (p > 0) return p + 1;
  if (p == 0) return IsFilled(0) ? 1 : first;
  return first;
}

// In insert mode the text behind the range moves up; otherwise the range is blanked in place. A
// range outside the text gives -1 and changes nothing.
int CMaskedText::ClearRange(int start, int end) {
  const int n = Length();
  if (start < 0 || end < 0 || end > n || end < start) return -1;
  if (m_bInsertMode) {
    DeleteRange(end, start, true);
  } else {
    for (int i = start; i < end; ++i) {
      if (IsEditable(i)) m_strText[static_cast<std::size_t>(i)] = kPrompt;
    }
  }
  return start;
}

// Shifts the text from pos up by one editable position and puts c in the gap. c must have passed
// IsValidChar already, since it is not tested here.
bool CMaskedText::InsertChar(int pos, char c, bool redisplay) {
  // Only an editable position inside the display takes a character; nothing
  // is ever written past the last display position.
  if (!IsEditable(pos)) return false;
  const int last = PrevEditPos(Length());
  int filled = last;
  while (filled >= 0 && !IsFilled(filled)) filled = PrevEditPos(filled);
  if (filled == last) return false;  // the last editable position is taken
  // Shifting must not carry a character into a position that refuses it (a
  // letter into a digit position); then there is no room either.
  std::string shifted = m_strText;
  // Steps over literals: inserting 9 at the start of "12345-6" under "99999-9999" sends 6 to
  // position 7 and 5 across the hyphen to 6, giving "91234-56". Characters are read from m_strText
  // and written to the copy, so a refusal leaves the text whole.
  for (int i = filled; i >= pos; i = PrevEditPos(i)) {
    const int to = NextEditPos(i);
    char moving = m_strText[static_cast<std::size_t>(i)];
    if (moving != kPrompt && !IsValidChar(to, moving)) return false;
    shifted[static_cast<std::size_t>(to)] = moving;
  }
  shifted[static_cast<std::size_t>(pos)] = c;
  m_strText = std::move(shifted);
  if (redisplay) {
    Redisplay();
    const int next = NextEditPos(pos);
    SetCaret(next >= 0 ? next : pos + 1);
  }
  return true;
}

// Removes the positions from start up to but not including end, and moves the rest up. Note the
// argument order, end first. Under "99999-9999", deleting 1 to 3 from "12345-6789" gives
// "14567-89" and two empty positions.
void CMaskedText::DeleteRange(int end, int start, bool save) {
  const int n = Length();
  if (end < 0 || end > n || start < 0 || start >= n) return;
  int s = start;
  if (!IsEditable(s)) {
    s = NextEditPos(s);
    // The range holds literals alone, so there is nothing to remove and no undo text is saved.
    if (s < 0 || s > end) return;
  }
  int e = end;
  if (e == n) {
    e = -1;  // nothing after the range to move down
  } else if (!IsEditable(e)) {
    e = NextEditPos(e);
  }
  if (e >= 0 && e < s) return;
  if (save) m_strUndo = m_strText;
  const int first = s;
  std::string closed = m_strText;
  while (e >= 0 && s >= 0) {
    char moving = m_strText[static_cast<std::size_t>(e)];
    if (moving != kPrompt && !IsValidChar(s, moving)) {
      // The gap cannot close without carrying a character into a position
      // that refuses it (a letter into a digit position): empty the range in
      // place instead, so nothing outside it changes.
      for (int i = first; i >= 0 && i < end; i = NextEditPos(i)) {
        m_strText[static_cast<std::size_t>(i)] = kPrompt;
      }
      return;
    }
    closed[static_cast<std::size_t>(s)] = moving;
    // e and s each advance over editable positions, so characters cross literals without
    // disturbing them.
    e = NextEditPos(e);
    s = NextEditPos(s);
  }
  // Empties the positions at the end that the moved text has left.
  for (; s >= 0 && s < n; s = NextEditPos(s)) closed[static_cast<std::size_t>(s)] = kPrompt;
  m_strText = std::move(closed);
}

bool CMaskedText::SetText(std::string_view text, int start, bool insert, bool strict) {
  const int n = Length();
  if (n == 0 || start < 0 || start >= n) return false;
  // Loading from position 0 replaces the whole text; a later start keeps what is there.
  if (start == 0) BuildDisplayText(m_strMask, m_strText);
  int pos = start;
  if (!IsEditable(pos)) {
    pos = NextEditPos(pos);
    if (pos < 0) return false;
  }
  // A character that does not fit is skipped while pos waits for the next one, so in "555-1234"
  // the hyphen drops out and the digits follow on.
  for (const char original : text) {
    if (pos < 0 || pos >= n) break;
    char c = original;
    if (IsValidChar(pos, c)) {
      if (insert) {
        InsertChar(pos, c, false);
      } else {
        m_strText[static_cast<std::size_t>(pos)] = c;
      }
      pos = NextEditPos(pos);
    } else if (!strict && c == kPrompt) {
      // Outside strict mode a prompt character leaves its position as it is and moves on, which
      // keeps gaps.
      pos = NextEditPos(pos);
    }
  }
  Redisplay();
  return true;
}

// Tells a value stored with its literals from bare input. A shorter value passes if its literals
// agree so far, and so does an empty one.
bool CMaskedText::HasMaskLayout(std::string_view value) const {
  if (value.size() > m_strMask.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (IsLiteral(m_strMask[i]) && value[i] != m_strMask[i]) return false;
  }
  return true;
}

void CMaskedText::LoadValue(std::string_view value) {
  if (!HasMaskLayout(value)) {
    // Bare input such as "5551234" has no "(" in front, so its characters are packed into the
    // editable positions in turn.
    SetText(value, 0, false, true);
    return;
  }
  // A value the mask displayed itself: every character back in its position,
  // so gaps and literal-looking text stay where they were.
  BuildDisplayText(m_strMask, m_strText);
  for (int i = 0; i < static_cast<int>(value.size()); ++i) {
    char c = value[static_cast<std::size_t>(i)];
    if (IsEditable(i) && c != kPrompt && IsValidChar(i, c)) {
      m_strText[static_cast<std::size_t>(i)] = c;
    }
  }
  Redisplay();
}

// Returns the editable positions without literals; gaps inside come out as prompt characters.
// Trimming removes spaces from the end alone.
void CMaskedText::GetText(std::string& out, bool trim) const {
  out.clear();
  for (int i = 0; i < Length(); ++i) {
    if (IsEditable(i)) out += m_strText[static_cast<std::size_t>(i)];
  }
  if (trim) {
    const auto last = out.find_last_not_of(' ');
    out.erase(last == std::string::npos ? 0 : last + 1);
  }
}

// value is cleared when no position is filled and left untouched otherwise.
bool CMaskedText::HasText(std::string& value) const {
  for (int i = 0; i < Length(); ++i) {
    if (IsFilled(i)) return true;
  }
  value.clear();
  return false;
}

// Draws nothing: it records that the text was modified, unless the field is read-only.
void CMaskedText::Redisplay() {
  if (!m_bReadOnly) m_bModified = true;
}

void CMaskedText::Beep() {
  if (m_host != nullptr) m_host->Beep();
}

// A deletion that began on a literal puts the caret on the next editable position, or behind the
// last one if none follows.
int CMaskedText::CaretAfterDelete(int start) const {
  if (IsEditable(start)) return start;
  const int next = NextEditPos(start);
  return next >= 0 && next < Length() ? next : PrevEditPos(Length()) + 1;
}

bool CMaskedText::KeyDown(Key key, bool shift, int otherKeyCode) {
  const int n = Length();
  const int s = SelStart();
  const int e = SelEnd();
  // Named keys, other keys and the characters stored by Char share m_nLastKey, so typing between
  // two Backspaces starts a new undo step.
  const unsigned code = key == Key::Other ? kOtherKeyBase + static_cast<unsigned>(otherKeyCode)
                                          : kKeyCodeBase + static_cast<unsigned>(key);
  // A run of the same key saves the undo text once, at its first press.
  const bool save = m_nLastKey != code;
  switch (key) {
    case Key::Backspace:
      if (m_bReadOnly) break;
      if (s != e) {
        DeleteRange(e, s, save);
        Redisplay();
        SetCaret(CaretAfterDelete(s));
      } else {
        // The character to delete may lie behind a literal: under "99999-9999" a caret at 6
        // removes position 4, before the hyphen, and ends there.
        const int p = PrevEditPos(s);
        if (p < 0) break;
        DeleteRange(s, p, save);
        Redisplay();
        SetCaret(p);
      }
      break;
    case Key::Delete:
      if (m_bReadOnly) break;
      if (s != e) {
        DeleteRange(e, s, save);
        Redisplay();
        SetCaret(CaretAfterDelete(s));
      } else {
        if (s >= n) break;
        const int q = NextEditPos(s);
        // The range runs to the next editable position, or one past the caret at the last one. On
        // a literal both ends meet at the same editable position, so no character is removed.
        DeleteRange(q >= 0 ? q : s + 1, s, save);
        Redisplay();
        SetCaret(s);
      }
      break;
    case Key::Left:
      if (shift) {
        SetSel(m_nAnchor, m_nCaret - 1);
      } else {
        MoveCaret(s != e ? e : s, -1, 0);
      }
      break;
    case Key::Right:
      if (shift) {
        SetSel(m_nAnchor, m_nCaret + 1);
      } else {
        MoveCaret(s != e ? e : s, +1, 0);
      }
      break;
    case Key::Home:
      if (shift) {
        SetSel(s, 0);
      } else {
        MoveCaret(-1, +1, 0);
      }
      break;
    case Key::End:
      if (shift) {
        SetSel(s, n);
      } else {
        // Goes behind the last filled position, not to the end of an unfinished mask.
        SetCaret(CaretPosFromClick(n));
      }
      break;
    case Key::Insert:
      m_nLastKey = code;
      if (!m_bInsertKeyToggles || m_bReadOnly) return false;
      m_bInsertMode = !m_bInsertMode;
      m_bKeyHandled = true;
      return true;
    case Key::Other:
      // Cleared so that the character belonging to this key gets through Char.
      m_bKeyHandled = false;
      m_nLastKey = code;
      return false;
  }
  m_bKeyHandled = true;
  m_nLastKey = code;
  return true;
}

void CMaskedText::Char(unsigned char c) {
  if (m_bKeyHandled || m_bReadOnly) {
    // The flag counts for one character, the one that comes with the key KeyDown has just handled.
    m_bKeyHandled = false;
    return;
  }
  m_nLastKey = c;
  if (Length() == 0) {
    Redisplay();
    return;
  }
  // The clipboard characters act on the selection as it stands; moving the
  // caret first would drop a selection that starts on a literal.
  switch (c) {
    case 3:
      Copy();
      return;
    case 22:
      Paste();
      return;
    case 24:
      Cut();
      return;
    default:
      break;
  }
  int s = SelStart();
  const int e = SelEnd();
  const bool hadSelection = s != e;
  if (hadSelection) {
    if (!IsEditable(s)) s = MoveCaret(s, +1, 0);
    // The selection covers literals alone, so there is no position for the character.
    if (s < 0 || s >= e) {
      Beep();
      return;
    }
  } else {
    // Searching from one before the caret keeps an editable caret position and moves on from a
    // literal.
    s = MoveCaret(s - 1, +1, 0);
    if (s < 0) {
      Beep();
      return;
    }
  }
  char ch = static_cast<char>(c);
  // Tested before the deletion, so a refused character leaves the selected text in place.
  if (!IsValidChar(s, ch)) {
    Beep();
    return;
  }
  // With a selection this removes it; from a caret on a literal it only saves
  // the undo text.
  if (s != e) DeleteRange(e, s, true);
  // A typed character replaces the selection; overwriting the position the
  // deletion moved down would lose a character the user never selected.
  if (m_bInsertMode || hadSelection) {
    if (!InsertChar(s, ch, true)) {
      Beep();
    } else if (m_bAutoAdvance && NextEditPos(s) < 0 && m_host != nullptr) {
      m_host->NextControl();
    }
  } else {
    m_strText[static_cast<std::size_t>(s)] = ch;
    Redisplay();
    // -1 means that the last editable position has just been filled.
    if (MoveCaret(s, +1, 0) == -1 && m_bAutoAdvance && m_host != nullptr) m_host->NextControl();
  }
  m_bKeyHandled = false;
}

void CMaskedText::FocusIn() {
  if (m_bSelectAllOnFocus) {
    SelectAll();
  } else {
    MoveCaret(-1, +1, 0);
  }
}

// Returns true when the caret has moved, so the caller knows that its own caret is out of date. A
// selection is left alone.
bool CMaskedText::SnapCaretAfterClick() {
  if (HasSelection() || Length() == 0) return false;
  const int c = CaretPosFromClick(m_nCaret);
  if (c == m_nCaret) return false;
  SetCaret(c);
  return true;
}

// Literals stay out of the clipboard: a fully selected "(555) 123-4567" copies as "5551234567".
bool CMaskedText::Copy() {
  if (!HasSelection()) return true;
  std::string text;
  for (int i = SelStart(); i < SelEnd(); ++i) {
    if (IsEditable(i)) text += m_strText[static_cast<std::size_t>(i)];
  }
  if (m_host != nullptr) m_host->WriteClipboard(text);
  return true;
}

void CMaskedText::Cut() {
  Copy();
  // In a read-only field Cut works as Copy and keeps the selection.
  if (m_bReadOnly) return;
  const int s = SelStart();
  if (HasSelection()) {
    const std::string before = m_strText;
    DeleteRange(SelEnd(), s, true);
    // A selection of literals deletes nothing and so does not count as a modification.
    if (m_strText != before) Redisplay();
  }
  SetCaret(s);
}

bool CMaskedText::Paste() {
  if (m_bReadOnly || m_host == nullptr) return false;
  const std::optional<std::string> clip = m_host->ReadClipboard();
  if (!clip) return false;
  const int s = SelStart();
  if (s < 0 || s >= Length()) return false;
  // Undo brings back what the paste replaced, selection included.
  std::string before = m_strText;
  const bool hadSelection = HasSelection();
  // Saves no undo text of its own, because the text from before the paste is stored next.
  if (hadSelection) DeleteRange(SelEnd(), s, false);
  m_strUndo = std::move(before);
  // Pasted text takes the place of the selection without overwriting the
  // characters that the deletion moved down.
  SetText(*clip, s, m_bInsertMode || hadSelection, true);
  Redisplay();
  const int next = NextEditPos(s);
  // The caret stays at the start of the pasted text, or on the first editable position after it if
  // the start is a literal.
  SetCaret(IsEditable(s) || next < 0 ? s : next);
  return true;
}

bool CMaskedText::Undo() {
  if (!CanUndo()) return false;
  // Swapping keeps the undone text, so a second Undo brings it back.
  std::swap(m_strText, m_strUndo);
  Redisplay();
  SelectAll();
  return true;
}

}  // namespace editor
