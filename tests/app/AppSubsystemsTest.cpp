// The program's subsystems wired into the running application as main() wires
// them: the shipped postal-codes database opened at start-up and offered for
// saving at close, the index view's Verify, the configuration window on the
// frame's commands with its search and bulk change on an open book, and the
// import's selected rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

#include "app/AppConfigWindow.h"
#include "app/BookImportRows.h"
#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "app/Subsystems.h"
#include "books/BookFile.h"
#include "books/ui/BookCommands.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexList.h"
#include "books/ui/IndexModel.h"
#include "common/ui/RecordToolWindow.h"
#include "config/ui/ConfigChangePage.h"
#include "config/ui/ConfigFrame.h"
#include "config/ui/ConfigIndexPage.h"
#include "config/ui/ConfigMaskPage.h"
#include "config/ui/ConfigSheet.h"
#include "platform/CommandBus.h"
#include "platform/Paths.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/HelpPages.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/ModalAnswerer.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/WindowHandles.h"
#include "postal/PostalDatabase.h"
#include "postal/ui/FieldsMessageDlg.h"
#include "postal/ui/RecordVerifyDlg.h"
#include "resources/HelpContexts.h"
#include "tests/support/AppTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestBooks.h"

namespace {

using config::ui::CConfigSheet;
using test_books::TestRecord;

using test_qt::PumpUntil;

// An address of the shipped database, and the same one in a city it does
// not know.
const TestRecord kBeverlyHills{{1, "Ann"},           {3, "Hill"},       {7, "1 Main St"},
                               {8, "Beverly Hills"}, {9, "California"}, {10, "90210"},
                               {11, "USA"}};
// State, code and country match the record above, so the city is what makes Verify fail. The index
// sorts on field 3, which puts Hill in row 0 and Nowhere in row 1.
const TestRecord kNowhere{{1, "Bob"},        {3, "Nowhere"}, {7, "2 Main St"}, {8, "Nowhere Town"},
                          {9, "California"}, {10, "90210"},  {11, "USA"}};

// Connects the real subsystems to a fresh application but does not start it. A test first ships
// the postal codes if it wants them, then starts the program through StartWithBook or
// InitInstance. Books and postal codes load in the background, so the helpers wait for the work to
// end and then let queued events run before anything is checked.
class AppSubsystemsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // No real file dialog ever waits for a user here.
    platform::ui::SetFileDialogResponderForTesting(
        [](const platform::ui::FileDialogRequest&) { return QString(); });
    // Just the path: the file is absent until ShipPostalCodes copies it, which is how the
    // missing-database test gets its situation.
    postalPath = dir.filePath(QStringLiteral("Postal.Codes"));
    NewApp();
    // Has to come before InitInstance, whose start-up steps already use the postal database.
    InstallSubsystems(*app, database);
  }

  // The shipped database in the data directory, as the build puts it
  // beside the program.
  void ShipPostalCodes() {
    // Call before InitInstance, which looks for the file. A failing ASSERT leaves only this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("CORVELLA_SOURCE_DIR") +
                                QStringLiteral("/resources/data/Postal.Codes"),
                            postalPath));
  }
  // Starts the program on a book of these records and waits for its rows and
  // for the postal codes.
  CCorvellaView* StartWithBook(const std::vector<TestRecord>& records,
                               const test_books::HeaderAdjust& adjust = {}) {
    // The adjust function can change the book's header before it is written, for example to take a
    // role away from a field.
    const QString path = dir.filePath(QStringLiteral("home.zq"));
    EXPECT_TRUE(test_books::WriteBook(path.toStdString(), records, adjust));
    EXPECT_TRUE(app->InitInstance({path}));
    // Null when no book is active or it is of another type; the function then returns null, which
    // callers assert on before using the view.
    book = dynamic_cast<CCorvellaDoc*>(app->ActiveBook());
    if (book == nullptr) return nullptr;
    // Pumps events instead of blocking, so that anything the loader sends to this thread can
    // arrive meanwhile.
    EXPECT_TRUE(PumpUntil([&] { return !book->BookFile()->IsLoading(); }));
    database.WaitForLoad();
    // Delivers what is still queued for this thread once both loads are done, so the caller sees
    // the rows in place.
    QCoreApplication::processEvents();
    return book->GetBookView();
  }
  // Needs book to be set. An idle worker count is not enough, because results may still be queued
  // for this thread; the extra processEvents delivers them.
  void FinishRuns() {
    ASSERT_TRUE(PumpUntil([&] { return book->BookFile()->Workers().RunningCount() == 0; }));
    QCoreApplication::processEvents();
  }
  // The row texts in display order, so one comparison covers both content and sorting.
  static std::vector<std::string> RowTexts(const CCorvellaView& view) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < view.Rows().size(); ++i) texts.push_back(view.Rows()[i].text);
    return texts;
  }
  // Null until the frame has made its configuration window, so tests assert on it after the first
  // command that opens one.
  CConfigSheet* Sheet() const {
    auto* window = dynamic_cast<CAppConfigWindow*>(app->Frame()->ConfigWindow());
    return window != nullptr ? window->Frame()->Sheet() : nullptr;
  }
  // Selects the row first, since the command works on the view's selection.
  bool Verify(CCorvellaView& view, int row) {
    view.SelectRow(row);
    return view.ExecuteCommand(books::ui::kIdVerify);
  }

  QString postalPath;
  platform::ui::QtCommandBus bus;
  // Declared after the bus it refers to: members are destroyed in reverse order, so the scope ends
  // while the bus still exists.
  platform::ScopedCommandBus scopedBus{bus};
  // The application ends in TearDown, before the database it was given.
  postal::CPostalDatabase database;
  // Set by StartWithBook, or by a test that opens its book itself. The application's document
  // manager holds the document; this pointer does not own it.
  CCorvellaDoc* book = nullptr;
};

TEST_F(AppSubsystemsTest, StartupOpensTheShippedDatabaseAndCloseOffersToSaveIt) {
  ASSERT_NO_FATAL_FAILURE(ShipPostalCodes());
  ASSERT_TRUE(app->InitInstance({}));
  // InitInstance can return before the database is read, so the state is checked after this wait.
  database.WaitForLoad();
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Last()->text;
  ASSERT_EQ(database.GetLoadState(), postal::PostalLoadState::Loaded);
  EXPECT_EQ(database.GetCountryName(204), "USA");
  EXPECT_EQ(app->PostalFilePath(), postalPath.toStdString());

  // A changed database is offered for saving when the main window closes; the
  // wait cursor goes with the save.
  const qint64 size = QFileInfo(postalPath).size();
  // A negative result would mean the city was not added, and then there would be no change to
  // offer for saving.
  ASSERT_GE(database.AddCity(204, database.FindState(204, "CA"), 99998, "Testville"), 0);
  // The question comes up inside close, so its answer must already be waiting.
  boxes.QueueAnswer(platform::IDYES);
  EXPECT_TRUE(app->Frame()->close());
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text,
            "Postal database has been updated do you wish to save the changes ?");
  EXPECT_FALSE(database.IsModified());
  EXPECT_GT(QFileInfo(postalPath).size(), size);
  // A null override cursor means that each wait cursor set was also restored.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AppSubsystemsTest, MissingDatabaseAsksForTheFileAndGivingUpLeavesItEmpty) {
  int browsed = 0;
  // Replaces the fixture's silent responder with one that counts. An empty name is what a
  // cancelled file dialog returns.
  platform::ui::SetFileDialogResponderForTesting([&](const platform::ui::FileDialogRequest&) {
    ++browsed;
    return QString();
  });
  ASSERT_TRUE(app->InitInstance({}));
  // Exactly one box: giving up in the file dialog does not bring the question back.
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text,
            "Cannot locate 'Postal.Codes' files in default directory\nBrowse to the directory "
            "well it lives.");
  EXPECT_EQ(boxes.Last()->owner, platform::ui::kMainWindowHandle);
  EXPECT_EQ(browsed, 1);
  EXPECT_EQ(database.GetCountryCount(), 0);
  // Start-up runs to its end without a database.
  EXPECT_TRUE(app->StartupFinished());
}

TEST_F(AppSubsystemsTest, VerifyBeepsOnAKnownAddressAndOpensTheDialogOnAnother) {
  ASSERT_NO_FATAL_FAILURE(ShipPostalCodes());
  CCorvellaView* view = StartWithBook({kBeverlyHills, kNowhere});
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Rows().size(), 2u);
  ASSERT_EQ(RowTexts(*view), (std::vector<std::string>{"Hill", "Nowhere"}));
  {
    // Lives in its own block so that it is gone before the second answerer is made, and the
    // windows seen for the two rows are counted apart.
    platform::ui::ModalAnswerer answerer({platform::IDCANCEL});
    ASSERT_TRUE(Verify(*view, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(answerer.SeenWindows().empty()) << "a match only beeps";
  }
  platform::ui::ModalAnswerer answerer({platform::IDCANCEL});
  // The dialog is modal; the queued cancel is what lets this call return.
  ASSERT_TRUE(Verify(*view, 1));
  ASSERT_EQ(answerer.SeenWindows().size(), 1u);
  EXPECT_EQ(answerer.SeenWindows()[0].className,
            QString::fromLatin1(postal::ui::CRecordVerifyDlg::staticMetaObject.className()));
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Last()->text;
}

TEST_F(AppSubsystemsTest, VerifyWithoutAStateFieldNamesTheRoleAndOpensTheFieldFormatsPage) {
  ASSERT_NO_FATAL_FAILURE(ShipPostalCodes());
  // Field 9 is the one that holds California. Its code bits are replaced by plain text and its
  // other flags kept, so the record still has the value while no field carries the state role.
  CCorvellaView* view = StartWithBook({kBeverlyHills}, [](books::BookHeader& header) {
    books::FieldDef& state = header.fields.defs[9];
    state.flags = (state.flags & ~books::kFieldCodeMask) | books::kCodeText;
  });
  ASSERT_NE(view, nullptr);
  // Accepting the message is what leads on to the configuration window checked below.
  platform::ui::ModalAnswerer answerer({platform::IDOK});
  ASSERT_TRUE(Verify(*view, 0));
  ASSERT_EQ(answerer.SeenWindows().size(), 1u);
  EXPECT_EQ(answerer.SeenWindows()[0].className,
            QString::fromLatin1(postal::ui::CFieldsMessageDlg::staticMetaObject.className()));
  ASSERT_NE(app->Frame()->ConfigWindow(), nullptr);
  EXPECT_TRUE(app->Frame()->ConfigWindow()->Window()->isVisible());
  ASSERT_NE(Sheet(), nullptr);
  EXPECT_EQ(Sheet()->currentIndex(), CConfigSheet::kFieldsPage);
}

TEST_F(AppSubsystemsTest, FrameCommandsOpenTheConfigurationWindowOnTheirPage) {
  ASSERT_NO_FATAL_FAILURE(ShipPostalCodes());
  CCorvellaFrame* frame = nullptr;
  {
    ASSERT_NE(StartWithBook({{{3, "Smith"}}}), nullptr);
    frame = app->Frame();
  }
  frame->Router().UpdateAll();
  ASSERT_TRUE(frame->Router().Execute(32807));  // View > Set Index
  ASSERT_NE(Sheet(), nullptr);
  QWidget* window = frame->ConfigWindow()->Window();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Config"));
  EXPECT_EQ(Sheet()->currentIndex(), CConfigSheet::kIndexPage);
  // While it is shown, Search leaves the page and Format Fields switches it.
  frame->Router().Execute(32805);
  // The page is still the index: Search brings up the window but does not change a page already on
  // view.
  EXPECT_EQ(Sheet()->currentIndex(), CConfigSheet::kIndexPage);
  frame->Router().Execute(32782);
  EXPECT_EQ(Sheet()->currentIndex(), CConfigSheet::kFieldsPage);
  // Closing only hides it; the next command shows the same window.
  window->close();
  EXPECT_TRUE(window->isHidden());
  // Shown again after being hidden, the window does take the requested page.
  EXPECT_TRUE(frame->ShowConfigPage(CConfigSheet::kVerifyPage));
  EXPECT_EQ(frame->ConfigWindow()->Window(), window);
  EXPECT_EQ(Sheet()->currentIndex(), CConfigSheet::kVerifyPage);
}

// F1 shows the topic of the window in use: the index, a page of the record
// window (which, like every help command, hides the record window), a page
// of the configuration window; Help > Index the contents.
TEST_F(AppSubsystemsTest, HelpKeyShowsTheTopicOfTheWindowInUse) {
  ASSERT_NO_FATAL_FAILURE(ShipPostalCodes());
  CCorvellaView* view = StartWithBook({{{3, "Smith"}}});
  ASSERT_NE(view, nullptr);
  CCorvellaFrame* frame = app->Frame();
  auto* index = view->findChild<books::ui::IndexList*>(QStringLiteral("index"));
  ASSERT_NE(index, nullptr);
  // Key and focus handling depend on the active window, so it is set explicitly before each F1
  // instead of relying on the window system.
  QApplication::setActiveWindow(frame);
  index->setFocus();
  QTest::keyClick(index, Qt::Key_F1);
  ASSERT_NE(platform::ui::HelpWindow::Current(), nullptr);
  EXPECT_EQ(platform::ui::HelpWindow::Current()->Topic(), HelpContext::kBookIndex);
  EXPECT_TRUE(platform::ui::HelpWindow::Current()->isVisible());

  // Makes the record window at once instead of waiting for the frame's timer.
  frame->CreateRecordWindow();
  frame->ShowRecord(view->Rows().Id(0));
  QWidget* record = frame->RecordWindow()->Window();
  ASSERT_TRUE(record->isVisible());
  const QList<QLineEdit*> edits = record->findChildren<QLineEdit*>();
  ASSERT_FALSE(edits.isEmpty());
  QLineEdit* first = nullptr;
  // Takes the first visible edit in child order, passing over hidden ones, since the key has to go
  // to a control that can hold the focus.
  for (QLineEdit* edit : edits)
    if (edit->isVisible()) first = first != nullptr ? first : edit;
  ASSERT_NE(first, nullptr);
  QApplication::setActiveWindow(record);
  first->setFocus();
  QTest::keyClick(first, Qt::Key_F1);
  EXPECT_EQ(platform::ui::HelpWindow::Current()->Topic(), HelpContext::kRecordName);
  // The same key press that changed the topic has also hidden the record window.
  EXPECT_FALSE(record->isVisible());

  QApplication::setActiveWindow(frame);
  index->setFocus();
  QTest::keyClick(index, Qt::Key_Insert);  // Search Records
  ASSERT_NE(Sheet(), nullptr);
  auto* searchText = Sheet()->widget(0)->findChild<QLineEdit*>();
  ASSERT_NE(searchText, nullptr);
  // The search edit sits in another top-level window, which must be active for F1 to find its
  // topic and not the index's.
  QApplication::setActiveWindow(searchText->window());
  searchText->setFocus();
  QTest::keyClick(searchText, Qt::Key_F1);
  EXPECT_EQ(platform::ui::HelpWindow::Current()->Topic(), HelpContext::kConfigSearch);

  frame->Router().UpdateAll();
  ASSERT_TRUE(frame->Router().Execute(57666));  // Help > Index
  EXPECT_EQ(platform::ui::HelpWindow::Current()->Page(), platform::ui::HelpPages::ContentsPage());
}

// Commands that work on a book are off while a schedule or server view is
// active, for keys and menus alike: R shows no record window there, and the
// configuration commands of View are disabled. A server view has its Font
// under View, the other views under Book.
TEST_F(AppSubsystemsTest, BookCommandsAreOffInScheduleAndServerViews) {
  ASSERT_NO_FATAL_FAILURE(ShipPostalCodes());
  ASSERT_NE(StartWithBook({{{3, "Smith"}}}), nullptr);
  CCorvellaFrame* frame = app->Frame();
  frame->show();
  QApplication::setActiveWindow(frame);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  int newKind = 0;
  app->Documents()->SetTemplateChooser([&](const std::vector<platform::ui::DocTemplate*>& offered) {
    for (platform::ui::DocTemplate* t : offered)
      if (t->ResourceId() == newKind) return t;
    return static_cast<platform::ui::DocTemplate*>(nullptr);
  });
  QMenu* bookMenu = nullptr;
  QMenu* viewMenu = nullptr;
  for (QAction* entry : frame->menuBar()->actions()) {
    if (entry->text() == QStringLiteral("&Book")) bookMenu = entry->menu();
    if (entry->text() == QStringLiteral("&View")) viewMenu = entry->menu();
  }
  ASSERT_NE(bookMenu, nullptr);
  ASSERT_NE(viewMenu, nullptr);
  // Opens the menu with its Alt key, as a user does, and reads its entries.
  auto entries = [&](QMenu* menu, Qt::Key key) {
    std::map<QString, bool> shown;
    QTest::keyClick(frame, key, Qt::AltModifier);
    EXPECT_TRUE(PumpUntil([&] { return menu->isVisible(); }));
    for (QAction* a : menu->actions())
      if (a->isVisible() && !a->isSeparator()) shown[a->text()] = a->isEnabled();
    QTest::keyClick(menu, Qt::Key_Escape);
    QTest::keyClick(frame, Qt::Key_Escape);
    return shown;
  };
  auto pressR = [&] {
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : frame;
    QTest::keyClick(focus, Qt::Key_R);
  };
  auto recordShown = [&] {
    return frame->RecordWindow() != nullptr && frame->RecordWindow()->Window()->isVisible();
  };
  const struct {
    int kind;
    bool book;
  } views[] = {{148, false}, {247, false}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.kind);
    newKind = v.kind;
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(app->ActiveBook(), nullptr);
    pressR();
    EXPECT_FALSE(recordShown());
    const std::map<QString, bool> view = entries(viewMenu, Qt::Key_V);
    for (const char* name : {"&Search Records", "&Change Records", "&Format Fields", "Set &Index"})
      EXPECT_FALSE(view.at(QString::fromLatin1(name))) << name;
    const std::map<QString, bool> book = entries(bookMenu, Qt::Key_B);
    EXPECT_FALSE(book.at(QStringLiteral("&Edit")));
    const bool server = v.kind == 247;
    EXPECT_EQ(view.count(QStringLiteral("&Font")), server ? 1u : 0u);
    EXPECT_EQ(book.count(QStringLiteral("&Font")), server ? 0u : 1u);
    if (server) {
      const QList<QAction*> items = viewMenu->actions();
      const auto at = [&](const char* text) {
        for (int i = 0; i < items.size(); ++i)
          if (items[i]->text() == QString::fromLatin1(text)) return i;
        return -1;
      };
      EXPECT_EQ(at("&Font") + 1, at("View &Accounts"));
      EXPECT_TRUE(view.at(QStringLiteral("&Font")));
    }
  }

  // Back in the book, R and the configuration commands work again.
  frame->MdiArea()->setActiveSubWindow(frame->MdiArea()->subWindowList().front());
  ASSERT_NE(app->ActiveBook(), nullptr);
  const std::map<QString, bool> view = entries(viewMenu, Qt::Key_V);
  EXPECT_TRUE(view.at(QStringLiteral("&Change Records")));
  EXPECT_EQ(view.count(QStringLiteral("&Font")), 0u);
  EXPECT_EQ(entries(bookMenu, Qt::Key_B).count(QStringLiteral("&Font")), 1u);
  pressR();
  EXPECT_TRUE(recordShown());
}

// The application's icon is the window icon of the main window and of every
// book window.
TEST_F(AppSubsystemsTest, MainWindowAndBookWindowsCarryTheApplicationIcon) {
  ASSERT_NO_FATAL_FAILURE(ShipPostalCodes());
  CCorvellaView* view = StartWithBook({{{3, "Smith"}}});
  ASSERT_NE(view, nullptr);
  const QIcon frameIcon = app->Frame()->windowIcon();
  ASSERT_FALSE(frameIcon.pixmap(32, 32).isNull()) << "the SVG icon does not render";
  // While the book window sits inside the frame, window() returns the frame itself, so the climb
  // starts at the view's parent; otherwise it starts at the view's own top-level window.
  QWidget* bookWindow = view->window() == app->Frame() ? view->parentWidget() : view->window();
  while (bookWindow != nullptr && qobject_cast<QMdiSubWindow*>(bookWindow) == nullptr)
    bookWindow = bookWindow->parentWidget();
  ASSERT_NE(bookWindow, nullptr);
  // Compares rendered pixels, because QIcon has no equality operator.
  EXPECT_EQ(bookWindow->windowIcon().pixmap(32, 32).toImage(), frameIcon.pixmap(32, 32).toImage());
}

TEST_F(AppSubsystemsTest, SearchNarrowsTheIndexAndBulkChangeMarksTheBookModified) {
  ASSERT_NO_FATAL_FAILURE(ShipPostalCodes());
  CCorvellaView* view = StartWithBook({{{3, "Smith"}}, {{3, "Jones"}}, {{3, "Brown"}}});
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->Rows().size(), 3u);
  ASSERT_TRUE(app->Frame()->ShowConfigPage(CConfigSheet::kSearchPage));
  auto* search = Sheet()->MaskPage();
  // Three lower-case letters are enough to find Smith, so the search ignores case and accepts part
  // of a name.
  search->SearchEdit()->setText(QStringLiteral("smi"));
  search->SearchButton()->click();
  // The click only starts a background run; rows checked without this wait could still be the old
  // ones.
  FinishRuns();
  EXPECT_EQ(RowTexts(*view), (std::vector<std::string>{"Smith"}));
  EXPECT_EQ(view->List()->model()->rowCount(), 1);
  // Narrowing the index changes what is shown, not the book.
  EXPECT_FALSE(book->IsModified());

  // An open configuration window keeps its page, so it is hidden first to let the next call bring
  // up the change page.
  app->Frame()->HideConfigWindow();
  ASSERT_TRUE(app->Frame()->ShowConfigPage(CConfigSheet::kChangePage));
  auto* change = Sheet()->ChangePage();
  // Turned off so that the run does not stop to ask about the change.
  change->ConfirmBox()->setChecked(false);
  change->FindEdit()->setText(QStringLiteral("Jones"));
  change->ReplacementEdit()->setText(QStringLiteral("Jonas"));
  // Item 3 stands for field 3, the one that holds the names here, as the stored text read at the
  // end confirms.
  change->FieldList()->item(3)->setSelected(true);
  change->ChangeButton()->click();
  FinishRuns();
  EXPECT_TRUE(book->IsModified());
  // The index shows exactly the changed record, under its new id.
  ASSERT_EQ(RowTexts(*view), (std::vector<std::string>{"Jonas"}));
  // FieldText reads the store that worker threads also use, so the lock is held until the read is
  // done.
  std::shared_lock lock(book->BookFile()->Store().Mutex());
  EXPECT_EQ(book->BookFile()->Store().FieldText(view->Rows().Id(0), 3), "Jonas");
}

TEST_F(AppSubsystemsTest, IndexColumnsPageChangesTheViewAndClosingTheBookCutsTheRunLink) {
  ASSERT_NO_FATAL_FAILURE(ShipPostalCodes());
  CCorvellaView* view = StartWithBook({{{1, "Zed"}, {3, "Adams"}}, {{1, "Amy"}, {3, "Young"}}});
  ASSERT_NE(view, nullptr);
  view->SelectRow(1);  // Young
  ASSERT_TRUE(app->Frame()->ShowConfigPage(CConfigSheet::kIndexPage));
  auto* page = Sheet()->IndexPage();
  const int columns = view->Model()->ColumnCount();
  page->IndexedList()->setCurrentRow(0);
  emit page->IndexedList()->itemClicked(page->IndexedList()->item(0));
  page->RemoveButton()->click();
  // Column 1 is now First: the rows show it, in its order, keeping the
  // selection.
  EXPECT_EQ(view->Model()->ColumnCount(), columns - 1);
  EXPECT_EQ(view->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("First"));
  EXPECT_EQ(RowTexts(*view), (std::vector<std::string>{"Amy", "Zed"}));
  EXPECT_EQ(view->Model()->data(view->Model()->index(0, 0), Qt::DisplayRole).toString(),
            QStringLiteral("Amy"));
  EXPECT_TRUE(view->Rows().IsSelected(0));
  EXPECT_TRUE(view->List()->IsRowSelected(0));
  EXPECT_TRUE(book->IsModified());
  // A column added back is selected with its row.
  page->FileList()->setCurrentRow(3);
  emit page->FileList()->itemClicked(page->FileList()->item(3));
  page->AddButton()->click();
  EXPECT_EQ(view->Model()->ColumnCount(), columns);
  EXPECT_TRUE(view->List()->IsRowSelected(0));

  // The runs reach the view through its link, which goes dead with the view.
  auto* window = dynamic_cast<CAppConfigWindow*>(app->Frame()->ConfigWindow());
  ASSERT_NE(window, nullptr);
  config::ui::ConfigBookView* active = window->Books().ActiveBook();
  ASSERT_NE(active, nullptr);
  const config::RunLinkPtr link = active->RunLink();
  ASSERT_NE(link->window, nullptr);
  EXPECT_EQ(link->window->RowCount(), 2u);
  book->SetModified(false);
  book->OnCloseDocument();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(PumpUntil([&] { return link->window == nullptr; }));
  EXPECT_EQ(window->Books().ActiveBook(), nullptr);
}

TEST_F(AppSubsystemsTest, ImportExportNeedsABookAndImportedRowsArriveSelected) {
  ASSERT_NO_FATAL_FAILURE(ShipPostalCodes());
  ASSERT_TRUE(app->InitInstance({}));
  CCorvellaFrame* frame = app->Frame();
  frame->Router().UpdateAll();
  EXPECT_FALSE(frame->Router().Action(32822)->isEnabled());
  EXPECT_FALSE(frame->Router().Execute(32822));

  const QString path = dir.filePath(QStringLiteral("home.zq"));
  ASSERT_TRUE(test_books::WriteBook(path.toStdString(), {{{3, "Smith"}}, {{3, "Adams"}}}));
  app->Documents()->OpenDocumentFile(path);
  book = dynamic_cast<CCorvellaDoc*>(app->ActiveBook());
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !book->BookFile()->IsLoading(); }));
  QCoreApplication::processEvents();
  frame->Router().UpdateAll();
  EXPECT_TRUE(frame->Router().Action(32822)->isEnabled());

  // The import's rows join the list selected, beside the row already chosen,
  // whether the list draws as they come or takes them when redrawn.
  CCorvellaView* view = book->GetBookView();
  ASSERT_NE(view, nullptr);
  view->SelectRow(0);  // Adams
  CBookImportRows rows(*view);
  rows.InsertRow("Baker", 901, true);
  rows.Flush();  // the batch goes to the view by a posted call
  QCoreApplication::processEvents();
  books::ui::IndexList* selection = view->List();
  EXPECT_TRUE(selection->IsRowSelected(1));
  EXPECT_TRUE(selection->IsRowSelected(0));
  view->SetRedraw(false);
  rows.InsertRow("Young", 902, true);
  rows.Flush();
  QCoreApplication::processEvents();
  view->SetRedraw(true);
  ASSERT_EQ(RowTexts(*view), (std::vector<std::string>{"Adams", "Baker", "Smith", "Young"}));
  EXPECT_EQ(view->Rows().SelectedIds(),
            (std::vector<books::RecordId>{view->Rows().Id(0), 901, 902}));
  for (int row : {0, 1, 3}) EXPECT_TRUE(selection->IsRowSelected(row)) << row;
  EXPECT_FALSE(selection->IsRowSelected(2));
}

}  // namespace
