// The windows as a user meets them, driven by keys and clicks: where book
// windows open (File New, Window > Cascade, a book with a stored place),
// their names after Save As, the keyboard after each command that shows the
// record or configuration window, the message pane per book, an index
// heading after a rename, what File New and File Open offer, and the
// linked-files windows of a book.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <memory>

#include "app/AppConfigWindow.h"
#include "app/BookStatusBar.h"
#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "app/Subsystems.h"
#include "books/BookFile.h"
#include "books/ui/CorvellaContainer.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexList.h"
#include "books/ui/IndexModel.h"
#include "books/ui/OleView.h"
#include "common/ui/RecordToolWindow.h"
#include "config/ui/ConfigFieldsPage.h"
#include "config/ui/ConfigFrame.h"
#include "config/ui/ConfigMaskPage.h"
#include "config/ui/ConfigSheet.h"
#include "editor/ui/RecordFieldFormat.h"
#include "editor/ui/RecordFieldPage.h"
#include "editor/ui/RecordFrame.h"
#include "editor/ui/RecordLinksPage.h"
#include "editor/ui/RecordSheet.h"
#include "platform/CommandBus.h"
#include "platform/services/ui/ProgramStarter.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/ModalAnswerer.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/WrappingTabBar.h"
#include "postal/PostalDatabase.h"
#include "tests/support/AppTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestBooks.h"

namespace {

using test_qt::PumpUntil;

// Fixture that starts the whole application for each test and drives it through synthesized keys
// and clicks. Questions for a file go to the responder that SetUp installs: it logs the request in
// requests and replies with answer, so a test sets answer first and then gives the command that
// asks.
class AppWindowsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Installed ahead of InitInstance because the start-up already asks for a file.
    platform::ui::SetFileDialogResponderForTesting(
        [this](const platform::ui::FileDialogRequest& request) {
          requests.push_back(request);
          return answer;
        });
    NewApp();
    InstallSubsystems(*app, database);
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can rely
    // on a started, active main window.
    ASSERT_TRUE(app->InitInstance({}));
    Frame()->show();
    QApplication::setActiveWindow(Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    // Tests compare requests.size() with exact counts, so the log has to start empty.
    requests.clear();  // the start-up's question for the postal codes
  }

  CCorvellaFrame* Frame() const { return app->Frame(); }
  // The viewport is the parent of the book windows, so this rectangle starts at (0,0) and compares
  // directly with their geometry() and pos().
  QRect Client() const { return Frame()->MdiArea()->viewport()->rect(); }
  // Null both when no document is active and when the active one is not a book.
  CCorvellaDoc* ActiveBook() const { return dynamic_cast<CCorvellaDoc*>(app->ActiveBook()); }
  platform::ui::ChildFrame* ActiveChild() const { return Frame()->ActiveChild(); }

  // A key on the main window (its accelerators and menu bar).
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    // Activated before each key, since a popup or the record window may have taken activation
    // since the last one.
    QApplication::setActiveWindow(Frame());
    QTest::keyClick(Frame(), key, modifiers);
  }
  // Alt+menu, then the item's key in the menu that opens.
  void Menu(Qt::Key menu, Qt::Key item) {
    // The second key goes to the opened popup, not to the main window. The assertion leaves only
    // this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to end the test as well.
    Key(menu, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, item);
  }
  // Opens the Window menu, reads it and closes it again. The texts keep their mnemonic marker, as
  // in "&1 three.zq"; the list is empty if no menu opened.
  QStringList WindowMenuEntries() {
    Key(Qt::Key_W, Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList entries;
    if (popup == nullptr) return entries;
    for (QAction* action : popup->actions())
      if (!action->isSeparator()) entries << action->text();
    // An open menu would take the keys that follow.
    QTest::keyClick(popup, Qt::Key_Escape);
    return entries;
  }
  // File New, taking the phone book that its chooser offers first.
  CCorvellaDoc* NewBook() {
    // The answerer has to exist before the key, because the chooser is answered while the key is
    // being handled. If no book were created, the previously active one would be returned, so a
    // caller that needs a new one compares the two.
    platform::ui::ModalAnswerer chooser({platform::IDOK});
    Key(Qt::Key_N, Qt::ControlModifier);
    return ActiveBook();
  }
  // File Open of a book, waiting for its rows.
  CCorvellaDoc* OpenBook(const QString& path) {
    answer = path;
    Key(Qt::Key_O, Qt::ControlModifier);
    CCorvellaDoc* book = ActiveBook();
    // After a failed open the earlier book may still be active; comparing the path turns that case
    // into null.
    if (book == nullptr || book->PathName() != path) return nullptr;
    // Rows go on loading after the command returns. EXPECT is used because ASSERT cannot stand in
    // a function that returns a value.
    EXPECT_TRUE(PumpUntil([&] { return !book->BookFile()->IsLoading(); }));
    QCoreApplication::processEvents();
    return book;
  }
  // Writes a book with one record per last name into the test's directory and returns its path.
  // The adjust hook lets a test change the header, for example to store a window place.
  QString WriteBook(const char* name, const std::vector<std::string>& lastNames,
                    const test_books::HeaderAdjust& adjust = {}) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(
        test_books::WriteBook(path.toStdString(), test_books::LastNameRecords(lastNames), adjust));
    return path;
  }
  std::string MessagePane() const {
    return Frame()->StatusBar()->GetPaneText(CBookStatusBar::kMessagePane);
  }
  // Null until the main window has a record window, so tests poll this with PumpUntil after
  // opening a book.
  editor::ui::CRecordFrame* RecordFrame() const {
    return qobject_cast<editor::ui::CRecordFrame*>(
        Frame()->RecordWindow() != nullptr ? Frame()->RecordWindow()->Window() : nullptr);
  }
  // Null until a command has created the configuration window.
  config::ui::CConfigFrame* ConfigFrame() const {
    auto* window = dynamic_cast<CAppConfigWindow*>(Frame()->ConfigWindow());
    return window != nullptr ? window->Frame() : nullptr;
  }
  // Checks that a window is not maximized, lies wholly inside client and covers at least percent
  // of it in each direction. Multiplying both sides keeps this in whole numbers: with a client 900
  // wide and 66 percent, 59400 is needed, so 594 pixels pass and 593 fail.
  static void ExpectUsable(const QMdiSubWindow* window, const QRect& client, int percent) {
    EXPECT_FALSE(window->isMaximized());
    EXPECT_TRUE(client.contains(window->geometry())) << window->windowTitle().toStdString();
    EXPECT_GE(window->width() * 100, client.width() * percent);
    EXPECT_GE(window->height() * 100, client.height() * percent);
  }

  platform::ui::QtCommandBus bus;
  // Declared after bus, which it refers to: members are destroyed in reverse order, so bus
  // outlives it.
  platform::ScopedCommandBus scopedBus{bus};
  postal::CPostalDatabase database;
  std::vector<platform::ui::FileDialogRequest> requests;
  // Stays in force for each later request, opening or saving, until a test changes it.
  QString answer;
};

TEST_F(AppWindowsTest, BookWindowsOpenAtAUsableSizeInsideTheMainWindow) {
  // File New: no stored place, so a default one inside the client area,
  // each new window a step from the last.
  ASSERT_NE(NewBook(), nullptr);
  platform::ui::ChildFrame* first = ActiveChild();
  ASSERT_NE(NewBook(), nullptr);
  platform::ui::ChildFrame* second = ActiveChild();
  ASSERT_NE(first, second);
  for (const QMdiSubWindow* window : {first, second}) ExpectUsable(window, Client(), 50);
  EXPECT_NE(first->pos(), second->pos());

  // Window > Cascade: stepped from the top left, each at least two thirds of
  // the area, the active one on top.
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_W, Qt::Key_C));
  // StackingOrder lists the bottom window first and the topmost last, so stacked[0] is the start
  // of the cascade and back() is the window in front.
  const QList<QMdiSubWindow*> stacked = Frame()->MdiArea()->subWindowList(QMdiArea::StackingOrder);
  ASSERT_EQ(stacked.size(), 2);
  for (const QMdiSubWindow* window : stacked) ExpectUsable(window, Client(), 66);
  EXPECT_EQ(stacked[0]->pos(), QPoint(0, 0));
  EXPECT_GT(stacked[1]->pos().x(), 0);
  // Equal x and y mean that the step runs along the diagonal.
  EXPECT_EQ(stacked[1]->pos().x(), stacked[1]->pos().y());
  EXPECT_EQ(stacked.back(), ActiveChild());

  // A book whose stored place reaches past the right edge of the client
  // area opens at its stored size, moved wholly inside.
  const QPoint origin = Frame()->MdiArea()->viewport()->mapToGlobal(QPoint(0, 0));
  // The stored place is in screen coordinates, hence the viewport's origin. The window starts 200
  // pixels before the right edge and is 400 wide, so half of it sticks out: in a client 1000 wide
  // it would span 800 to 1200 and has to move left to 600.
  const QRect stored(origin.x() + Client().width() - 200, origin.y() + 30, 400, 260);
  const QString path = WriteBook("placed.zq", {"Smith"}, [&](books::BookHeader& header) {
    // The header holds left, top, right and bottom, with the far edges exclusive. QRect::right()
    // would give one pixel less, 1199 instead of 1200 for left 800 and width 400.
    header.childRect = {stored.left(), stored.top(), stored.left() + stored.width(),
                        stored.top() + stored.height()};
  });
  ASSERT_NE(OpenBook(path), nullptr);
  platform::ui::ChildFrame* placed = ActiveChild();
  EXPECT_FALSE(placed->isMaximized());
  EXPECT_EQ(placed->size(), stored.size());
  // Both sides use QRect's inclusive right edge, so equality means the window touches the client's
  // edge. The unchanged top of 30 shows that it moved only sideways.
  EXPECT_EQ(placed->geometry().right(), Client().right());
  EXPECT_EQ(placed->geometry().top(), 30);
}

TEST_F(AppWindowsTest, SaveAsRenamesTheWindowAndItsWindowMenuEntry) {
  CCorvellaDoc* book = NewBook();
  ASSERT_NE(book, nullptr);
  answer = dir.filePath(QStringLiteral("renamed.zq"));
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_F, Qt::Key_A));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.back().title, QStringLiteral("Save As"));
  // The end of the save arrives after the framework named the window.
  ASSERT_TRUE(PumpUntil([&] { return !book->BookFile()->IsSaving(); }));
  // The condition is never true, so this simply runs the event loop for 100 ms, giving a late
  // change of the title time to show up before the checks.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(ActiveChild()->windowTitle(), QStringLiteral("renamed.zq"));
  EXPECT_TRUE(WindowMenuEntries().contains(QStringLiteral("&1 renamed.zq")));
  // The main window's title follows in its next update pass.
  EXPECT_TRUE(PumpUntil(
      [&] { return Frame()->windowTitle().contains(QStringLiteral("renamed.zq")); }, 2000));
}

TEST_F(AppWindowsTest, ShowingCommandsGiveTheirWindowTheKeyboard) {
  CCorvellaDoc* book = OpenBook(WriteBook("home.zq", {"Smith", "Jones"}));
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  ASSERT_TRUE(PumpUntil([&] { return RecordFrame() != nullptr; }));
  books::ui::IndexList* list = view->List();
  // visualRect is in viewport coordinates, so the click goes to the viewport and not to the list
  // itself.
  auto clickRow = [&] {
    const QRect row = list->visualRect(view->Model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  };
  auto recordFirstField = [&]() -> QWidget* {
    return RecordFrame()->Sheet()->FieldPage(editor::ui::CRecordFieldPage::Kind::Name)->Edit(1);
  };
  // Looked up afresh on each call, because the configuration window may not exist until the
  // command has created it.
  auto searchText = [&]() -> QWidget* {
    return ConfigFrame() != nullptr ? ConfigFrame()->Sheet()->MaskPage()->SearchEdit() : nullptr;
  };
  // Each entry pairs a command with the field that must have the keyboard afterwards. The field is
  // a function so that it is looked up after the command has run.
  const struct {
    const char* name;
    std::function<void()> act;
    std::function<QWidget*()> field;
  } commands[] = {
      {"Add New Record", [&] { Menu(Qt::Key_B, Qt::Key_A); }, recordFirstField},
      {"Update Record", [&] { Menu(Qt::Key_B, Qt::Key_U); }, recordFirstField},
      {"Edit", [&] { Menu(Qt::Key_B, Qt::Key_E); }, recordFirstField},
      {"R key", [&] { Key(Qt::Key_R); }, recordFirstField},
      {"double click",
       [&] {
         // Row 1, while clickRow has just clicked row 0, so the double click also has to move to
         // another record.
         const QRect row = list->visualRect(view->Model()->index(1, 0));
         QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
       },
       recordFirstField},
      {"Search Records", [&] { Key(Qt::Key_Insert); }, searchText},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.name);
    // Back to a known state: popups and record window hidden, the list focused. Otherwise a field
    // still focused from the previous command would let this one pass without doing anything.
    Frame()->HidePopups();
    if (RecordFrame() != nullptr) RecordFrame()->hide();
    QApplication::setActiveWindow(Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    list->setFocus();
    clickRow();
    command.act();
    ASSERT_TRUE(PumpUntil(
        [&] {
          QWidget* field = command.field();
          return field != nullptr && field->isVisible() && QApplication::focusWidget() == field;
        },
        2000));
    QWidget* field = command.field();
    // What the user types next lands in that field.
    auto* edit = qobject_cast<QLineEdit*>(field);
    ASSERT_NE(edit, nullptr);
    edit->clear();
    // Typed into whichever widget has the focus, not into edit, so the text arrives only if the
    // keyboard really is there.
    QTest::keyClicks(QApplication::focusWidget(), "Zed");
    EXPECT_EQ(edit->text(), QStringLiteral("Zed"));
  }
}

TEST_F(AppWindowsTest, TheMessagePaneShowsTheActiveBooksText) {
  ASSERT_NE(OpenBook(WriteBook("three.zq", {"A", "B", "C"})), nullptr);
  EXPECT_EQ(MessagePane(), "3 record(s) indexed...");
  ASSERT_NE(OpenBook(WriteBook("five.zq", {"A", "B", "C", "D", "E"})), nullptr);
  EXPECT_EQ(MessagePane(), "5 record(s) indexed...");
  const QStringList entries = WindowMenuEntries();
  ASSERT_TRUE(entries.contains(QStringLiteral("&1 three.zq")));
  // The digit is the mnemonic of the entry checked just above.
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_W, Qt::Key_1));
  EXPECT_EQ(ActiveBook()->Title(), QStringLiteral("three.zq"));
  EXPECT_EQ(MessagePane(), "3 record(s) indexed...");
  // A new book has said nothing yet.
  ASSERT_NE(NewBook(), nullptr);
  EXPECT_EQ(MessagePane(), "");
  // With no book left, no book's text stays.
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_F, Qt::Key_C));
  // Three closes match the three books opened in this test; another book would need another close.
  ASSERT_EQ(ActiveBook(), nullptr);
  EXPECT_EQ(MessagePane(), "");
}

TEST_F(AppWindowsTest, RenamingAFieldRenamesItsIndexColumn) {
  CCorvellaDoc* book = OpenBook(WriteBook("home.zq", {"Smith"}));
  ASSERT_NE(book, nullptr);
  books::ui::IndexModel* model = book->GetBookView()->Model();
  ASSERT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Last");
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_V, Qt::Key_F));
  ASSERT_NE(ConfigFrame(), nullptr);
  config::ui::CConfigFieldsPage* page = ConfigFrame()->Sheet()->FieldsPage();
  ASSERT_TRUE(PumpUntil([&] { return page->isVisible(); }, 2000));
  QListWidget* fields = page->FieldList();
  // Item 3 is the last name field; the check on NameEdit below confirms that the click selected
  // it.
  QTest::mouseClick(fields->viewport(), Qt::LeftButton, {},
                    fields->visualItemRect(fields->item(3)).center());
  ASSERT_EQ(page->NameEdit()->text(), "Last");
  QTest::mouseDClick(page->NameEdit(), Qt::LeftButton);
  // Selects the whole old name, so that the typing replaces it rather than adding to it.
  QTest::keyClick(page->NameEdit(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(page->NameEdit(), "Surname");
  // Read straight after the typing, with no button pressed: the heading has to follow the edit
  // itself. The neighbouring column must keep its name.
  EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Surname");
  EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "First");
}

TEST_F(AppWindowsTest, FileNewOffersBookAndScheduleAndFileOpenStartsWhereTheLastSaveWent) {
  std::vector<platform::ui::ModalAnswerer::Seen> seen;
  CCorvellaDoc* book = nullptr;
  {
    // NewBook() is not used here because the windows seen have to be copied out while the answerer
    // still exists.
    platform::ui::ModalAnswerer answerer({platform::IDOK});
    Key(Qt::Key_N, Qt::ControlModifier);
    book = ActiveBook();
    seen = answerer.SeenWindows();
  }
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(seen.size(), 1u) << "the book and the schedule to choose from";
  EXPECT_NE(book->GetBookView(), nullptr);

  // A directory other than the fixture's, so a match below can only come from the save.
  QTemporaryDir elsewhere;
  answer = elsewhere.filePath(QStringLiteral("kept.zq"));
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_F, Qt::Key_A));
  ASSERT_TRUE(PumpUntil([&] { return !book->BookFile()->IsSaving(); }));
  answer.clear();
  Key(Qt::Key_O, Qt::ControlModifier);
  // The Save As request comes first and the Open request second.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests.back().title, QStringLiteral("Open"));
  EXPECT_EQ(requests.back().directory, elsewhere.path());
}

TEST_F(AppWindowsTest, LinkedFilesWindowsShowTheFileOpenItAndOutliveTheIndex) {
  std::vector<QStringList> started;
  // Records the command line instead of running it and reports success.
  platform::services::SetProgramStarterForTesting([&started](const QStringList& args) {
    started.push_back(args);
    return true;
  });
  // The 4 to 1 shape and the single colour are what the drawing checks below look for.
  QImage image(200, 50, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QString picture = dir.filePath(QStringLiteral("photo.png"));
  ASSERT_TRUE(image.save(picture, "PNG"));
  const QStringList handler{QStringLiteral("xdg-open"),
                            QUrl::fromLocalFile(picture).toString(QUrl::FullyEncoded)};
  CCorvellaDoc* book = OpenBook(WriteBook("home.zq", {"Adams", "Brown"}));
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  ASSERT_TRUE(PumpUntil([&] { return RecordFrame() != nullptr; }));
  // Collects the book's links windows in the order of Views(); the test counts on the newer window
  // being at index 1.
  auto linkViews = [&] {
    std::vector<COleView*> views;
    for (platform::ui::View* v : book->Views())
      if (auto* links = dynamic_cast<COleView*>(v)) views.push_back(links);
    return views;
  };
  // Closes a view's window as a user would: activate it, click near its corner to give it the
  // keyboard, then press Ctrl+F4.
  auto closeWindow = [&](platform::ui::View* shown) {
    platform::ui::ChildFrame* frame = shown->Frame();
    Frame()->ActivateChild(frame);
    const auto before = Frame()->MdiArea()->subWindowList().size();
    QApplication::setActiveWindow(Frame());
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->MdiArea()->subWindowList().size() < before; }));
    // Deferred deletions are carried out now, so the checks that follow run with the closed
    // window's objects really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };

  // Edit > Link: a second window of the book, empty.
  ASSERT_NO_FATAL_FAILURE(Menu(Qt::Key_E, Qt::Key_L));
  ASSERT_EQ(linkViews().size(), 1u);
  COleView* shown = linkViews()[0];
  EXPECT_EQ(shown->Item(), nullptr);
  EXPECT_EQ(ActiveBook(), book);

  // The Links page of Adams: Insert links the picture and the empty window
  // shows it.
  books::ui::IndexList* list = view->List();
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                     list->visualRect(view->Model()->index(0, 0)).center());
  ASSERT_TRUE(PumpUntil([&] { return RecordFrame()->isVisible(); }));
  editor::ui::CRecordSheet* sheet = RecordFrame()->Sheet();
  platform::ui::WrappingTabBar* tabs = sheet->Tabs()->tabBar();
  // Tab indexes count from zero, so 6 is the seventh tab, the Links page.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(6).center());
  ASSERT_EQ(sheet->Tabs()->currentIndex(), 6);
  auto* insert = sheet->LinksPage()->findChild<QPushButton*>(QStringLiteral("linkInsert"));
  auto* edit = sheet->LinksPage()->findChild<QPushButton*>(QStringLiteral("linkEdit"));
  answer = picture;
  QTest::mouseClick(insert, Qt::LeftButton);
  // No waiting here: the picture has to be in the window by the time the click returns.
  ASSERT_NE(shown->Item(), nullptr);
  EXPECT_EQ(shown->Item()->FilePath(), picture);
  EXPECT_EQ(linkViews().size(), 1u);
  ASSERT_EQ(sheet->LinksPage()->List()->topLevelItemCount(), 1);
  EXPECT_TRUE(shown->isVisible());
  const QRect drawn = shown->ItemRect();
  ASSERT_FALSE(drawn.isEmpty());
  // Width to height must be 200 to 50, cross-multiplied to avoid division: drawn at 400 by 100,
  // both sides are 20000.
  EXPECT_EQ(drawn.width() * 50, drawn.height() * 200);
  const QImage pixels = shown->grab().toImage();
  EXPECT_EQ(QColor(pixels.pixel(drawn.center())), QColor(Qt::red));

  // A double-click hands the file to the desktop's handler.
  QTest::mouseDClick(shown, Qt::LeftButton, {}, drawn.center());
  // A double click must start the program once, not once per press.
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], handler);

  // Edit on the stored link shows it in a second window; closing that one
  // leaves the index and the page working.
  QTreeWidget* links = sheet->LinksPage()->List();
  // Edit works on the selected link, so the row is clicked first.
  QTest::mouseClick(links->viewport(), Qt::LeftButton, {},
                    links->visualItemRect(links->topLevelItem(0)).center());
  QTest::mouseClick(edit, Qt::LeftButton);
  ASSERT_EQ(linkViews().size(), 2u);
  ASSERT_NE(linkViews()[1]->Item(), nullptr);
  EXPECT_EQ(linkViews()[1]->Item()->FilePath(), picture);
  closeWindow(linkViews()[1]);
  ASSERT_EQ(linkViews().size(), 1u);
  // Edit once more, to show that the page still works after its window was closed. This also
  // leaves two links windows for the last part.
  QTest::mouseClick(edit, Qt::LeftButton);
  ASSERT_EQ(linkViews().size(), 2u);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(view->Model()->index(1, 0)).center());
  EXPECT_EQ(ActiveBook(), book);

  // Closing the index window leaves the links windows working, unasked.
  boxes.Clear();
  // This closes the index window itself, so view and list must not be used after it.
  closeWindow(view);
  EXPECT_EQ(boxes.Count(), 0u);
  ASSERT_EQ(linkViews().size(), 2u);
  started.clear();
  QTest::mouseDClick(shown, Qt::LeftButton, Qt::ControlModifier, shown->ItemRect().center());
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], handler);
  // Paints at once instead of queuing, so drawing without the index window happens within the
  // test.
  shown->repaint();
  // The installed starter refers to the local vector started and must not be called once this test
  // has returned.
  platform::services::SetProgramStarterForTesting({});
}

}  // namespace
