/*
 * Carries the program from start to shutdown: it builds the main frame and the document templates,
 * opens the postal codes and the books named at start, and answers the File Open, Print Setup,
 * About and help commands. InitInstance runs the steps in a fixed order, since later ones use what
 * earlier ones made: the document manager is reached through the frame, the templates go to the
 * manager, and the books need the templates. Book-specific questions are passed on to the
 * functions in bookParts_. Callbacks handed to process-wide places (profile writer, help command,
 * view hooks) hold pointers to this object or the database, so the destructor takes them back.
 */
#include "app/CorvellaApp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <cstdio>

#include "app/AboutDlg.h"
#include "app/CommandLine.h"
#include "app/CorvellaChildFrame.h"
#include "app/CorvellaFrame.h"
#include "books/ui/BookViewHooks.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/RecordClipboard.h"
#include "common/Settings.h"
#include "network/ui/RPCDoc.h"
#include "network/ui/RPCView.h"
#include "platform/Allocator.h"
#include "platform/AnsiText.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/StandardCommands.h"
#include "platform/ui/WindowHandles.h"
#include "postal/PostalDatabase.h"
#include "postal/ui/FieldsMessageDlg.h"
#include "postal/ui/PostalFileDialog.h"
#include "postal/ui/RecordVerifyDlg.h"
#include "resources/StringTable.h"
#include "scheduler/ui/ScheduleDoc.h"
#include "scheduler/ui/ScheduleView.h"

namespace {

// Set by the constructor and cleared by the destructor; null outside the life of an application
// object.
CCorvellaApp* g_app = nullptr;

// The recent files share the settings file (a section of their own there).
std::string DefaultRecentFileProfile() {
  // The folder is made first, so that a first run has somewhere to write; mkpath also succeeds
  // when the folder is already there.
  const std::string path = SettingsFilePath();
  QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(platform::FolderOfPath(path))));
  return path;
}

// Paths travel through the program as bytes in the file system's encoding; this turns them into
// Qt's form. FileOpen goes the other way with encodeName.
QString PathFromBytes(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// The first %s: the settings file; the second: why ("Permission denied").
constexpr std::string_view kSettingsNotSaved =
    "The settings could not be saved in\n%s\n(%s).\n\nChanged settings, window positions and "
    "the recent-file list are lost when the program ends. This is said once while the program "
    "runs.";

// The primary screen's size with its corner moved to 0, 0; an empty rectangle when there is no
// screen.
platform::Rect ScreenRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect geometry = screen->geometry();
  return platform::Rect{0, 0, geometry.width(), geometry.height()};
}

}  // namespace

CCorvellaApp::CCorvellaApp(Options options)
    : options_(std::move(options)), bookParts_(PhoneBookParts()) {
  platform::SetUpAllocator();
  g_app = this;
  // The reporter holds this object, which is why the destructor replaces it with an empty one
  // before anything else goes.
  platform::SetProfileWriteFailureReporter(
      [this](const std::string& path, const std::string& error) {
        ReportSettingsNotSaved(path, error);
      });
}

void CCorvellaApp::ReportSettingsNotSaved(const std::string& path, const std::string& error) {
  // The exchange sets the flag and reads its old value in one step, so of several failing writes,
  // even at the same moment on different threads, just one gets past this line.
  if (settingsNotSavedTold_.exchange(true)) return;
  // The file's errors read "cannot write <path>: <why>"; the box names the
  // file once.
  const std::string named = path + ": ";
  // For path "/d/s.ini" and error "cannot write /d/s.ini: Permission denied", the text after
  // "/d/s.ini: " is kept, giving "Permission denied". An error without the path is shown whole.
  const std::size_t why = error.find(named);
  const std::string reason = why == std::string::npos ? error : error.substr(why + named.size());
  std::string text(kSettingsNotSaved);
  // Both places are found before either is filled, and the later one is filled first. That keeps
  // the first offset valid, and a "%s" inside the path or the reason is never taken for a
  // placeholder.
  const std::size_t first = text.find("%s");
  const std::size_t second = text.find("%s", first + 2);
  // Box texts are code-page text: what it lacks of the name shows as '?'.
  text.replace(second, 2, platform::Utf8ToAnsi(reason));
  text.replace(first, 2, platform::Utf8ToAnsi(path));
  platform::ShowMessageBox(platform::ui::kMainWindowHandle, text, platform::kApplicationTitle,
                           platform::MessageIcon::Warning);
}

// The process-wide callbacks go first because they lead back here. The frame was given a reference
// to this object, so it is destroyed by hand while the other members still exist.
CCorvellaApp::~CCorvellaApp() {
  platform::SetProfileWriteFailureReporter({});
  platform::ui::SetHelpCommand({});
  frame_.reset();
  printer_.reset();
  // The hand-overs to the database must not outlive the application.
  if (postalDatabase_ != nullptr) {
    postalDatabase_->SetFileBrowser(nullptr);
    postalDatabase_->SetSaveCursor({});
    ClearPostalViewHooks();
  }
  // A second application object made meanwhile would have taken over g_app; its entry is then left
  // alone.
  if (g_app == this) g_app = nullptr;
}

CCorvellaApp* CCorvellaApp::Instance() {
  return g_app;
}

// Either function may be empty; the callers test before they call.
void CCorvellaApp::SetPostalHooks(std::function<void(const std::string&)> open,
                                  std::function<void()> saveIfModified) {
  openPostal_ = std::move(open);
  savePostal_ = std::move(saveIfModified);
}

// Only stores the pointer and builds the two hooks; the database is opened when InitInstance runs
// the open hook. Null empties both hooks. The database stays the caller's and has to outlive its
// use here.
void CCorvellaApp::SetPostalDatabase(postal::CPostalDatabase* database) {
  postalDatabase_ = database;
  if (database == nullptr) {
    SetPostalHooks({}, {});
    return;
  }
  SetPostalHooks(
      [this, database](const std::string& path) {
        // Made when the hook runs, not when it is set, because the frame that becomes its parent
        // exists only then. This object owns the browser and the database gets a plain pointer,
        // which the destructor sets back to null before the browser goes.
        postalBrowser_ = std::make_unique<postal::ui::PostalFileDialog>(frame_.get());
        database->SetOwnerWindow(platform::ui::kMainWindowHandle);
        database->SetFileBrowser(postalBrowser_.get());
        // Qt keeps override cursors on a stack, so each call with true needs one with false, or
        // the wait cursor stays.
        database->SetSaveCursor([](bool busy) {
          if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
          else
            QApplication::restoreOverrideCursor();
        });
        database->Open(path);
      },
      [database] { database->SaveIfModified(); });
}

// Returns false in two cases: the frame's OnCreate failed, or a server switch was given. Each step
// adds its name to trace_ once it is through, except "commandline", which is added before the
// switch is looked at.
bool CCorvellaApp::InitInstance(const QStringList& arguments) {
  startupFinished_ = false;
  serverStart_ = false;
  trace_.clear();
  // The frame moves the process into the data directory; books named on the
  // command line are relative to where the program was started.
  const std::string startDirectory = platform::CurrentDirectory();

  // Linked files open through the desktop; there is no object system to
  // start, so this step cannot fail.
  trace_.push_back("ole");

  QApplication::setWindowIcon(CCorvellaChildFrame::AppIcon());
  // Every help request (Help buttons, F1) goes through WinHelp.
  platform::ui::SetHelpCommand([this](int context) { WinHelp(context); });
  platform::ui::InstallHelpKey();
  frame_ = std::make_unique<CCorvellaFrame>(*this);
  auto* manager = new platform::ui::DocManager(frame_.get());
  auto recent = std::make_unique<platform::ui::RecentFileList>(
      options_.recentFileProfile.empty() ? DefaultRecentFileProfile() : options_.recentFileProfile,
      kRecentFileCount);
  // The list is read while it is still held here; the next line gives it to the manager.
  recent->Load();
  manager->SetRecentFiles(std::move(recent));
  trace_.push_back("profile");

  // Comes before any book can be opened, so that the first index view already finds its clipboard
  // maker and Verify functions.
  InstallBookViewHooks();
  RegisterTemplates();
  trace_.push_back("templates");

  if (!frame_->OnCreate()) {
    frame_.reset();
    return false;
  }
  if (frameSetup_) frameSetup_(*frame_);
  trace_.push_back("frame");

  // File types are registered with the desktop by the installed .desktop
  // entry and MIME types, not at run time.
  trace_.push_back("shell");

  trace_.push_back("commandline");
  // Tested before the window is placed and the postal codes and books are opened, so a server
  // start does none of these.
  if (const std::optional<QString> server = ServerSwitchOf(arguments)) {
    // Nothing here would ever ask such a process for an object, and it
    // would have no window to be closed with: it ends at once.
    serverStart_ = true;
    std::fprintf(stderr,
                 "corvella: %s: there is no object server in this program; start it without "
                 "this switch to open books.\n",
                 server->toLocal8Bit().constData());
    return false;
  }

  frame_->setAcceptDrops(true);
  trace_.push_back("dropfiles");

  PlaceMainWindow();
  trace_.push_back("placement");

  postalFilePath_ = postal::PostalFilePath();
  if (openPostal_) openPostal_(postalFilePath_);
  trace_.push_back("postal");

  OpenCommandLineBooks(RawCommandLine(arguments), startDirectory);
  trace_.push_back("books");

  startupFinished_ = true;
  trace_.push_back("finished");
  return true;
}

void CCorvellaApp::InstallBookViewHooks() {
  // Starts from the hooks in force and changes only four of them, so others that were set
  // elsewhere are kept.
  books::ui::BookViewHooks hooks = books::ui::GetBookViewHooks();
  // Each book's index view gets its record clipboard as it is made.
  hooks.makeClipboard = [](CCorvellaView* view) {
    return std::make_unique<CRecordClipboard>(view);
  };
  // Verify: without a database the command stays disabled.
  hooks.showFieldsMessage = nullptr;
  hooks.matchAddress = nullptr;
  hooks.verifyRecord = nullptr;
  // The functions below copy the pointer as it is now; a database set later does not reach them
  // until this method runs again.
  if (postal::CPostalDatabase* database = postalDatabase_) {
    hooks.showFieldsMessage = [](const std::array<std::int32_t, postal::kRoleCount>& roles,
                                 QWidget* parent) {
      postal::ui::CFieldsMessageDlg dialog(roles, parent);
      dialog.exec();
    };
    hooks.matchAddress = [database](postal::PostalQuery& query) {
      return static_cast<int>(database->MatchAddress(query));
    };
    hooks.verifyRecord = [database](postal::PostalQuery& query, CCorvellaView* view) {
      postal::ui::CRecordVerifyDlg dialog(&query, *database, *view, view);
      dialog.exec();
    };
  }
  books::ui::SetBookViewHooks(std::move(hooks));
}

// Removes the three hooks that depend on the database. The clipboard hook stays, as it holds
// nothing of this object.
void CCorvellaApp::ClearPostalViewHooks() {
  books::ui::BookViewHooks hooks = books::ui::GetBookViewHooks();
  hooks.showFieldsMessage = nullptr;
  hooks.matchAddress = nullptr;
  hooks.verifyRecord = nullptr;
  books::ui::SetBookViewHooks(std::move(hooks));
}

void CCorvellaApp::RegisterTemplates() {
  using platform::ui::DocTemplate;
  // One row per template. The field kept names the member that receives the finished template, or
  // is null where the application needs no pointer to it.
  struct Registration {
    unsigned docString;
    DocTemplate::DocumentFactory makeDocument;
    DocTemplate::ViewFactory makeView;
    bool fileNew;  // offered by File New
    DocTemplate** kept;
  };
  // In the order of registration. The linked-files window opens only from
  // Edit > Link on a book, so File New does not offer it.
  const Registration registrations[] = {
      {StringId::kPhoneBookDocument, bookParts_.makeBookDocument, bookParts_.makeBookView, true,
       &bookTemplate_},
      {StringId::kScheduleDocument, [] { return std::make_unique<CScheduleDoc>(); },
       [] { return new CScheduleView; }, true, nullptr},
      {StringId::kServerDocument, [] { return std::make_unique<CRPCDoc>(); },
       [] { return new CRPCView; }, true, nullptr},
      {StringId::kOleLinksDocument, bookParts_.makeBookDocument, bookParts_.makeLinksView, false,
       &oleLinksTemplate_},
  };
  platform::ui::DocManager* manager = Documents();
  auto frame = [] { return new CCorvellaChildFrame; };
  for (const Registration& r : registrations) {
    auto made = std::make_unique<DocTemplate>(r.docString, StringText(r.docString), r.makeDocument,
                                              r.makeView, frame);
    made->SetOffersFileNew(r.fileNew);
    // The manager takes ownership; the pointer it returns is only borrowed by bookTemplate_ and
    // oleLinksTemplate_.
    DocTemplate* added = manager->AddTemplate(std::move(made));
    if (r.kept != nullptr) *r.kept = added;
  }
}

void CCorvellaApp::PlaceMainWindow() {
  platform::Rect rect;
  CSettings().GetRect(StringId::kSettingsSection, StringId::kLastWindowPosition, rect,
                      platform::Rect{});
  // A saved position that misses the primary screen could leave the window out of reach, so the
  // frame is maximised instead. On a 1920 by 1080 screen, a window saved with its left edge at
  // 2000 is such a case.
  if (rect.Intersects(ScreenRect())) {
    frame_->PlaceMainWindow(rect);
  } else {
    frame_->MaximiseMainWindow();
  }
}

void CCorvellaApp::OpenCommandLineBooks(const std::string& raw, const std::string& startDirectory) {
  for (const std::string& name : SplitCommandLineBooks(raw)) {
    // Started in "/data", the name "a.zq" becomes "/data/a.zq", while "/b/c.zq" stays as it is.
    // Without this, relative names would be looked up in the directory the frame has moved to.
    const bool relative = !name.empty() && name.front() != '/' && !startDirectory.empty();
    // A book that fails reports through its document; the next one follows.
    Documents()->OpenDocumentFile(PathFromBytes(relative ? startDirectory + '/' + name : name));
  }
}

int CCorvellaApp::ExitInstance() {
  return 0;
}

void CCorvellaApp::FileOpen() {
  startupFinished_ = true;
  platform::ui::FileDialogRequest request;
  request.title = QStringLiteral("Open");
  request.nameFilters = platform::ui::NameFiltersFromFilterText(kOpenFilter);
  // The data directory follows the last book opened or saved.
  const std::string dataDirectory = CSettings().GetDataDirectory();
  // A data directory that was never set or has since been removed falls back to the current one.
  request.directory = dataDirectory.empty() || !QDir(PathFromBytes(dataDirectory)).exists()
                          ? QDir::currentPath()
                          : PathFromBytes(dataDirectory);
  const QString path = platform::ui::GetOpenFileName(frame_.get(), request);
  // Empty means the dialog was cancelled; the stored data directory then stays unchanged.
  if (path.isEmpty()) return;
  // Stored before the book is opened, so the folder is remembered even if opening fails.
  CSettings().SetDataDirectoryFromPath(QFile::encodeName(path).toStdString());
  Documents()->OpenDocumentFile(path);
}

void CCorvellaApp::OnAppAbout() {
  CAboutDlg about(frame_.get());
  about.exec();
}

void CCorvellaApp::OnFilePrintSetup() {
  // The printer (a desktop printer or a PDF file), its paper and orientation:
  // what label printing later uses.
  QPrintDialog dialog(&Printer(), frame_.get());
  dialog.setWindowTitle(QObject::tr("Print Setup"));
  dialog.setOption(QAbstractPrintDialog::PrintToFile);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  // The choice is kept for later jobs; nothing prints here.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QObject::tr("OK"));
  }
  dialog.exec();
}

QPrinter& CCorvellaApp::Printer() {
  // Made at first use and then kept, so that choices from Print Setup are still there for later
  // jobs.
  if (!printer_) printer_ = std::make_unique<QPrinter>();
  return *printer_;
}

bool CCorvellaApp::SaveAllModified() {
  // An exception while saving counts as a refusal, so the program does not close over unsaved
  // work. With no document manager there is nothing to save and the close may go on.
  try {
    return Documents() == nullptr || Documents()->SaveAllModified();
  } catch (...) {
    return false;
  }
}

void CCorvellaApp::WinHelp(int context) {
  if (frame_) frame_->HidePopups();
  platform::ui::HelpWindow::ShowTopic(frame_.get(), context);
}

// Appends nothing at the end and does not clear the list: with X already in it and books A, then B
// found, it becomes B, A, X and the result is 2. Documents that are closing are skipped.
int CCorvellaApp::GetOpenBooks(std::vector<platform::ui::Document*>& list) const {
  int count = 0;
  if (Documents() == nullptr) return 0;
  for (platform::ui::DocTemplate* docTemplate : Documents()->Templates()) {
    for (platform::ui::Document* document : docTemplate->Documents()) {
      if (document->IsClosing() || !IsBook(document)) continue;
      list.insert(list.begin(), document);
      ++count;
    }
  }
  return count;
}

platform::ui::Document* CCorvellaApp::ActiveBook() const {
  if (!frame_) return nullptr;
  // When the parts supply activeBook its answer is final, null included; the frame's active
  // document is asked only when that function is not set.
  if (bookParts_.activeBook) return bookParts_.activeBook();
  platform::ui::Document* document = frame_->ActiveDocument();
  return IsBook(document) ? document : nullptr;
}

// False for null and also when no isBook function was given, so callers can pass an unchecked
// pointer.
bool CCorvellaApp::IsBook(const platform::ui::Document* document) const {
  return document != nullptr && bookParts_.isBook && bookParts_.isBook(*document);
}

std::optional<std::uint32_t> CCorvellaApp::RecordCountOf(platform::ui::Document& book) const {
  if (!bookParts_.recordCount) return std::nullopt;
  return bookParts_.recordCount(book);
}

// 0 stands for no selection, and is also the answer when the parts offer no such function.
books::RecordId CCorvellaApp::FirstSelectedRecord(platform::ui::Document& book) const {
  return bookParts_.firstSelectedRecord ? bookParts_.firstSelectedRecord(book) : 0;
}

// Null before the frame is made and after it is gone, so callers that may run at those times have
// to test the result.
platform::ui::DocManager* CCorvellaApp::Documents() const {
  return frame_ ? frame_->Documents() : nullptr;
}

void CCorvellaApp::SavePostalIfModified() {
  if (savePostal_) savePostal_();
}
