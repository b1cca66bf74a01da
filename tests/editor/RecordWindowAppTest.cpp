// The record window in the running application: made by the main frame's
// factory one second after start-up, editing the records of an open book
// through its index view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "books/BookFile.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexList.h"
#include "books/ui/IndexModel.h"
#include "editor/ui/BookRecordWindow.h"
#include "editor/ui/RecordFieldFormat.h"
#include "editor/ui/RecordFrame.h"
#include "editor/ui/RecordSheet.h"
#include "platform/CommandBus.h"
#include "platform/Paths.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/WidgetText.h"
#include "tests/support/AppTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestBooks.h"

namespace {

using editor::ui::CRecordFieldPage;

// The command bus is a member, so it is in place before SetUp creates the application. Commands
// posted while a book loads are then delivered as the tests pump the Qt event loop.
class RecordWindowAppTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    NewApp();
  }

  // Copies the row texts in index order, so a comparison checks the sorting as well as the
  // contents.
  std::vector<std::string> RowTexts(CCorvellaView* view) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < view->Rows().size(); ++i) texts.push_back(view->Rows()[i].text);
    return texts;
  }

  platform::ui::QtCommandBus bus;
  // This holds a reference to bus. It must stay declared after it, so that it is destroyed first.
  platform::ScopedCommandBus scopedBus{bus};
};

TEST_F(RecordWindowAppTest, MadeOneSecondAfterStartUpItEditsTheActiveBook) {
  const QString path = dir.filePath(QStringLiteral("home.zq"));
  ASSERT_TRUE(test_books::WriteBook(path.toStdString(),
                                    test_books::LastNameRecords({"Smith", "Jones", "Brown"})));
  ASSERT_TRUE(app->InitInstance({path}));
  CCorvellaFrame* frame = app->Frame();
  frame->SetRecordWindowFactory(
      [](CCorvellaFrame& owner) { return editor::ui::MakeBookRecordWindow(&owner, nullptr); });
  // Setting the factory does not build the window yet. It appears later, while the event loop
  // runs, which is why the test pumps for it further down.
  EXPECT_EQ(frame->RecordWindow(), nullptr);
  auto* book = dynamic_cast<CCorvellaDoc*>(app->ActiveBook());
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  // The loader's rows reach the list through posted commands.
  ASSERT_TRUE(test_qt::PumpUntil(
      [&] { return !book->BookFile()->IsLoading() && view->Rows().size() == 3; }));
  // The book was written as Smith, Jones, Brown. The sorted rows put Smith at index 2, which the
  // next steps rely on.
  ASSERT_EQ(RowTexts(view), (std::vector<std::string>{"Brown", "Jones", "Smith"}));

  ASSERT_TRUE(test_qt::PumpUntil([&] { return frame->RecordWindow() != nullptr; }));
  auto* record = dynamic_cast<editor::ui::CBookRecordWindow*>(frame->RecordWindow());
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->Frame()->isHidden());
  editor::ui::CRecordSheet& sheet = *record->Frame()->Sheet();

  // Update on the shown record: its row takes the new text and id.
  const books::RecordId smith = view->Rows().Id(2);
  // Brown's row is selected while Smith is shown, so the Update below proves that it follows the
  // shown record and not the selection.
  view->SelectRow(0);
  frame->ShowRecord(smith);
  EXPECT_TRUE(record->Frame()->isVisible());
  CRecordFieldFormat* last = sheet.FieldPage(CRecordFieldPage::Kind::Name)->Edit(3);
  EXPECT_EQ(last->text(), QStringLiteral("Smith"));
  last->selectAll();
  QTest::keyClicks(last, QStringLiteral("Abbot"));
  QTest::mouseClick(sheet.UpdateButton(), Qt::LeftButton);
  // Smith has become Abbot and moved from the last row to the first, while Brown, the selected
  // row, is untouched.
  EXPECT_EQ(RowTexts(view), (std::vector<std::string>{"Abbot", "Brown", "Jones"}));
  EXPECT_TRUE(record->Frame()->isHidden());
  EXPECT_TRUE(book->IsModified());
  EXPECT_EQ(book->BookFile()->Store().RecordCount(), 3u);
  // The sheet must take over the id of the record that the Update stored. A following Update would
  // otherwise go to an id that may be gone.
  EXPECT_EQ(view->Rows().Id(0), sheet.CurrentRecordId());

  // Add stores a new record with its row; Delete removes the selected row's.
  frame->ShowRecord(CCorvellaFrame::kNewRecord);
  // The sheet keeps its edits from one load to the next, so the pointer taken earlier still names
  // the Last field.
  QTest::keyClicks(last, QStringLiteral("Zeno"));
  QTest::mouseClick(sheet.AddButton(), Qt::LeftButton);
  EXPECT_EQ(RowTexts(view), (std::vector<std::string>{"Abbot", "Brown", "Jones", "Zeno"}));
  EXPECT_EQ(book->BookFile()->Store().RecordCount(), 4u);
  // Delete works on the selected row and not on the id shown, so the test selects Brown as well as
  // showing it.
  view->SelectRow(1);
  frame->ShowRecord(view->Rows().Id(1));
  QTest::mouseClick(sheet.DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(RowTexts(view), (std::vector<std::string>{"Abbot", "Jones", "Zeno"}));
  EXPECT_EQ(book->BookFile()->Store().RecordCount(), 3u);
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(RecordWindowAppTest, APinnedWindowKeepsWhatIsTypedThroughTheIndexsRepaints) {
  const QString path = dir.filePath(QStringLiteral("home.zq"));
  ASSERT_TRUE(test_books::WriteBook(path.toStdString(),
                                    test_books::LastNameRecords({"Smith", "Jones", "Brown"})));
  ASSERT_TRUE(app->InitInstance({path}));
  CCorvellaFrame* frame = app->Frame();
  frame->SetRecordWindowFactory(
      [](CCorvellaFrame& owner) { return editor::ui::MakeBookRecordWindow(&owner, nullptr); });
  auto* book = dynamic_cast<CCorvellaDoc*>(app->ActiveBook());
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  ASSERT_TRUE(test_qt::PumpUntil(
      [&] { return !book->BookFile()->IsLoading() && view->Rows().size() == 3; }));
  ASSERT_TRUE(test_qt::PumpUntil([&] { return frame->RecordWindow() != nullptr; }));
  auto* record = dynamic_cast<editor::ui::CBookRecordWindow*>(frame->RecordWindow());
  ASSERT_NE(record, nullptr);
  editor::ui::CRecordSheet& sheet = *record->Frame()->Sheet();
  CRecordFieldFormat* last = sheet.FieldPage(CRecordFieldPage::Kind::Name)->Edit(3);
  // Item views receive their mouse events and paint in the viewport, so clicks and repaints are
  // aimed there and not at the list itself.
  QWidget* rows = view->List()->viewport();
  auto rowCentre = [&](int row) {
    return view->List()->visualRect(view->Model()->index(row, 0)).center();
  };
  // repaint() paints at once. The short wait then runs the event loop, so that anything the
  // painting has queued also reaches the window before the checks.
  auto repaintIndex = [&] {
    rows->repaint();
    QTest::qWait(30);
  };
  // Moving to the end without selecting makes the typed text an addition: "ey" turns Jones into
  // Jonesey and does not replace it.
  auto type = [&](const QString& text) {
    last->setFocus();
    last->end(false);
    QTest::keyClicks(last, text);
  };

  // A double-click opens Brown; the pin keeps the window.
  QTest::mouseDClick(rows, Qt::LeftButton, {}, rowCentre(0));
  // The record may arrive after the double-click has returned, so the test pumps until the text is
  // there.
  ASSERT_TRUE(test_qt::PumpUntil([&] { return last->text() == QStringLiteral("Brown"); }));
  QTest::mouseClick(sheet.PinButton(), Qt::LeftButton);
  // False here means pinned: the setting marks a window that hides itself after use.
  ASSERT_FALSE(sheet.TagRecordView());

  // With nothing typed the window follows the selected row as the index
  // repaints; with typing it keeps it until the user clicks a row.
  view->SelectRow(1);
  repaintIndex();
  EXPECT_EQ(last->text().toStdString(), "Jones");
  type(QStringLiteral("ey"));
  view->SelectRow(2);
  repaintIndex();
  // Row 2, Smith, is selected and repainted, yet the unsaved Jonesey must survive.
  EXPECT_EQ(last->text().toStdString(), "Jonesey");
  // Row 2 was selected already, so there is no change of selection to react to. The click itself
  // has to count as the user's choice, and it gives up the typed text.
  QTest::mouseClick(rows, Qt::LeftButton, {}, rowCentre(2));
  EXPECT_TRUE(test_qt::PumpUntil([&] { return last->text() == QStringLiteral("Smith"); }));

  // A new record, empty and then typed, outlives the repaints.
  QToolButton* addButton = nullptr;
  // The tool bar button has to be found through its action, whose tool tip identifies it.
  // widgetForAction then gives the widget that can be clicked.
  for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
    for (QAction* action : bar->actions()) {
      if (action->toolTip() == QStringLiteral("Add new record"))
        addButton = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    }
  }
  ASSERT_NE(addButton, nullptr);
  QTest::mouseClick(addButton, Qt::LeftButton);
  EXPECT_EQ(last->text().toStdString(), "");
  repaintIndex();
  // Smith's row is still selected. If the repaint loaded it, the empty new record would be lost
  // before the user typed anything.
  EXPECT_EQ(last->text().toStdString(), "");
  type(QStringLiteral("Zeno"));
  repaintIndex();
  EXPECT_EQ(last->text().toStdString(), "Zeno");
  QTest::mouseClick(sheet.AddButton(), Qt::LeftButton);
  EXPECT_EQ(RowTexts(view), (std::vector<std::string>{"Brown", "Jones", "Smith", "Zeno"}));
  // A pinned window stays open after Add, where a transient one would hide.
  EXPECT_TRUE(record->Frame()->isVisible());
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
