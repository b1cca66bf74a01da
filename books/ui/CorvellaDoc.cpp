/*
 * Ties one book file to the windows that show it, from creation or opening through saving to
 * closing. The document owns the book file, while views and the book file refer to each other, so
 * closing follows a fixed order: workers stop, views let go, the book file is destroyed, the
 * linked items are deleted, and the base class closes last. Saving only starts here; its outcome
 * arrives later through a handler that can mark the book modified again. The free functions at the
 * end find open books through the main window.
 */
#include "books/ui/CorvellaDoc.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "books/RecordSearch.h"
#include "books/ui/CorvellaContainer.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/OleView.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/StandardCommands.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "resources/StringTable.h"

namespace {

// Opening, saving and the damaged-file check all build their paths here, so a relative and an
// absolute spelling of one file compare equal.
std::string FileSystemPath(const QString& path) {
  return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

// The string with its one "%s" replaced.
std::string WithText(std::string_view format, const std::string& text) {
  std::string out(format);
  if (const std::size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, text);
  return out;
}

constexpr std::string_view kSaveOverDamaged =
    "%s\ncould not be read whole: some of its records are not in the book.\n\n"
    "Save over it anyway and lose them? Choose No to save the book under another name.";

}  // namespace

CCorvellaDoc::CCorvellaDoc() {
  Commands().OnUpdate(platform::ui::kIdFileSave,
                      [this](platform::ui::CommandState& state) { state.enabled = IsModified(); });
}

CCorvellaDoc::~CCorvellaDoc() {
  // Normally gone already: the close stops the book's workers first.
  if (m_bookFile) {
    m_bookFile->StopWorkers();
    ForgetAllViews();
  }
  m_bookFile.reset();
}

// Undoes the link from both sides, the book file's first and then the view's. Null is accepted
// because OnRemoveView passes on a cast that fails for linked-files views.
void CCorvellaDoc::ForgetView(CCorvellaView* view) {
  if (view == nullptr) return;
  if (m_bookFile) m_bookFile->DetachWindow(view);
  view->DetachBook();
}

void CCorvellaDoc::ForgetAllViews() {
  for (platform::ui::View* view : Views()) {
    if (auto* bookView = dynamic_cast<CCorvellaView*>(view)) ForgetView(bookView);
  }
}

void CCorvellaDoc::OnRemoveView(platform::ui::View* view) {
  // Only a whole book view casts: one being destroyed has let go already.
  ForgetView(dynamic_cast<CCorvellaView*>(view));
}

// Without a book file there is no save to wait for, which counts as success.
bool CCorvellaDoc::AwaitSave() {
  return !m_bookFile || m_bookFile->AwaitSaveOutcome();
}

// Looks at the first view only; the result is null when that is another kind of view or one whose
// open failed.
CCorvellaView* CCorvellaDoc::GetBookView() const {
  auto* view = dynamic_cast<CCorvellaView*>(FirstView());
  return view != nullptr && !view->OpenFailed() ? view : nullptr;
}

// Replaces any book file the document already had. The handler may capture this because the
// document owns the book file that holds it.
void CCorvellaDoc::MakeBookFile(std::string path) {
  m_bookFile = std::make_unique<books::CBookFile>(std::move(path));
  // A save that failed leaves the book modified again; edits made while it
  // ran have set the flag themselves.
  m_bookFile->SetSaveFinishedHandler([this](bool saved) {
    if (!saved) SetModified(true);
  });
}

bool CCorvellaDoc::OnNewDocument() {
  if (!Document::OnNewDocument()) return false;
  MakeBookFile({});
  m_bookFile->SetNewBook(true);
  return true;
}

bool CCorvellaDoc::OnOpenDocument(const QString& path) {
  const std::string file = FileSystemPath(path);
  // Opened only to prove that the path names a readable regular file; the descriptor is closed
  // again and the book file gets the path. On failure the function returns before MakeBookFile, so
  // no book file is made for it.
  const int fd = platform::OpenRegularFile(file, O_RDONLY);
  if (fd < 0) {
    platform::ShowMessageBox(
        platform::ui::kMainWindowHandle,
        WithText(StringText(StringId::kFileNotFound), platform::ui::ToAnsi(path)), "",
        platform::MessageIcon::Error);
    return false;
  }
  ::close(fd);
  SetModified(false);
  MakeBookFile(file);
  return true;
}

// True means that the save has started, not that the file is written. The modified flag is cleared
// at that point so that edits made during the save can set it again; a failed save sets it through
// the handler from MakeBookFile.
bool CCorvellaDoc::OnSaveDocument(const QString& path) {
  if (!m_bookFile) return false;
  m_bookFile->SetPath(FileSystemPath(path));
  if (m_bookFile->Save() != books::SaveStart::Started) return false;
  SetModified(false);
  return true;
}

// Asks only when the book was loaded incompletely and the target is the very file it came from. A
// damaged book opened from a.dat and saved as b.dat gets Write without a question, since the
// original stays untouched.
CCorvellaDoc::SaveTarget CCorvellaDoc::ConfirmSaveTarget(const QString& target) {
  if (!m_bookFile || !m_bookFile->LoadIncomplete() ||
      FileSystemPath(target) != m_bookFile->OpenedPath())
    return SaveTarget::Write;
  platform::MessageBoxRequest box;
  box.owner = platform::ui::kMainWindowHandle;
  box.text = WithText(kSaveOverDamaged, platform::ui::ToAnsi(target));
  box.caption = platform::kApplicationTitle;
  box.icon = platform::MessageIcon::Warning;
  box.buttons = platform::MessageButtons::YesNoCancel;
  box.defaultButton = 1;  // No: another name keeps the damaged file
  switch (platform::ShowMessageBox(box)) {
    case platform::IDYES:
      // Once the user accepts the loss, the mark is cleared so that later saves to this file do
      // not ask again.
      m_bookFile->ClearLoadIncomplete();
      return SaveTarget::Write;
    case platform::IDNO:
      return SaveTarget::OtherName;
    default:
      return SaveTarget::Cancel;
  }
}

// A second call while the document is closing returns at once, so the teardown runs only once.
void CCorvellaDoc::OnCloseDocument() {
  if (IsClosing()) return;
  if (m_bookFile) {
    // Workers only post to the user-interface thread, so joining them here
    // cannot wait on this thread; what they posted finds the book gone.
    m_bookFile->StopWorkers();
    // Has to come after the workers have stopped and before the views are detached, while the view
    // still has its book.
    if (CCorvellaView* view = GetBookView()) view->ProgressRedraw();
    ForgetAllViews();
    m_bookFile.reset();
  }
  // The linked-files windows go with the book; their items before them.
  qDeleteAll(Items());
  Document::OnCloseDocument();
}

// Items register themselves by taking the document as their QObject parent, so no separate list
// needs upkeep and a deleted item drops out by itself. The returned list is a copy, which lets
// OnCloseDocument delete the items while walking it.
QList<CCorvellaContainer*> CCorvellaDoc::Items() const {
  return findChildren<CCorvellaContainer*>(Qt::FindDirectChildrenOnly);
}

// Shows an item in a linked-files window and returns that window, or null when none could be had.
// The item must be a child of this document, since its lifetime follows the book's; an item of
// another book is refused.
COleView* CCorvellaDoc::OpenLinkView(CCorvellaContainer* item) {
  if (item == nullptr || item->parent() != this || IsClosing() || Manager() == nullptr)
    return nullptr;
  // An empty linked-files window (Edit > Link) takes the file; only without
  // one is a new window opened, so that no window is left hidden and empty.
  COleView* target = nullptr;
  for (platform::ui::View* view : Views()) {
    auto* linkView = dynamic_cast<COleView*>(view);
    if (linkView != nullptr && linkView->Item() == nullptr) {
      target = linkView;
      break;
    }
  }
  if (target == nullptr) {
    platform::ui::DocTemplate* links = nullptr;
    // The search goes by resource id and runs to the end, so the last matching template wins.
    for (platform::ui::DocTemplate* candidate : Manager()->Templates()) {
      if (candidate->ResourceId() == static_cast<int>(StringId::kOleLinksDocument))
        links = candidate;
    }
    platform::ui::ChildFrame* frame = links != nullptr ? links->CreateNewFrame(this) : nullptr;
    if (frame == nullptr) return nullptr;
    links->InitialUpdateFrame(frame, this, false);
    target = dynamic_cast<COleView*>(frame->ActiveView());
    if (target == nullptr) return nullptr;
  }
  // The item is set before the frame is brought forward, so the window comes up with its content.
  target->SetItem(item);
  if (platform::ui::ChildFrame* shown = target->Frame()) {
    // The main frame activates the child among its other windows; without one the frame is simply
    // shown.
    if (auto* main = qobject_cast<platform::ui::MainFrame*>(platform::ui::MainWindow()))
      main->ActivateChild(shown);
    else
      shown->show();
  }
  return target;
}

// With no book file the result is 0 and images is left as it was.
int CCorvellaDoc::SearchRecords(std::string_view text,
                                const std::array<std::uint32_t, books::kFieldCount>& fieldFlags,
                                std::vector<std::uint8_t>* images) const {
  if (!m_bookFile) return 0;
  return books::SearchRecords(m_bookFile->Store(), text, fieldFlags, images);
}

// The active window may also be a linked-files window: its document is still the book, and the
// failed-open test below applies only when the active view is a book view.
CCorvellaDoc* GetActiveBook() {
  auto* frame = qobject_cast<platform::ui::MainFrame*>(platform::ui::MainWindow());
  if (frame == nullptr) return nullptr;
  auto* book = dynamic_cast<CCorvellaDoc*>(frame->ActiveDocument());
  if (book == nullptr || book->IsClosing()) return nullptr;
  // A book whose file failed to open has no view that shows it.
  if (auto* view = dynamic_cast<CCorvellaView*>(frame->ActiveView()); view && view->OpenFailed())
    return nullptr;
  return book;
}

// Adds to the list without clearing it and returns how many were added, not the list's size. Each
// book goes to the front, so books A, B, C put into an empty list come out as C, B, A with a
// result of 3. Unlike GetActiveBook, this does not leave out books that are closing or failed to
// open.
int GetOpenBooks(std::list<CCorvellaDoc*>& list) {
  auto* frame = qobject_cast<platform::ui::MainFrame*>(platform::ui::MainWindow());
  if (frame == nullptr || frame->Documents() == nullptr) return 0;
  int added = 0;
  for (platform::ui::Document* document : frame->Documents()->Documents()) {
    if (auto* book = dynamic_cast<CCorvellaDoc*>(document)) {
      list.push_front(book);
      ++added;
    }
  }
  return added;
}
