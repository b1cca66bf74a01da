// The application shell: start-up order and the command line, window
// placement and its setting, the frame's private commands and tool windows,
// File Open.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "app/BookStatusBar.h"
#include "app/ConfigToolWindow.h"
#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "common/Settings.h"
#include "common/ui/RecordToolWindow.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/ModalAnswerer.h"
#include "platform/ui/WindowHandles.h"
#include "resources/StringTable.h"
#include "tests/support/AppTest.h"
#include "tests/support/QtWait.h"

namespace {

// Stands in for the record window. The three load calls append to the same list, so a test sees
// which ids arrived and in what order, but not through which call. Showing and hiding act on the
// plain widget inside.
class FakeRecordWindow : public RecordToolWindow {
 public:
  QWidget* Window() override { return &window; }
  void RefreshFields() override { ++refreshes; }
  void LoadRecord(books::RecordId id) override { loaded.push_back(id); }
  void FollowRecord(books::RecordId id) override { loaded.push_back(id); }
  void LoadViewRecord(platform::WindowHandle, books::RecordId id) override { loaded.push_back(id); }
  bool TagRecordView() const override { return tag; }
  bool NotesEditorOpen() const override { return false; }
  void PrepareHide() override {}
  // A member, not a heap object, so no Qt parent may delete it. Tests that hand it to the frame
  // detach it again before the fake is destroyed.
  QWidget window;
  int refreshes = 0;
  std::vector<books::RecordId> loaded;
  // While true, HidePopups hides the window. When false, the window stays visible through
  // HidePopups.
  bool tag = true;
};

class FakeConfigWindow : public ConfigToolWindow {
 public:
  QWidget* Window() override { return &window; }
  void ShowPage(int page) override { pages.push_back(page); }
  QWidget window;
  std::vector<int> pages;
};

// Builds an application on a settings file in the test's own folder but does not initialise it, so
// that a test can first put books or settings in place and then call InitInstance. The app, the
// folder and the recorded message boxes come from AppTest.
class AppShellTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    settingsPath = platform::JoinPath(dir.path().toStdString(), "Corvella.ini");
    // The tests read and write the settings file directly, so it has to be the file the
    // application itself uses. Without this check a wrong path would show up only as puzzling
    // failures later.
    ASSERT_EQ(CSettings().Path(), settingsPath);
    MakeApp();
    // The hooks record the path given at start-up and count the saves, so no real postal database
    // is needed. They are set here after MakeApp, which does not set them itself when a test calls
    // it again.
    app->SetPostalHooks([this](const std::string& path) { postalPath = path; },
                        [this] { ++postalSaves; });
  }
  void MakeApp() {
    NewApp();
    app->SetBookParts(PlaceholderBookParts());
  }
  // One byte is enough content because the placeholder documents accept any file. A folder within
  // the name must already exist. A failed open is reported with EXPECT, since ASSERT cannot be
  // used in a function that returns a value, and the path is returned even then.
  QString MakeFile(const QString& name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
  }
  // Keeps the order in which the document manager lists the documents, which the start-up test
  // relies on to check the order of opening.
  std::vector<QString> OpenedTitles() const {
    std::vector<QString> titles;
    for (platform::ui::Document* d : app->Documents()->Documents()) titles.push_back(d->Title());
    return titles;
  }
  // Writes to the profile file without going through CSettings. A failed ASSERT leaves this helper
  // only, and the calling test carries on.
  void WriteSetting(const char* value) {
    ASSERT_TRUE(
        platform::WriteProfileString(settingsPath, "Corvella", "Last Window Position", value));
  }

  std::string settingsPath;
  std::string postalPath;
  int postalSaves = 0;
};

TEST_F(AppShellTest, StartupRunsItsStepsInOrderAndOpensBooksLastFirst) {
  for (const char* name : {"a.zq", "b.zq", "c.zq"}) MakeFile(QString::fromLatin1(name));
  // Several books travel in one argument, joined by a bar, not as separate arguments.
  const QString line =
      dir.filePath("a.zq") + "|" + dir.filePath("b.zq") + "|" + dir.filePath("c.zq");
  ASSERT_TRUE(app->InitInstance({line}));
  // The whole list is compared, so a step that is added, dropped or moved fails here.
  EXPECT_EQ(app->StartupTrace(), (std::vector<std::string>{
                                     "ole", "profile", "templates", "frame", "shell", "commandline",
                                     "dropfiles", "placement", "postal", "books", "finished"}));
  // The books are opened from the end of the line, so a.zq, named first, is opened last.
  EXPECT_EQ(OpenedTitles(), (std::vector<QString>{"c.zq", "b.zq", "a.zq"}));
  EXPECT_TRUE(app->StartupFinished());
  EXPECT_EQ(postalPath, platform::JoinPath(dir.path().toStdString(), "Postal.Codes"));
  EXPECT_TRUE(app->Frame()->isVisible());
  // The templates: phone book first, the schedule right after it, the
  // server, then the OLE links.
  const auto templates = app->Documents()->Templates();
  // ASSERT, because the lines below index into the list and must not run on a shorter one.
  ASSERT_EQ(templates.size(), 4u);
  EXPECT_EQ(templates[0]->ResourceId(), 129);
  EXPECT_EQ(templates[1]->ResourceId(), 148);
  EXPECT_EQ(templates[1]->GetDocString(platform::ui::DocTemplate::DocString::FilterExt),
            QStringLiteral(".ZQS"));
  EXPECT_EQ(templates[2]->ResourceId(), 247);
  EXPECT_EQ(templates[2]->GetDocString(platform::ui::DocTemplate::DocString::FilterExt),
            QStringLiteral(".Net"));
  EXPECT_TRUE(templates[2]->OffersFileNew());
  EXPECT_EQ(templates[3]->ResourceId(), 229);
  EXPECT_EQ(app->OleLinksTemplate(), templates[3]);

  std::vector<platform::ui::Document*> books;
  // GetOpenBooks returns the count and fills the vector in the reverse of the document manager's
  // order: a.zq comes first here, although it was opened last.
  EXPECT_EQ(app->GetOpenBooks(books), 3);
  ASSERT_EQ(books.size(), 3u);
  EXPECT_EQ(books[0]->Title(), QStringLiteral("a.zq"));
  EXPECT_EQ(books[2]->Title(), QStringLiteral("c.zq"));
}

TEST_F(AppShellTest, MissingBookOnCommandLineDoesNotStopTheOthers) {
  MakeFile(QStringLiteral("b.zq"));
  // The missing file is named last and is therefore tried first, so start-up has to get past it
  // before it reaches b.zq.
  ASSERT_TRUE(app->InitInstance({dir.filePath("b.zq") + "|" + dir.filePath("gone.txt")}));
  EXPECT_EQ(OpenedTitles().size(), 2u);  // placeholder documents accept any path
  EXPECT_TRUE(app->StartupFinished());
}

// A name typed in a terminal is relative to where the program started, not to
// the data directory the frame moves into.
TEST_F(AppShellTest, RelativeBookNamesAreTakenFromTheStartingFolder) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("started")));
  const QString started = dir.filePath(QStringLiteral("started"));
  // The current directory belongs to the whole process, so it is remembered here and put back for
  // the tests that follow.
  const std::string before = platform::CurrentDirectory();
  ASSERT_TRUE(platform::ChangeCurrentDirectory(started.toStdString()));
  MakeFile(QStringLiteral("started/a.zq"));
  const bool initialised = app->InitInstance({QStringLiteral("a.zq")});
  // Restored before the result is asserted. A failed ASSERT returns at once and would leave the
  // process in the temporary folder.
  platform::ChangeCurrentDirectory(before);
  ASSERT_TRUE(initialised);
  ASSERT_EQ(app->Documents()->Documents().size(), 1u);
  // Had the name been resolved after the move to the data directory, the path would lack the
  // "started" folder.
  EXPECT_EQ(app->Documents()->Documents()[0]->PathName(),
            QFileInfo(started + QStringLiteral("/a.zq")).absoluteFilePath());
}

TEST_F(AppShellTest, LastWindowPositionPlacesOrMaximises) {
  struct Case {
    const char* value;  // nullptr: absent
    bool maximised;
  };
  // The values are left, top, right and bottom, so "10 20 610 420" is a window 600 wide and 400
  // high. An absent value, four zeros and a rectangle far off the screen all maximise, while one
  // that hangs over the corner by 4 pixels is still used.
  for (const Case c :
       {Case{nullptr, true}, Case{"0 0 0 0", true}, Case{"5000 5000 5400 5300", true},
        Case{"10 20 610 420", false}, Case{"-4 -4 300 200", false}}) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "absent");
    // Closing the frame stores a position, so the file left by the round before is removed.
    // Otherwise the "absent" case would find a value.
    std::remove(settingsPath.c_str());
    if (c.value != nullptr) WriteSetting(c.value);
    // The position is applied during InitInstance, so each value needs a fresh application and
    // must be written before that call.
    MakeApp();
    ASSERT_TRUE(app->InitInstance({}));
    EXPECT_EQ(app->Frame()->isMaximized(), c.maximised);
    if (!c.maximised) {
      platform::Rect expected = ParseSettingsRect(c.value);
      // The size alone is compared, which leaves room for the window to be shifted onto the
      // screen.
      EXPECT_EQ(app->Frame()->ScreenRect().Width(), expected.Width());
      EXPECT_EQ(app->Frame()->ScreenRect().Height(), expected.Height());
    }
    app->Frame()->close();
  }
  // A rectangle above the screen comes back on it; one reaching far past
  // every edge is maximised.
  for (const char* value : {"100 -300 700 100", "-5000 -5000 100000 100000"}) {
    SCOPED_TRACE(value);
    std::remove(settingsPath.c_str());
    WriteSetting(value);
    MakeApp();
    ASSERT_TRUE(app->InitInstance({}));
    // The minus sign at the start picks out the second value, the one that has to be maximised.
    // The first is 600 by 400 with its top 300 pixels above the screen and has to be moved, not
    // maximised.
    EXPECT_EQ(app->Frame()->isMaximized(), value[0] == '-');
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window's frame, title bar included, once it is shown.
    EXPECT_TRUE(test_qt::PumpUntil([&] { return screen.contains(app->Frame()->frameGeometry()); }));
    EXPECT_TRUE(screen.contains(app->Frame()->geometry()))
        << app->Frame()->geometry().x() << "," << app->Frame()->geometry().y() << " "
        << app->Frame()->geometry().width() << "x" << app->Frame()->geometry().height() << " in "
        << screen.width() << "x" << screen.height();
    app->Frame()->close();
  }
}

TEST_F(AppShellTest, ClosingStoresThePositionOrZerosWhenMaximised) {
  // Starts the frame at a normal size, since a start without a stored position would be maximised.
  WriteSetting("10 20 610 420");
  ASSERT_TRUE(app->InitInstance({}));
  app->Frame()->setGeometry(30, 40, 500, 300);
  // Taken after the move and before the close, because this rectangle is what closing has to
  // store. Reading it back avoids fixed numbers that would depend on how the window's border is
  // counted.
  const platform::Rect rect = app->Frame()->ScreenRect();
  ASSERT_TRUE(app->Frame()->close());
  char expected[64];
  std::snprintf(expected, sizeof expected, "%i %i %i %i", rect.left, rect.top, rect.right,
                rect.bottom);
  EXPECT_EQ(platform::ReadProfileString(settingsPath, "Corvella", "Last Window Position", ""),
            expected);
  EXPECT_EQ(postalSaves, 1);

  MakeApp();
  ASSERT_TRUE(app->InitInstance({}));
  app->Frame()->showMaximized();
  ASSERT_TRUE(app->Frame()->close());
  // Four zeros are what the next start reads as "maximise", so the state survives without a
  // rectangle of its own.
  EXPECT_EQ(platform::ReadProfileString(settingsPath, "Corvella", "Last Window Position", ""),
            "0 0 0 0");
}

TEST_F(AppShellTest, ClosingAsksForModifiedBooksAndCancelKeepsTheWindow) {
  MakeFile(QStringLiteral("a.zq"));
  ASSERT_TRUE(app->InitInstance({dir.filePath("a.zq")}));
  app->Documents()->Documents().front()->SetModified();
  // Queued beforehand because the question is asked and answered inside close().
  boxes.QueueAnswer(platform::IDCANCEL);
  EXPECT_FALSE(app->Frame()->close());
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_TRUE(app->Frame()->isVisible());
  // A cancelled close must stop before the postal codes are saved.
  EXPECT_EQ(postalSaves, 0);
}

TEST_F(AppShellTest, FileOpenStoresDataDirectoryAndOpens) {
  ASSERT_TRUE(app->InitInstance({}));
  // A second folder, so that the stored data directory cannot match by accident the one the
  // application already uses.
  QTemporaryDir books;
  const QString path = books.filePath(QStringLiteral("home.zq"));
  // The temporary QFile closes the file again when the statement ends, leaving an empty book on
  // disk.
  QFile(path).open(QIODevice::WriteOnly);
  platform::ui::FileDialogRequest seen;
  // Plays the user's part in the file dialog: keeps the request for the checks below and picks the
  // prepared book.
  platform::ui::SetFileDialogResponderForTesting([&](const platform::ui::FileDialogRequest& r) {
    seen = r;
    return path;
  });
  app->Frame()->Router().Execute(57601);
  // Three of the four templates appear in the order they were registered, followed by the entry
  // for all files. The OLE links template offers no filter.
  EXPECT_EQ(seen.nameFilters,
            (QStringList{"ZQ (*.ZQ)", "ZQS (*.ZQS)", "Net (*.Net)", "All (*.*)"}));
  EXPECT_EQ(CSettings().GetText(StringId::kSettingsSection, StringId::kDataDirectory),
            books.path().toStdString());
  EXPECT_EQ(OpenedTitles(), std::vector<QString>{"home.zq"});
  EXPECT_TRUE(app->StartupFinished());
}

TEST_F(AppShellTest, AboutAndPrintSetupShowTheirDialogs) {
  ASSERT_TRUE(app->InitInstance({}));
  // Must exist before the commands run, because a modal dialog holds up Execute until something
  // closes it.
  platform::ui::ModalAnswerer answerer;
  platform::ui::CommandRouter& router = app->Frame()->Router();
  EXPECT_TRUE(router.Execute(CCorvellaApp::ID_FILE_PRINT_SETUP));
  EXPECT_TRUE(router.Execute(CCorvellaApp::ID_APP_ABOUT));
  ASSERT_EQ(answerer.SeenWindows().size(), 2u);
  EXPECT_EQ(answerer.SeenWindows()[0].className, QStringLiteral("QPrintDialog"));
  EXPECT_EQ(answerer.SeenWindows()[1].className, QStringLiteral("CAboutDlg"));
}

TEST_F(AppShellTest, StatusTextFormatsItsNumber) {
  ASSERT_TRUE(app->InitInstance({}));
  CCorvellaFrame* frame = app->Frame();
  frame->SetStatusText(StringId::kRecordsIndexed, 1234567);
  // The number is written without digit grouping.
  EXPECT_EQ(frame->StatusBar()->GetPaneText(0), "1234567 record(s) indexed...");
  frame->SetStatusText(StringId::kErrorPastingRecord, 7);
  EXPECT_EQ(frame->StatusBar()->GetPaneText(0), "Error pasting record 7");
  frame->SetStatusString(StringId::kPastingInProgress);
  EXPECT_EQ(frame->StatusBar()->GetPaneText(0), "Pasting records in progress...");
}

TEST_F(AppShellTest, RecordWindowIsMadeOnTimerAndRKeyShowsItWithoutLoading) {
  auto* record = new FakeRecordWindow;
  // The test keeps ownership. The factory below hands the frame a bare pointer, and the fake is
  // destroyed at the end of the test body, while the application is still there.
  std::unique_ptr<FakeRecordWindow> owned(record);
  ASSERT_TRUE(app->InitInstance({}));
  CCorvellaFrame* frame = app->Frame();
  frame->SetRecordWindowFactory([record](CCorvellaFrame&) { return record; });
  // Setting the factory makes nothing by itself. The window comes when the timer fires, and the
  // extra 200 ms in the wait give it time to do so.
  EXPECT_EQ(frame->RecordWindow(), nullptr);
  QTest::qWait(CCorvellaFrame::kRecordWindowTimerMs + 200);
  ASSERT_EQ(frame->RecordWindow(), record);
  EXPECT_TRUE(record->window.isHidden());
  // The fields are filled once at creation, while the window is still hidden.
  EXPECT_EQ(record->refreshes, 1);
  EXPECT_EQ(record->window.windowTitle(), QStringLiteral("Record"));
  EXPECT_TRUE(record->window.windowFlags().testFlag(Qt::Tool));

  // R needs a book behind the record window; with one it only shows it.
  frame->Router().UpdateAll();
  QAction* r = frame->Router().Action(CCorvellaFrame::ID_RECORD_POPUP);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->shortcut(), QKeySequence(Qt::Key_R));
  EXPECT_FALSE(r->isEnabled());
  // Qt ignores trigger() on a disabled action, so the record window has to stay hidden.
  r->trigger();
  EXPECT_TRUE(record->window.isHidden());
  app->Documents()->OpenDocumentFile(MakeFile(QStringLiteral("a.zq")));
  ASSERT_NE(app->ActiveBook(), nullptr);
  // Hides the record window in case opening the book has shown it, so that its being visible below
  // can come from R alone.
  frame->HidePopups();
  // The enabled state follows the active book when the router updates, so the action is refreshed
  // before it is checked.
  frame->Router().UpdateAll();
  EXPECT_TRUE(r->isEnabled());
  r->trigger();
  EXPECT_TRUE(record->window.isVisible());
  EXPECT_TRUE(record->loaded.empty());

  // A record id past 16 bits reaches the window whole.
  frame->ShowRecord(70000);
  // Cut to 16 bits, 70000 would arrive as 4464.
  EXPECT_EQ(record->loaded, std::vector<books::RecordId>{70000});

  frame->HidePopups();
  EXPECT_TRUE(record->window.isHidden());
  record->tag = false;
  frame->ShowRecord(1);
  frame->HidePopups();
  EXPECT_TRUE(record->window.isVisible());
  // Takes the widget away from any parent it was given, so that its lifetime is again the fake's
  // alone.
  record->window.setParent(nullptr);
}

TEST_F(AppShellTest, ConfigPagesNeedABookAndDoNotSwitchAnOpenWindow) {
  auto* config = new FakeConfigWindow;
  std::unique_ptr<FakeConfigWindow> owned(config);
  MakeFile(QStringLiteral("a.zq"));
  ASSERT_TRUE(app->InitInstance({}));
  CCorvellaFrame* frame = app->Frame();
  frame->Router().UpdateAll();
  EXPECT_FALSE(frame->Router().Action(32805)->isEnabled());  // no configuration window yet
  frame->SetConfigWindowFactory([config](CCorvellaFrame&) { return config; });
  // A factory is now in place, so the refusal is due to the missing book.
  EXPECT_FALSE(frame->ShowConfigPage(0));  // no active book
  frame->Router().UpdateAll();
  EXPECT_FALSE(frame->Router().Action(32782)->isEnabled());

  app->Documents()->OpenDocumentFile(dir.filePath("a.zq"));
  frame->Router().UpdateAll();
  EXPECT_TRUE(frame->Router().Action(32805)->isEnabled());
  EXPECT_TRUE(frame->Router().Action(32782)->isEnabled());
  EXPECT_TRUE(frame->ShowConfigPage(1));
  // The window is already open on page 1, so the request is refused and the page list below still
  // holds the single entry.
  EXPECT_FALSE(frame->ShowConfigPage(0));
  EXPECT_EQ(config->pages, std::vector<int>{1});
  frame->Router().Execute(32782);  // Format Fields switches even when open
  EXPECT_EQ(config->pages, (std::vector<int>{1, 2}));
  frame->HideConfigWindow();
  EXPECT_TRUE(config->window.isHidden());
  frame->Router().Execute(32782);  // and shows the hidden window at page 2 once
  // One new entry, not two: showing the window and switching its page must not both call ShowPage.
  EXPECT_EQ(config->pages, (std::vector<int>{1, 2, 2}));
  EXPECT_TRUE(config->window.isVisible());
  config->window.setParent(nullptr);
}

TEST_F(AppShellTest, LinkOpensSecondWindowOnTheActiveBook) {
  MakeFile(QStringLiteral("a.zq"));
  ASSERT_TRUE(app->InitInstance({dir.filePath("a.zq")}));
  platform::ui::Document* book = app->ActiveBook();
  ASSERT_NE(book, nullptr);
  app->Frame()->Router().Execute(32818);
  // The link adds a view to the same document and opens no second book, so there are two MDI
  // windows but the active book is unchanged.
  EXPECT_EQ(book->Views().size(), 2u);
  EXPECT_EQ(app->ActiveBook(), book);
  EXPECT_EQ(app->Frame()->MdiArea()->subWindowList().size(), 2);
}

TEST_F(AppShellTest, SettingsThatCannotBeSavedAreToldOnceWithTheirPlace) {
  // The first failing write comes either when a book is opened or at the close. Both routes have
  // to end in the same single message.
  struct Case {
    const char* name;
    bool openFirst;  // a book opened (its recent-file entry) before the close
  };
  const Case cases[] = {{"open and close", true}, {"close only", false}};
  // A folder under a plain file fails for root too; a read-only folder
  // fails for everyone else.
  MakeFile(QStringLiteral("plain"));
  const QString readOnly = dir.filePath(QStringLiteral("read-only"));
  ASSERT_TRUE(QDir().mkpath(readOnly));
  // Root is not held back by permission bits, so for root the read-only folder is expected to save
  // normally.
  const bool permissionsHold = ::geteuid() != 0;
  const struct {
    QString folder;
    bool fails;
    const char* why;
  } folders[] = {{dir.filePath(QStringLiteral("plain/Corvella")), true, "(Not a directory)"},
                 {readOnly, permissionsHold, "(Permission denied)"}};
  const QString book = MakeFile(QStringLiteral("home.zq"));
  for (const auto& folder : folders) {
    for (const Case& c : cases) {
      SCOPED_TRACE(folder.folder.toStdString() + ": " + c.name);
      const std::string settings = folder.folder.toStdString() + "/Corvella.ini";
      // As root the previous case has really written this file, and its contents must not carry
      // over.
      QFile::remove(QString::fromStdString(settings));
      ::chmod(readOnly.toLocal8Bit().constData(), 0755);
      // The folder is switched while it can still be written. It is made read-only after the path
      // has been checked.
      platform::SetProgramDirectoryForTesting(folder.folder.toStdString());
      ASSERT_EQ(CSettings().Path(), settings);
      ::chmod(readOnly.toLocal8Bit().constData(), 0555);
      CCorvellaApp::Options options;
      // The recent-file list goes into the same file, so its failed writes count towards the same
      // message.
      options.recentFileProfile = settings;
      // Ends the old application before the next is built. Assigning the new one directly would
      // construct it while the old one still exists.
      app.reset();
      app = std::make_unique<CCorvellaApp>(options);
      app->SetBookParts(PlaceholderBookParts());
      boxes.Clear();
      ASSERT_TRUE(app->InitInstance({}));
      EXPECT_EQ(boxes.Count(), 0u);  // reading them is no failure

      if (c.openFirst) {
        // File Open stores the data directory and lists the book.
        platform::ui::SetFileDialogResponderForTesting(
            [&](const platform::ui::FileDialogRequest&) { return book; });
        app->Frame()->Router().Execute(57601);
        EXPECT_EQ(OpenedTitles(), std::vector<QString>{"home.zq"});
      }
      ASSERT_TRUE(app->Frame()->close());
      if (!folder.fails) {
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_NE(platform::ReadProfileString(settings, "Corvella", "Last Window Position", ""),
                  "");
        continue;
      }
      // With a book opened first, several writes fail: the data directory, the recent-file entry
      // and the window position. Still one box is shown.
      ASSERT_EQ(boxes.Count(), 1u);
      // An empty request instead of an empty optional keeps the checks below from reading a value
      // that is not there.
      const platform::MessageBoxRequest box = boxes.Last().value_or(platform::MessageBoxRequest{});
      EXPECT_EQ(box.text, "The settings could not be saved in\n" + settings + "\n" + folder.why +
                              ".\n\nChanged settings, window positions and the recent-file list "
                              "are lost when the program ends. This is said once while the "
                              "program runs.");
      EXPECT_EQ(box.caption, "Corvella");
      EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
      EXPECT_EQ(box.owner, platform::ui::kMainWindowHandle);
    }
  }
  ::chmod(readOnly.toLocal8Bit().constData(), 0755);
}

TEST(RecordWindowPlacementTest, FollowsThePointAndStaysOnTheDesktop) {
  const platform::Rect desktop{0, 0, 1024, 768};
  const platform::Rect window{0, 0, 300, 200};
  struct Case {
    int x, y;
    platform::Rect expected;
  };
  // The window goes 10 pixels right of and below the point: from 100,100 a 300 by 200 window ends
  // at 410,310. At x = 900 it would reach 1210, past 1024, so it flips to 900 - 10 - 300 = 590. At
  // y = 700 it would reach 910, past 768, so its top becomes 700 - 10 - 200 = 490. The two
  // directions are decided separately.
  const Case cases[] = {
      {100, 100, {110, 110, 410, 310}},
      {900, 100, {590, 110, 890, 310}},   // past the right edge: left of the point
      {100, 700, {110, 490, 410, 690}},   // past the bottom: above the point
      {1000, 760, {690, 550, 990, 750}},  // lower right corner: up and left
      {200, 150, {210, 160, 510, 360}},
  };
  for (const Case& c : cases) {
    const platform::Rect placed = CCorvellaFrame::RecordWindowPlacement(window, c.x, c.y, desktop);
    EXPECT_EQ(placed.left, c.expected.left) << c.x << "," << c.y;
    EXPECT_EQ(placed.top, c.expected.top) << c.x << "," << c.y;
    EXPECT_EQ(placed.Width(), 300);
  }
  // A window larger than the room before the point stops at pixel 1.
  const platform::Rect big =
      CCorvellaFrame::RecordWindowPlacement({0, 0, 900, 700}, 200, 100, desktop);
  // To the right it would end at 1110, past 1024, and flipped it would start at 200 - 10 - 900 =
  // -710, so the left edge is held at 1. The top goes the same way, from 100 - 10 - 700 = -610 to
  // 1.
  EXPECT_EQ(big.left, 1);
  EXPECT_EQ(big.top, 1);
}

}  // namespace
