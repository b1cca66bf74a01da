#pragma once
// A single-line edit that only takes input fitting an input mask. While it is
// attached, every key, character, click, clipboard and undo request goes
// through the mask rules (editor/MaskedText.h); detached, it is a plain edit.
// Text crosses into the rules as Windows-1252 bytes.

#include <QLineEdit>
#include <string>
#include <string_view>

#include "editor/MaskedText.h"

class CRecordFieldFormat : public QLineEdit, private editor::CMaskedText::Host {
  Q_OBJECT

 public:
  explicit CRecordFieldFormat(QWidget* parent = nullptr);

  // Attaching turns the mask rules on; the read-only state is the edit's own.
  // Detaching leaves the text as shown and returns to plain edit behaviour.
  bool Attach();
  void Detach();
  bool IsAttached() const { return m_bAttached; }

  // SetMask drops the entered characters and puts the caret on the first
  // editable position; SetMaskByIndex fails for numbers outside 1 to 13.
  bool SetMask(std::string_view maskText);
  bool SetMaskByIndex(int maskNumber);

  bool SetText(std::string_view text, int start, bool insert, bool strict);
  // The editable positions only, in order; with trim, trailing blanks go.
  void GetText(std::string& out, bool trim) const;
  // FALSE (value untouched) when not attached; otherwise FALSE with value
  // emptied when nothing was typed.
  bool HasText(std::string& value) const;
  // Loads a stored field value (the display text it was saved as).
  void LoadValue(std::string_view value);
  // The window text as Windows-1252 bytes.
  std::string DisplayText() const;

  void SetSelectAllOnFocus(bool on) { m_engine.SetSelectAllOnFocus(on); }
  void SetInsertKeyToggles(bool on) { m_engine.SetInsertKeyToggles(on); }
  void SetInsertMode(bool on) { m_engine.SetInsertMode(on); }
  bool InsertMode() const { return m_engine.InsertMode(); }
  void SetAutoAdvance(bool on) { m_engine.SetAutoAdvance(on); }

  // The edit's clipboard and undo requests (what the context menu sends).
  bool Copy();
  void Cut();
  bool Paste();
  void Clear();
  bool Undo();
  bool CanUndo() const;
  void EmptyUndoBuffer() { m_engine.EmptyUndoBuffer(); }

  const editor::CMaskedText& Engine() const { return m_engine; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // CMaskedText::Host
  void Beep() override;
  void NextControl() override;
  void PrevControl() override;
  std::optional<std::string> ReadClipboard() override;
  void WriteClipboard(const std::string& text) override;

  // The engine's selection and read-only state from the widget, and back.
  void PullState();
  void PushState();
  void TypeCharacter(QChar ch);
  void OnTextChanged(const QString& text);

  editor::CMaskedText m_engine;
  bool m_bAttached = false;
  bool m_bPushing = false;
  bool m_bCaretSnapped = false;
  int m_nSnappedCaretX = 0;
};

// Dialog data exchange. DDX_FieldFormat attaches a control that is not
// attached yet and gives it the mask (number 0: no mask); FALSE when the mask
// number is refused. DDX_FieldFormatText saves the editable text or loads a
// stored value; it does nothing for a control that is not attached.
bool DDX_FieldFormat(CRecordFieldFormat& control, int maskNumber);
void DDX_FieldFormatText(bool saving, CRecordFieldFormat& control, std::string& value, bool trim);
