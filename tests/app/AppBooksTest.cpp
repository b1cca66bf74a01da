// The application with the phone-book templates: a book on the command line
// loads into its view, places the main window and fills the record count;
// a missing book is reported and start-up goes on; closing saves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/BookStatusBar.h"
#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "books/BookFile.h"
#include "books/BookHeader.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexModel.h"
#include "platform/CommandBus.h"
#include "platform/Paths.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/ModalAnswerer.h"
#include "platform/ui/QtCommandBus.h"
#include "tests/support/AppTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestBooks.h"

namespace {

using test_qt::PumpUntil;

// Gives each test a new application that has not yet started: the test writes its book files
// first, then calls InitInstance with its own command line. The ASSERT checks in ClickMenu leave
// only that helper, so after a failed click the calling test still runs on.
class AppBooksTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    NewApp();
  }

  // Opens a menu of the menu bar and clicks one of its entries.
  void ClickMenu(const QString& menuText, const QString& entryText) {
    QMenuBar* bar = app->Frame()->menuBar();
    QAction* menuAction = nullptr;
    for (QAction* action : bar->actions())
      if (action->text() == menuText) menuAction = action;
    ASSERT_NE(menuAction, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
    QMenu* menu = menuAction->menu();
    // The entry is clicked by its place inside the menu, so the menu must be on the screen first.
    ASSERT_TRUE(PumpUntil([&] { return menu->isVisible(); }));
    QAction* entry = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == entryText) entry = action;
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
  }

  // Declared before scopedBus, which refers to it, and so destroyed after it. Both are built with
  // the fixture, before SetUp creates the application.
  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
};

TEST_F(AppBooksTest, CommandLineBookLoadsPlacesMainWindowAndCountsRecords) {
  const QString path = dir.filePath(QStringLiteral("home.zq"));
  ASSERT_TRUE(test_books::WriteBook(path.toStdString(),
                                    test_books::LastNameRecords({"Smith", "Jones", "Brown"}),
                                    [](books::BookHeader& header) {
                                      // Left 40 and right 640 give the width of 600 that is
                                      // checked on the main window below.
                                      header.mainRect = platform::Rect{40, 30, 640, 470};
                                    }));
  ASSERT_TRUE(app->InitInstance({path}));
  // The text after << is evaluated only when the check fails, so Last() is read here only if there
  // is a box.
  ASSERT_EQ(boxes.Count(), 0u) << boxes.Last()->text;
  auto* book = dynamic_cast<CCorvellaDoc*>(app->ActiveBook());
  ASSERT_NE(book, nullptr);
  // InitInstance can return while the records are still being read, so the test pumps events until
  // loading ends. The further processEvents lets events already queued for the view be handled
  // before its rows are counted.
  ASSERT_TRUE(PumpUntil([&] { return !book->BookFile()->IsLoading(); }));
  QCoreApplication::processEvents();
  CCorvellaView* view = book->GetBookView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Model()->rowCount(), 3);

  // The first book of the start-up placed the main window from its header.
  EXPECT_FALSE(app->Frame()->isMaximized());
  EXPECT_EQ(app->Frame()->ScreenRect().Width(), 600);
  EXPECT_TRUE(app->StartupFinished());

  app->Frame()->UpdateRecordCount();
  EXPECT_EQ(app->Frame()->StatusBar()->ShownRecordCount(), std::optional<std::uint32_t>(3));
  std::vector<platform::ui::Document*> books;
  EXPECT_EQ(app->GetOpenBooks(books), 1);
}

TEST_F(AppBooksTest, MissingBookIsReportedAndTheNextOneOpens) {
  const QString path = dir.filePath(QStringLiteral("b.zq"));
  ASSERT_TRUE(test_books::WriteBook(path.toStdString(), test_books::LastNameRecords({"Smith"})));
  const QString missing = dir.filePath(QStringLiteral("gone.zq"));
  // The missing book stands last but is tried first: paths are taken from the end of the list, as
  // the order of the boxes in the next test shows. So b.zq opening proves that start-up went on
  // after the error.
  ASSERT_TRUE(app->InitInstance({path + "|" + missing}));
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "File not found : " + missing.toStdString());
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
  EXPECT_EQ(app->Documents()->Documents().size(), 1u);
}

// A book named on the command line that is a FIFO, a device or a folder is
// reported like a missing one, without the start blocking on it.
TEST_F(AppBooksTest, ABookThatIsNoRegularFileIsReportedAndTheNextOneOpens) {
  const QString path = dir.filePath(QStringLiteral("b.zq"));
  ASSERT_TRUE(test_books::WriteBook(path.toStdString(), test_books::LastNameRecords({"Smith"})));
  const QString fifo = dir.filePath(QStringLiteral("pipe.zq"));
  // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never reaches
  // an end, so a start that simply opened and read these paths would hang here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(app->InitInstance({path + "|" + fifo + "|/dev/zero|" + dir.path()}));
  ASSERT_EQ(boxes.Count(), 3u);
  // The boxes come in the reverse of the command line: the folder, the device, then the FIFO. The
  // one document left is b.zq, named first and opened last.
  EXPECT_EQ(boxes.Boxes()[0].text, "File not found : " + dir.path().toStdString());
  EXPECT_EQ(boxes.Boxes()[1].text, "File not found : /dev/zero");
  EXPECT_EQ(boxes.Boxes()[2].text, "File not found : " + fifo.toStdString());
  EXPECT_EQ(app->Documents()->Documents().size(), 1u);
}

TEST_F(AppBooksTest, ClosingTheFrameSavesAModifiedBookWhenAsked) {
  const QString path = dir.filePath(QStringLiteral("home.zq"));
  ASSERT_TRUE(
      test_books::WriteBook(path.toStdString(), test_books::LastNameRecords({"Smith", "Jones"})));
  ASSERT_TRUE(app->InitInstance({path}));
  auto* book = dynamic_cast<CCorvellaDoc*>(app->ActiveBook());
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !book->BookFile()->IsLoading(); }));
  // With the old file gone, the file found at the end can only come from the save made while
  // closing.
  QFile::remove(path);
  book->SetModified();
  // Queued before close(), because the question is asked inside that call.
  boxes.QueueAnswer(platform::IDYES);
  EXPECT_TRUE(app->Frame()->close());
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "Save changes to " + path.toStdString() + "?");
  // Closing waited for the save: the book is on disk again, whole.
  ASSERT_TRUE(QFile::exists(path));
  // Larger than the header alone, so record data was written as well.
  EXPECT_GT(QFile(path).size(), static_cast<qint64>(books::BookHeader::kSize));
}

TEST_F(AppBooksTest, ImportExportRunsItsSheetOnTheActiveBook) {
  const QString path = dir.filePath(QStringLiteral("home.zq"));
  ASSERT_TRUE(test_books::WriteBook(path.toStdString(), test_books::LastNameRecords({"Smith"})));
  ASSERT_TRUE(app->InitInstance({path}));
  auto* book = dynamic_cast<CCorvellaDoc*>(app->ActiveBook());
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !book->BookFile()->IsLoading(); }));
  // The sheet opens with the dialog for a field-order file: cancelled here.
  platform::ui::SetFileDialogResponderForTesting(
      [](const platform::ui::FileDialogRequest&) { return QString(); });
  // Must exist before the command runs: the sheet is modal, and Execute would otherwise wait for a
  // user.
  platform::ui::ModalAnswerer answerer({platform::IDCANCEL});
  app->Frame()->Router().UpdateAll();
  EXPECT_TRUE(app->Frame()->Router().Execute(32822));
  ASSERT_EQ(answerer.SeenWindows().size(), 1u);
  EXPECT_EQ(answerer.SeenWindows()[0].caption, QStringLiteral("Import / Export"));
  // Cancelling the sheet must leave the book unmodified.
  EXPECT_FALSE(book->IsModified());
}

// A book with a damaged record: the rest loads, and Ctrl+S over its own file
// asks first. No saves under another name and leaves the damaged file alone;
// Yes writes over it.
TEST_F(AppBooksTest, SavingOverABookThatWasNotReadWholeAsksFirst) {
  const QString path = dir.filePath(QStringLiteral("damaged.zq"));
  std::string bytes =
      test_books::BookBytes(test_books::LastNameRecords({"Smith", "Jones", "Brown"}));
  // Where the second record starts: after the header and the image of the Smith record, which is
  // built here only for its length. The change below thus falls inside the Jones record and leaves
  // the other two whole.
  const std::size_t second =
      books::BookHeader::kSize + test_books::RecordImage({{3, "Smith"}}).size();
  bytes[second + 3] = static_cast<char>(250);  // Jones's last name runs past its data
  ASSERT_TRUE(test_books::WriteFileBytes(path.toStdString(), bytes));
  ASSERT_TRUE(app->InitInstance({path}));
  auto* book = dynamic_cast<CCorvellaDoc*>(app->ActiveBook());
  ASSERT_NE(book, nullptr);
  // Waits for the box as well as the end of loading, since the two need not come at the same
  // moment.
  ASSERT_TRUE(PumpUntil([&] { return !book->BookFile()->IsLoading() && boxes.Count() == 1; }));
  EXPECT_EQ(boxes.Last()->text, "Error reading file.\n1 record(s) skipped.");
  QCoreApplication::processEvents();
  CCorvellaView* view = book->GetBookView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Model()->rowCount(), 2);

  const QString other = dir.filePath(QStringLiteral("rescued.zq"));
  // Counts the file dialogs, which tells a save over the same file (none) from a save under
  // another name (one).
  int dialogs = 0;
  platform::ui::SetFileDialogResponderForTesting([&](const platform::ui::FileDialogRequest&) {
    ++dialogs;
    return other;
  });
  // Ctrl+S is a shortcut, and Qt matches shortcuts against the active window.
  QApplication::setActiveWindow(app->Frame());
  // The book is marked modified each time because a save clears the mark, and UpdateAll then
  // brings the Save command's state up to date before the key is pressed.
  auto pressSave = [&] {
    book->SetModified();
    app->Frame()->Router().UpdateAll();
    QTest::keyClick(app->Frame(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return !book->BookFile()->IsSaving(); }));
  };

  boxes.QueueAnswer(platform::IDCANCEL);
  pressSave();
  // The first box was the load error, so the question is the second. Cancel must open no file
  // dialog and leave the book modified.
  ASSERT_EQ(boxes.Count(), 2u);
  // rfind with position 0 looks only at the start, so this checks how the text begins and leaves
  // its remainder open.
  EXPECT_EQ(boxes.Last()->text.rfind(path.toStdString() + "\ncould not be read whole", 0), 0u);
  EXPECT_EQ(boxes.Last()->buttons, platform::MessageButtons::YesNoCancel);
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(book->IsModified());

  boxes.QueueAnswer(platform::IDNO);
  pressSave();
  EXPECT_EQ(boxes.Count(), 3u);
  EXPECT_EQ(dialogs, 1);
  // After No the book carries the new name, while the damaged file still has the exact bytes it
  // was given.
  EXPECT_EQ(book->PathName(), other);
  ASSERT_TRUE(PumpUntil([&] { return QFile::exists(other); }));
  QFile original(path);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(original.readAll().toStdString(), bytes);

  // Back under its first name: asked again; Yes writes the two records over it.
  QApplication::setActiveWindow(app->Frame());
  // Counted afresh, and the responder now names the damaged file. The book is called rescued.zq by
  // this time, so the fourth box shows that the question follows the file to be written, not the
  // book's current name.
  dialogs = 0;
  platform::ui::SetFileDialogResponderForTesting([&](const platform::ui::FileDialogRequest&) {
    ++dialogs;
    return path;
  });
  boxes.QueueAnswer(platform::IDYES);
  book->SetModified();
  app->Frame()->Router().UpdateAll();
  ClickMenu(QStringLiteral("&File"), QStringLiteral("Save &As..."));
  ASSERT_TRUE(PumpUntil([&] { return !book->BookFile()->IsSaving(); }));
  EXPECT_EQ(boxes.Count(), 4u);
  EXPECT_EQ(dialogs, 1);
  // Two records are written where three had been, so the file must have become shorter.
  EXPECT_LT(QFile(path).size(), static_cast<qint64>(bytes.size()));
}

}  // namespace
