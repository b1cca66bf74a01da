// The call log in the running application, on a template of the test's own
// (the program registers none): the Caller ID dialog starts listening on the
// simulated modem, a ring with the caller's number logs the call and pops
// the matching record up, and the log is saved and read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <memory>

#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "app/Subsystems.h"
#include "books/BookFile.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "common/Settings.h"
#include "common/ui/RecordToolWindow.h"
#include "editor/ui/RecordFieldFormat.h"
#include "editor/ui/RecordFieldPage.h"
#include "editor/ui/RecordFrame.h"
#include "editor/ui/RecordSheet.h"
#include "platform/CommandBus.h"
#include "platform/ProfileFile.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/QtCommandBus.h"
#include "postal/PostalDatabase.h"
#include "resources/StringTable.h"
#include "telephony/ui/CallerIDDebugDlg.h"
#include "telephony/ui/CallerIDDlg.h"
#include "telephony/ui/PhoneDoc.h"
#include "telephony/ui/PhoneView.h"
#include "tests/support/AppTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestBooks.h"
#include "tools/modemsim/HayesModemSimulator.h"

namespace {

using telephony::ui::CPhoneDoc;
using telephony::ui::CPhoneView;
using test_qt::PumpUntil;

// Runs the whole application on a temporary book, with the simulated modem behind the COM1
// setting. What the modem and the monitor do shows up later, so the tests pump the event loop
// until a state is reached and do not check it right after a click.
class CallLogAppTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(modem.Start());
    // The modem has to be started first, because this stores its device path as the COM1 port.
    ASSERT_TRUE(platform::WriteProfileString(CSettings().Path(), "Corvella", "COM1 Device",
                                             modem.DevicePath()));
    // Reads the answer member when a dialog asks, so a test could change it at any time.
    platform::ui::SetFileDialogResponderForTesting(
        [this](const platform::ui::FileDialogRequest&) { return answer; });
    NewApp();
    InstallSubsystems(*app, database);
    const QString path = dir.filePath(QStringLiteral("home.zq"));
    // Ann is the record the rings look for: the digits of "(555) 123-4567" begin with the 5551234
    // that the modem reports. The second record has no number and so cannot match.
    ASSERT_TRUE(test_books::WriteBook(
        path.toStdString(),
        {{{1, "Ann"}, {3, "Hill"}, {5, "Acme"}, {13, "(555) 123-4567"}}, {{3, "Zed"}}}));
    ASSERT_TRUE(app->InitInstance({path}));
    book = dynamic_cast<CCorvellaDoc*>(app->ActiveBook());
    ASSERT_NE(book, nullptr);
    // Both conditions matter: the tests look records up in the loaded book, and Sheet() goes
    // through the record window without a null check.
    ASSERT_TRUE(PumpUntil(
        [&] { return !book->BookFile()->IsLoading() && app->Frame()->RecordWindow() != nullptr; }));
    // The document manager owns the template; logs only points to it.
    logs = app->Documents()->AddTemplate(std::make_unique<platform::ui::DocTemplate>(
        226, StringText(StringId::kPhoneDocument), [] { return std::make_unique<CPhoneDoc>(); },
        [] { return new CPhoneView; }));
  }

  // An empty path makes a new log. Null comes back when no document was opened, or when the
  // document or its view is of another type.
  CPhoneView* OpenLog(const QString& path) {
    auto* doc = dynamic_cast<CPhoneDoc*>(logs->OpenDocumentFile(path));
    return doc != nullptr ? dynamic_cast<CPhoneView*>(doc->FirstView()) : nullptr;
  }
  // Returns the rows from top to bottom, with the newest call first, as the tests expect. Column 2
  // is left out.
  std::vector<QStringList> Rows(CPhoneView* view) {
    std::vector<QStringList> rows;
    for (int r = 0; r < view->List()->topLevelItemCount(); ++r) {
      QStringList texts;
      for (int c : {0, 1, 3, 4}) texts << view->List()->topLevelItem(r)->text(c);
      rows.push_back(texts);
    }
    return rows;
  }
  // Matches a whole trace line exactly and is false while no debug window is open, so it can be
  // polled from the start.
  bool DebugShows(CPhoneView* view, const QString& line) {
    return view->DebugWindow() != nullptr &&
           !view->DebugWindow()->List()->findItems(line, Qt::MatchExactly).isEmpty();
  }
  // Looked up again on every call; a reference kept across a change of the record window could go
  // stale.
  editor::ui::CRecordSheet& Sheet() {
    return *qobject_cast<editor::ui::CRecordFrame*>(app->Frame()->RecordWindow()->Window())
                ->Sheet();
  }

  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  postal::CPostalDatabase database;
  modemsim::HayesModemSimulator modem;
  CCorvellaDoc* book = nullptr;
  platform::ui::DocTemplate* logs = nullptr;
  QString answer;
};

// One long run through the feature: options, trace window, listening, a known and an unknown
// caller, stopping, saving, reopening and deleting. Each part relies on the state the one before
// it left.
TEST_F(CallLogAppTest, ARingLogsTheCallerAndPopsTheRecordUp) {
  CPhoneView* view = OpenLog({});
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->List()->headerItem()->text(0), QStringLiteral("Phone Number"));
  // Goes through the frame's router as a menu choice would, so the active view has to be the log.
  app->Frame()->Router().Execute(CPhoneView::kIdOptions);
  telephony::ui::CCallerIDDlg* options = view->OptionsDialog();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->Ports()->count(), 255);
  EXPECT_EQ(options->Ports()->itemText(0), QStringLiteral("Com1"));
  ASSERT_EQ(options->Books()->topLevelItemCount(), 1);
  EXPECT_EQ(options->Books()->topLevelItem(0)->text(0), QStringLiteral("home"));

  // On its box: the row is wider than the box and its text.
  QTest::mouseClick(options->Debug(), Qt::LeftButton, {},
                    QPoint(6, options->Debug()->height() / 2));
  ASSERT_TRUE(PumpUntil([&] { return view->DebugWindow() != nullptr; }));
  // A right click in the trace window hides its caption, another shows it.
  telephony::ui::CCallerIDDebugDlg* debug = view->DebugWindow();
  // The first pass expects the caption gone and the second expects it back; the window and the
  // document's setting must agree each time.
  for (int caption : {0, 1}) {
    QTest::mouseClick(debug->List()->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(debug->ShowsCaption(), caption == 1);
    EXPECT_EQ(view->GetDocument()->Settings().debugCaption, caption);
  }
  EXPECT_EQ(options->StartButton()->text(), QStringLiteral("Start"));
  QTest::mouseClick(options->StartButton(), Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return options->StartButton()->text() == QStringLiteral("Stop"); }));
  // The ring has to wait for this line: the button may already say Stop before the modem has been
  // set up to listen.
  ASSERT_TRUE(PumpUntil(
      [&] { return DebugShows(view, QStringLiteral("Modem listening for incomming calls...")); }));

  // A known caller: logged as answered, and the record window shows Ann.
  modem.Ring("5551234");
  ASSERT_TRUE(PumpUntil([&] { return view->List()->topLevelItemCount() == 1; }));
  EXPECT_EQ(Rows(view)[0], (QStringList{"5551234", "Ann Hill", "Answered", "home"}));
  EXPECT_TRUE(DebugShows(view, QStringLiteral("Ann Hill  from  Acme is calling.")));
  // The record window follows the log row later, so it is waited for separately. Edit(3) holds the
  // last name.
  ASSERT_TRUE(PumpUntil([&] {
    return Sheet().FieldPage(editor::ui::CRecordFieldPage::Kind::Name)->Edit(3)->text() ==
           QStringLiteral("Hill");
  }));

  // An unknown one with one book open: logged, and a new record is offered.
  modem.Ring("999");
  ASSERT_TRUE(PumpUntil([&] { return view->List()->topLevelItemCount() == 2; }));
  // The new call is on top. It has no name but still carries the book, since only one is open.
  EXPECT_EQ(Rows(view)[0], (QStringList{"999", "", "Answered", "home"}));
  EXPECT_TRUE(DebugShows(view, QStringLiteral("No match on number 999.")));
  // A negative id marks the new record, which the book does not hold yet.
  ASSERT_TRUE(PumpUntil([&] { return Sheet().CurrentRecordId() < 0; }));

  // Stop, then save the log and read it back.
  QTest::mouseClick(options->StartButton(), Qt::LeftButton);
  // The click only asks for the shutdown; the monitor ends later.
  ASSERT_TRUE(PumpUntil([&] { return !view->MonitorRunning(); }));
  EXPECT_EQ(options->StartButton()->text(), QStringLiteral("Start"));
  EXPECT_TRUE(DebugShows(view, QStringLiteral("Shutdown of CID requested.")));
  auto* doc = view->GetDocument();
  EXPECT_TRUE(doc->IsModified());
  const QString saved = dir.filePath(QStringLiteral("calls.phone"));
  ASSERT_TRUE(doc->DoSave(saved));
  EXPECT_FALSE(doc->IsModified());
  doc->OnCloseDocument();
  // deleteLater() acts only when the deferred deletes are handled, so this does it by hand. From
  // here on view, options, debug and doc must not be used.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CPhoneView* reopened = OpenLog(saved);
  ASSERT_NE(reopened, nullptr);
  ASSERT_EQ(Rows(reopened).size(), 2u);
  // Both rows come back with their texts and in their order.
  EXPECT_EQ(Rows(reopened)[0], (QStringList{"999", "", "Answered", "home"}));
  EXPECT_EQ(Rows(reopened)[1], (QStringList{"5551234", "Ann Hill", "Answered", "home"}));
  // It was saved with its debug window open: it opens again.
  EXPECT_NE(reopened->DebugWindow(), nullptr);

  // A clicked row is selected and deleted from the log.
  QTreeWidget* list = reopened->List();
  // Clicks the middle of the row of 5551234, the older call.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->topLevelItem(1)).center());
  ASSERT_EQ(list->selectedItems().size(), 1);
  // A click on a selected row lets it go again.
  for (int selected : {0, 1}) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->topLevelItem(1)).center());
    ASSERT_EQ(list->selectedItems().size(), selected);
  }
  app->Frame()->Router().Execute(CPhoneView::kIdDelete);
  ASSERT_EQ(Rows(reopened).size(), 1u);
  // The call must be gone from the document as well as from the list, or it would come back with
  // the next save.
  EXPECT_EQ(reopened->GetDocument()->Calls().size(), 1u);
  EXPECT_EQ(reopened->GetDocument()->Calls().front().number, "999");
}

TEST_F(CallLogAppTest, ALogClosedWhileListeningStopsItsMonitor) {
  CPhoneView* view = OpenLog({});
  ASSERT_NE(view, nullptr);
  app->Frame()->Router().Execute(CPhoneView::kIdCallerId);
  // The command turns on caller ID reporting; once the modem has it, the monitor is known to be at
  // work when the log closes.
  ASSERT_TRUE(modem.WaitForCommand("AT#CID=1", std::chrono::seconds(10)));
  // Leaves no unsaved change, so the close is about the monitor alone.
  view->GetDocument()->SetModified(false);
  view->GetDocument()->OnCloseDocument();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A ring after the log has gone reaches nothing.
  modem.Ring("5551234");
  // Nothing is expected to happen, so there is no condition to wait for; the fixed time gives a
  // stray call the chance to show.
  QTest::qWait(200);
  EXPECT_EQ(book->Views().size(), 1u);

  // A bad file is refused with its message and opens nothing.
  const QString bad = dir.filePath(QStringLiteral("bad.phone"));
  ASSERT_TRUE(test_books::WriteFileBytes(bad.toStdString(), "not a call log"));
  // Drops earlier boxes so that the count of one means this file's message.
  boxes.Clear();
  EXPECT_EQ(OpenLog(bad), nullptr);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "Error reading calls.");
}

TEST_F(CallLogAppTest, TheViewMenusCidListensOnlyInACallLog) {
  QMainWindow* frame = app->Frame();
  QMenu* view = nullptr;
  for (QAction* a : frame->menuBar()->actions())
    if (a->text() == QStringLiteral("&View")) view = a->menu();
  ASSERT_NE(view, nullptr);
  QAction* cid = nullptr;
  for (QAction* a : view->actions())
    if (a->text() == QStringLiteral("CID")) cid = a;
  ASSERT_NE(cid, nullptr);
  // Opens the View menu with its key and clicks CID when it is enabled.
  auto chooseCid = [&] {
    // Returns whether CID could be chosen, read while the menu is up. When it is disabled, one
    // Escape closes the menu and another goes to the frame, whose menu bar the key had activated;
    // otherwise the next call would start from a half-open menu.
    QApplication::setActiveWindow(frame);
    QTest::keyClick(frame, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(PumpUntil([&] { return view->isVisible(); }));
    const bool enabled = cid->isEnabled();
    if (enabled) {
      QTest::mouseClick(view, Qt::LeftButton, {}, view->actionGeometry(cid).center());
    } else {
      QTest::keyClick(view, Qt::Key_Escape);
      QTest::keyClick(frame, Qt::Key_Escape);
    }
    return enabled;
  };
  // A book's view does not handle it.
  EXPECT_FALSE(chooseCid());

  CPhoneView* log = OpenLog({});
  ASSERT_NE(log, nullptr);
  ASSERT_TRUE(chooseCid());
  ASSERT_TRUE(modem.WaitForCommand("AT#CID=1", std::chrono::seconds(10)));
  EXPECT_TRUE(log->MonitorRunning());
  // The same command stops a running monitor; it ends later, so the end is waited for.
  ASSERT_TRUE(chooseCid());
  ASSERT_TRUE(PumpUntil([&] { return !log->MonitorRunning(); }));
}

}  // namespace
