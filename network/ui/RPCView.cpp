/*
 * Starts and stops the process's single server thread and answers its requests against the open
 * books and the server document. Start makes a link that carries the thread's requests over to the
 * view's thread, where the ServerRequests methods run; Stop, or destroying the served view,
 * detaches that link before joining the thread. ListFiles records a list of books for each client,
 * and later requests find their book by position in it. The view itself shows a bounded list of
 * activity lines in a font kept in the document.
 */
#include "network/ui/RPCView.h"

#include <QFontInfo>
#include <QListWidget>
#include <QResizeEvent>
#include <algorithm>
#include <list>
#include <mutex>
#include <shared_mutex>

#include "books/BookFile.h"
#include "books/ui/CorvellaDoc.h"
#include "network/ServerViewLink.h"
#include "network/ui/RPCDoc.h"
#include "network/ui/RPCUsersDlg.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ScreenPlacement.h"
#include "platform/ui/WidgetText.h"
#include "qxserver/QXServerThread.h"
#include "qxserver/StoreSearchResults.h"
#include "resources/HelpContexts.h"

namespace {

// The process's one server thread, the view it serves and their link.
struct ServerThreadSlot {
  // Set from Start until the thread has been joined; whether it is null is what tells if the
  // server runs.
  std::unique_ptr<qxserver::QXServerThread> thread;
  std::shared_ptr<network::ServerViewLink> link;
  // Tells which view's destruction has to stop the thread.
  CRPCView* view = nullptr;
};

ServerThreadSlot& Slot() {
  static ServerThreadSlot slot;
  return slot;
}

// The book commands, which a server view has nothing to do with.
constexpr int kBookCommands[] = {32772, 57634, 57635, 32774, 32778, 57637, 32776, 32805};

// Each limit is one less than the fixed text area on the wire (180 and 20 bytes), which leaves
// room for the terminating zero.
constexpr std::size_t kTitleMax = 179;
constexpr std::size_t kFieldNameMax = 19;

}  // namespace

CRPCView::CRPCView() : activity_(new QListWidget(this)) {
  activity_->setObjectName(QStringLiteral("list%1").arg(kIdActivityList));
  activity_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  activity_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  activity_->setUniformItemSizes(true);
  activity_->setGeometry(0, 0, 1, 1);
  setFocusProxy(activity_);
  platform::ui::SetHelpContext(this, HelpContext::kServerView);
  AddCommands();
}

// Queued requests run against this object, so the thread has to be gone before the members are
// destroyed.
CRPCView::~CRPCView() {
  StopServerThread();
}

CRPCDoc* CRPCView::GetDocument() const {
  return dynamic_cast<CRPCDoc*>(View::GetDocument());
}

// Start and Stop follow the state of the whole process, not of this view: while one server view is
// listening, Start is disabled in every other one too.
void CRPCView::AddCommands() {
  using platform::ui::CommandState;
  platform::ui::CommandMap& map = Commands();
  for (int id : kBookCommands) map.OnUpdate(id, [](CommandState& state) { state.enabled = false; });
  map.OnUpdate(kIdExit, [](CommandState& state) { state.enabled = false; });
  map.On(
      kIdStart, [this] { OnStartListening(); },
      [](CommandState& state) { state.enabled = !ServerThreadRuns(); });
  map.On(
      kIdStop, [this] { OnStopListening(); },
      [](CommandState& state) { state.enabled = ServerThreadRuns(); });
  map.On(
      kIdFont, [this] { OnFont(); }, [](CommandState& state) { state.enabled = true; });
  map.On(
      kIdViewAccounts, [this] { OnViewAccounts(); },
      [](CommandState& state) { state.enabled = true; });
}

void CRPCView::resizeEvent(QResizeEvent* event) {
  View::resizeEvent(event);
  activity_->setGeometry(0, 0, width(), height());
}

// Maps the stored font description, whose fields follow the Windows LOGFONT, to a QFont. The high
// four bits of pitchAndFamily give the family: 0x10 is roman, 0x30 is modern, and the rest is
// treated as sans serif.
QFont CRPCView::MakeFont(const LogFont& lf) {
  QFont font;
  if (!lf.face.empty()) font.setFamily(platform::ui::FromAnsi(lf.face));
  switch (lf.pitchAndFamily & 0xF0) {
    case 0x10:
      font.setStyleHint(QFont::Serif);
      break;
    case 0x30:
      font.setStyleHint(QFont::Monospace);
      break;
    default:
      font.setStyleHint(QFont::SansSerif);
      break;
  }
  // The sign of the height is ignored and the size kept within 1 to 400, since Qt refuses a pixel
  // size of zero or less: -11 gives 11 pixels and 0 gives 1.
  font.setPixelSize(std::clamp(lf.height < 0 ? -lf.height : lf.height, 1, 400));
  // A weight of 0 means "don't care" in a LOGFONT and becomes the normal 400.
  font.setWeight(
      static_cast<QFont::Weight>(std::clamp(lf.weight == 0 ? 400 : lf.weight, 100, 900)));
  return font;
}

// The reverse of MakeFont. Size and pitch come from QFontInfo, which describes the font actually
// used; QFont::pixelSize() is -1 for a font that was set in points.
CRPCView::LogFont CRPCView::FromFont(const QFont& font) {
  LogFont lf;
  const QFontInfo info(font);
  lf.height = -std::max(1, info.pixelSize());
  lf.weight = font.weight();
  int family = 0x20;
  if (info.styleHint() == QFont::Serif) family = 0x10;
  // Fixed pitch wins over serif. The low bits are 1 for fixed and 2 for variable pitch, so a plain
  // sans serif gives 0x22, a serif 0x12 and any fixed font 0x31.
  if (info.fixedPitch()) family = 0x30;
  lf.pitchAndFamily = (info.fixedPitch() ? 1 : 2) | family;
  lf.face = platform::ui::ToAnsi(font.family()).substr(0, network::kFaceNameMax);
  return lf;
}

void CRPCView::SetDisplayFont(const LogFont& font) {
  logFont_ = font;
  displayFont_ = MakeFont(font);
  activity_->setFont(displayFont_);
}

// Applies what the document holds. An empty rectangle means no placement was saved, and the frame
// then stays where it is.
void CRPCView::OnInitialUpdate() {
  if (CRPCDoc* doc = GetDocument()) {
    const network::ServerData& data = doc->Data();
    SetDisplayFont(LogFont{data.height, data.weight, data.pitchAndFamily, data.faceName});
    const platform::Rect& r = data.frameRect;
    platform::ui::ChildFrame* frame = Frame();
    if (!r.IsEmpty() && frame != nullptr) platform::ui::PlaceChildFrame(*frame, r);
  }
}

bool CRPCView::ServerThreadRuns() {
  return Slot().thread != nullptr;
}

// Null while no server runs.
std::shared_ptr<network::ServerViewLink> CRPCView::ServerLinkForTesting() {
  return Slot().link;
}

void CRPCView::OnStartListening() {
  ServerThreadSlot& slot = Slot();
  if (slot.thread) return;
  // Turns null when the view is destroyed, so a call posted after that is dropped instead of
  // reaching a dead queue.
  QPointer<CRPCView> self(this);
  slot.link = network::ServerViewLink::Make(
      [self, queue = &calls_](std::function<void()> call) {
        // The queue lives as long as the view; the link is detached before.
        if (self) queue->Post(std::move(call));
      },
      this, [this](const std::string& line) { AddActivityLine(platform::ui::FromAnsi(line)); });
  slot.view = this;
  slot.thread = std::make_unique<qxserver::QXServerThread>(slot.link);
}

void CRPCView::OnStopListening() {
  ServerThreadSlot& slot = Slot();
  if (!slot.thread) return;
  // The thread may be waiting for this thread: it is let go first, then
  // joined, so that its endpoints are free for the next Start.
  slot.link->Detach();
  slot.thread->PostQuit();
  slot.thread->Join();
  slot.thread.reset();
  slot.link.reset();
  slot.view = nullptr;
  // Drops results that were stored but not collected, so that none is left over for the next
  // server.
  qxserver::ClearSearchResults();
  openBooks_.clear();
}

void CRPCView::StopServerThread() {
  ServerThreadSlot& slot = Slot();
  // Another view may own the running server; destroying this one must not stop it.
  if (!slot.thread || slot.view != this) return;
  slot.link->Detach();
  slot.thread->PostShutdown();
  slot.thread->Join();
  slot.thread.reset();
  slot.link.reset();
  slot.view = nullptr;
  qxserver::ClearSearchResults();
}

void CRPCView::OnFont() {
  QFont font = displayFont_;
  if (!platform::ui::ChooseFont(this, font)) return;
  // The chosen font goes through the stored form before it is shown, so the list looks now as it
  // will when the document is opened again.
  const LogFont chosen = FromFont(font);
  if (CRPCDoc* doc = GetDocument()) {
    network::ServerData& data = doc->Data();
    data.height = chosen.height;
    data.weight = chosen.weight;
    data.pitchAndFamily = chosen.pitchAndFamily;
    data.SetFaceName(chosen.face);
    doc->SetModified(true);
  }
  SetDisplayFont(chosen);
  activity_->viewport()->update();
}

void CRPCView::OnViewAccounts() {
  CRPCDoc* doc = GetDocument();
  if (doc == nullptr) return;
  CRPCUsersDlg dialog(doc->Data(), this);
  dialog.exec();
}

// Appends first and trims from the top afterwards, so the newest lines stay. takeItem hands the
// item over to the caller, hence the delete. activityLinesAdded_ also counts lines that have since
// been trimmed.
void CRPCView::AddActivityLine(const QString& line) {
  activity_->addItem(line);
  ++activityLinesAdded_;
  while (activity_->count() > kMaxActivityLines) delete activity_->takeItem(0);
  activity_->scrollToBottom();
}

int CRPCView::ListFiles(std::int32_t clientNumber) {
  std::list<CCorvellaDoc*> books;
  ::GetOpenBooks(books);
  // Guarded pointers keep the positions stable: if the second of three books closes, its entry
  // turns null and file number 2 still means the third. Only another ListFiles by the same client
  // renumbers them.
  std::vector<QPointer<CCorvellaDoc>>& list = openBooks_[clientNumber];
  list.assign(books.begin(), books.end());
  return static_cast<int>(list.size());
}

// Null for a client without a list, a number outside it, or a book that is gone, closing or
// without its file. The requests that name a book go through here, so a stale number fails rather
// than reaching a closed book.
CCorvellaDoc* CRPCView::BookAt(std::int32_t clientNumber, std::int32_t fileNumber) const {
  const auto found = openBooks_.find(clientNumber);
  if (found == openBooks_.end()) return nullptr;
  const std::vector<QPointer<CCorvellaDoc>>& list = found->second;
  if (fileNumber < 0 || static_cast<std::size_t>(fileNumber) >= list.size()) return nullptr;
  CCorvellaDoc* book = list[static_cast<std::size_t>(fileNumber)];
  if (book == nullptr || book->IsClosing() || book->BookFile() == nullptr) return nullptr;
  return book;
}

bool CRPCView::GetFileInfo(std::int32_t clientNumber, std::int32_t fileNumber,
                           network::ServerBookInfo& info) {
  CCorvellaDoc* book = BookAt(clientNumber, fileNumber);
  if (book == nullptr) return false;
  info.title = platform::ui::ToAnsi(book->Title()).substr(0, kTitleMax);
  const books::RecordStore& store = book->BookFile()->Store();
  // Shared, so other readers of the store can go on while the count is taken.
  std::shared_lock lock(store.Mutex());
  info.recordCount = static_cast<std::int32_t>(store.RecordCount());
  return true;
}

bool CRPCView::GetFileFields(std::int32_t clientNumber, std::int32_t fileNumber,
                             network::ServerBookFields& fields) {
  CCorvellaDoc* book = BookAt(clientNumber, fileNumber);
  if (book == nullptr) return false;
  const books::BookFields& defs = book->BookFile()->Fields();
  for (int k = 0; k < network::kRequestFieldCount; ++k) {
    const books::FieldDef& def = defs.defs[static_cast<std::size_t>(k)];
    fields.flags[static_cast<std::size_t>(k)] = def.flags;
    // strnlen stops at the end of the array, so a name that fills it without a terminator is not
    // read past its end.
    fields.names[static_cast<std::size_t>(k)] =
        std::string(def.name, strnlen(def.name, sizeof def.name)).substr(0, kFieldNameMax);
  }
  return true;
}

bool CRPCView::SearchRecords(const network::ServerSearchQuery& query, std::int32_t& matches) {
  matches = 0;
  CCorvellaDoc* book = BookAt(query.clientNumber, query.fileNumber);
  if (book == nullptr) return false;
  // Any non-zero entry becomes 1, so a client's 5 or -1 selects the field just the same.
  std::array<std::uint32_t, books::kFieldCount> selected{};
  for (int k = 0; k < network::kRequestFieldCount && k < books::kFieldCount; ++k)
    selected[static_cast<std::size_t>(k)] = query.fields[static_cast<std::size_t>(k)] != 0;
  network::ServerSearchResult result;
  result.clientNumber = query.clientNumber;
  const int found = book->SearchRecords(query.text, selected, &result.stream);
  matches = found;
  // Stored before this returns: the server thread waits for the request to finish, so the stream
  // is in place by the time it sees the count. With no matches nothing is stored.
  if (found != 0) qxserver::StoreSearchResults(std::move(result));
  return true;
}

// Without a document the answer is -1, the same as for a user who is refused an account.
int CRPCView::RegisterClient(std::string_view user) {
  CRPCDoc* doc = GetDocument();
  return doc == nullptr ? -1 : doc->RegisterClient(user);
}

// Erasing a client that never listed any files does nothing.
void CRPCView::ForgetClient(std::int32_t clientNumber) {
  openBooks_.erase(clientNumber);
}

bool CRPCView::RecordsSent(int accountIndex, std::int32_t count) {
  CRPCDoc* doc = GetDocument();
  return doc != nullptr && doc->RecordsSent(accountIndex, count);
}
