#pragma once
// Copies, cuts and pastes records between books through the desktop's
// clipboard. A copy puts two formats there: the plain text of the first
// selected record and the "Cardroll" block of every selected record. The
// block travels under the MIME type "application/x-corvella-cardroll" and,
// the same bytes, under the registered format's own name "Cardroll": X11 and
// Wayland carry formats by these names, so another running copy of the
// program finds them too.
//
// User-interface thread only. The paste worker gets its own copy of the
// block; it never touches the clipboard.

#include <QByteArray>
#include <string>
#include <vector>

#include "books/RecordPaste.h"
#include "books/StoredRecord.h"
#include "books/ui/BookViewHooks.h"

class CCorvellaView;
class QMimeData;

class CRecordClipboard : public books::ui::BookClipboard {
 public:
  static constexpr const char* kFormatName = "Cardroll";
  static constexpr const char* kMimeType = "application/x-corvella-cardroll";

  // The view that owns this object and whose book it copies from and pastes
  // into.
  explicit CRecordClipboard(CCorvellaView* ownerView);
  ~CRecordClipboard() override;

  // Mode 1 (kClipboardCut) cuts, 2 (kClipboardCopy) copies the selected rows.
  // The number of records placed on the clipboard; 0 when nothing was placed.
  int Copy(int mode) override;
  // Starts pasting the clipboard's block into the book: true when started.
  // Once the paste has finished the clipboard is emptied (a block is pasted
  // once); a paste stopped part way leaves it. No block, or a bad one, is
  // reported and pastes nothing.
  bool Paste() override;
  // Whether the clipboard holds a "Cardroll" block.
  bool CanPaste() override;

  // Sets the plain text of one record in data being put on the clipboard.
  static void PutText(QMimeData* data, const books::RecordBuffer& buffer);
  // The "Cardroll" bytes of clipboard data; empty when it has none.
  static QByteArray RecordsOf(const QMimeData* data);

 private:
  CCorvellaView* m_ownerView;
  books::RecordPaste m_paste;
};
