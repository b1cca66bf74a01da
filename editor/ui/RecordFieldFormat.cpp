/*
 * Couples a Qt line edit with a mask engine that keeps its own text, selection and modified flag.
 * A masked request runs in three steps: PullState copies the edit's read-only flag and selection
 * into the engine, the engine carries the request out, and PushState writes the text, modified
 * flag and selection back. Text set past this pair arrives through textChanged and is loaded as a
 * stored value, while m_bPushing keeps the pushes themselves out of that path. While detached, the
 * key, input method, focus, mouse and context menu handlers leave the work to QLineEdit.
 */
#include "editor/ui/RecordFieldFormat.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "platform/ui/WidgetText.h"

using editor::CMaskedText;

CRecordFieldFormat::CRecordFieldFormat(QWidget* parent) : QLineEdit(parent), m_engine(this) {
  connect(this, &QLineEdit::textChanged, this, &CRecordFieldFormat::OnTextChanged);
}

bool CRecordFieldFormat::Attach() {
  m_bAttached = true;
  m_engine.SetReadOnly(isReadOnly());
  // Dropped text would bypass the mask.
  setAcceptDrops(false);
  // With length 0 there are no positions to lay the text into, so the edit keeps its text until a
  // mask is set.
  if (m_engine.Length() > 0) {
    m_engine.LoadValue(platform::ui::ToAnsi(text()));
    PushState();
  }
  return true;
}

// The engine keeps its mask and contents, so a later Attach without a new mask lays the edit's
// text into the old one.
void CRecordFieldFormat::Detach() {
  m_bAttached = false;
  m_bCaretSnapped = false;
  setAcceptDrops(true);
}

bool CRecordFieldFormat::SetMask(std::string_view maskText) {
  PullState();
  m_engine.SetMask(maskText);
  PushState();
  return true;
}

bool CRecordFieldFormat::SetMaskByIndex(int maskNumber) {
  PullState();
  // A refused number returns before the push, so the edit still shows its text and selection as
  // they were.
  if (!m_engine.SetMaskByIndex(maskNumber)) return false;
  PushState();
  return true;
}

bool CRecordFieldFormat::SetText(std::string_view text, int start, bool insert, bool strict) {
  PullState();
  const bool placed = m_engine.SetText(text, start, insert, strict);
  // Pushed whether or not the text was placed, so the edit shows what the engine holds after the
  // attempt.
  PushState();
  return placed;
}

void CRecordFieldFormat::GetText(std::string& out, bool trim) const {
  m_engine.GetText(out, trim);
}

bool CRecordFieldFormat::HasText(std::string& value) const {
  if (!m_bAttached) return false;
  return m_engine.HasText(value);
}

void CRecordFieldFormat::LoadValue(std::string_view value) {
  PullState();
  m_engine.LoadValue(value);
  PushState();
}

std::string CRecordFieldFormat::DisplayText() const {
  return platform::ui::ToAnsi(text());
}

bool CRecordFieldFormat::Copy() {
  PullState();
  const bool copied = m_engine.Copy();
  PushState();
  return copied;
}

void CRecordFieldFormat::Cut() {
  PullState();
  m_engine.Cut();
  PushState();
}

bool CRecordFieldFormat::Paste() {
  PullState();
  const bool pasted = m_engine.Paste();
  PushState();
  return pasted;
}

void CRecordFieldFormat::Clear() {
  PullState();
  m_engine.Clear();
  PushState();
}

bool CRecordFieldFormat::Undo() {
  PullState();
  const bool undone = m_engine.Undo();
  PushState();
  return undone;
}

// Asks the edit for its read-only state directly, because a const method cannot pull it into the
// engine first.
bool CRecordFieldFormat::CanUndo() const {
  return !isReadOnly() && m_engine.CanUndo();
}

// Has to run before each engine request that depends on the selection, since the user may have
// moved the caret through QLineEdit since the last push.
void CRecordFieldFormat::PullState() {
  m_engine.SetReadOnly(isReadOnly());
  const int caret = cursorPosition();
  if (hasSelectedText()) {
    const int start = selectionStart();
    const int end = start + static_cast<int>(selectedText().size());
    // QLineEdit gives the selection's start and the caret but no anchor, so the anchor is the end
    // where the caret is not. With positions 2 to 5 selected, a caret at 2 gives anchor 5, and a
    // caret at 5 gives anchor 2.
    m_engine.SetSel(caret == start ? end : start, caret);
  } else {
    m_engine.SetSel(caret, caret);
  }
}

// The order matters: setText moves the cursor to the end, drops the selection and resets the
// modified flag, so the flag and the selection are restored after it. It also clears QLineEdit's
// own undo history, which is why undo is served by the engine.
void CRecordFieldFormat::PushState() {
  const QString shown = platform::ui::FromAnsi(m_engine.DisplayText());
  if (shown != text()) {
    // setText emits textChanged before it returns; without the flag OnTextChanged would load the
    // engine's own display back into it as a new value.
    m_bPushing = true;
    setText(shown);
    m_bPushing = false;
  }
  setModified(m_engine.Modified());
  const int anchor = m_engine.Anchor();
  const int caret = m_engine.Caret();
  if (anchor == caret) {
    setCursorPosition(caret);
  } else {
    // A negative length selects backwards and keeps the caret on the left: anchor 5 and caret 2
    // give setSelection(5, -3).
    setSelection(anchor, caret - anchor);
  }
}

void CRecordFieldFormat::OnTextChanged(const QString& shown) {
  // Text set from outside (a plain setText) is taken as a stored value, so the
  // display keeps the mask's layout.
  if (m_bPushing || !m_bAttached || m_engine.Length() == 0) return;
  m_engine.LoadValue(platform::ui::ToAnsi(shown));
  PushState();
}

// Feeds the engine only. The caller pulls the state before the first character and pushes it after
// the last, so a run of characters appears in one step.
void CRecordFieldFormat::TypeCharacter(QChar ch) {
  const std::string ansi = platform::ui::ToAnsi(QString(ch));
  // A character outside the code page would arrive as "?"; refuse it instead.
  if (ansi.size() != 1 || (ansi[0] == '?' && ch != QLatin1Char('?'))) {
    Beep();
    return;
  }
  // The cast keeps bytes above 127 positive: 0xE9 goes in as 233 even where char is signed.
  m_engine.Char(static_cast<unsigned char>(ansi[0]));
}

void CRecordFieldFormat::keyPressEvent(QKeyEvent* event) {
  if (!m_bAttached) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  // Alt combinations belong to the dialog (mnemonics, menus), and Tab with
  // any modifier to the dialog and the sheet around it (the next field, the
  // next page): it is never typed.
  if ((modifiers & Qt::AltModifier) || event->key() == Qt::Key_Tab ||
      event->key() == Qt::Key_Backtab) {
    event->ignore();
    return;
  }
  // Tested before the Ctrl+letter branch, which would otherwise type Ctrl+A as control character
  // 1. Only the edit's selection changes here; the next PullState brings it to the engine.
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
    event->accept();
    return;
  }
  PullState();
  const bool shift = (modifiers & Qt::ShiftModifier) != 0;
  CMaskedText::Key key = CMaskedText::Key::Other;
  switch (event->key()) {
    case Qt::Key_Backspace:
      key = CMaskedText::Key::Backspace;
      break;
    case Qt::Key_Delete:
      key = CMaskedText::Key::Delete;
      break;
    case Qt::Key_Left:
      key = CMaskedText::Key::Left;
      break;
    case Qt::Key_Right:
      key = CMaskedText::Key::Right;
      break;
    case Qt::Key_Home:
      key = CMaskedText::Key::Home;
      break;
    case Qt::Key_End:
      key = CMaskedText::Key::End;
      break;
    case Qt::Key_Insert:
      key = CMaskedText::Key::Insert;
      break;
    default:
      break;
  }
  if (key != CMaskedText::Key::Other) {
    // A handled key's own character (Backspace's) is not typed.
    m_engine.KeyDown(key, shift);
    PushState();
    event->accept();
    return;
  }
  // The engine is told of the key before it gets the key's character; inputMethodEvent keeps the
  // same order.
  m_engine.KeyDown(key, shift, event->key());
  const int qtKey = event->key();
  if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter || qtKey == Qt::Key_Escape) {
    event->ignore();  // the dialog's default and cancel buttons
    return;
  }
  if ((modifiers & Qt::ControlModifier) && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
    // Ctrl+letter types the control character of the letter, as the
    // keyboard does elsewhere, whatever text the event carries.
    m_engine.Char(static_cast<unsigned char>(qtKey - Qt::Key_A + 1));
    PushState();
    event->accept();
    return;
  }
  const QString typed = event->text();
  // Keys without text, such as a function key or Shift alone, are left to the parent widget.
  if (typed.isEmpty()) {
    event->ignore();
    return;
  }
  for (const QChar ch : typed) TypeCharacter(ch);
  PushState();
  event->accept();
}

void CRecordFieldFormat::inputMethodEvent(QInputMethodEvent* event) {
  if (!m_bAttached) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  // Only committed text is typed; a composition in progress shows nothing.
  const QString committed = event->commitString();
  if (!committed.isEmpty() && !isReadOnly()) {
    PullState();
    for (const QChar ch : committed) {
      // No key press came with committed text, so one is reported for each character, as
      // keyPressEvent would have done.
      m_engine.KeyDown(CMaskedText::Key::Other, false);
      TypeCharacter(ch);
    }
    PushState();
  }
  event->accept();
}

void CRecordFieldFormat::focusInEvent(QFocusEvent* event) {
  // QLineEdit goes first because it may select the whole text when focus arrives by Tab; the
  // engine then starts from that selection and its result is what stays.
  QLineEdit::focusInEvent(event);
  if (!m_bAttached) return;
  PullState();
  m_engine.FocusIn();
  PushState();
}

// QLineEdit first puts the caret where the click fell, then the engine may move it. The x position
// is read after PushState, so that it belongs to the moved caret.
void CRecordFieldFormat::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  if (!m_bAttached || event->button() != Qt::LeftButton) return;
  PullState();
  if (m_engine.SnapCaretAfterClick()) {
    PushState();
    m_bCaretSnapped = true;
    m_nSnappedCaretX = cursorRect().center().x();
  }
}

void CRecordFieldFormat::mouseMoveEvent(QMouseEvent* event) {
  // No drag selection forms to the right of a snapped caret.
  if (m_bAttached && m_bCaretSnapped && event->position().x() >= m_nSnappedCaretX) return;
  QLineEdit::mouseMoveEvent(event);
}

void CRecordFieldFormat::mouseReleaseEvent(QMouseEvent* event) {
  // A snap lasts from one press to its release; left set, it would swallow later mouse moves.
  m_bCaretSnapped = false;
  QLineEdit::mouseReleaseEvent(event);
}

void CRecordFieldFormat::contextMenuEvent(QContextMenuEvent* event) {
  if (!m_bAttached) {
    QLineEdit::contextMenuEvent(event);
    return;
  }
  // The standard menu would edit the text behind the mask's back.
  PullState();
  const bool selection = m_engine.HasSelection();
  const bool writable = !isReadOnly();
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  QMenu menu(this);
  QAction* undo = menu.addAction(tr("&Undo"));
  undo->setEnabled(CanUndo());
  menu.addSeparator();
  QAction* cut = menu.addAction(tr("Cu&t"));
  cut->setEnabled(selection && writable);
  QAction* copy = menu.addAction(tr("&Copy"));
  copy->setEnabled(selection);
  QAction* paste = menu.addAction(tr("&Paste"));
  paste->setEnabled(writable && mime != nullptr && mime->hasText());
  QAction* remove = menu.addAction(tr("&Delete"));
  remove->setEnabled(selection && writable);
  menu.addSeparator();
  QAction* selectAllAction = menu.addAction(tr("Select &All"));
  // A menu closed without a choice returns null, which equals none of the actions. The methods
  // called below pull the state again themselves.
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == undo) {
    Undo();
  } else if (chosen == cut) {
    Cut();
  } else if (chosen == copy) {
    Copy();
  } else if (chosen == paste) {
    Paste();
  } else if (chosen == remove) {
    Clear();
  } else if (chosen == selectAllAction) {
    selectAll();
  }
  event->accept();
}

void CRecordFieldFormat::Beep() {
  QApplication::beep();
}

void CRecordFieldFormat::NextControl() {
  focusNextPrevChild(true);
}

void CRecordFieldFormat::PrevControl() {
  focusNextPrevChild(false);
}

std::optional<std::string> CRecordFieldFormat::ReadClipboard() {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  // No value means that the clipboard has no text, which differs from holding an empty one.
  if (mime == nullptr || !mime->hasText()) return std::nullopt;
  return platform::ui::ToAnsi(mime->text());
}

void CRecordFieldFormat::WriteClipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(platform::ui::FromAnsi(text));
}

bool DDX_FieldFormat(CRecordFieldFormat& control, int maskNumber) {
  // Only the first exchange sets the mask. Later calls return here, so a different maskNumber has
  // no effect until the control is detached.
  if (control.IsAttached()) return true;
  control.Attach();
  return maskNumber == 0 || control.SetMaskByIndex(maskNumber);
}

void DDX_FieldFormatText(bool saving, CRecordFieldFormat& control, std::string& value, bool trim) {
  if (!control.IsAttached()) return;
  if (saving) {
    control.GetText(value, trim);
  } else {
    control.LoadValue(value);
  }
}
