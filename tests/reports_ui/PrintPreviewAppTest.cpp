// Print Preview in the running application opens the report designer on the
// active book, showing that book's records.
#include <QComboBox>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/Subsystems.h"
#include "books/BookFile.h"
#include "books/ui/CorvellaDoc.h"
#include "postal/PostalDatabase.h"
#include "reports/ui/PreviewDlg.h"
#include "tests/support/AppTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestBooks.h"

namespace {

// Starts the application on a small book written to disk, then uses the keyboard to open the
// designer as a modal dialog. A timer callback reads the designer's list from inside the event
// loop and clicks Exit, leaving copies in locals that the test body compares with the book's field
// names.
class PrintPreviewAppTest : public AppTest {
 protected:
  postal::CPostalDatabase database;
};

TEST_F(PrintPreviewAppTest, FilePrintPreviewOpensTheDesignerOnTheBook) {
  // No postal-codes file here: its file dialog is answered with none.
  platform::ui::SetFileDialogResponderForTesting(
      [](const platform::ui::FileDialogRequest&) { return QString(); });
  NewApp();
  InstallSubsystems(*app, database);
  const QString path = dir.filePath(QStringLiteral("home.zq"));
  ASSERT_TRUE(test_books::WriteBook(path.toStdString(), {{{3, "Zeta"}}, {{3, "Alpha"}}}));
  ASSERT_TRUE(app->InitInstance({path}));
  auto* book = dynamic_cast<CCorvellaDoc*>(app->ActiveBook());
  ASSERT_NE(book, nullptr);
  // Loading continues after InitInstance returns, so events are pumped until it ends.
  ASSERT_TRUE(test_qt::PumpUntil([&] { return !book->BookFile()->IsLoading(); }));
  app->Frame()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->Frame()));

  // Seen while it runs, then closed with its Exit button.
  std::string firstUnplaced;
  int unplaced = 0;
  bool seen = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* designer = qobject_cast<reports::ui::CPreviewDlg*>(QApplication::activeModalWidget());
    // Ticks before the designer is visible do nothing, and once seen is set later ticks neither
    // click Exit again nor overwrite the copies.
    if (designer == nullptr || !designer->isVisible() || seen) return;
    seen = true;
    unplaced = designer->UnplacedList()->count();
    firstUnplaced = designer->UnplacedList()->itemText(0).toStdString();
    QTest::mouseClick(designer->Button(reports::ui::kIdExit), Qt::LeftButton);
  });
  // Started before the keys are sent, because a modal dialog can hold up the key click until it
  // closes.
  poll.start();
  QTest::keyClick(app->Frame(), Qt::Key_F, Qt::AltModifier);
  ASSERT_NE(QApplication::activePopupWidget(), nullptr);
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_V);
  ASSERT_TRUE(test_qt::PumpUntil([&] { return seen; }));
  // Slots 0 to 38 without 29 give 39 - 1 = 38 entries.
  EXPECT_EQ(unplaced, 38);
  EXPECT_EQ(firstUnplaced, book->BookFile()->Fields().GetFieldName(0));
}

}  // namespace
