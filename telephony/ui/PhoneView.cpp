/*
 * Shows the call log as a table and runs the caller-ID monitor that feeds it. A number from the
 * monitor is looked up in the first open book; if it is to be logged, it becomes a document entry
 * and a top row, which keeps the entry's address so that deleting the row can find the call again.
 * The monitor is created on demand, and freed when it reports its end or the view is destroyed.
 * The port and the lookup options come from the document's settings.
 */
#include "telephony/ui/PhoneView.h"

#include <QHeaderView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <ctime>
#include <list>
#include <shared_mutex>

#include "books/BookFile.h"
#include "books/ui/BookFrameOperations.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/ScreenPlacement.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "telephony/CallerMatch.h"
#include "telephony/ComPortDevice.h"
#include "telephony/ui/CallerIDDebugDlg.h"
#include "telephony/ui/CallerIDDlg.h"

namespace telephony::ui {
namespace {

using platform::ui::FromAnsi;

// Local time with a two-digit year and a twelve-hour clock: in UTC and the C locale, 0 gives
// "70/01/01 12:00 AM", 17 characters, which fit the buffer.
std::string TimeText(std::uint32_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%y/%m/%d %I:%M %p", &local);
  return text;
}

// A book's title without its three-letter extension and its dot.
std::string BookName(const QString& title) {
  std::string name = platform::ui::ToAnsi(title);
  // Drops the last three characters, so "home.zq" becomes "home". A title of three characters or
  // fewer gives an empty name; without the test the unsigned subtraction would wrap around.
  name.resize(name.size() > 3 ? name.size() - 3 : 0);
  return name.substr(0, kMaxCallText);
}

}  // namespace

CPhoneView::CPhoneView(QWidget* parent)
    : platform::ui::View(parent), m_opener(DeviceSerialPortOpener()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("calls"));
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::MultiSelection);
  m_list->setHeaderLabels({QStringLiteral("Phone Number"), QStringLiteral("Name"),
                           QStringLiteral("Time"), QStringLiteral("Status"),
                           QStringLiteral("Book")});
  const int widths[] = {100, 150, 120, 70, 100};
  for (int c = 0; c < 5; ++c) m_list->header()->resizeSection(c, widths[c]);
  layout->addWidget(m_list);

  Commands().On(kIdOptions, [this] { OnOptions(); });
  Commands().On(kIdCallerId, [this] { OnCallerID(); });
  Commands().On(kIdDebugWindow, [this] { OnDebugWindow(); });
  Commands().On(
      kIdDelete, [this] { OnDelete(); },
      [this](platform::ui::CommandState& state) {
        state.enabled = !m_list->selectedItems().isEmpty();
      });
}

CPhoneView::~CPhoneView() {
  // The monitor's threads stop before anything they post could find the
  // view gone; what is already posted finds no sink.
  if (m_monitor) {
    m_monitor->Detach();
    m_monitor->Stop();
    m_monitor->Join();
    m_monitor.reset();
  }
  // Deleted while the view's own members still exist, not later as child widgets by the QWidget
  // destructor. Deleting a null pointer does nothing.
  delete m_debug.data();
  delete m_options.data();
}

CCallerIDDebugDlg* CPhoneView::DebugWindow() const {
  return m_debug.data();
}

CCallerIDDlg* CPhoneView::OptionsDialog() const {
  return m_options.data();
}

CPhoneDoc* CPhoneView::GetDocument() const {
  return qobject_cast<CPhoneDoc*>(View::GetDocument());
}

void CPhoneView::OnInitialUpdate() {
  CPhoneDoc* doc = GetDocument();
  if (doc == nullptr) return;
  const platform::Rect& r = doc->Settings().frameRect;
  if (platform::ui::ChildFrame* frame = Frame(); frame != nullptr && !r.IsEmpty())
    platform::ui::PlaceChildFrame(*frame, r);
  m_list->clear();
  // Calls come newest first, so appending keeps that order; inserting at the top would reverse it.
  for (const CallEntry& call : doc->Calls()) InsertCallRow(call, false);
  if (doc->Settings().debugWindowOpen != 0) {
    doc->Settings().debugWindowOpen = 0;
    OnDebugWindow();
  }
}

void CPhoneView::InsertCallRow(const CallEntry& call, bool atTop) {
  auto* row = new QTreeWidgetItem({FromAnsi(call.number), FromAnsi(call.name),
                                   FromAnsi(TimeText(call.time)),
                                   FromAnsi(CallStatusText(call.status)), FromAnsi(call.book)});
  // The address of the list element is the row's key, which OnDelete hands back to RemoveCall. So
  // call must be the document's own entry, not a copy.
  row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&call)));
  if (atTop)
    m_list->insertTopLevelItem(0, row);
  else
    m_list->addTopLevelItem(row);
}

void CPhoneView::LogCall(const std::string& number, const std::string& name, int status,
                         const std::string& book) {
  CPhoneDoc* doc = GetDocument();
  if (doc == nullptr) return;
  InsertCallRow(*doc->AddCall(number, name, book, status), true);
}

void CPhoneView::OnCallerID() {
  // Stopping does not free the monitor: it stays set, and MonitorRunning true, until MonitorEnded
  // joins and frees it. Another press in the meantime calls Stop again and starts no second
  // monitor.
  if (m_monitor) {
    m_monitor->Stop();
    return;
  }
  CPhoneDoc* doc = GetDocument();
  const int port = doc != nullptr ? doc->Settings().portIndex : 0;
  m_portName = ComPortName(port);
  m_monitor = std::make_unique<CallerIdMonitor>(m_portName, this, m_opener);
  m_monitor->Start();
  if (m_options) m_options->ShowMonitorState();
}

void CPhoneView::MonitorEnded() {
  if (m_monitor) {
    // Joined before it is freed, so the object does not go while its threads may still use it.
    m_monitor->Join();
    m_monitor.reset();
  }
  if (m_options) m_options->ShowMonitorState();
}

void CPhoneView::SuspendListening() {
  if (m_monitor) m_monitor->SuspendListening();
  DebugLine("Listening for CID suspended.");
}

void CPhoneView::OnDebugWindow() {
  CPhoneDoc* doc = GetDocument();
  if (doc == nullptr) return;
  // m_debug is a QPointer, so it turns null by itself, both after this delete and after the close
  // box; the next call then opens a new window.
  if (m_debug) {
    delete m_debug.data();
    doc->Settings().debugWindowOpen = 0;
    return;
  }
  m_debug = new CCallerIDDebugDlg(*doc, this);
  // Closed by its own close box, it is gone for the log too.
  connect(m_debug, &QDialog::finished, this, [doc] { doc->Settings().debugWindowOpen = 0; });
  m_debug->setAttribute(Qt::WA_DeleteOnClose);
  m_debug->show();
  doc->Settings().debugWindowOpen = 1;
}

void CPhoneView::OnOptions() {
  if (m_options) {
    m_options->raise();
    return;
  }
  m_options = new CCallerIDDlg(*this, this);
  m_options->show();
}

void CPhoneView::OnDelete() {
  CPhoneDoc* doc = GetDocument();
  if (doc == nullptr) return;
  // selectedItems returns its list by value, so deleting rows inside the loop does not disturb it.
  // The key is read before its row goes.
  for (QTreeWidgetItem* row : m_list->selectedItems()) {
    doc->RemoveCall(
        reinterpret_cast<CPhoneDoc::Position>(row->data(0, Qt::UserRole).value<quintptr>()));
    delete row;
  }
}

void CPhoneView::DebugLine(const std::string& text) {
  if (!m_debug) return;
  m_debug->AddLine(FromAnsi(text.substr(0, kMaxDebugLine)));
}

void CPhoneView::CallerNumber(const std::string& number) {
  std::string name;
  std::string book;
  if (MatchCallerInBooks(number, &name, &book)) LogCall(number, name, 1, book);
}

// A match is logged. An unmatched number is logged only when exactly one book is open and
// buildUnmatched is set, and then with an empty name: with two books open the result is false and
// no record window is asked for. A match with popupMatched at 0 returns before the window part.
bool CPhoneView::MatchCallerInBooks(const std::string& number, std::string* name,
                                    std::string* book) {
  std::list<CCorvellaDoc*> books;
  const int open = GetOpenBooks(books);
  if (open == 0) return false;
  CCorvellaDoc* first = books.front();
  CCorvellaView* view = first->GetBookView();
  CPhoneDoc* doc = GetDocument();
  if (view == nullptr || first->BookFile() == nullptr || doc == nullptr) return false;
  CallerMatch match;
  {
    const books::RecordStore& store = first->BookFile()->Store();
    // Held just for the lookup; match carries the result out of the block, so the window work
    // below runs without the store's lock.
    std::shared_lock lock(store.Mutex());
    match = MatchCallerNumber(store, first->BookFile()->Fields(), number);
  }
  const PhoneArchive& options = doc->Settings();
  books::RecordId popup = 0;
  if (match.id != 0) {
    DebugLine(match.line);
    *name = match.name;
    *book = BookName(first->Title());
    if (options.popupMatched == 0) return true;
    popup = match.id;
  } else {
    DebugLine("No match on number " + number + ".");
    if (open != 1 || options.buildUnmatched == 0) return false;
    *book = BookName(first->Title());
    popup = -1;  // a new record
  }
  // The book's window comes forward, so the record window takes that book.
  auto* main = qobject_cast<platform::ui::MainFrame*>(platform::ui::MainWindow());
  if (platform::ui::ChildFrame* frame = view->Frame(); frame != nullptr && main != nullptr)
    main->ActivateChild(frame);
  // Posted, as the record window's command is.
  QTimer::singleShot(0, view, [popup] {
    // This runs after the function has returned, hence popup by value. With view as the timer's
    // context, it is dropped if the view is destroyed first.
    if (auto* operations = books::ui::GetBookFrameOperations()) operations->ShowRecord(popup);
  });
  return true;
}

}  // namespace telephony::ui
