#pragma once
// The places where the index view hands over to windows of other subsystems:
// the record clipboard, the dial sheet, the report designer's preview and the
// address verification. The application fills them as those subsystems are
// built; a command whose hook is empty stays disabled.

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "books/StoredRecord.h"
#include "postal/PostalQuery.h"

class CCorvellaView;

namespace books::ui {

// The record clipboard of one view.
class BookClipboard {
 public:
  virtual ~BookClipboard() = default;
  // Mode 1 cuts, 2 copies; the number of records placed on the clipboard.
  virtual int Copy(int mode) = 0;
  // Starts pasting into the active book; true when started.
  virtual bool Paste() = 0;
  virtual bool CanPaste() = 0;
};

inline constexpr int kClipboardCut = 1;
inline constexpr int kClipboardCopy = 2;

struct BookViewHooks {
  // Made with each view.
  std::function<std::unique_ptr<BookClipboard>(CCorvellaView*)> makeClipboard;
  // The dial sheet, modal, for a record.
  std::function<void(RecordId, CCorvellaView*)> dial;
  // The report designer's preview, modal.
  std::function<void(CCorvellaView*)> printPreview;
  // The fields-message dialog, modal: the role fields, -1 for each missing.
  std::function<void(const std::array<std::int32_t, postal::kRoleCount>&, QWidget*)>
      showFieldsMessage;
  // Matches the query's address against the application's postal database;
  // the result code.
  std::function<int(postal::PostalQuery&)> matchAddress;
  // The record verification dialog, modal, for an address that did not match.
  std::function<void(postal::PostalQuery&, CCorvellaView*)> verifyRecord;
};

void SetBookViewHooks(BookViewHooks hooks);
const BookViewHooks& GetBookViewHooks();

}  // namespace books::ui
