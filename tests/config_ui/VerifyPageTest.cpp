// The postal-codes page: its country tree and city list, their editing, and
// the verification run with its add dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "platform/Paths.h"
#include "postal/PostalFile.h"
#include "postal/ui/ConfigVerifyPage.h"
#include "postal/ui/PostalAddDlg.h"
#include "postal/ui/PostalCityDlg.h"
#include "postal/ui/PostalStateDlg.h"
#include "tests/config/TempDir.h"
#include "tests/config_ui/TestConfigBooks.h"
#include "tests/postal/PostalTestSupport.h"
#include "tests/support/QtMenus.h"

namespace config_test {
namespace {

using postal::ui::CConfigVerifyPage;

// Field numbers, as used for the records that Address makes.
constexpr int kCity = 8, kState = 9, kPostal = 10, kCountry = 11;

class VerifyPageTest : public ::testing::Test {
 protected:
  VerifyPageTest() : busScope_(bus), boxScope_(boxes) {
    platform::SetProgramDirectoryForTesting(dir.path().string());
    books.active = &view;
    books.open = {&view};
    // Alabama has cities and Empty has none, so a test can move between a filled and an empty city
    // list.
    LoadTable(
        {postal_test::MakeState("Alabama", "AL", {{100, "Apple"}, {200, "Berry"}, {300, "Cherry"}}),
         postal_test::MakeState("Empty", "EM")});
  }
  // "Ghost" (entry 0), "Freedonia" with these states, "Sylvania".
  void LoadTable(std::vector<postal::PostalState> freedonia) {
    postal::PostalTable table;
    // The first country has index 0 in the database but does not appear in the tree. Freedonia is
    // therefore index 1 in database calls and top-level item 0 in the tree.
    table.countries.push_back(postal_test::MakeCountry("Ghost", 0, {}));
    table.countries.push_back(postal_test::MakeCountry("Freedonia", 1, std::move(freedonia)));
    table.countries.push_back(postal_test::MakeCountry("Sylvania", 2, {}));
    const std::string path = dir.File(postal::kPostalFileName);
    // The table goes through the file writer and is opened again from disk, so the tests work on a
    // database loaded the way a real file is.
    postal_test::WriteBytes(path, postal::WritePostalFile(table));
    EXPECT_TRUE(books.database.Open(path));
    // Loading goes on after Open returns; a query made before it ends could find the table
    // incomplete.
    books.database.WaitForLoad();
  }
  ~VerifyPageTest() override {
    // A verification run may still be posting to the bus, so it is ended first and its last
    // commands are run while the view exists.
    view.book.Workers().StopAndJoinAll();
    bus.RunPending();
    platform::SetProgramPathForTesting({});
  }
  // The country is fixed to Freedonia, the one with states. An empty string for the code makes an
  // address that lacks it.
  books::RecordId Address(const char* last, const char* city, const char* state, const char* code) {
    return view.Add(
        {{3, last}, {kCity, city}, {kState, state}, {kPostal, code}, {kCountry, "Freedonia"}});
  }
  void Finish() {
    ASSERT_TRUE(bus.RunUntil([&] { return view.book.Workers().RunningCount() == 0; },
                             std::chrono::seconds(20)));
    bus.RunPending();
  }
  static std::vector<QString> Column(QTreeWidget* list, int column) {
    std::vector<QString> texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      texts.push_back(list->topLevelItem(i)->text(column));
    }
    return texts;
  }

  TempDir dir;
  platform::ManualCommandBus bus;
  platform::RecordingMessageBoxService boxes;
  TestBookView view;
  TestConfigBooks books;

 private:
  platform::ScopedCommandBus busScope_;
  platform::ScopedMessageBoxService boxScope_;
};

TEST_F(VerifyPageTest, ShowsTheRecordsStateAndSelectsItsCity) {
  // Written differently from the table on purpose: the state by its abbreviation and the city in
  // lower case. Both have to be found all the same.
  Address("One", "berry", "AL", "00200");
  CConfigVerifyPage page(books);
  page.show();
  page.show();  // showing twice keeps one copy of each country
  page.OnSetActive();
  QTreeWidget* tree = page.Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "Freedonia");
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(0), "Alabama");
  EXPECT_EQ(Column(page.CityList(), 0), (std::vector<QString>{"Apple", "Berry", "Cherry"}));
  // Codes are stored as numbers and shown with five digits, so 100 becomes 00100.
  EXPECT_EQ(Column(page.CityList(), 1), (std::vector<QString>{"00100", "00200", "00300"}));
  ASSERT_EQ(page.CityList()->selectedItems().size(), 1);
  EXPECT_EQ(page.CityList()->selectedItems()[0]->text(0), "Berry");

  // Another state: its cities.
  tree->setCurrentItem(tree->topLevelItem(0)->child(1));
  // Read directly, because the page otherwise takes up a new tree selection only when posted
  // events are processed, and this test does not run the event loop.
  page.ReadTreeSelection();
  EXPECT_EQ(page.Query().stateIndex, 1);
  EXPECT_EQ(page.CityList()->topLevelItemCount(), 0);

  // Sorting by code and back by name keeps the selected row.
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  page.ReadTreeSelection();
  page.SortCities(0);
  EXPECT_EQ(page.CityList()->selectedItems()[0]->text(0), "Berry");
}

TEST_F(VerifyPageTest, EditingStatesAndCities) {
  Address("One", "Apple", "Alabama", "00100");
  CConfigVerifyPage page(books);
  page.show();
  // The page has opened on the record's state, Alabama. It has three cities, so the delete has to
  // end in the message and leave the count as it is.
  page.DeleteState();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "You must delete all cities first !");
  EXPECT_EQ(boxes.Last()->caption, "Delete");
  // Country index 1 and state index 0: Freedonia, Alabama.
  EXPECT_EQ(books.database.GetCityCount(1, 0), 3);

  // The row is made both selected and current, as a click would do. Row 1 is Berry.
  page.CityList()->topLevelItem(1)->setSelected(true);
  page.CityList()->setCurrentItem(page.CityList()->topLevelItem(1));
  page.DeleteCity();
  EXPECT_EQ(Column(page.CityList(), 0), (std::vector<QString>{"Apple", "Cherry"}));

  // The dialogs: Esc changes nothing; OK stores.
  postal::ui::CPostalCityDlg city(books.database, 1, 0, 0, &page);
  // The dialog was opened for country 1, state 0, city 0, so it starts with that city's name and
  // code.
  EXPECT_EQ(city.NameEdit()->text(), "Apple");
  EXPECT_EQ(city.CodeEdit()->text(), "00100");
  EXPECT_EQ(city.CodeEdit()->maxLength(), 5);
  city.reject();
  // Esc gives -1 and not Qt's usual 0. The state dialog below returns an index, and 0 is an index
  // too.
  EXPECT_EQ(city.result(), -1);
  postal::ui::CPostalStateDlg state(books.database, 1, -1, &page);
  state.NameEdit()->setText("Georgia");
  state.AbbreviationEdit()->setText("GA");
  state.accept();
  // Index -1 asked for a new state. It is stored behind Alabama (0) and Empty (1), so the result
  // is 2, the index it is read back with.
  EXPECT_EQ(state.result(), 2);
  std::string name, abbreviation;
  ASSERT_TRUE(books.database.GetStateText(1, 2, name, abbreviation));
  EXPECT_EQ(name, "Georgia");
}

TEST_F(VerifyPageTest, VerifyRunNarrowsTheIndexAndOffersTheAddresses) {
  // One record for each outcome. Partial has no code and ends up in the index. CodeOnly has a full
  // address whose city is not in the table and is offered in the dialog. Match agrees with the
  // table and appears in neither.
  Address("Partial", "Zed", "Alabama", "");
  const books::RecordId codeOnly = Address("CodeOnly", "Zed", "Alabama", "00300");
  Address("Match", "Apple", "Alabama", "00100");
  view.window.InsertRows({{"Old row", 99}});
  CConfigVerifyPage page(books);
  page.show();
  page.VerifyButton()->click();
  page.VerifyButton()->click();  // a run is going: nothing more
  // The bus has not run since the click, so the old row is cleared by the click itself and not by
  // the end of the run.
  EXPECT_EQ(view.window.RowCount(), 0u) << "the index is emptied when the run starts";
  Finish();
  EXPECT_EQ(view.window.RowTexts(), (std::vector<std::string>{"Partial"}));
  postal::ui::CPostalAddDlg* dialog = page.AddDialog();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->RowIds(), (std::vector<books::RecordId>{codeOnly}));
  EXPECT_EQ(dialog->List()->selectedItems().size(), 1);
  // Two clicks and one box, so the second click did not start a run of its own.
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->caption, "Addresse's");
  EXPECT_FALSE(page.RunInProgress());

  // Add puts the selected address into the database and empties the list.
  dialog->OnAdd();
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 0);
  // Three cities from the table and Zed.
  EXPECT_EQ(books.database.GetCityCount(1, 0), 4);
}

TEST_F(VerifyPageTest, AddGoesOnPastACityThatAnEarlierRowAdded) {
  // Two records with the same new city: the second finds it added (result 0).
  const books::RecordId first = Address("First", "Zed", "Alabama", "00300");
  const books::RecordId second = Address("Second", "Zed", "Alabama", "00300");
  const books::RecordId third = Address("Third", "Yew", "Alabama", "00100");
  CConfigVerifyPage page(books);
  page.show();
  page.VerifyButton()->click();
  Finish();
  postal::ui::CPostalAddDlg* dialog = page.AddDialog();
  // Oldest record first, every row selected in one go.
  EXPECT_EQ(dialog->RowIds(), (std::vector<books::RecordId>{first, second, third}));
  EXPECT_EQ(dialog->List()->selectedItems().size(), 3);
  // The run has shown its own box. It is removed so that the last check counts just the boxes that
  // Add brings up.
  boxes.Clear();

  QPushButton* add = nullptr;
  // Looks the button up by its label and clicks it with the mouse, so the connection from button
  // to action is tested along with the action.
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    if (button->text() == "Add") add = button;
  ASSERT_NE(add, nullptr);
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 0);
  std::vector<std::string> cities;
  std::string name, code;
  // GetCityText returns false past the last city, which ends the loop.
  for (int city = 0; books.database.GetCityText(1, 0, city, name, code); ++city)
    cities.push_back(name + " " + code);
  // Three cities and two new ones: Zed is stored once for two records. The list runs by code, and
  // a new city goes before those with the same code, so Yew comes before Apple and Zed before
  // Cherry.
  EXPECT_EQ(cities, (std::vector<std::string>{"Yew 00100", "Apple 00100", "Berry 00200",
                                              "Zed 00300", "Cherry 00300"}));
  // Meeting a city that is already stored is not reported to the user; the row just leaves the
  // list.
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(VerifyPageTest, AddDialogReadsTheBookTheRunChecked) {
  Address("CodeOnly", "Zed", "Alabama", "00300");
  CConfigVerifyPage page(books);
  page.show();
  page.VerifyButton()->click();
  Finish();
  ASSERT_EQ(page.AddDialog()->List()->topLevelItemCount(), 1);
  // Another book becomes active: Add still adds the record of the run's book.
  TestBookView other;
  books.active = &other;
  // The other book is empty, so a dialog that looked the record up in the active book would find
  // no address to add.
  page.AddDialog()->OnAdd();
  EXPECT_EQ(books.database.GetCityCount(1, 0), 4);
}

// The right button through the page's window, the menu picked with the mouse,
// and the dialog a menu entry opens answered with keys.
class VerifyPageMenuTest : public VerifyPageTest {
 protected:
  // The base constructor has already loaded its own table, and the page member already exists.
  // This table replaces the first one before the page is shown, and the record is added before
  // that too, so the page opens on Beta with Berry selected.
  VerifyPageMenuTest() {
    LoadTable(
        {postal_test::MakeState("Alpha", "AL"),
         postal_test::MakeState("Beta", "BE", {{100, "Apple"}, {200, "Berry"}, {300, "Cherry"}}),
         postal_test::MakeState("Gamma", "GA")});
    Address("One", "Berry", "Beta", "00200");
    // Large enough to leave free space below the last row of both lists, where EmptyArea points.
    page.resize(640, 420);
    page.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
  }

  // Searches all levels, since the states are children of their country. Gives null when there is
  // no such item, for instance after a delete.
  QTreeWidgetItem* TreeItem(const QString& text) {
    const QList<QTreeWidgetItem*> found =
        page.Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }
  QTreeWidgetItem* CityRow(const QString& text) {
    const QList<QTreeWidgetItem*> found = page.CityList()->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
  }
  // Below the last row: no item under the cursor.
  static QPoint EmptyArea(QTreeWidget* list) { return QPoint(20, list->viewport()->height() - 5); }
  // The item must be in view, because the click goes to the middle of its visible rectangle.
  void LeftClick(QTreeWidget* list, QTreeWidgetItem* item) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QApplication::processEvents();  // the tree's click is read once posted
  }
  // The next modal dialog: what its first edit showed, then `typed` goes
  // into its edits in order and Enter (or Esc when nothing is typed) ends it.
  // A dialog that does not come leaves nothing behind for the next one.
  void AnswerNextDialog(QStringList typed) {
    // Replacing the timer also ends a poll from an earlier call that no dialog has answered.
    dialogPoll = std::make_unique<QTimer>();
    QTimer* poll = dialogPoll.get();
    poll->setInterval(5);
    // The dialog runs an event loop of its own inside the menu call, so the test's next line does
    // not run until it closes. The timer fires in that inner loop and can answer from there.
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, typed] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // No dialog yet: the timer stays on and looks again after 5 ms.
      if (dialog == nullptr || !dialog->isVisible()) return;
      // Stopped before typing, since events handled during the keys could otherwise fire the timer
      // again on the same dialog.
      poll->stop();
      const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
      dialogShowed = edits.isEmpty() ? QString() : edits.front()->text();
      // Bounded by both counts, so a dialog with fewer edits than texts is not read past its end.
      for (int i = 0; i < typed.size() && i < edits.size(); ++i) {
        edits[i]->setFocus();
        edits[i]->selectAll();
        QTest::keyClicks(edits[i], typed[i]);
      }
      QTest::keyClick(dialog, typed.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
    });
    poll->start();
  }
  // Reads the states of country 1 straight from the database, not from the tree, so a change that
  // reached just the display would show as a difference.
  std::vector<std::string> States() {
    std::vector<std::string> names;
    std::string name, abbreviation;
    for (int state = 0; books.database.GetStateText(1, state, name, abbreviation); ++state)
      names.push_back(name);
    return names;
  }
  // The same for the cities of one state, in the database's order.
  std::vector<std::string> Cities(int state) {
    std::vector<std::string> names;
    std::string name, code;
    for (int city = 0; books.database.GetCityText(1, state, city, name, code); ++city)
      names.push_back(name);
    return names;
  }

  CConfigVerifyPage page{books};
  QString dialogShowed;
  // Declared last and so destroyed first: its callback writes to dialogShowed, which has to exist
  // as long as the timer can fire.
  std::unique_ptr<QTimer> dialogPoll;
};

TEST_F(VerifyPageMenuTest, EveryMenuEntryActsOnTheItemUnderTheCursor) {
  struct Case {
    const char* name;
    bool onTree;            // else the city list
    const char* leftFirst;  // tree item clicked first, or nullptr
    const char* under;      // item under the cursor, nullptr for the empty area
    const char* entry;
    QStringList typed;  // into the dialog the entry opens; empty: Esc
    std::vector<std::string> states;
    std::vector<std::string> betaCities;
    const char* dialogShowed;
  };
  // The table as loaded for each round; a case that changes nothing expects these two again.
  const std::vector<std::string> kStates{"Alpha", "Beta", "Gamma"};
  const std::vector<std::string> kBeta{"Apple", "Berry", "Cherry"};
  // In most cases a left click first moves the selection away from the item then clicked with the
  // right button. In the first one Alpha is selected and Gamma is under the cursor, so Gamma must
  // go. The city cases that first select Freedonia pick an item with no state of its own: the list
  // still shows Beta, and the entry must act on Beta. Fig with 00150 lands between Apple (100) and
  // Berry (200).
  const Case cases[] = {
      {"delete the state clicked, not the one read before",
       true,
       "Alpha",
       "Gamma",
       "Delete",
       {},
       {"Alpha", "Beta"},
       kBeta,
       ""},
      {"modify the state clicked", true, "Alpha", "Beta", "Modify", {}, kStates, kBeta, "Beta"},
      {"add a state to the country clicked",
       true,
       "Beta",
       "Freedonia",
       "Add",
       {"Delta", "DE"},
       {"Alpha", "Beta", "Gamma", "Delta"},
       kBeta,
       ""},
      {"delete the city clicked in its own state",
       false,
       "Freedonia",
       "Cherry",
       "Delete",
       {},
       kStates,
       {"Apple", "Berry"},
       ""},
      {"modify the city clicked, not the selected one",
       false,
       nullptr,
       "Apple",
       "Modify",
       {},
       kStates,
       kBeta,
       "Apple"},
      {"add a city to the state the list shows",
       false,
       "Freedonia",
       nullptr,
       "Add",
       {"Fig", "00150"},
       kStates,
       {"Apple", "Fig", "Berry", "Cherry"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases change the database, so the table is loaded afresh for each; OnSetActive then
    // returns the page to the record's state and city.
    LoadTable(
        {postal_test::MakeState("Alpha", "AL"),
         postal_test::MakeState("Beta", "BE", {{100, "Apple"}, {200, "Berry"}, {300, "Cherry"}}),
         postal_test::MakeState("Gamma", "GA")});
    page.OnSetActive();
    ASSERT_EQ(page.CityList()->selectedItems().size(), 1);
    ASSERT_EQ(page.CityList()->selectedItems()[0]->text(0), "Berry");
    if (c.leftFirst != nullptr) LeftClick(page.Tree(), TreeItem(c.leftFirst));
    QTreeWidget* list = c.onTree ? page.Tree() : page.CityList();
    QTreeWidgetItem* under = nullptr;
    if (c.under != nullptr) {
      under = c.onTree ? TreeItem(c.under) : CityRow(c.under);
      // A missing item would otherwise be taken for the empty area below and the wrong menu would
      // be tested.
      ASSERT_NE(under, nullptr);
    }
    // The cases without a dialog expect an empty text, so what the previous case left has to go.
    dialogShowed.clear();
    // Set up before the menu is used, because a dialog that opens blocks the call below until it
    // is answered. For Delete no dialog comes, and the poll runs on until the next round replaces
    // it.
    AnswerNextDialog(c.typed);
    const test_qt::MenuChoice choice = test_qt::RightClickAndChoose(
        list->viewport(), under ? list->visualItemRect(under).center() : EmptyArea(list), c.entry);
    ASSERT_TRUE(choice.chosen) << choice.entries.size() << " entries";
    EXPECT_EQ(States(), c.states);
    EXPECT_EQ(Cities(1), c.betaCities);
    // Modify has to start with the name of the item under the cursor. Add starts empty, which here
    // looks the same as no dialog at all; the database checks above tell the two apart.
    EXPECT_EQ(dialogShowed.toStdString(), c.dialogShowed);
    EXPECT_EQ(boxes.Count(), 0u);
  }
}

TEST_F(VerifyPageMenuTest, WithNothingUnderTheCursorOnlyAddIsOffered) {
  for (QTreeWidget* list : {page.Tree(), page.CityList()}) {
    // Asks for an entry that is expected to be disabled, so nothing is chosen and the lists of
    // entries can be compared.
    const test_qt::MenuChoice choice =
        test_qt::RightClickAndChoose(list->viewport(), EmptyArea(list), QStringLiteral("Delete"));
    EXPECT_FALSE(choice.chosen);
    // Entries that do not apply stay in the menu greyed out, so all three are listed and two of
    // them again as disabled.
    EXPECT_EQ(choice.entries, (std::vector<std::string>{"Modify", "Add", "Delete"}));
    EXPECT_EQ(choice.disabled, (std::vector<std::string>{"Modify", "Delete"}));
  }
  // Checks in the database that the attempts to choose Delete removed no state.
  EXPECT_EQ(States(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

}  // namespace
}  // namespace config_test
