// The index view's Contact in the running application: the toolbar button
// opens the dial sheet on the selected record, which dials through the
// simulated modem on the port of the settings and logs the call.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <mutex>
#include <shared_mutex>

#include "app/Subsystems.h"
#include "books/BookFile.h"
#include "books/ui/BookCommands.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexList.h"
#include "books/ui/IndexModel.h"
#include "common/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/LocalTime.h"
#include "platform/ProfileFile.h"
#include "platform/ui/QtCommandBus.h"
#include "postal/PostalDatabase.h"
#include "telephony/PhoneLocation.h"
#include "telephony/ui/DialPhonePage.h"
#include "telephony/ui/DialSheet.h"
#include "tests/support/AppTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestBooks.h"
#include "tools/modemsim/HayesModemSimulator.h"

namespace {

using telephony::ui::CDialSheet;

// The test needs a location, a modem device and postal codes in place before the application
// starts, so SetUp writes them to the temporary directory and the settings first, and creates the
// application last.
class ContactAppTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Pinned so that the logged call can be compared as literal text; 4:05:06 comes out unpadded
    // as "4:5:6".
    platform::SetClockForTesting(platform::MakeLocalDateTime(2026, 12, 19, 4, 5, 6));
    // Started before its device path is written to the settings below.
    ASSERT_TRUE(modem.Start());
    const std::string location = dir.filePath(QStringLiteral("modem.location")).toStdString();
    telephony::CPhoneLocation modemLocation(0, nullptr, false);
    modemLocation.OpenLocationFile(location, false);
    // With the line service off, the sheet dials through the modem on the port.
    modemLocation.Header().SetUseTelephony(0);
    ASSERT_TRUE(platform::WriteFileAtomically(location, modemLocation.FileBytes(false)));
    const std::string ini = CSettings().Path();
    ASSERT_TRUE(platform::WriteProfileString(ini, "Corvella", "Location File", location));
    ASSERT_TRUE(platform::WriteProfileString(ini, "Corvella", "COM1 Device", modem.DevicePath()));
    // The shipped postal codes beside the program; no file dialog waits.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("CORVELLA_SOURCE_DIR") +
                                QStringLiteral("/resources/data/Postal.Codes"),
                            dir.filePath(QStringLiteral("Postal.Codes"))));
    // An empty answer counts as a cancelled file dialog.
    platform::ui::SetFileDialogResponderForTesting(
        [](const platform::ui::FileDialogRequest&) { return QString(); });
    NewApp();
    InstallSubsystems(*app, database);
  }
  void TearDown() override {
    AppTest::TearDown();
    platform::ResetClockForTesting();
  }

  platform::ui::QtCommandBus bus;
  // Declared after the bus it refers to, so it is destroyed before it.
  platform::ScopedCommandBus scopedBus{bus};
  postal::CPostalDatabase database;
  modemsim::HayesModemSimulator modem;
};

TEST_F(ContactAppTest, ToolbarContactDialsTheSelectedRecordAndLogsTheCall) {
  const QString path = dir.filePath(QStringLiteral("home.zq"));
  ASSERT_TRUE(test_books::WriteBook(path.toStdString(), {{{3, "Baker"}, {12, "(212) 555-0100"}},
                                                         {{3, "Dunn"}, {12, "(415) 555-0199"}}}));
  ASSERT_TRUE(app->InitInstance({path}));
  database.WaitForLoad();
  auto* book = dynamic_cast<CCorvellaDoc*>(app->ActiveBook());
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  // Loading finishes in the background and the view fills from events, so both conditions are
  // awaited while events are pumped.
  ASSERT_TRUE(test_qt::PumpUntil(
      [&] { return !book->BookFile()->IsLoading() && view->Rows().size() == 2; }));

  CCorvellaFrame* frame = app->Frame();
  QAction* contact = frame->Router().Action(books::ui::kIdContact);
  ASSERT_NE(contact, nullptr);
  // Brings the action's enabled state up to date at once, so the check does not depend on when the
  // application next refreshes it.
  frame->Router().UpdateAll();
  EXPECT_FALSE(contact->isEnabled());  // no row selected yet

  books::ui::IndexList* list = view->List();
  const QModelIndex dunn = view->Model()->index(1, 0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(dunn).center());
  frame->Router().UpdateAll();
  ASSERT_TRUE(contact->isEnabled());
  // Kept because logging the call replaces the record, and the row then carries another id.
  const books::RecordId oldId = view->Rows().Id(1);

  bool dialed = false;
  // The toolbar click below does not return while the modal sheet is up, so the sheet's part is
  // queued first and runs inside the sheet's own event loop.
  QTimer::singleShot(0, [&] {
    auto* sheet = qobject_cast<CDialSheet*>(QApplication::activeModalWidget());
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->Button(CDialSheet::kDialButton), Qt::LeftButton);
    dialed = test_qt::PumpUntil([&] {
      return sheet->PhonePage()->StatusText() == QStringLiteral("Ringing...") &&
             sheet->Button(CDialSheet::kEndButton)->isEnabled();
    });
    // End closes the sheet, which lets the toolbar click return.
    QTest::mouseClick(sheet->Button(CDialSheet::kEndButton), Qt::LeftButton);
  });
  QTest::mouseClick(frame->ToolBar()->widgetForAction(contact), Qt::LeftButton);
  ASSERT_TRUE(dialed);

  // Area code 415 is not the location's own 212, so the long distance prefix "1 " goes in front
  // and the opening parenthesis is dropped: "(415) 555-0199" is dialed as "1 415) 555-0199".
  EXPECT_NE(modem.Received().find("ATDW1 415) 555-0199\r\r"), std::string::npos);
  // The row stays where it was, selected, with the record's new id.
  ASSERT_EQ(view->Rows().size(), 2u);
  EXPECT_EQ(view->Rows()[1].text, "Dunn");
  EXPECT_EQ(view->Rows().FirstSelected(), 1);
  const books::RecordId newId = view->Rows().Id(1);
  EXPECT_NE(newId, oldId);
  books::RecordStore& store = book->BookFile()->Store();
  // The fields are read under a shared lock on the store's mutex, held to the end of the test.
  std::shared_lock lock(store.Mutex());
  EXPECT_EQ(store.FieldText(newId, books::kNotesField),
            "[Phone Calls]\r\n12/19/2026 4:5:6  1 415) 555-0199 Dialed");
  EXPECT_EQ(store.FieldText(newId, 24), books::RecordDateStamp());
  EXPECT_TRUE(book->IsModified());
}

}  // namespace
