#pragma once
// The state and rules of a masked edit, without a window: the parsed mask,
// the display text (literals in place, a prompt in every empty editable
// position), the selection, insert mode and the one-step undo text. The Qt edit
// routes every key, character, click and clipboard message through this class,
// so the rules can be checked without a widget. All text is Windows-1252 bytes.

#include <optional>
#include <string>
#include <string_view>

namespace editor {

class CMaskedText {
 public:
  // What the rules ask of the window around them. The defaults do nothing, so
  // an engine without a host still edits.
  class Host {
   public:
    virtual ~Host() = default;
    virtual void Beep() {}
    virtual void NextControl() {}
    virtual void PrevControl() {}
    // The clipboard's plain text, or nothing when it holds none.
    virtual std::optional<std::string> ReadClipboard() { return std::nullopt; }
    virtual void WriteClipboard(const std::string& /*text*/) {}
  };

  // The keys that the key-down rules know; every other key is Other.
  enum class Key { Backspace, Delete, Left, Right, Home, End, Insert, Other };

  static constexpr char kMaskChars[] = "9ANLUX";
  static constexpr char kEscape = '/';
  static constexpr char kPrompt = ' ';

  explicit CMaskedText(Host* host = nullptr) : m_host(host) {}

  void SetHost(Host* host) { m_host = host; }

  // Mask. SetMask drops every entered character and puts the caret on the first
  // editable position; SetMaskByIndex fails (and changes nothing) for numbers
  // outside 1 to 13.
  bool SetMask(std::string_view maskText);
  bool SetMaskByIndex(int maskNumber);
  const std::string& Mask() const { return m_strMask; }
  const std::string& DisplayText() const { return m_strText; }
  int Length() const { return static_cast<int>(m_strMask.size()); }

  // Text. SetText places the characters of text into the editable positions
  // from start on (start 0 first empties the display). GetText gives the
  // editable positions only. HasText empties value when nothing was typed.
  bool SetText(std::string_view text, int start, bool insert, bool strict);
  void GetText(std::string& out, bool trim) const;
  bool HasText(std::string& value) const;
  // Loads a stored field value: a value in the mask's own layout (no longer
  // than the display, literals in place) comes back position by position;
  // anything else is placed as SetText(value, 0, overwrite, strict) does.
  void LoadValue(std::string_view value);

  // Selection: anchor and caret, each 0 to Length().
  int Anchor() const { return m_nAnchor; }
  int Caret() const { return m_nCaret; }
  int SelStart() const { return m_nAnchor < m_nCaret ? m_nAnchor : m_nCaret; }
  int SelEnd() const { return m_nAnchor < m_nCaret ? m_nCaret : m_nAnchor; }
  bool HasSelection() const { return m_nAnchor != m_nCaret; }
  void SetSel(int anchor, int caret);
  void SelectAll() { SetSel(0, Length()); }

  // Behaviour switches.
  bool AutoAdvance() const { return m_bAutoAdvance; }
  void SetAutoAdvance(bool on) { m_bAutoAdvance = on; }
  bool SelectAllOnFocus() const { return m_bSelectAllOnFocus; }
  void SetSelectAllOnFocus(bool on) { m_bSelectAllOnFocus = on; }
  bool InsertKeyToggles() const { return m_bInsertKeyToggles; }
  void SetInsertKeyToggles(bool on) { m_bInsertKeyToggles = on; }
  bool InsertMode() const { return m_bInsertMode; }
  void SetInsertMode(bool on) { m_bInsertMode = on; }
  bool ReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool on) { m_bReadOnly = on; }
  // Set by every change of the display unless read-only; SetMask clears it.
  bool Modified() const { return m_bModified; }
  void SetModified(bool on) { m_bModified = on; }

  // Messages. KeyDown returns whether the key was handled here (then the
  // character the same key produces is ignored by Char).
  bool KeyDown(Key key, bool shift, int otherKeyCode = 0);
  void Char(unsigned char c);
  void FocusIn();
  // After a click placed the caret: keeps it next to what is entered. Returns
  // whether the caret moved.
  bool SnapCaretAfterClick();
  bool Copy();
  void Cut();
  bool Paste();
  void Clear() { KeyDown(Key::Delete, false); }
  bool Undo();
  bool CanUndo() const { return !m_strUndo.empty() && !m_bReadOnly; }
  void EmptyUndoBuffer() { m_strUndo.clear(); }
  const std::string& UndoText() const { return m_strUndo; }

  // The mask rules themselves.
  bool IsValidChar(int pos, char& c) const;
  int BuildDisplayText(const std::string& mask, std::string& display) const;
  static void ParseMask(std::string& mask);
  static bool IsLiteral(char maskByte) { return static_cast<unsigned char>(maskByte) < 128; }
  int MoveCaret(int pos, int direction, int length);
  int NextEditPos(int pos) const;
  int PrevEditPos(int pos) const;
  int CaretPosFromClick(int pos) const;
  int ClearRange(int start, int end);
  bool InsertChar(int pos, char c, bool redisplay);
  void DeleteRange(int end, int start, bool save);

 private:
  bool IsEditable(int pos) const;
  bool IsFilled(int pos) const;
  bool HasMaskLayout(std::string_view value) const;
  void Redisplay();
  void Beep();
  void SetCaret(int pos) { SetSel(pos, pos); }
  // Caret after deleting a selection: the first editable position at or after
  // start, or just after the last editable position.
  int CaretAfterDelete(int start) const;

  // Keys and characters share m_nLastKey; keys are kept apart from character
  // codes so that, say, a typed "." does not count as a Delete press.
  static constexpr unsigned kKeyCodeBase = 0x10000;
  static constexpr unsigned kOtherKeyBase = 0x20000;

  Host* m_host = nullptr;
  std::string m_strMask;
  std::string m_strText;
  bool m_bKeyHandled = false;
  bool m_bAutoAdvance = false;
  bool m_bSelectAllOnFocus = true;
  bool m_bInsertKeyToggles = false;
  bool m_bInsertMode = false;
  bool m_bReadOnly = false;
  bool m_bModified = false;
  std::string m_strUndo;
  unsigned m_nLastKey = 0;
  int m_nAnchor = 0;
  int m_nCaret = 0;
};

}  // namespace editor
