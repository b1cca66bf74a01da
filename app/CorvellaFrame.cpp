/*
 * Builds the main window's toolbar, status bar and menus, answers their commands and manages the
 * floating tool windows. OnCreate has to follow the constructor: it makes the bars, then registers
 * the frame as the object through which book and schedule code calls back, and the destructor
 * withdraws that registration. A command goes from a menu, key or button through a router action
 * to a handler, which asks CCorvellaApp for the active book. Each tool window has a factory and a
 * slot; the slot is filled on demand, or by a timer for the record window, and tested with Alive
 * before use, so a window Qt has destroyed counts as absent.
 */
#include "app/CorvellaFrame.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <exception>

#include "app/BookImportRows.h"
#include "app/BookStatusBar.h"
#include "app/ConfigToolWindow.h"
#include "app/CorvellaApp.h"
#include "app/CorvellaChildFrame.h"
#include "app/EventsToolWindow.h"
#include "app/ScheduleEditToolWindow.h"
#include "books/BookFile.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "common/ui/RecordToolWindow.h"
#include "config/ui/FileSheet.h"
#include "network/ui/RPCView.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ScreenPlacement.h"
#include "platform/ui/StandardCommands.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "resources/HelpContexts.h"
#include "resources/StringTable.h"

namespace {

using platform::ui::CommandState;

// Command ids of the menus, toolbar and accelerators.
constexpr int kIdFilePrint = 57607;
constexpr int kIdPrintPreview = 57609;
constexpr int kIdEditCopy = 57634;
constexpr int kIdEditCut = 57635;
constexpr int kIdEditPaste = 57637;
constexpr int kIdEditUndo = 57643;
constexpr int kIdHelpIndex = 57666;
constexpr int kIdHelpUsing = 57668;
constexpr int kIdContextHelp = 57669;
constexpr int kIdHelp = 57670;
constexpr int kIdDefaultHelp = 57671;
constexpr int kIdNextPane = 57680;
constexpr int kIdPrevPane = 57681;
constexpr int kIdCancelEditing = 32768;
constexpr int kIdAddRecord = 32772;
constexpr int kIdDeleteSelected = 32774;
constexpr int kIdUpdateRecord = 32776;
constexpr int kIdEditEdit = 32778;
constexpr int kIdScheduleFont = 32780;
constexpr int kIdFormatFields = 32782;
constexpr int kIdContact = 32784;
constexpr int kIdSearchRecords = 32805;
constexpr int kIdChangeRecords = 32806;
constexpr int kIdSetIndex = 32807;
constexpr int kIdLink = 32818;
// "CID": a call-log view's; in any other view nothing handles it.
constexpr int kIdCallerId = 32802;
constexpr int kIdImportExport = 32822;
// The server view's commands.
constexpr int kIdStartListening = 32808;
constexpr int kIdStopListening = 32809;
constexpr int kIdViewAccounts = 32811;
// Attempts at making the record window before the frame goes on without.
constexpr int kRecordWindowAttempts = 3;

// One place on the toolbar. For a separator (command 0) the icon and tip are not read, so tip may
// be null there; a real button needs a tip, as it can also become the action's text.
struct ToolbarButton {
  int command;  // 0: separator
  QStyle::StandardPixmap icon;
  const char* tip;
};

// Left to right order of the toolbar. The array's size comes from kToolbarButtonCount, so the two
// must change together: an entry too many does not compile, and one too few leaves a zeroed entry
// at the end, which shows as one more separator.
constexpr ToolbarButton kToolbarButtons[CCorvellaFrame::kToolbarButtonCount] = {
    {platform::ui::kIdFileOpen, QStyle::SP_DialogOpenButton, "Open existing"},
    {platform::ui::kIdFileSave, QStyle::SP_DialogSaveButton, "Save"},
    {0, QStyle::SP_CustomBase, nullptr},
    {kIdPrintPreview, QStyle::SP_FileDialogContentsView, "Print Preview"},
    {kIdContact, QStyle::SP_DriveNetIcon, "Voice dial or Send EMail orFax"},
    {kIdSearchRecords, QStyle::SP_FileDialogDetailedView, "Search for records"},
    {0, QStyle::SP_CustomBase, nullptr},
    {kIdAddRecord, QStyle::SP_FileDialogNewFolder, "Add new record"},
    {kIdDeleteSelected, QStyle::SP_TrashIcon, "Delete selected records"},
    {kIdUpdateRecord, QStyle::SP_FileDialogInfoView, "Edit current record"},
    {0, QStyle::SP_CustomBase, nullptr},
    {kIdEditCut, QStyle::SP_DialogDiscardButton, "Cut record(s)"},
    {kIdEditCopy, QStyle::SP_FileLinkIcon, "Copy record(s)"},
    {kIdEditPaste, QStyle::SP_DialogApplyButton, "Paste record(s)"},
    {0, QStyle::SP_CustomBase, nullptr},
};

// The string's one numeric conversion (%u, %i or %d, with flags and width)
// filled with number; "%%" is a percent sign. Other conversions stay as
// they are, so a text never reads arguments it was not given.
std::string FormatWithNumber(std::string_view format, std::uint32_t number) {
  // With number 42, "%05u of 100%%" gives "00042 of 100%": the scan finds flag 0 and width 5,
  // snprintf fills "%05u", and the closing pair becomes one percent sign.
  std::string out;
  bool used = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Steps over flags, then width digits, so that j ends on the conversion letter, or at the end
    // of the text if the conversion is cut short.
    std::size_t j = i + 1;
    while (j < format.size() && std::string_view("-+ 0#").find(format[j]) != std::string_view::npos)
      ++j;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') ++j;
    // Only the percent sign is copied here; the characters after it pass through the loop as plain
    // text. "%s" thus comes out as "%s", and so does a second "%u" as "%u". A precision is not
    // scanned, so "%.2u" stops at the point and is kept as written too.
    if (used || j >= format.size() ||
        std::string_view("uid").find(format[j]) == std::string_view::npos) {
      out += format[i];
      continue;
    }
    // By now spec holds a percent sign, flags, digits and one of u, i or d, so snprintf reads
    // exactly the one int-sized argument given. Letting a length modifier or another letter
    // through above would break that match.
    const std::string spec(format.substr(i, j - i + 1));
    // snprintf keeps within the buffer: a width above 63 is cut off after 63 characters.
    char buffer[64];
    if (format[j] == 'u') {
      std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<unsigned>(number));
    } else {
      // %i and %d read the number as signed, so 4294967295 is shown as -1; %u shows it in full.
      std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<int>(number));
    }
    out += buffer;
    used = true;
    i = j;
  }
  return out;
}

// Works on frame geometry for both windows, because move() places the frame's corner and not the
// client area's. An 800 by 600 owner at (100, 100) puts a 200 by 100 window at (400, 350). The
// result is not held to the screen.
void CentreOver(QWidget* window, const QWidget* owner) {
  const QRect area = owner->frameGeometry();
  QRect frame = window->frameGeometry();
  frame.moveCenter(area.center());
  window->move(frame.topLeft());
}

// The primary screen's whole area. Right and bottom are x + width and y + height, one past the
// last pixel, since QRect's own right() and bottom() are one less. Without a screen a default Rect
// is returned.
platform::Rect DesktopRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QRect g = screen->geometry();
  return platform::Rect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

}  // namespace

// Sets only what needs no child widgets. Until OnCreate has run, statusBar_ and toolBar_ are null,
// which is why the status and toolbar methods test them first.
CCorvellaFrame::CCorvellaFrame(CCorvellaApp& app) : app_(app) {
  SetBaseTitle(platform::ui::FromAnsi(StringText(StringId::kApplicationTitle)));
  setWindowIcon(CCorvellaChildFrame::AppIcon());
  platform::ui::SetHelpContext(this, HelpContext::kMainWindow);
  // A book's view puts its own text back when it becomes active; with no
  // book active, no book's text stays behind.
  connect(this, &platform::ui::MainFrame::activeChildChanged, this, [this] {
    if (app_.ActiveBook() == nullptr) ClearStatusText();
  });
}

CCorvellaFrame::~CCorvellaFrame() {
  // The registrations are process-wide pointers, so one left pointing here would dangle. Each is
  // cleared only if it still names this frame, so that another frame registered since then keeps
  // its place.
  if (books::ui::GetBookFrameOperations() == this) books::ui::SetBookFrameOperations(nullptr);
  if (scheduler::ui::GetScheduleFrameOperations() == this)
    scheduler::ui::SetScheduleFrameOperations(nullptr);
}

// The order of the steps matters: the bars exist before anything writes to them, and the frame
// offers itself to the book and schedule code only when it can answer.
bool CCorvellaFrame::OnCreate() {
  toolBar_ = addToolBar(QStringLiteral("Toolbar"));
  toolBar_->setObjectName(QStringLiteral("toolbar"));
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  toolBar_->setIconSize(QSize(26, 26));

  statusBar_ = new CBookStatusBar(this);
  setStatusBar(statusBar_);
  statusBar_->CreateFramePanes();
  statusBar_->SetRecordCountHook([this] { UpdateRecordCount(); });

  // The toolbar comes after the menus because it takes up the same router actions and gives an
  // action its tip as text only where no text has been set.
  AddFrameCommands();
  AddAccelerators();
  SetToolbarButtons(1);

  CSettings().ChangeToDataDirectory();
  books::ui::SetBookFrameOperations(this);
  scheduler::ui::SetScheduleFrameOperations(this);

  // The record window is made one second later, once the event loop is running, so OnCreate does
  // not wait for it. If a command needs the window sooner, that command makes it, and the timer
  // then finds it alive and does nothing.
  recordWindowTimer_ = new QTimer(this);
  recordWindowTimer_->setSingleShot(true);
  connect(recordWindowTimer_, &QTimer::timeout, this, [this] { CreateRecordWindow(); });
  recordWindowTimer_->start(kRecordWindowTimerMs);
  return true;
}

// Runs in two parts: the table names the commands that have keys, then the menus are built from
// the same router. The table has to come first, since menu entries with a null text rely on the
// name given there.
void CCorvellaFrame::AddAccelerators() {
  platform::ui::CommandRouter& router = Router();
  struct Accelerator {
    int command;
    const char* text;
    QList<QKeySequence> keys;
  };
  const Accelerator table[] = {
      {platform::ui::kIdFileNew, "&New", {QKeySequence(Qt::CTRL | Qt::Key_N)}},
      {platform::ui::kIdFileOpen, "&Open...", {QKeySequence(Qt::CTRL | Qt::Key_O)}},
      {platform::ui::kIdFileSave, "&Save", {QKeySequence(Qt::CTRL | Qt::Key_S)}},
      {kIdFilePrint, "&Print...", {QKeySequence(Qt::CTRL | Qt::Key_P)}},
      {kIdEditCopy,
       "&Copy",
       {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
      {kIdEditCut,
       "Cu&t",
       {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
      {kIdEditPaste,
       "&Paste",
       {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
      {kIdEditUndo,
       "&Undo",
       {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
      {kIdSearchRecords, "&Search Records", {QKeySequence(Qt::Key_Insert)}},
      {ID_RECORD_POPUP, "Record", {QKeySequence(Qt::Key_R)}},
      {kIdCancelEditing, "Cancel", {QKeySequence(Qt::Key_Escape)}},
      {kIdContextHelp, "&Context Help", {QKeySequence(Qt::SHIFT | Qt::Key_F1)}},
      {kIdNextPane, "Next Pane", {QKeySequence(Qt::Key_F6)}},
      {kIdPrevPane, "Previous Pane", {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
  };
  // Qt fires an action's shortcut only when the action belongs to a widget. Adding each to the
  // frame makes the keys work for commands that stand in no menu, such as Record, Cancel and the
  // two pane commands.
  for (const Accelerator& a : table)
    addAction(router.AddCommand(a.command, QString::fromLatin1(a.text), a.keys));

  // Menus.
  auto addMenu = [&](const char* title, std::initializer_list<std::pair<int, const char*>> items) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
    for (const auto& [id, text] : items) {
      if (id == 0) {
        menu->addSeparator();
        continue;
      }
      // A null text passes an empty string, for commands the accelerator table has already named;
      // "&Copy" is one. A command that first appears in a menu has to bring its own text.
      QAction* action =
          router.AddCommand(id, text != nullptr ? QString::fromLatin1(text) : QString());
      menu->addAction(action);
    }
    router.WatchMenu(menu);
    return menu;
  };
  addMenu("&File", {{platform::ui::kIdFileNew, nullptr},
                    {platform::ui::kIdFileOpen, nullptr},
                    {platform::ui::kIdFileClose, "&Close"},
                    {platform::ui::kIdFileSave, nullptr},
                    {platform::ui::kIdFileSaveAs, "Save &As..."},
                    {0, nullptr},
                    {kIdImportExport, "&Import Export..."},
                    {0, nullptr},
                    {kIdFilePrint, nullptr},
                    {kIdPrintPreview, "Print Pre&view"},
                    {CCorvellaApp::ID_FILE_PRINT_SETUP, "P&rint Setup..."},
                    {0, nullptr},
                    {platform::ui::kIdFileRecent1, "Recent File"},
                    {platform::ui::kIdFileRecent1 + 1, "Recent File"},
                    {platform::ui::kIdFileRecent1 + 2, "Recent File"},
                    {platform::ui::kIdFileRecent1 + 3, "Recent File"},
                    {platform::ui::kIdFileRecent1 + 4, "Recent File"},
                    {platform::ui::kIdFileRecent1 + 5, "Recent File"},
                    {0, nullptr},
                    {platform::ui::kIdAppExit, "E&xit"}});
  addMenu("&Edit", {{kIdEditUndo, nullptr},
                    {0, nullptr},
                    {kIdEditCut, nullptr},
                    {kIdEditCopy, nullptr},
                    {kIdEditPaste, nullptr},
                    {0, nullptr},
                    {kIdLink, "&Link"},
                    {kIdStartListening, "&Start"},
                    {kIdStopListening, "S&top"}});
  QMenu* bookMenu = addMenu("&Book", {{kIdAddRecord, "&Add New Record"},
                    {kIdDeleteSelected, "&Delete Selected Records"},
                    {kIdUpdateRecord, "&Update Record"},
                    {kIdContact, "&Contact..."},
                    {kIdEditEdit, "&Edit"},
                    {kIdScheduleFont, "&Font"}});
  QMenu* viewMenu = addMenu("&View", {{kIdSearchRecords, nullptr},
                    {kIdChangeRecords, "&Change Records"},
                    {kIdFormatFields, "&Format Fields"},
                    {kIdSetIndex, "Set &Index"},
                    {kIdCallerId, "CID"},
                    {kIdViewAccounts, "View &Accounts"}});
  // A server view's Font is a View command, before View Accounts; in the
  // other views it stays in Book.
  QAction* font = router.Action(kIdScheduleFont);
  // Used as the insertion point when Font moves into the View menu.
  QAction* accounts = router.Action(kIdViewAccounts);
  // Runs just before either menu opens, so the place follows the view active at that moment. The
  // same QAction is moved, not copied, and so keeps its state. With no active view, Font belongs
  // to Book.
  auto placeFont = [this, bookMenu, viewMenu, font, accounts] {
    const bool server = qobject_cast<CRPCView*>(ActiveView()) != nullptr;
    QMenu* into = server ? viewMenu : bookMenu;
    if (into->actions().contains(font)) return;
    (server ? bookMenu : viewMenu)->removeAction(font);
    // Inserting before a null action appends, so Font returns to the end of Book, where it was
    // first put.
    into->insertAction(server ? accounts : nullptr, font);
  };
  connect(bookMenu, &QMenu::aboutToShow, this, placeFont);
  connect(viewMenu, &QMenu::aboutToShow, this, placeFont);
  SetWindowMenu(menuBar()->addMenu(QStringLiteral("&Window")));
  addMenu("&Help", {{kIdHelpIndex, "&Index"},
                    {kIdHelpUsing, "&Using Help"},
                    {0, nullptr},
                    {CCorvellaApp::ID_APP_ABOUT, "&About Corvella..."}});
}

// Gives the frame's commands their handlers and, for many of them, an update function that decides
// whether they are enabled. Most handlers test the same conditions again, so they also hold when
// called by another way than the menu.
void CCorvellaFrame::AddFrameCommands() {
  platform::ui::CommandMap& map = Commands();
  map.On(platform::ui::kIdFileOpen, [this] { app_.FileOpen(); });
  map.On(CCorvellaApp::ID_APP_ABOUT, [this] { app_.OnAppAbout(); });
  map.On(CCorvellaApp::ID_FILE_PRINT_SETUP, [this] { app_.OnFilePrintSetup(); });
  // The record window and the configuration window work on the active book;
  // a schedule or server view has none behind it.
  map.On(
      ID_RECORD_POPUP, [this] { OnRecordPopup(1, 0); },
      [this](CommandState& state) { state.enabled = HasActiveBook(); });
  // Shared by the commands that open a configuration page. The factory is tested when the state is
  // asked for, so it may be set after OnCreate.
  auto whenConfig = [this](CommandState& state) {
    state.enabled = static_cast<bool>(configFactory_) && HasActiveBook();
  };
  // The numbers are page indexes of the configuration window. Page 2 is missing from these three
  // because Format Fields has its own handler, which changes the page even when the window is
  // already showing.
  map.On(
      kIdSearchRecords, [this] { ShowConfigPage(0); }, whenConfig);
  map.On(
      kIdChangeRecords, [this] { ShowConfigPage(1); }, whenConfig);
  map.On(
      kIdSetIndex, [this] { ShowConfigPage(3); }, whenConfig);
  map.On(
      kIdFormatFields, [this] { OnFormatFields(); },
      [this](CommandState& state) {
        state.enabled = static_cast<bool>(configFactory_) && HasActiveBook();
      });
  map.On(
      kIdLink, [this] { OnLink(); },
      [this](CommandState& state) { state.enabled = app_.HasLinksView() && HasActiveBook(); });
  map.On(
      kIdImportExport, [this] { OnImportExport(); },
      [this](CommandState& state) { state.enabled = HasActiveBook(); });
  map.On(
      kIdEditEdit, [this] { OnEditRecord(); },
      [this](CommandState& state) {
        state.enabled = static_cast<bool>(recordFactory_) && HasActiveBook();
      });
  // Only a server view shows its commands; its own map enables them.
  for (int id : {kIdStartListening, kIdStopListening, kIdViewAccounts}) {
    map.OnUpdate(id, [](CommandState& state) {
      state.enabled = false;
      state.visible = false;
    });
  }
  // Index and default help open the contents; Help (F1) and Context Help
  // (Shift+F1) the topic of the window that has the focus.
  for (int id : {kIdHelpIndex, kIdDefaultHelp})
    map.On(id, [this] { app_.WinHelp(HelpContext::kContents); });
  map.On(kIdHelpUsing, [this] { app_.WinHelp(HelpContext::kUsingHelp); });
  for (int id : {kIdHelp, kIdContextHelp}) {
    map.On(id, [this] {
      // The focus is read when the command runs. With no focused widget in the application the
      // frame itself is asked, which gives the main window topic set in the constructor.
      QWidget* focus = QApplication::focusWidget();
      app_.WinHelp(platform::ui::HelpContextOf(focus != nullptr ? focus : this));
    });
  }
}

void CCorvellaFrame::SetToolbarButtons(int /*set*/) {
  // Both button sets (book view 1, schedule view 2) carry the same buttons,
  // so the toolbar is built once. Every view's activation asks for its set,
  // and building it again decoded the style's icons anew each time (a few
  // milliseconds of each book's opening).
  if (toolBar_ == nullptr || toolbarBuilt_) return;
  // Later calls return at the test above, whatever set they ask for. A call made before toolBar_
  // exists does not set the flag, so it does not prevent the real build.
  toolbarBuilt_ = true;
  toolBar_->clear();
  for (const ToolbarButton& button : kToolbarButtons) {
    if (button.command == 0) {
      toolBar_->addSeparator();
      continue;
    }
    // This is the same action the menus use, so the icon and tip set here belong to the menu entry
    // as well, and one enabled state serves both.
    QAction* action = Router().AddCommand(button.command);
    action->setIcon(style()->standardIcon(button.icon));
    action->setToolTip(QString::fromLatin1(button.tip));
    // A text the menus gave is kept; Contact stays "&Contact..." and has the longer wording only
    // as its tip.
    if (action->text().isEmpty()) action->setText(QString::fromLatin1(button.tip));
    toolBar_->addAction(action);
  }
  toolBar_->update();
}

// The two arguments change places on the way to ShowRecordData. The R key sends record 1 with view
// 0, and as a zero view loads nothing, that 1 has no effect: the window comes up with what it
// already holds.
void CCorvellaFrame::OnRecordPopup(books::RecordId recordId, platform::WindowHandle view) {
  ShowRecordData(view, recordId);
}

// The text goes through FormatWithNumber, so a literal percent sign has to be doubled in the
// string table. Calls before the status bar exists are dropped.
void CCorvellaFrame::SetStatusText(unsigned stringId, std::uint32_t number) {
  if (statusBar_ == nullptr) return;
  statusBar_->SetPaneText(CBookStatusBar::kMessagePane,
                          FormatWithNumber(StringText(stringId), number));
}

// Shows the string unformatted: here "%%" stays two characters, unlike in SetStatusText.
void CCorvellaFrame::SetStatusString(unsigned stringId) {
  if (statusBar_ == nullptr) return;
  statusBar_->SetPaneText(CBookStatusBar::kMessagePane, std::string(StringText(stringId)));
}

void CCorvellaFrame::ClearStatusText() {
  if (statusBar_ != nullptr) statusBar_->SetPaneText(CBookStatusBar::kMessagePane, std::string());
}

// With no active book, or a document that has no record count, the pane is left as it was and not
// cleared.
void CCorvellaFrame::UpdateRecordCount() {
  if (statusBar_ == nullptr) return;
  platform::ui::Document* book = app_.ActiveBook();
  if (book == nullptr) return;
  if (const std::optional<std::uint32_t> count = app_.RecordCountOf(*book))
    statusBar_->DrawRecordCount(*count);
}

bool CCorvellaFrame::StartupFinished() const {
  return app_.StartupFinished();
}

void CCorvellaFrame::SetStartupFinished() {
  app_.SetStartupFinished();
}

// The window's own state goes before the stored setting once the window exists, even while it is
// hidden. Before that the setting is read with 1 as the value to fall back on, so the view counts
// as tagged.
bool CCorvellaFrame::TagRecordView() const {
  if (Alive(record_)) return record_.object->TagRecordView();
  return CSettings().GetInt(StringId::kSettingsSection, StringId::kTagRecordView, 1) != 0;
}

// A hidden window is returned too; null means it was not made yet or has been destroyed.
RecordToolWindow* CCorvellaFrame::RecordWindow() const {
  return Alive(record_) ? record_.object : nullptr;
}

ConfigToolWindow* CCorvellaFrame::ConfigWindow() const {
  return Alive(config_) ? config_.object : nullptr;
}

// May be called any number of times: it returns at once when the window is alive. Callers must
// test Alive(record_) afterwards, since nothing reports failure. A missing factory does not count
// as an attempt, but after three failed ones in a row no more are made. A success sets the count
// back to 0, so a window destroyed later can be made again.
void CCorvellaFrame::CreateRecordWindow() {
  if (Alive(record_) || !recordFactory_ || recordWindowAttempts_ >= kRecordWindowAttempts) return;
  RecordToolWindow* object = recordFactory_(*this);
  QWidget* window = object != nullptr ? object->Window() : nullptr;
  if (window == nullptr) {
    ++recordWindowAttempts_;
    return;
  }
  recordWindowAttempts_ = 0;
  AdoptToolWindow(window);
  window->setWindowTitle(platform::ui::FromAnsi(StringText(StringId::kRecordWindowTitle)));
  CentreOver(window, this);
  // The slot is filled before RefreshFields, so that any call back into the frame from there finds
  // the window and does not start making a second.
  record_ = {object, window};
  object->RefreshFields();
}

// Needs no active book of its own accord; the caller vouches for the record id. Loading comes
// before activation, which puts the focus on the first field of the page.
void CCorvellaFrame::ShowRecord(books::RecordId recordId) {
  CreateRecordWindow();
  if (!Alive(record_)) return;
  if (record_.window->isHidden()) record_.window->show();
  record_.object->LoadRecord(recordId);
  ActivateToolWindow(record_);
}

// Differs from ShowRecord in naming the view the record comes from. With view 0 the window is
// shown and activated without a new record.
void CCorvellaFrame::ShowRecordData(platform::WindowHandle view, books::RecordId recordId) {
  CreateRecordWindow();
  if (!Alive(record_)) return;
  if (record_.window->isHidden()) record_.window->show();
  if (view != 0) record_.object->LoadViewRecord(view, recordId);
  ActivateToolWindow(record_);
}

// For a 400 by 300 window, a double-click at (1800, 900) and a 1920 by 1080 desktop, the first try
// is (1810, 910) to (2210, 1210). It passes the right edge, so left becomes 1800 - 400 - 10 =
// 1390; it passes the bottom, so top becomes 900 - 300 - 10 = 590. The result is (1390, 590) to
// (1790, 890).
platform::Rect CCorvellaFrame::RecordWindowPlacement(const platform::Rect& window, int x, int y,
                                                     const platform::Rect& desktop) {
  const int width = window.Width();
  const int height = window.Height();
  platform::Rect placed{x + 10, y + 10, x + 10 + width, y + 10 + height};
  if (placed.right > desktop.right) {
    // The limit of 1 goes before keeping clear of the point: at x = 300 a 400 wide window would
    // start at -110, so it starts at 1 and covers the point.
    const int left = std::max(1, x - width - 10);
    const int top = std::max(1, placed.top);
    placed = platform::Rect{left, top, left + width, top + height};
  }
  // Tests the rectangle as the first step left it, so near the lower right corner both moves add
  // up. A window that just touches an edge stays, since right and bottom are one past its last
  // pixel.
  if (placed.bottom > desktop.bottom) {
    const int top = std::max(1, y - height - 10);
    const int left = std::max(1, placed.left);
    placed = platform::Rect{left, top, left + width, top + height};
  }
  return placed;
}

// Handles a record chosen in the index: makes the window if needed, moves it beside the point when
// the record view is tagged, shows it and loads the record. An untagged window stays where the
// user put it.
void CCorvellaFrame::ViewRecordAt(books::RecordId recordId, int x, int y) {
  try {
    CreateRecordWindow();
    if (!Alive(record_)) return;
    QWidget* window = record_.window.data();
    if (record_.object->TagRecordView()) {
      const QRect frame = window->frameGeometry();
      const platform::Rect placed =
          RecordWindowPlacement(platform::Rect{frame.x(), frame.y(), frame.x() + frame.width(),
                                               frame.y() + frame.height()},
                                x, y, DesktopRect());
      window->move(placed.left, placed.top);
    }
    // A double-click shows the window and hands it the keyboard; a pinned
    // window that follows the rows clicked leaves the focus in the index.
    const bool showing = window->isHidden() || record_.object->TagRecordView();
    // The showing flag has to be taken before this line, as show() makes isHidden() false.
    if (window->isHidden()) window->show();
    // The record is loaded only if the active document can give a record count. Otherwise the
    // window still appears, with its earlier contents.
    platform::ui::Document* book = app_.ActiveBook();
    if (book != nullptr && app_.RecordCountOf(*book).has_value())
      record_.object->LoadRecord(recordId);
    if (showing) ActivateToolWindow(record_);
  } catch (const std::exception&) {
    // Qt does not support exceptions passing through its event loop, so a failure in making or
    // loading the window ends here with a message.
    platform::ShowMessageBox(platform::ui::HandleOf(this), "Error viewing record.", "",
                             platform::MessageIcon::Error);
  }
}

// Updates a window that is already visible. It does not make, show or activate one, so moving
// through the index keeps the keyboard there.
void CCorvellaFrame::FollowRecord(books::RecordId recordId) {
  if (!Alive(record_) || record_.window->isHidden()) return;
  platform::ui::Document* book = app_.ActiveBook();
  if (book != nullptr && app_.RecordCountOf(*book).has_value())
    record_.object->FollowRecord(recordId);
}

// An untagged window, or one whose notes editor is open, stays on screen, and so HidePopups may
// leave it visible as well. PrepareHide is called while the window is still shown.
void CCorvellaFrame::HideRecordWindow() {
  if (!Alive(record_)) return;
  if (!record_.object->TagRecordView() || record_.object->NotesEditorOpen()) return;
  record_.object->PrepareHide();
  record_.window->hide();
}

bool CCorvellaFrame::HasActiveBook() const {
  return app_.ActiveBook() != nullptr;
}

// True guarantees that both parts of config_ may be used, which the callers rely on without a
// further test. Unlike the record window there is no limit on attempts: after a failure the next
// command tries again.
bool CCorvellaFrame::CreateConfigWindow() {
  if (Alive(config_)) return true;
  if (!configFactory_) return false;
  ConfigToolWindow* object = configFactory_(*this);
  QWidget* window = object != nullptr ? object->Window() : nullptr;
  if (window == nullptr) return false;
  AdoptToolWindow(window);
  window->setWindowTitle(platform::ui::FromAnsi(StringText(StringId::kConfigWindowTitle)));
  CentreOver(window, this);
  config_ = {object, window};
  return true;
}

// True only when this call brought the window up. If it is already showing, the result is false
// and the user's current page is left alone.
bool CCorvellaFrame::ShowConfigPage(int page) {
  if (!HasActiveBook() || !CreateConfigWindow()) return false;
  if (!config_.window->isHidden()) return false;
  config_.window->show();
  config_.object->ShowPage(page);
  ActivateToolWindow(config_);
  return true;
}

// Goes to page 2 in any case, also when the window is showing another page, which ShowConfigPage
// would refuse to do.
void CCorvellaFrame::OnFormatFields() {
  if (!HasActiveBook() || !CreateConfigWindow()) return;
  config_.object->ShowPage(2);
  if (config_.window->isHidden()) config_.window->show();
  ActivateToolWindow(config_);
}

void CCorvellaFrame::HideConfigWindow() {
  if (Alive(config_)) config_.window->hide();
}

// Loads the event on each call, so a window already showing changes to the new one. The window is
// made at the first call and kept in its slot afterwards.
void CCorvellaFrame::ShowSchedule(int day, std::uint32_t eventId) {
  if (!Alive(schedule_)) {
    if (!scheduleFactory_) return;
    ScheduleEditToolWindow* object = scheduleFactory_(*this);
    QWidget* window = object != nullptr ? object->Window() : nullptr;
    if (window == nullptr) return;
    AdoptToolWindow(window);
    window->setWindowTitle(platform::ui::FromAnsi(StringText(StringId::kSchedule)));
    CentreOver(window, this);
    schedule_ = {object, window};
  }
  schedule_.object->LoadEvent(day, eventId);
  schedule_.window->show();
  schedule_.window->raise();
}

void CCorvellaFrame::HideSchedule() {
  if (Alive(schedule_)) schedule_.window->hide();
}

// A window already showing is neither refilled nor raised, even for another date; it has to be
// hidden first. The list is filled after the window is shown.
void CCorvellaFrame::ShowScheduledEvents(int day, int month, int year) {
  if (!Alive(events_)) {
    if (!eventsFactory_) return;
    EventsToolWindow* object = eventsFactory_(*this);
    QWidget* window = object != nullptr ? object->Window() : nullptr;
    if (window == nullptr) return;
    AdoptToolWindow(window);
    window->setWindowTitle(platform::ui::FromAnsi(StringText(StringId::kScheduledEvents)));
    CentreOver(window, this);
    events_ = {object, window};
  }
  if (!events_.window->isHidden()) return;
  events_.window->show();
  events_.window->raise();
  events_.object->FillList(day, month, year);
}

// Brings back a window that ShowScheduledEvents made earlier and refreshes its list without a new
// date. It does nothing if there is none.
void CCorvellaFrame::ShowEventsWindow() {
  if (!Alive(events_)) return;
  events_.window->show();
  events_.object->RefreshList();
}

void CCorvellaFrame::HideEventsWindow() {
  if (Alive(events_)) events_.window->hide();
}

// 0 stands for no events window. A hidden one still answers with its selection.
std::uint32_t CCorvellaFrame::GetSelectedEvent() const {
  return Alive(events_) ? events_.object->SelectedEvent() : 0;
}

void CCorvellaFrame::WinHelp(int context) {
  app_.WinHelp(context);
}

void CCorvellaFrame::HidePopups() {
  HideRecordWindow();
  HideSchedule();
  HideEventsWindow();
  HideConfigWindow();
}

// Opens a further child frame on the document that is already active, so both windows work on the
// same book. The conditions repeat those of the menu command, and a frame that cannot be made ends
// the command quietly.
void CCorvellaFrame::OnLink() {
  platform::ui::Document* book = app_.ActiveBook();
  platform::ui::DocTemplate* links = app_.OleLinksTemplate();
  if (book == nullptr || links == nullptr || !app_.HasLinksView()) return;
  if (platform::ui::ChildFrame* frame = links->CreateNewFrame(book))
    links->InitialUpdateFrame(frame, book, true);
}

// Of several selected records, the first is opened.
void CCorvellaFrame::OnEditRecord() {
  platform::ui::Document* book = app_.ActiveBook();
  if (book == nullptr) return;
  ShowRecord(app_.FirstSelectedRecord(*book));
}

// Lends the sheet the active book's store, fields and rows. Documents of another class, and books
// without an open file, are left alone.
void CCorvellaFrame::OnImportExport() {
  auto* book = dynamic_cast<CCorvellaDoc*>(app_.ActiveBook());
  if (book == nullptr || book->BookFile() == nullptr) return;
  config::ui::FileSheetBook sheetBook;
  // Declared before the sheet so that it is destroyed after it: sheetBook holds only a plain
  // pointer to these rows. Moving the declaration into the block below would leave that pointer
  // dangling.
  std::unique_ptr<CBookImportRows> rows;
  sheetBook.store = &book->BookFile()->Store();
  sheetBook.fields = &book->BookFile()->Fields();
  // A book without a view still gets its sheet, but rows and setIndexRedraw are then not set here.
  if (CCorvellaView* view = book->GetBookView()) {
    rows = std::make_unique<CBookImportRows>(*view);
    sheetBook.rows = rows.get();
    sheetBook.setIndexRedraw = [view](bool on) { view->SetRedraw(on); };
  }
  // The count pane is told at once: nothing else repaints it after an import.
  sheetBook.markModified = [this, book] {
    book->SetModified();
    UpdateRecordCount();
  };
  sheetBook.startWorker = [book](std::function<void(std::stop_token)> work) {
    // The work runs on the book file's own workers and receives a stop token through which it can
    // be asked to end.
    book->BookFile()->Workers().Start(std::move(work));
  };
  // The sheet's OK runs the page without closing it: it ends through Cancel.
  config::ui::CFileSheet sheet(std::move(sheetBook), this);
  // exec() returns when the sheet is closed, so the local objects and the pointers captured above
  // stay in scope while it is open.
  sheet.exec();
}

// A rectangle that PlaceTopLevelWindow turns down leads to a maximised window instead of one in a
// wrong place.
void CCorvellaFrame::PlaceMainWindow(const platform::Rect& rect) {
  if (!platform::ui::PlaceTopLevelWindow(*this, rect)) {
    showMaximized();
    return;
  }
  showNormal();
}

void CCorvellaFrame::MaximiseMainWindow() {
  showMaximized();
}

// geometry() leaves out the title bar and borders, unlike the frame geometry CentreOver uses.
platform::Rect CCorvellaFrame::ScreenRect() const {
  const QRect g = geometry();
  return platform::Rect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
}

bool CCorvellaFrame::QueryClose() {
  return app_.SaveAllModified();
}

// A maximised window stores a default Rect in place of its size, so that the screen-filling size
// is not kept as its normal position.
void CCorvellaFrame::OnClosing() {
  CSettings settings(this);
  if (isMaximized()) {
    settings.SaveWindowRect(StringId::kSettingsSection, StringId::kLastWindowPosition,
                            platform::Rect{});
  } else {
    settings.SaveWindowRect(StringId::kSettingsSection, StringId::kLastWindowPosition);
  }
  app_.SavePostalIfModified();
}

// Qt delivers a drop only after the drag was accepted here. Any URL is enough at this point;
// dropEvent sorts out which are local files.
void CCorvellaFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Opens every local file among those dropped, one after another, and passes over web addresses.
// The drop is accepted even if nothing was opened.
void CCorvellaFrame::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile() && Documents() != nullptr)
      Documents()->OpenDocumentFile(url.toLocalFile());
  }
  event->acceptProposedAction();
}
