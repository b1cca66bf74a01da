// Small widget helpers: text at the widget edge, file filters and the file
// dialog's case rule, the pop-up menu, dialog units.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/ui/CommandRouter.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/WidgetText.h"

namespace platform::ui {
namespace {

// Checks the widget helpers by comparing converted text, filter lists and pixel values, and by
// driving real Qt dialogs and menus. The file dialog and the pop-up menu block in their own event
// loop, so those tests queue a single-shot timer first, and its lambda finds the open widget,
// feeds it input and closes it. The file dialog responder outlives a single call, so the test that
// installs one also removes it.
TEST(WidgetTextTest, ConvertsWindows1252AtTheEdge) {
  // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this text
  // tells the two encodings apart.
  const std::string ansi = "Caf\xE9 \x80 5";
  const QString shown = FromAnsi(ansi);
  EXPECT_EQ(shown, QStringLiteral("Caf\u00e9 \u20ac 5"));
  EXPECT_EQ(ToAnsi(shown), ansi);
  // A character with no Windows-1252 code becomes a question mark.
  EXPECT_EQ(ToAnsi(QStringLiteral("\u4e2d")), "?");
  // The explicit length carries the embedded NUL through; a plain C string would stop after "a".
  EXPECT_EQ(FromAnsi(std::string_view("a\0b", 3)).size(), 3);
}

TEST(CommonDialogsTest, FilterTextBecomesNameFilters) {
  EXPECT_EQ(NameFiltersFromFilterText(
                "ZQ (*.ZQ)|*.ZQ|ZQS (*.ZQS)|*.ZQS|Net (*.Net)|*.Net|All (*.*)|*.*|"),
            (QStringList{"ZQ (*.ZQ)", "ZQS (*.ZQS)", "Net (*.Net)", "All (*.*)"}));
  // A description that already ends in a parenthesised pattern is kept as written, even where its
  // case differs from the pattern part.
  EXPECT_EQ(NameFiltersFromFilterText("Corvella Files (*.zq)|*.ZQ|"),
            QStringList{"Corvella Files (*.zq)"});
  // Without parentheses the patterns are appended, with the semicolon turned into a blank; the
  // doubled bar at the end adds no empty filter.
  EXPECT_EQ(NameFiltersFromFilterText("Text|*.txt;*.csv||"), QStringList{"Text (*.txt *.csv)"});
  EXPECT_TRUE(NameFiltersFromFilterText("").isEmpty());
}

TEST(CommonDialogsTest, OpenDialogListsFilesOfEitherCase) {
  QTemporaryDir dir;
  for (const char* name : {"upper.ZQ", "lower.zq", "mixed.Zq", "other.txt"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QStringList listed;
  // Must be queued before GetOpenFileName, which does not return until the dialog closes.
  QTimer::singleShot(100, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      ADD_FAILURE() << "no file dialog";
      // Whatever modal widget is open has to be closed here, or the blocked call would never
      // return and the test would hang.
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      return;
    }
    QElapsedTimer timer;
    timer.start();
    auto* view = dialog->findChild<QAbstractItemView*>("listView");
    if (view == nullptr) {
      ADD_FAILURE() << "no list view";
      dialog->reject();
      return;
    }
    // The model fills in the background; wait for the folder's rows.
    while (timer.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QAbstractItemModel* shown = view->model();
      QModelIndex root = view->rootIndex();
      if (shown->rowCount(root) >= 3) break;
    }
    // Model and root index are read again because the events processed above may have changed
    // them.
    QAbstractItemModel* shown = view->model();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < shown->rowCount(root); ++row)
      listed.append(shown->index(row, 0, root).data().toString());
    static_cast<QDialog*>(dialog)->reject();
  });
  FileDialogRequest request;
  request.directory = dir.path();
  request.nameFilters = NameFiltersFromFilterText("ZQ (*.ZQ)|*.ZQ|All (*.*)|*.*|");
  EXPECT_TRUE(GetOpenFileName(nullptr, request).isEmpty());
  // Sorting makes the comparison independent of the order in which the view lists the files.
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"lower.zq", "mixed.Zq", "upper.ZQ"}));
}

TEST(CommonDialogsTest, ResponderAnswersInsteadOfDialog) {
  FileDialogRequest seen;
  SetFileDialogResponderForTesting([&](const FileDialogRequest& r) {
    seen = r;
    return QStringLiteral("/tmp/x.zq");
  });
  FileDialogRequest request;
  request.title = QStringLiteral("Save As");
  request.defaultSuffix = QStringLiteral("ZQ");
  EXPECT_EQ(GetSaveFileName(nullptr, request), QStringLiteral("/tmp/x.zq"));
  EXPECT_TRUE(seen.save);
  EXPECT_EQ(seen.defaultSuffix, QStringLiteral("ZQ"));
  // The responder holds a reference to the local variable seen, so it must be removed before the
  // test returns.
  SetFileDialogResponderForTesting({});
}

TEST(PopupMenuTest, ReturnsChosenCommandWithoutRunningIt) {
  QWidget owner;
  owner.show();
  CommandRouter router;
  int runs = 0;
  CommandMap map;
  map.On(32776, [&] { ++runs; });
  map.On(32774, [&] { ++runs; });
  router.SetChain([&] { return std::vector<const CommandMap*>{&map}; });
  QMenu menu;
  menu.addAction(router.AddCommand(32776, QStringLiteral("Edit")));
  menu.addAction(router.AddCommand(32774, QStringLiteral("Delete")));

  QTimer::singleShot(50, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    // No entry is current when the menu opens: the first Down reaches Edit, the second Delete, and
    // Return picks command 32774.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
  });
  EXPECT_EQ(PopupMenuAtCursor(&owner, menu), 32774);
  // The choice comes back only as a return value; neither handler has run.
  EXPECT_EQ(runs, 0);

  QTimer::singleShot(50, [&] {
    if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
      QTest::keyClick(popup, Qt::Key_Escape);
  });
  // A menu dismissed with Escape yields 0, which therefore cannot serve as a command number.
  EXPECT_EQ(PopupMenuAtCursor(&owner, menu), 0);
  // The actions still carry their commands afterwards.
  menu.actions()[0]->trigger();
  EXPECT_EQ(runs, 1);
}

TEST(DialogUnitsTest, ScalesByQuarterAndEighthOfBaseUnits) {
  // The base units depend on the fonts installed, so the expectations are multiples of the
  // measured values and not fixed pixel counts.
  QFont font(QStringLiteral("Sans"), 9);
  const DialogUnits units(font);
  const int bx = units.BaseWidth();
  const int by = units.BaseHeight();
  ASSERT_GT(bx, 0);
  ASSERT_GT(by, 0);
  EXPECT_EQ(units.ToPixelsX(4), bx);
  EXPECT_EQ(units.ToPixelsY(8), by);
  EXPECT_EQ(units.ToPixelsX(0), 0);
  EXPECT_EQ(units.ToPixelsX(400), 100 * bx);
  EXPECT_EQ(units.ToPixelsX(-4), -bx);
  // Horizontal values are divided by 4 and vertical ones by 8: x 4 gives 1 and width 40 gives 10
  // base widths, y 8 gives 1 and height 16 gives 2 base heights.
  EXPECT_EQ(units.ToPixels(QRect(4, 8, 40, 16)), QRect(bx, by, 10 * bx, 2 * by));
  // A larger font gives larger units.
  QFont big = font;
  big.setPointSize(18);
  EXPECT_GT(DialogUnits(big).ToPixelsX(100), units.ToPixelsX(100));
}

}  // namespace
}  // namespace platform::ui
