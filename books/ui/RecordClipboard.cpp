/*
 * Moves the selected records to and from the desktop clipboard as one block of bytes. Copy
 * collects the ids of the selection, reads their records under the store's shared lock, hands the
 * data to the clipboard and, for a cut, deletes the rows last. Paste fetches the bytes and passes
 * them to m_paste with a callback that empties the clipboard.
 */
#include "books/ui/RecordClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "books/BookFile.h"
#include "books/ClipboardRecordBlock.h"
#include "books/ui/BookFrameOperations.h"
#include "books/ui/CorvellaView.h"
#include "platform/MessageBox.h"
#include "platform/ui/WidgetText.h"
#include "resources/StringTable.h"

namespace {

// The wait cursor for the length of a copy.
class WaitCursor {
 public:
  // Qt stacks override cursors, so each set needs its restore; the destructor gives it on every
  // way out of Copy, the error returns included.
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// A string-table message with its one "%u" number, as an error box.
void ShowNumberedError(platform::WindowHandle owner, unsigned stringId, unsigned number) {
  char text[256];
  std::snprintf(text, sizeof text, std::string(StringText(stringId)).c_str(), number);
  platform::ShowMessageBox(owner, text, "", platform::MessageIcon::Error);
}

void UpdateRecordCount() {
  if (auto* frame = books::ui::GetBookFrameOperations()) frame->UpdateRecordCount();
}

}  // namespace

// m_paste keeps a callback holding the raw view pointer, so the view must outlive this object.
CRecordClipboard::CRecordClipboard(CCorvellaView* ownerView)
    : m_ownerView(ownerView), m_paste(ownerView, [ownerView] { ownerView->SetBookModified(); }) {}

CRecordClipboard::~CRecordClipboard() = default;

void CRecordClipboard::PutText(QMimeData* data, const books::RecordBuffer& buffer) {
  data->setText(platform::ui::FromAnsi(books::ClipboardRecordText(buffer)));
}

// The MIME type is tried first, the format name second. Null data gives the same empty result as
// data without either format, so Paste needs one test for both.
QByteArray CRecordClipboard::RecordsOf(const QMimeData* data) {
  if (data == nullptr) return {};
  if (data->hasFormat(kMimeType)) return data->data(kMimeType);
  if (data->hasFormat(kFormatName)) return data->data(kFormatName);
  return {};
}

int CRecordClipboard::Copy(int mode) {
  books::CBookFile* book = m_ownerView->BookFile();
  const std::size_t n = m_ownerView->Rows().SelectedCount();
  if (book == nullptr || n == 0) return 0;
  const WaitCursor wait;
  const platform::WindowHandle owner = m_ownerView->ViewHandle();
  QClipboard* clipboard = QGuiApplication::clipboard();
  books::RecordStore& store = book->Store();

  std::vector<books::RecordId> ids;
  try {
    m_ownerView->GetSelectedRecords(&ids, n);
  } catch (const std::bad_alloc&) {
    ShowNumberedError(owner, StringId::kErrorAllocatingHandleIndex, ENOMEM);
    return 0;
  }
  // ids.front() below needs at least one id, whatever the selected count said.
  if (ids.empty()) return 0;
  int placed = 0;
  auto data = std::make_unique<QMimeData>();
  try {
    // Held over the first record's text and the whole block, and released when the try block ends.
    // A cut deletes its rows after that; a deletion that locks the mutex exclusively would
    // otherwise wait for this same thread.
    std::shared_lock lock(store.Mutex());
    auto buffer = books::NewRecordBuffer();
    store.ReadRecord(ids.front(), buffer.get());
    PutText(data.get(), *buffer);
    const std::vector<std::uint8_t> block = books::BuildClipboardBlock(store, ids);
    // The block begins with its record count as a 32-bit integer; that count, not ids.size(), is
    // what Copy returns.
    placed = books::LoadI32(block.data());
    // One buffer for both names: QByteArray shares it.
    const QByteArray bytes(reinterpret_cast<const char*>(block.data()),
                           static_cast<qsizetype>(block.size()));
    data->setData(kMimeType, bytes);
    data->setData(kFormatName, bytes);
  } catch (const std::bad_alloc&) {
    // As far as it got: the text may be there without the records.
    clipboard->setMimeData(data.release());
    ShowNumberedError(owner, StringId::kAllocationError, ENOMEM);
    return 0;
  }
  // The clipboard takes ownership of the data, hence release().
  clipboard->setMimeData(data.release());

  // Rows are deleted only after their records were handed to the clipboard; the early returns
  // above leave them in place.
  if (mode == books::ui::kClipboardCut) m_ownerView->OnDeleteSelected();
  UpdateRecordCount();
  return placed;
}

bool CRecordClipboard::Paste() {
  books::CBookFile* book = m_ownerView->BookFile();
  if (book == nullptr) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QByteArray bytes = RecordsOf(clipboard->mimeData());
  if (bytes.isEmpty()) {
    platform::ShowMessageBox(m_ownerView->ViewHandle(), books::kErrorPastingRecords, "",
                             platform::MessageIcon::Error);
    return false;
  }
  std::vector<std::uint8_t> block(bytes.begin(), bytes.end());
  // The block leaves the clipboard only once every record has arrived: a
  // paste cut short by closing its book leaves the records to paste again
  // (after a cut, the only copy). What was put there meanwhile stays.
  return m_paste.Paste(*book, std::move(block), [bytes] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Compares the bytes, not who put them there: an identical block copied again meanwhile is
    // cleared too.
    if (RecordsOf(clipboard->mimeData()) == bytes) clipboard->clear();
  });
}

// Looks only at the formats on offer, not at the bytes, so an empty block still answers true here
// and is reported by Paste.
bool CRecordClipboard::CanPaste() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && (data->hasFormat(kMimeType) || data->hasFormat(kFormatName));
}
