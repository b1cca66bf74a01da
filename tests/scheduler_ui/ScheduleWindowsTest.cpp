// The scheduler in the running application: File New makes a schedule whose
// calendar moves by its header buttons and picks days by clicks, the editor
// adds and updates events typed into it, the list shows and sorts them and
// knows which schedule it lists, the minute scan fires due events on the
// clock while the schedule is open, and the file keeps what was saved.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <sys/stat.h>

#include <chrono>
#include <tuple>

#include "app/AppEventsWindow.h"
#include "app/AppScheduleEditWindow.h"
#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "common/Settings.h"
#include "platform/LocalTime.h"
#include "platform/services/ui/ProgramStarter.h"
#include "platform/services/ui/SoundPlayer.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/ModalAnswerer.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "resources/StringTable.h"
#include "scheduler/ScheduleFile.h"
#include "scheduler/ui/ScheduleDoc.h"
#include "scheduler/ui/ScheduleEditFrame.h"
#include "scheduler/ui/ScheduleListFrame.h"
#include "scheduler/ui/ScheduleListPage.h"
#include "scheduler/ui/ScheduleListSheet.h"
#include "scheduler/ui/ScheduleSheet.h"
#include "scheduler/ui/ScheduleView.h"
#include "tests/support/AppTest.h"
#include "tests/support/QtTyping.h"
#include "tests/support/QtWait.h"

namespace {

using platform::MakeLocalDateTime;
using scheduler::EventId;
using scheduler::ScheduleEvent;
using test_qt::PumpUntil;

// The integer halves drop a remainder, so the point is a whole pixel near the middle of the
// rectangle. Clicks are aimed here to stay clear of the borders between cells.
QPoint Centre(const platform::Rect& r) {
  return QPoint(r.left + r.Width() / 2, r.top + r.Height() / 2);
}

// Builds an event in March 1998, the month of the clock that SetUp installs, so day 5 is today.
// The message flag makes an event that comes due show a box. Fields not set here keep the defaults
// of ScheduleEvent, which matters where whole events are compared.
ScheduleEvent Event(const std::string& title, int day, int hour, int minute) {
  ScheduleEvent event;
  event.day = day;
  event.month = 3;
  event.year = 1998;
  event.hour = hour;
  event.minute = minute;
  event.messageFlag = 1;
  event.title = title;
  return event;
}

// Sounds that play or fail as told, and what was asked of them.
class FakeSounds : public platform::services::SoundPlayer {
 public:
  // The two play calls log different prefixes, so a test can tell a sound started in the
  // background from one played to its end.
  bool PlayAsync(const QString& path) override {
    calls.push_back("async " + path.toStdString());
    return playable;
  }
  bool PlayAndWait(const QString& path) override {
    calls.push_back("wait " + path.toStdString());
    return playable;
  }
  void Beep() override { calls.push_back("beep"); }
  std::vector<std::string> calls;
  // No test here sets this, so both play calls report failure. That is what leads the minute scan
  // to its beep in DueEventsFireOnTheMinuteWhileTheScheduleIsOpen.
  bool playable = false;
};

// Runs the whole application with sounds, program starts and the clock replaced. Tests act through
// real key and mouse events, then check the widgets or read the store behind the view directly.
class ScheduleWindowsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    platform::services::SetSoundPlayer(&sounds);
    platform::services::SetProgramStarterForTesting([this](const QStringList& args) {
      started.push_back(args);
      return true;
    });
    // The clock stands still at this time unless a test replaces it. It must be set before
    // NewSchedule, because a new calendar takes its month and selected day from it.
    platform::SetClockForTesting(MakeLocalDateTime(1998, 3, 5, 9, 0, 30));
    NewApp();
    app->SetFrameSetup([](CCorvellaFrame& frame) {
      frame.SetScheduleEditWindowFactory(
          [](CCorvellaFrame& owner) { return new CAppScheduleEditWindow(&owner); });
      frame.SetEventsWindowFactory(
          [](CCorvellaFrame& owner) { return new CAppEventsWindow(&owner); });
    });
    ASSERT_TRUE(app->InitInstance({}));
    app->Frame()->show();
    app->Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->Frame()));
    // File New takes its document type from this function. NewSchedule depends on the choice made
    // here, since it accepts only a CScheduleView and returns null for another kind of view.
    app->Documents()->SetTemplateChooser(
        [](const std::vector<platform::ui::DocTemplate*>& offered) {
          for (platform::ui::DocTemplate* t : offered)
            if (t->ResourceId() == 148) return t;
          return static_cast<platform::ui::DocTemplate*>(nullptr);
        });
  }
  void TearDown() override {
    // The player is a member of the fixture and the program starter captures this, so both are
    // taken out before the fixture is destroyed. The minute length is static and would otherwise
    // carry over into the next test.
    platform::services::SetSoundPlayer(nullptr);
    platform::services::SetProgramStarterForTesting({});
    CScheduleView::SetMsPerMinuteForTesting(0);
    AppTest::TearDown();
    platform::ResetClockForTesting();
  }

  // File New, as the user asks for it.
  CScheduleView* NewSchedule() {
    // The key goes to the frame as a real shortcut, and the view is whatever the frame has active
    // afterwards. A null result means that no schedule became active. An ASSERT cannot be used in
    // a function that returns a value, so callers check for null themselves.
    QTest::keyClick(app->Frame(), Qt::Key_N, Qt::ControlModifier);
    auto* view = dynamic_cast<CScheduleView*>(app->Frame()->ActiveView());
    if (view != nullptr) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(view));
    }
    return view;
  }
  // The frame is searched for among the children of the main frame, so the result is null until an
  // editor has been created. A result that is not null does not mean the editor is open: Add hides
  // its window and a later double click shows the same sheet again. Tests check isVisible for
  // that.
  CScheduleSheet* Editor() const {
    auto* frame = app->Frame()->findChild<CScheduleEditFrame*>();
    return frame != nullptr ? frame->Sheet() : nullptr;
  }
  CScheduleListSheet* List() const {
    auto* frame = app->Frame()->findChild<CScheduleListFrame*>();
    return frame != nullptr ? frame->Sheet() : nullptr;
  }
  // Gives direct access to the events behind a view. Adding here does not mark the document as
  // modified, so a test that needs the flag calls SetModified itself.
  static scheduler::CScheduleFile& Store(CScheduleView* view) {
    return *view->GetDocument()->ScheduleFile();
  }
  // Looks through the cells of the month now shown. A day that month does not have gives a default
  // rectangle, so callers ask only for days that exist. The result goes stale when the month
  // changes, as the cells are laid out anew.
  static platform::Rect CellOf(const CScheduleView* view, int day) {
    for (const scheduler::DayCell& cell : view->Layout().cells)
      if (cell.day == day) return cell.rect;
    return {};
  }
  // Reads column 3, the title, row by row from the model the view displays. The order of the
  // result is therefore the order on screen, and the sorting checks depend on that.
  static std::vector<std::string> ListTitles(CScheduleListSheet* list) {
    std::vector<std::string> titles;
    QAbstractItemModel* model = list->Page()->List()->model();
    for (int row = 0; row < model->rowCount(); ++row)
      titles.push_back(model->index(row, 3).data().toString().toStdString());
    return titles;
  }
  // Finds a widget by its object name at any depth, also on a tab that is not showing. A missing
  // name is reported but null is still returned, so a caller that uses the pointer at once would
  // crash after the report.
  template <typename T>
  T* Find(QWidget* parent, const char* name) {
    T* widget = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Selects all of an edit's text and types over it.
  static void TypeOver(QWidget* edit, const QString& text) {
    // With an empty text nothing is typed, so the old text is only selected and stays. Callers
    // that want an empty edit press Delete afterwards.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  }
  // Clicks the tab as a user would. Index 0 holds title and description, 1 the date, time and
  // notice, 2 the sound, command and message.
  static void ShowTab(CScheduleSheet* sheet, int index) {
    QTabBar* bar = sheet->Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }

  FakeSounds sounds;
  // One entry for each program started, with the program first and its arguments after it. The
  // starter in SetUp reports success without running anything.
  std::vector<QStringList> started;
};

TEST_F(ScheduleWindowsTest, CalendarOpensOnTodayAndItsButtonsMoveMonthAndYear) {
  // Replaces the time from SetUp before the schedule is made. January is chosen so that the first
  // step back has to cross into the previous year.
  platform::SetClockForTesting(MakeLocalDateTime(1999, 1, 15, 10, 0, 30));
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ShownMonth(), 1);
  EXPECT_EQ(view->ShownYear(), 1999);
  EXPECT_EQ(view->SelectedDay(), 15);
  EXPECT_EQ(view->Layout().grid.right, view->width() - 1);  // its real client area
  EXPECT_EQ(view->Layout().cells[5].day, 1);                // a Friday

  // The button is a pointer to a member, not a rectangle, so each step reads its place from the
  // layout of the month shown at that moment. Month and year are what the calendar must show after
  // the click.
  struct Step {
    platform::Rect scheduler::CalendarLayout::*button;
    int month, year;
  };
  // The steps are cumulative and start from January 1999. One month back borrows a year and gives
  // December 1998, a year on gives December 1999, and the next month carries into January 2000.
  // Changing or reordering a step changes what the later ones must expect.
  const Step steps[] = {
      {&scheduler::CalendarLayout::previousMonth, 12, 1998},
      {&scheduler::CalendarLayout::nextYear, 12, 1999},
      {&scheduler::CalendarLayout::nextMonth, 1, 2000},
      {&scheduler::CalendarLayout::previousYear, 1, 1999},
      {&scheduler::CalendarLayout::previousYear, 1, 1998},
      {&scheduler::CalendarLayout::nextMonth, 2, 1998},
  };
  for (const Step& step : steps) {
    QTest::mouseClick(view, Qt::LeftButton, {}, Centre(view->Layout().*step.button));
    EXPECT_EQ(view->ShownMonth(), step.month);
    EXPECT_EQ(view->ShownYear(), step.year);
  }
  // February 1998: four weeks from Sunday the 1st to the 28th.
  EXPECT_EQ(view->Layout().cells[0].day, 1);
  EXPECT_EQ(view->Layout().cells[27].day, 28);
  EXPECT_EQ(view->Layout().cells[28].day, 0);
  // The 24th differs from the 15th selected at the start, so the check proves that the click moved
  // the selection.
  QTest::mouseClick(view, Qt::LeftButton, {}, Centre(CellOf(view, 24)));
  EXPECT_EQ(view->SelectedDay(), 24);
  // A click between the cells of the header picks nothing.
  QTest::mouseClick(view, Qt::LeftButton, {}, Centre(view->Layout().monthText));
  EXPECT_EQ(view->SelectedDay(), 24);
  EXPECT_EQ(view->ShownMonth(), 2);
}

TEST_F(ScheduleWindowsTest, EventTypedIntoTheEditorIsAddedAndUpdated) {
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  QTest::mouseDClick(view, Qt::LeftButton, {}, Centre(CellOf(view, 20)));
  CScheduleSheet* editor = Editor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->window()->isVisible());
  // Add and Update exclude each other. A day cell opens the editor for a new event with only Add
  // enabled, while a row of the list opens a stored event with only Update enabled.
  EXPECT_TRUE(editor->Button(CScheduleSheet::kIdAdd)->isEnabled());
  EXPECT_FALSE(editor->Button(CScheduleSheet::kIdUpdate)->isEnabled());

  QTest::keyClicks(Find<QLineEdit>(editor, "title"), QStringLiteral("Dentist"));
  QTest::keyClicks(Find<QPlainTextEdit>(editor, "description"), QStringLiteral("Bring the card"));
  ShowTab(editor, 1);
  EXPECT_EQ(Find<QSpinBox>(editor, "day")->value(), 20);
  TypeOver(Find<QSpinBox>(editor, "hour"), QStringLiteral("3"));
  TypeOver(Find<QSpinBox>(editor, "minute"), QStringLiteral("45"));
  QComboBox* ampm = Find<QComboBox>(editor, "ampm");
  ampm->setFocus();
  // The arrow moves the closed combo box one entry down and does not wrap at the end, so it lands
  // on PM from either entry. The hour typed as 3 is then stored as 3 + 12 = 15.
  QTest::keyClick(ampm, Qt::Key_Down);
  QCheckBox* notify = Find<QCheckBox>(editor, "notify");
  // A check box reacts only over its indicator and label, not over the whole width of the widget.
  // A click in its centre could miss, so the click goes 5 pixels from the left edge.
  QTest::mouseClick(notify, Qt::LeftButton, {}, QPoint(5, notify->height() / 2));
  TypeOver(Find<QSpinBox>(editor, "noticeAmount"), QStringLiteral("30"));
  ShowTab(editor, 2);
  QTest::keyClicks(Find<QLineEdit>(editor, "command"), QStringLiteral("notify-send hi"));
  QCheckBox* message = Find<QCheckBox>(editor, "message");
  QTest::mouseClick(message, Qt::LeftButton, {}, QPoint(5, message->height() / 2));
  QTest::mouseClick(editor->Button(CScheduleSheet::kIdAdd), Qt::LeftButton);

  EXPECT_FALSE(editor->window()->isVisible());
  EXPECT_TRUE(view->GetDocument()->IsModified());
  ASSERT_EQ(Store(view).EventCount(), 1u);
  ScheduleEvent stored;
  ASSERT_TRUE(Store(view).GetEvent(Store(view).GetHead(), stored));
  // The whole event is compared, so a field the test never touched must still hold its default.
  // The message flag that Event sets stands for the message box ticked above.
  ScheduleEvent expected = Event("Dentist", 20, 15, 45);
  expected.description = "Bring the card";
  expected.noticeFlag = 1;
  expected.noticeAmount = 30;
  expected.command = "notify-send hi";
  EXPECT_EQ(stored, expected);

  // The list of that day, and the editor on its row.
  QTest::mouseClick(view, Qt::RightButton, {}, Centre(CellOf(view, 20)));
  // A right click on a day cell lists the events of that day only. A right click outside the day
  // cells lists every event, as later tests use.
  CScheduleListSheet* list = List();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->window()->isVisible());
  EXPECT_EQ(ListTitles(list), std::vector<std::string>{"Dentist"});
  QTreeView* rows = list->Page()->List();
  // The rectangle of a row is given in coordinates of the viewport, so the clicks below go to the
  // viewport and not to the tree view itself.
  const QPoint row = rows->visualRect(rows->model()->index(0, 3)).center();
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, row);
  ASSERT_TRUE(editor->window()->isVisible());
  EXPECT_TRUE(editor->Button(CScheduleSheet::kIdUpdate)->isEnabled());
  EXPECT_FALSE(editor->Button(CScheduleSheet::kIdAdd)->isEnabled());
  // The stored hour 15 is split again into 3 and PM for display. Pressing Update later joins them,
  // and the hour must still be 15 then.
  EXPECT_EQ(Find<QSpinBox>(editor, "hour")->value(), 3);
  EXPECT_EQ(Find<QComboBox>(editor, "ampm")->currentText(), QStringLiteral("PM"));
  EXPECT_EQ(Find<QSpinBox>(editor, "noticeAmount")->value(), 30);
  EXPECT_EQ(Find<QComboBox>(editor, "noticeUnit")->currentText(), QStringLiteral("Minute(s)"));

  // An emptied title keeps the stored one; the new minute is taken.
  ShowTab(editor, 0);
  TypeOver(Find<QLineEdit>(editor, "title"), QString());
  // TypeOver with an empty text has only selected the title, so this key is what empties it.
  QTest::keyClick(Find<QLineEdit>(editor, "title"), Qt::Key_Delete);
  ShowTab(editor, 1);
  TypeOver(Find<QSpinBox>(editor, "minute"), QStringLiteral("50"));
  QTest::mouseClick(editor->Button(CScheduleSheet::kIdUpdate), Qt::LeftButton);
  ASSERT_EQ(Store(view).EventCount(), 1u);
  ASSERT_TRUE(Store(view).GetEvent(Store(view).GetHead(), stored));
  EXPECT_EQ(stored.title, "Dentist");
  EXPECT_EQ(stored.minute, 50);
  EXPECT_EQ(stored.hour, 15);
  // Keeping the stored title happens silently. A box asking for a title would be counted here.
  EXPECT_EQ(boxes.Count(), 0u);
  // The list, still open, was refreshed with its filter.
  EXPECT_EQ(ListTitles(list), std::vector<std::string>{"Dentist"});
}

// A day the month does not have cannot be entered, typed or reached with the
// arrows; the range follows the month and the year, leap years included.
TEST_F(ScheduleWindowsTest, TheEditorTakesOnlyDaysOfTheMonthChosen) {
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  // The 31st is chosen because February lacks it, so changing the month must pull the day down.
  QTest::mouseDClick(view, Qt::LeftButton, {}, Centre(CellOf(view, 31)));  // 31 March 1998
  CScheduleSheet* editor = Editor();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(Find<QLineEdit>(editor, "title"), QStringLiteral("Leap"));
  ShowTab(editor, 1);
  QSpinBox* day = Find<QSpinBox>(editor, "day");
  QSpinBox* year = Find<QSpinBox>(editor, "year");
  QComboBox* month = Find<QComboBox>(editor, "month");
  EXPECT_EQ(day->value(), 31);
  month->setFocus();
  QTest::keyClick(month, Qt::Key_Up);
  EXPECT_EQ(month->currentText(), QStringLiteral("Feburary"));
  // The new maximum takes effect at once on the value already there, so 31 becomes 28 without the
  // day being touched.
  EXPECT_EQ(day->value(), 28);
  TypeOver(day, QStringLiteral("30"));
  EXPECT_EQ(day->text(), QStringLiteral("3"));  // the 0 is not taken
  TypeOver(day, QStringLiteral("29"));
  // The 2 is accepted because it can still grow into a valid day, but 29 is over the maximum of
  // 28, so the 9 is dropped. The value is therefore 2, not 28 or 29.
  EXPECT_EQ(day->value(), 2);
  TypeOver(day, QStringLiteral("28"));
  // The arrow is pressed at the maximum, so the day must neither pass 28 nor wrap round to 1.
  QTest::keyClick(day, Qt::Key_Up);
  EXPECT_EQ(day->value(), 28);

  const struct {
    const char* year;
    // 2000 is divisible by 400 and has a 29th, 2100 is divisible by 100 only and has none. 2028
    // has to stay last: the year remains in the editor, and the 29th typed after the loop needs a
    // leap year.
    int lastDay;
  } years[] = {{"2000", 29}, {"2100", 28}, {"2004", 29}, {"1999", 28}, {"2028", 29}};
  for (const auto& y : years) {
    TypeOver(year, QString::fromLatin1(y.year));
    EXPECT_EQ(day->maximum(), y.lastDay) << y.year;
  }
  TypeOver(day, QStringLiteral("29"));
  EXPECT_EQ(day->value(), 29);
  QTest::mouseClick(editor->Button(CScheduleSheet::kIdAdd), Qt::LeftButton);
  ASSERT_EQ(Store(view).EventCount(), 1u);
  ScheduleEvent stored;
  ASSERT_TRUE(Store(view).GetEvent(Store(view).GetHead(), stored));
  EXPECT_EQ(std::tuple(stored.year, stored.month, stored.day), std::tuple(2028, 2, 29));

  // A stored day the month lacks (written elsewhere) shows as its last day.
  ScheduleEvent impossible = Event("Odd", 30, 9, 0);
  // Event gives 30 March 1998, and the new month turns it into 30 February. It goes straight into
  // the store, because the day range of the editor would not let it through.
  impossible.month = 2;
  const EventId id = Store(view).AddEvent(impossible);
  QTest::mouseClick(view, Qt::RightButton, {}, QPoint(2, 2));
  CScheduleListSheet* list = List();
  ASSERT_NE(list, nullptr);
  QTreeView* rows = list->Page()->List();
  // The row is found by its title, so the test does not depend on where the list puts an event of
  // another year. The double click is made inside the loop, and the checks that follow fail if no
  // row matched.
  for (int r = 0; r < rows->model()->rowCount(); ++r) {
    if (rows->model()->index(r, 3).data().toString() != QStringLiteral("Odd")) continue;
    const QPoint row = rows->visualRect(rows->model()->index(r, 3)).center();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, row);
  }
  ASSERT_TRUE(editor->window()->isVisible());
  ASSERT_TRUE(editor->Button(CScheduleSheet::kIdUpdate)->isEnabled()) << id;
  ShowTab(editor, 1);
  // February 1998 has 28 days, so the stored 30 is shown as 28. The month index counts from 0,
  // which makes February 1.
  EXPECT_EQ(day->value(), 28);
  EXPECT_EQ(month->currentIndex(), 1);
}

// A double click beside the rows opens the editor for a new event, even
// after a row was selected; one on a row opens that event.
TEST_F(ScheduleWindowsTest, DoubleClickingBesideTheRowsOfTheListOpensANewEvent) {
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  Store(view).AddEvent(Event("Dentist", 5, 9, 0));
  QTest::mouseClick(view, Qt::RightButton, {}, QPoint(2, 2));
  CScheduleListSheet* list = List();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->window()->isVisible());
  QTreeView* rows = list->Page()->List();
  ASSERT_EQ(rows->model()->rowCount(), 1);
  const QPoint row = rows->visualRect(rows->model()->index(0, 3)).center();
  // Same column as the row, but 5 pixels above the bottom of the viewport. The check below makes
  // sure no row reaches that far, as the double click would otherwise hit an event and prove
  // nothing.
  const QPoint beside(row.x(), rows->viewport()->height() - 5);
  ASSERT_FALSE(rows->indexAt(beside).isValid());

  QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, beside);
  CScheduleSheet* editor = Editor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->window()->isVisible());
  EXPECT_TRUE(editor->Button(CScheduleSheet::kIdAdd)->isEnabled());
  EXPECT_FALSE(editor->Button(CScheduleSheet::kIdUpdate)->isEnabled());

  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, row);
  EXPECT_TRUE(editor->Button(CScheduleSheet::kIdUpdate)->isEnabled());
  EXPECT_EQ(Find<QLineEdit>(editor, "title")->text(), QStringLiteral("Dentist"));

  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, beside);
  // Zero means that no event is selected, and the first id a store gives out is 1. The row was
  // clicked just before, so this shows that the double click beside it dropped the selection.
  EXPECT_EQ(list->GetSelectedEvent(), 0u);
  EXPECT_TRUE(editor->Button(CScheduleSheet::kIdAdd)->isEnabled());
  EXPECT_EQ(Find<QLineEdit>(editor, "title")->text(), QString());
}

TEST_F(ScheduleWindowsTest, ActionPageBrowsesForFilesAndTestsTheEntries) {
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  QTest::mouseDClick(view, Qt::LeftButton, {}, Centre(CellOf(view, 9)));
  CScheduleSheet* editor = Editor();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(Find<QLineEdit>(editor, "title"), QStringLiteral("Tea"));
  ShowTab(editor, 2);

  // The responder captures this variable by reference, so each later change to it decides what the
  // next dialog returns. Every request is kept as well, to check the folder a dialog was opened
  // in.
  QString answer = dir.filePath(QStringLiteral("sounds/kettle.wav"));
  std::vector<platform::ui::FileDialogRequest> asked;
  platform::ui::SetFileDialogResponderForTesting([&](const platform::ui::FileDialogRequest& r) {
    asked.push_back(r);
    return answer;
  });
  QTest::mouseClick(Find<QPushButton>(editor, "soundBrowse"), Qt::LeftButton);
  EXPECT_EQ(Find<QLineEdit>(editor, "sound")->text(), answer);
  // Only the folder of the chosen file is remembered, for the next time a sound is looked for.
  EXPECT_EQ(CSettings().GetText(StringId::kSettingsSection, StringId::kSoundsFolder),
            dir.filePath(QStringLiteral("sounds")).toStdString());
  answer = dir.filePath(QStringLiteral("my tools/brew"));
  QTest::mouseClick(Find<QPushButton>(editor, "commandBrowse"), Qt::LeftButton);
  // A command line is split at spaces when it is run, so the chosen path is put in quotes. Without
  // them the path with "my tools" in it would fall into two parts.
  EXPECT_EQ(Find<QLineEdit>(editor, "command")->text(),
            QLatin1Char('"') + answer + QLatin1Char('"'));
  // Cancel keeps the path and the folder.
  answer.clear();
  QTest::mouseClick(Find<QPushButton>(editor, "soundBrowse"), Qt::LeftButton);
  EXPECT_EQ(Find<QLineEdit>(editor, "sound")->text(),
            dir.filePath(QStringLiteral("sounds/kettle.wav")));
  ASSERT_EQ(asked.size(), 3u);
  // The command was browsed for in between, in another folder, yet the third dialog starts in the
  // sounds folder. The two kinds of file keep their folders apart.
  EXPECT_EQ(asked[2].directory, dir.filePath(QStringLiteral("sounds")));

  // Test: the typed sound to its end (no beep), the message, the command.
  TypeOver(Find<QLineEdit>(editor, "sound"), QStringLiteral("/tmp/typed.wav"));
  QCheckBox* message = Find<QCheckBox>(editor, "message");
  QTest::mouseClick(message, Qt::LeftButton, {}, QPoint(5, message->height() / 2));
  QTest::mouseClick(Find<QPushButton>(editor, "test"), Qt::LeftButton);
  // The fake player reports failure here, and still no beep is logged. The beep belongs to the
  // minute scan, not to Test.
  EXPECT_EQ(sounds.calls, std::vector<std::string>{"wait /tmp/typed.wav"});
  ASSERT_EQ(boxes.Count(), 1u);
  // The text is the title, a line break, the description and another line break. The description
  // was left empty, which leaves the two breaks together.
  EXPECT_EQ(boxes.Last()->text, "Tea\n\n");
  EXPECT_EQ(boxes.Last()->caption, "Corvella");
  ASSERT_EQ(started.size(), 1u);
  // The path arrives as a single argument without the quotes shown in the edit. The edit kept the
  // command chosen earlier, while answer has been cleared since, so the first branch supplies the
  // expected path.
  EXPECT_EQ(started[0],
            QStringList{answer.isEmpty() ? dir.filePath(QStringLiteral("my tools/brew")) : answer});
  EXPECT_EQ(Store(view).EventCount(), 0u);
}

// Once the real file dialog shows, types name into its file-name field and
// presses Enter, as a user does. A dialog still open a second later (it
// refused the name) is closed, with any box of its own, and counts as refused.
void TypeIntoFileDialog(const QString& name, bool* refused) {
  // The timer is created on the heap because this function returns before any dialog exists. It
  // must be running before the click that opens the dialog, since that click does not return until
  // the dialog closes. The timer then fires from inside the event loop of the dialog.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, name, refused] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    // Becomes null once the dialog is destroyed. The check a second later then does nothing, so
    // refused is written only while the dialog is still there and the caller is still waiting in
    // its click.
    QPointer<QFileDialog> open(dialog);
    QTimer::singleShot(1000, [open, refused] {
      if (!open) return;
      *refused = true;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
          box->reject();
      // The dialog is closed one turn of the event loop after its box, so that a box running its
      // own loop on top of the dialog can finish first.
      QTimer::singleShot(0, [open] {
        if (open) open->reject();
      });
    });
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // A failure here leaves only this callback, not the test. The dialog stays open without a
    // name, and the one-second check above closes it and sets refused.
    ASSERT_NE(edit, nullptr);
    test_qt::TypeText(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
  });
  poll->start(20);
}

TEST_F(ScheduleWindowsTest, BrowseInTheRealFileDialogTakesLinuxNamesAsTheyStand) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bin")));
  const QString bin = dir.filePath(QStringLiteral("bin"));
  for (const char* name : {"brew", "chime", "kettle.wav", "größe.wav", "日本.wav"}) {
    QFile file(bin + QLatin1Char('/') + QString::fromUtf8(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Both folders point to bin before the editor is used, so each dialog opens there and the bare
  // names typed below are found.
  const std::string stored = platform::ui::ToAnsi(bin);
  CSettings().PutString(StringId::kSettingsSection, StringId::kCommandsFolder, stored);
  CSettings().PutString(StringId::kSettingsSection, StringId::kSoundsFolder, stored);
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  QTest::mouseDClick(view, Qt::LeftButton, {}, Centre(CellOf(view, 9)));
  CScheduleSheet* editor = Editor();
  ASSERT_NE(editor, nullptr);
  ShowTab(editor, 2);
  QLineEdit* sound = Find<QLineEdit>(editor, "sound");
  QLineEdit* command = Find<QLineEdit>(editor, "command");

  struct Case {
    const char* button;
    const char* typed;
    QLineEdit* edit;
    const char* expected;  // the file in bin, or nullptr: the edit stays empty
  };
  const Case cases[] = {
      {"commandBrowse", "brew", command, "brew"},  // no ".exe" added
      {"soundBrowse", "chime", sound, "chime"},    // no ".wav" added to a file that has none
      {"soundBrowse", "kettle", sound, "kettle.wav"},  // but to a name that needs it
      {"soundBrowse", "größe.wav", sound, "größe.wav"},
      {"soundBrowse", "日本.wav", sound, nullptr},  // refused: the code page cannot hold it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Both edits are emptied for each case, so text left by an earlier case cannot pass for the
    // result of this one.
    sound->clear();
    command->clear();
    const std::size_t boxesBefore = boxes.Count();
    bool refused = false;
    TypeIntoFileDialog(QString::fromUtf8(c.typed), &refused);
    QTest::mouseClick(Find<QPushButton>(editor, c.button), Qt::LeftButton);
    // This holds for the refused name as well. The dialog itself accepts it, and the editor turns
    // it down afterwards with a box of its own.
    EXPECT_FALSE(refused);
    if (c.expected == nullptr) {
      EXPECT_TRUE(c.edit->text().isEmpty());
      ASSERT_EQ(boxes.Count(), boxesBefore + 1);
      EXPECT_NE(boxes.Last()->text.find("cannot be stored"), std::string::npos);
    } else {
      EXPECT_EQ(c.edit->text(), bin + QLatin1Char('/') + QString::fromUtf8(c.expected));
      EXPECT_EQ(boxes.Count(), boxesBefore);
    }
  }
  // The folder is stored as code-page text, and read back as the file name.
  EXPECT_EQ(CSettings().GetText(StringId::kSettingsSection, StringId::kSoundsFolder), stored);
}

// A typed sound or command the code page cannot hold is refused by Test and
// Add: nothing plays, starts or is stored, and the Action page shows the
// field as typed.
TEST_F(ScheduleWindowsTest, TypedNamesTheCodePageCannotHoldAreRefused) {
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  QTest::mouseDClick(view, Qt::LeftButton, {}, Centre(CellOf(view, 9)));
  CScheduleSheet* editor = Editor();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(Find<QLineEdit>(editor, "title"), QStringLiteral("Tea"));
  QLineEdit* sound = Find<QLineEdit>(editor, "sound");
  QLineEdit* command = Find<QLineEdit>(editor, "command");
  QPushButton* test = Find<QPushButton>(editor, "test");
  QPushButton* add = editor->Button(CScheduleSheet::kIdAdd);
  // Selecting and deleting by key empties the edit the way a user would, since TypeOver types
  // nothing for an empty text.
  const auto clear = [](QLineEdit* edit) {
    TypeOver(edit, QString());
    QTest::keyClick(edit, Qt::Key_Delete);
  };
  struct Case {
    QLineEdit* edit;
    const char* typed;
    QPushButton* button;
  };
  const Case cases[] = {
      {sound, "/tmp/日本.wav", test},
      {command, "日本-remind", test},
      {sound, "/tmp/日本.wav", add},
      {command, "/opt/日本/remind --now", add},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ShowTab(editor, 2);
    clear(sound);
    clear(command);
    c.edit->setFocus();
    // QTest::keyClicks passes on only Latin-1 characters, which these names go beyond, so the text
    // is entered through the helper instead.
    test_qt::TypeText(c.edit, QString::fromUtf8(c.typed));
    // Add is pressed from another page: the refusal brings the field back.
    if (c.button == add) ShowTab(editor, 0);
    // The count runs on through the whole test, so each case compares with the number before its
    // own click.
    const std::size_t boxesBefore = boxes.Count();
    QTest::mouseClick(c.button, Qt::LeftButton);
    ASSERT_EQ(boxes.Count(), boxesBefore + 1);
    EXPECT_NE(boxes.Last()->text.find("cannot be stored"), std::string::npos);
    EXPECT_EQ(c.edit->text(), QString::fromUtf8(c.typed));
    EXPECT_EQ(editor->Tabs()->currentIndex(), 2);
    // The focus must be back in the field at fault, even when Add was pressed from the first page
    // and the field was hidden at that moment.
    EXPECT_EQ(editor->window()->focusWidget(), c.edit);
    EXPECT_TRUE(editor->window()->isVisible());
    // These logs are never emptied between the cases, so one sound or program let through by an
    // earlier case would fail here too.
    EXPECT_TRUE(sounds.calls.empty());
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(Store(view).EventCount(), 0u);
  }

  // A name the code page holds plays and is stored.
  clear(command);
  clear(sound);
  test_qt::TypeText(sound, QStringLiteral("/tmp/größe.wav"));
  const std::size_t boxesBefore = boxes.Count();
  QTest::mouseClick(test, Qt::LeftButton);
  EXPECT_EQ(sounds.calls, std::vector<std::string>{"wait /tmp/größe.wav"});
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(boxes.Count(), boxesBefore);
  ASSERT_EQ(Store(view).EventCount(), 1u);
  ScheduleEvent stored;
  ASSERT_TRUE(Store(view).GetEvent(Store(view).GetHead(), stored));
  // The store holds one byte for each character: F6 for ö and DF for ß. The literal is split
  // because e is a hexadecimal digit, and without the break it would be read as part of the escape
  // before it.
  EXPECT_EQ(stored.sound, "/tmp/gr\xF6\xDF" "e.wav");
}

// The real sound player: a sound that names a FIFO, a device or a folder
// fails at once, so Test neither blocks nor reads until memory runs out, and
// the event being entered stays.
TEST_F(ScheduleWindowsTest, TestWithASoundNamingAFifoADeviceOrAFolderGoesOn) {
  // Takes out the fake that SetUp installed, so that the player under test opens the paths itself.
  platform::services::SetSoundPlayer(nullptr);
  const QString fifo = dir.filePath(QStringLiteral("pipe.wav"));
  // No process writes to this pipe, so a plain blocking open for reading would wait for ever.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  QTest::mouseDClick(view, Qt::LeftButton, {}, Centre(CellOf(view, 9)));
  CScheduleSheet* editor = Editor();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(Find<QLineEdit>(editor, "title"), QStringLiteral("Tea"));
  ShowTab(editor, 2);
  for (const QString& sound : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
    SCOPED_TRACE(sound.toStdString());
    TypeOver(Find<QLineEdit>(editor, "sound"), sound);
    QTest::mouseClick(Find<QPushButton>(editor, "test"), Qt::LeftButton);
    // Reaching this line at all shows that Test returned. The title shows that the editor still
    // holds what was entered.
    EXPECT_EQ(Find<QLineEdit>(editor, "title")->text(), QStringLiteral("Tea"));
  }
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ScheduleWindowsTest, FontCommandKeepsTheChosenFontInTheSchedule) {
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Store(view).Header().height, -12);  // a new schedule's font
  EXPECT_EQ(Store(view).Header().pitchAndFamily, 0x22);
  const int lines = view->LineHeight();
  {
    // Must exist before the command runs, because Execute does not return until the font dialog is
    // closed. It presses OK without changing anything, and the block ends its effect.
    platform::ui::ModalAnswerer answer({platform::IDOK});
    ASSERT_TRUE(app->Frame()->Router().Execute(CScheduleView::kIdFont));
    ASSERT_EQ(answer.SeenWindows().size(), 1u);
    EXPECT_EQ(answer.SeenWindows()[0].className, QStringLiteral("QFontDialog"));
  }
  EXPECT_TRUE(view->GetDocument()->IsModified());
  const CScheduleView::LogFont& font = view->CalendarLogFont();
  EXPECT_EQ(Store(view).Header().height, font.height);
  EXPECT_EQ(Store(view).Header().weight, font.weight);
  EXPECT_EQ(Store(view).Header().FaceName(), font.face);
  EXPECT_FALSE(font.face.empty());
  EXPECT_GT(lines, 0);
  // The grid starts below two lines of text and 4 pixels. With a line height of 16 that is 2 * 16
  // + 4 = 36, the value CalendarTimingTest expects.
  EXPECT_EQ(view->Layout().grid.top, 2 * view->LineHeight() + 4);
}

TEST_F(ScheduleWindowsTest, TwelveOClockIsMidnightAndNoon) {
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  for (const char* half : {"AM", "PM"}) {
    QTest::mouseDClick(view, Qt::LeftButton, {}, Centre(CellOf(view, 9)));
    CScheduleSheet* editor = Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(Find<QLineEdit>(editor, "title"), QString::fromLatin1(half));
    ShowTab(editor, 1);
    TypeOver(Find<QSpinBox>(editor, "hour"), QStringLiteral("12"));
    QComboBox* ampm = Find<QComboBox>(editor, "ampm");
    ampm->setFocus();
    // Up ends on AM and Down on PM whichever entry was set when the editor opened, since the
    // arrows stop at the ends.
    QTest::keyClick(ampm, std::string(half) == "AM" ? Qt::Key_Up : Qt::Key_Down);
    QTest::mouseClick(editor->Button(CScheduleSheet::kIdAdd), Qt::LeftButton);
  }
  ScheduleEvent noon, midnight;
  // The head of the store is the newest event. PM was added second and so comes first, with the AM
  // event behind it.
  ASSERT_TRUE(Store(view).GetEvent(Store(view).GetHead(), noon));
  ASSERT_TRUE(Store(view).GetEvent(Store(view).GetNext(Store(view).GetHead()), midnight));
  // Twelve is the exception to adding 12 for PM: 12 PM stays 12 and 12 AM becomes 0.
  EXPECT_EQ(noon.hour, 12);
  EXPECT_EQ(midnight.hour, 0);
}

TEST_F(ScheduleWindowsTest, ListKnowsItsScheduleAndSortsByAClickedHeading) {
  CScheduleView* first = NewSchedule();
  ASSERT_NE(first, nullptr);
  // The ids follow the order of adding: b is 1, a is 2 and ab is 3. Only b falls on day 6, and the
  // length of the title serves as the minute, so ab is at 10:02 and the others at 10:01.
  for (const char* title : {"b", "a", "ab"})
    Store(first).AddEvent(Event(title, title[0] == 'a' ? 5 : 6, 10, std::string(title).size()));
  CScheduleView* second = NewSchedule();
  ASSERT_NE(second, nullptr);
  const EventId other = Store(second).AddEvent(Event("other", 5, 10, 0));
  ASSERT_EQ(other, 1u);  // the same id as an event of the first schedule

  app->Frame()->ActivateChild(first->Frame());
  // Outside the day cells: every event, newest first.
  QTest::mouseClick(first, Qt::RightButton, {}, Centre(first->Layout().weekdays[3]));
  CScheduleListSheet* list = List();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ListTitles(list), (std::vector<std::string>{"ab", "a", "b"}));
  QHeaderView* header = list->Page()->List()->header();
  // A heading is clicked 5 pixels inside its left edge, at the position the header reports for it,
  // so the test holds for whatever width the column has.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(3) + 5, header->height() / 2));
  EXPECT_EQ(ListTitles(list), (std::vector<std::string>{"a", "ab", "b"}));
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
  // Only the last row is checked, as a and ab share the same day.
  EXPECT_EQ(ListTitles(list).back(), "b");  // day 6 last

  // Select "b" (id 1) in the first schedule's list, then go to the second.
  QTreeView* rows = list->Page()->List();
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                    rows->visualRect(rows->model()->index(2, 3)).center());
  // The selected id also exists in the second schedule, for another event. If the selection
  // outlived the switch, Delete would remove the wrong one.
  ASSERT_EQ(list->GetSelectedEvent(), 1u);
  app->Frame()->ActivateChild(second->Frame());
  EXPECT_FALSE(list->window()->isVisible());
  EXPECT_EQ(list->GetSelectedEvent(), 0u);
  // The list was hidden and its selection cleared by the switch, so the command has nothing to
  // delete. The second store and its modified flag must both be unchanged.
  app->Frame()->Router().Execute(CScheduleView::kIdDelete);
  EXPECT_TRUE(Store(second).IsValidRecord(other));
  EXPECT_FALSE(second->GetDocument()->IsModified());

  // In its own schedule Delete removes it.
  app->Frame()->ActivateChild(first->Frame());
  QTest::mouseClick(first, Qt::RightButton, {}, Centre(first->Layout().weekdays[3]));
  QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                    rows->visualRect(rows->model()->index(2, 3)).center());
  ASSERT_EQ(list->GetSelectedEvent(), 1u);
  app->Frame()->Router().Execute(CScheduleView::kIdDelete);
  EXPECT_FALSE(Store(first).IsValidRecord(1));
  EXPECT_EQ(ListTitles(list), (std::vector<std::string>{"ab", "a"}));
}

// Answers each box once the clock has passed a given time, keeping the
// program's events flowing meanwhile as an open box does.
class SlowBoxes : public platform::MessageBoxService {
 public:
  int Show(const platform::MessageBoxRequest& request) override {
    shown.push_back(request);
    // Taken before the wait below, so it is the time the box appeared and not the time it was
    // answered. Entries here and in shown share their index.
    at.push_back(platform::LocalTimeNow());
    // Only the first box is held. While it waits, the scan goes on and calls Show again for the
    // second event, which finds two entries and returns at once.
    if (shown.size() == 1)
      PumpUntil([&] { return platform::LocalTimeNow().minute >= holdUntilMinute; }, 10000);
    return platform::IDOK;
  }
  std::vector<platform::MessageBoxRequest> shown;
  std::vector<platform::LocalDateTime> at;
  int holdUntilMinute = 0;
};

TEST_F(ScheduleWindowsTest, DueEventsFireOnTheMinuteWhileTheScheduleIsOpen) {
  // A fast clock: a minute passes in 300 ms, from 10:00:30.
  constexpr int kMsPerMinute = 300;
  // Set before the schedule is made, so that its timers run at the same speed as the clock
  // installed below.
  CScheduleView::SetMsPerMinuteForTesting(kMsPerMinute);
  const auto start = std::chrono::steady_clock::now();
  platform::SetClockForTesting([start] {
    const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    // One real millisecond counts as 200, starting 30 seconds into the minute. After 150 ms the
    // clock shows 10:01:00, after 450 ms 10:02:00. The minute is not carried into the hour, which
    // is enough because the test is done soon after 10:07, some 2 seconds in.
    const long long ms = 30000 + real * 60000 / kMsPerMinute;
    return MakeLocalDateTime(1998, 3, 5, 10, static_cast<int>(ms / 60000),
                             static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
  });
  SlowBoxes slow;
  // The box for 10:02 stays open until 10:04, so the scan of 10:03 has to happen while it is open.
  slow.holdUntilMinute = 4;
  // Takes the place of the recording boxes of the fixture until the end of the test. It is
  // declared after slow and so is destroyed before it.
  platform::ScopedMessageBoxService scoped(slow);
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  Store(view).AddEvent(Event("aligned", 5, 10, 1));  // the minute of the alignment
  ScheduleEvent first = Event("first", 5, 10, 2);
  first.sound = "/no/such.wav";
  first.command = "\"/opt/my tools/remind\" --now";
  Store(view).AddEvent(first);
  Store(view).AddEvent(Event("during", 5, 10, 3));  // while first's box is open
  Store(view).AddEvent(Event("closed", 5, 10, 6));  // after the schedule closed

  // The wait can end only after the first box was answered, because the second is shown from
  // within the wait of the first. The first entry being "first" also shows that the event of 10:01
  // never fired.
  ASSERT_TRUE(PumpUntil([&] { return slow.shown.size() >= 2; }, 10000));
  EXPECT_EQ(slow.shown[0].text, "first\n\n");
  EXPECT_EQ(slow.shown[0].caption, "Corvella");
  EXPECT_EQ(slow.shown[0].owner, platform::ui::kMainWindowHandle);
  EXPECT_EQ(slow.at[0].minute, 2);
  EXPECT_EQ(slow.shown[1].text, "during\n\n");
  EXPECT_EQ(slow.at[1].minute, 3);
  // The sound that could not play beeped; the command started after its box,
  // with its arguments split.
  EXPECT_EQ(sounds.calls, (std::vector<std::string>{"async /no/such.wav", "beep"}));
  ASSERT_TRUE(PumpUntil([&] { return !started.empty(); }, 10000));
  EXPECT_EQ(started.front(), (QStringList{"/opt/my tools/remind", "--now"}));

  view->GetDocument()->SetModified(false);
  app->Documents()->Close(view->GetDocument());
  // Runs on past 10:06, the time of the last event. The count must then still be two, so closing
  // the schedule has stopped its scan.
  PumpUntil([] { return platform::LocalTimeNow().minute >= 7; }, 10000);
  EXPECT_EQ(slow.shown.size(), 2u);
}

TEST_F(ScheduleWindowsTest, SavedScheduleReopensWithItsEventsAndFrame) {
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  Store(view).AddEvent(Event("A", 5, 9, 0));
  Store(view).AddEvent(Event("B", 5, 9, 30));
  // Needed because the events were added directly to the store, which leaves the document
  // unmodified.
  view->GetDocument()->SetModified();
  view->Frame()->setGeometry(20, 10, 500, 380);
  const QString path = dir.filePath(QStringLiteral("week.zqs"));
  platform::ui::SetFileDialogResponderForTesting(
      [&](const platform::ui::FileDialogRequest&) { return path; });
  app->Frame()->Router().UpdateAll();  // the idle update enables Save
  QTest::keyClick(app->Frame(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_FALSE(view->GetDocument()->IsModified());
  // Fixes the size of the file: 78 bytes and 73 for each of the two events, 224 together.
  EXPECT_EQ(QFile(path).size(), 78 + 2 * 73);
  const QRect saved = view->Frame()->geometry();
  app->Documents()->Close(view->GetDocument());
  // Objects released with deleteLater would otherwise linger, as the test is not running an event
  // loop here. This destroys them now, before the same file is opened again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  auto* reopened = dynamic_cast<CScheduleDoc*>(app->Documents()->OpenDocumentFile(path));
  ASSERT_NE(reopened, nullptr);
  CScheduleView* again = reopened->GetScheduleView();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Frame()->geometry(), saved);
  EXPECT_EQ(again->CalendarLogFont().height, -12);
  scheduler::CScheduleFile& store = *reopened->ScheduleFile();
  // Before saving, B was the head as the newest event. Loading puts each event it reads at the
  // head, so A leads afterwards.
  EXPECT_EQ(store.Title(store.GetHead()), "A");  // a load reverses the order
}

// A schedule whose stored frame lies off the screen, or far beyond it, opens
// with its title bar and month buttons in reach.
TEST_F(ScheduleWindowsTest, AStoredFrameOffTheScreenOpensInReach) {
  // The rectangles are left, top, right and bottom. The first lies wholly above the screen and the
  // second is 105000 pixels wide, and both are to open maximised. The third is 400 by 400 with its
  // top 150 pixels too high, and it has only to be moved.
  const struct {
    const char* what;
    platform::Rect frame;
    bool maximised;
  } cases[] = {
      {"above the screen", {100, -900, 500, -500}, true},
      {"far beyond every edge", {-5000, -5000, 100000, 100000}, true},
      {"partly above", {100, -150, 500, 250}, false},
  };
  const QString path = dir.filePath(QStringLiteral("away.zqs"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scheduler::CScheduleFile file;
    file.SetPath(path.toStdString());
    // The frame is written through the file class alone, so positions that no window on the screen
    // has can be stored.
    file.Header().frameRect = c.frame;
    file.Header().viewRect = {0, 0, c.frame.Width(), c.frame.Height()};
    ASSERT_TRUE(file.Save());
    auto* doc = dynamic_cast<CScheduleDoc*>(app->Documents()->OpenDocumentFile(path));
    ASSERT_NE(doc, nullptr);
    CScheduleView* view = doc->GetScheduleView();
    ASSERT_NE(view, nullptr);
    QMdiSubWindow* frame = view->Frame();
    // A child frame gives its geometry in coordinates of this viewport, so the two rectangles can
    // be compared directly.
    const QRect client = frame->mdiArea()->viewport()->rect();
    EXPECT_EQ(frame->isMaximized(), c.maximised);
    EXPECT_TRUE(client.contains(frame->geometry())) << frame->geometry().y();
    const QPoint nextMonth = Centre(view->Layout().nextMonth);
    EXPECT_TRUE(client.contains(view->mapTo(frame->mdiArea()->viewport(), nextMonth)));
    const int month = view->ShownMonth();
    QTest::mouseClick(view, Qt::LeftButton, {}, nextMonth);
    // Gives the following month with December leading to January: 12 % 12 + 1 is 1, and 3 % 12 + 1
    // is 4. The click proves that the button can really be reached.
    EXPECT_EQ(view->ShownMonth(), month % 12 + 1);
    // Every case writes to the same path, so this document is closed and destroyed before the next
    // one is opened.
    app->Documents()->Close(doc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ScheduleWindowsTest, FailedSaveStaysModifiedAndDamagedFilesAreNotOpened) {
  CScheduleView* view = NewSchedule();
  ASSERT_NE(view, nullptr);
  Store(view).AddEvent(Event("A", 5, 9, 0));
  view->GetDocument()->SetModified();
  // The folder "gone" does not exist and saving does not create it, so the write fails. The
  // modified flag must survive, or the unsaved event could be lost on closing.
  EXPECT_FALSE(view->GetDocument()->DoSave(dir.filePath(QStringLiteral("gone/week.zqs"))));
  EXPECT_TRUE(view->GetDocument()->IsModified());
  ASSERT_EQ(boxes.Count(), 1u);
  // A search from the end limited to position 0 finds the text only at the very start, so this
  // checks how the message begins and leaves the rest open.
  EXPECT_EQ(boxes.Last()->text.rfind("Open failed return = 2\n", 0), 0u);

  const QString damaged = dir.filePath(QStringLiteral("damaged.zqs"));
  QFile file(damaged);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(100, '\xff'));
  file.close();
  // Counted before the attempt, so that a document created for loading and then left behind would
  // show up.
  const std::size_t documents = app->Documents()->Documents().size();
  EXPECT_EQ(app->Documents()->OpenDocumentFile(damaged), nullptr);
  EXPECT_EQ(app->Documents()->Documents().size(), documents);
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_NE(boxes.Last()->text.find("cannot be opened"), std::string::npos);
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
  // The failed open must leave the file as it was, neither emptied nor written anew.
  EXPECT_EQ(QFile(damaged).size(), 100);
}

}  // namespace
