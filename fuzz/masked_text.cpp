// Drives the masked edit with random keys, characters, clicks, clipboard texts
// and stored values, and checks after every step that the display keeps the
// mask's layout: its length, the literals in place, and only characters that
// each editable position accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "editor/InputMask.h"
#include "editor/MaskedText.h"

namespace {

// An in-memory clipboard: text the edit writes is what it reads back, and it holds nothing until a
// first text is set.
class Host : public editor::CMaskedText::Host {
 public:
  std::optional<std::string> ReadClipboard() override { return clipboard; }
  void WriteClipboard(const std::string& text) override { clipboard = text; }
  std::optional<std::string> clipboard;
};

// Aborts unless each position holds its mask literal or, where editable, the prompt or an accepted
// character.
void CheckLayout(const editor::CMaskedText& m, const std::string& display) {
  if (display.size() != m.Mask().size()) std::abort();
  for (std::size_t i = 0; i < display.size(); ++i) {
    const char maskByte = m.Mask()[i];
    if (editor::CMaskedText::IsLiteral(maskByte)) {
      if (display[i] != maskByte) std::abort();
    } else if (display[i] != editor::CMaskedText::kPrompt) {
      char c = display[i];
      // The second test also fails a character that IsValidChar would alter instead of accepting
      // as it stands.
      if (!m.IsValidChar(static_cast<int>(i), c) || c != display[i]) std::abort();
    }
  }
}

void Check(const editor::CMaskedText& m) {
  CheckLayout(m, m.DisplayText());
  // A kept undo text must fit the current mask, even after a mask change.
  if (!m.UndoText().empty()) CheckLayout(m, m.UndoText());
  // Length() itself is allowed, as the place after the last character.
  if (m.Anchor() < 0 || m.Anchor() > m.Length() || m.Caret() < 0 || m.Caret() > m.Length()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The setup below takes two bytes, one for the mask and one for the insert mode.
  if (size < 2) return 0;
  Host host;
  editor::CMaskedText m(&host);
  std::size_t at = 0;
  // Past the end of the input this gives 0, so a step cut short still runs.
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  // A run of following bytes as a text.
  auto text = [&]() {
    // At most 79 bytes, fewer when the input ends first.
    const std::size_t length = next() % 80;
    std::string out;
    while (out.size() < length && at < size) out += static_cast<char>(next());
    return out;
  };

  // The index runs from 1 to kLastInputMask, never 0.
  m.SetMaskByIndex(1 + next() % editor::kLastInputMask);
  m.SetInsertMode(next() & 1);
  m.SetInsertKeyToggles(true);
  while (at < size) {
    const std::uint8_t op = next();
    // The low four bits pick the step, which leaves 0x10 and 0x20 free as flags: 0x38 is case 8
    // with both set.
    switch (op % 16) {
      case 0:
        m.Char(next());
        break;
      case 1:
        m.KeyDown(static_cast<editor::CMaskedText::Key>(next() % 8), (op & 0x10) != 0, op);
        break;
      case 2:
        m.SetSel(next() % 72, next() % 72);
        break;
      case 3:
        host.clipboard = text();
        m.Paste();
        break;
      case 4:
        m.Copy();
        break;
      case 5:
        m.Cut();
        break;
      case 6:
        m.Undo();
        break;
      case 7:
        m.LoadValue(text());
        break;
      case 8:
        // Positions run from -2 to 69, so places outside the text are tried too.
        m.SetText(text(), static_cast<int>(next() % 72) - 2, (op & 0x10) != 0, (op & 0x20) != 0);
        break;
      case 9:
        m.SetSel(next() % 72, next() % 72);
        m.SnapCaretAfterClick();
        break;
      case 10:
        m.ClearRange(static_cast<int>(next() % 72) - 2, static_cast<int>(next() % 72) - 2);
        break;
      case 11:
        m.DeleteRange(static_cast<int>(next() % 72) - 2, static_cast<int>(next() % 72) - 2,
                      (op & 0x10) != 0);
        break;
      case 12: {
        // InsertChar trusts its caller to have checked the character.
        const int pos = static_cast<int>(next() % 72) - 2;
        char c = static_cast<char>(next());
        if (m.IsValidChar(pos, c)) m.InsertChar(pos, c, true);
        break;
      }
      case 13:
        // Without the 0x10 bit this step leaves the mask alone.
        if (op & 0x10) m.SetMaskByIndex(1 + next() % editor::kLastInputMask);
        break;
      case 14:
        m.FocusIn();
        break;
      // Reached only when op % 16 is 15.
      default:
        m.Clear();
        break;
    }
    // Checking after each step makes a broken layout abort at the step that caused it.
    Check(m);
  }
  return 0;
}
