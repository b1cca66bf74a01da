// The postal-codes page: its country tree and city list, their editing, and
// the verification run with its add dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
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

namespace config_test {
namespace {

using postal::ui::CConfigVerifyPage;

constexpr int kCity = 8, kState = 9, kPostal = 10, kCountry = 11;

class VerifyPageTest : public ::testing::Test {
 protected:
  VerifyPageTest() : busScope_(bus), boxScope_(boxes) {
    platform::SetProgramDirectoryForTesting(dir.path().string());
    books.active = &view;
    books.open = {&view};
    postal::PostalTable table;
    table.countries.push_back(postal_test::MakeCountry("Ghost", 0, {}));
    table.countries.push_back(postal_test::MakeCountry(
        "Freedonia", 1,
        {postal_test::MakeState("Alabama", "AL", {{100, "Apple"}, {200, "Berry"}, {300, "Cherry"}}),
         postal_test::MakeState("Empty", "EM")}));
    table.countries.push_back(postal_test::MakeCountry("Sylvania", 2, {}));
    const std::string path = dir.File(postal::kPostalFileName);
    postal_test::WriteBytes(path, postal::WritePostalFile(table));
    EXPECT_TRUE(books.database.Open(path));
    books.database.WaitForLoad();
  }
  ~VerifyPageTest() override {
    view.book.Workers().StopAndJoinAll();
    bus.RunPending();
    platform::SetProgramPathForTesting({});
  }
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
  EXPECT_EQ(Column(page.CityList(), 1), (std::vector<QString>{"00100", "00200", "00300"}));
  ASSERT_EQ(page.CityList()->selectedItems().size(), 1);
  EXPECT_EQ(page.CityList()->selectedItems()[0]->text(0), "Berry");

  // Another state: its cities.
  tree->setCurrentItem(tree->topLevelItem(0)->child(1));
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
  page.DeleteState();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "You must delete all cities first !");
  EXPECT_EQ(boxes.Last()->caption, "Delete");
  EXPECT_EQ(books.database.GetCityCount(1, 0), 3);

  page.CityList()->topLevelItem(1)->setSelected(true);
  page.CityList()->setCurrentItem(page.CityList()->topLevelItem(1));
  page.DeleteCity();
  EXPECT_EQ(Column(page.CityList(), 0), (std::vector<QString>{"Apple", "Cherry"}));

  // The dialogs: Esc changes nothing; OK stores.
  postal::ui::CPostalCityDlg city(books.database, 1, 0, 0, &page);
  EXPECT_EQ(city.NameEdit()->text(), "Apple");
  EXPECT_EQ(city.CodeEdit()->text(), "00100");
  EXPECT_EQ(city.CodeEdit()->maxLength(), 5);
  city.reject();
  EXPECT_EQ(city.result(), -1);
  postal::ui::CPostalStateDlg state(books.database, 1, -1, &page);
  state.NameEdit()->setText("Georgia");
  state.AbbreviationEdit()->setText("GA");
  state.accept();
  EXPECT_EQ(state.result(), 2);
  std::string name, abbreviation;
  ASSERT_TRUE(books.database.GetStateText(1, 2, name, abbreviation));
  EXPECT_EQ(name, "Georgia");
}

TEST_F(VerifyPageTest, VerifyRunNarrowsTheIndexAndOffersTheAddresses) {
  Address("Partial", "Zed", "Alabama", "");
  const books::RecordId codeOnly = Address("CodeOnly", "Zed", "Alabama", "00300");
  Address("Match", "Apple", "Alabama", "00100");
  view.window.InsertRows({{"Old row", 99}});
  CConfigVerifyPage page(books);
  page.show();
  page.VerifyButton()->click();
  page.VerifyButton()->click();  // a run is going: nothing more
  EXPECT_EQ(view.window.RowCount(), 0u) << "the index is emptied when the run starts";
  Finish();
  EXPECT_EQ(view.window.RowTexts(), (std::vector<std::string>{"Partial"}));
  postal::ui::CPostalAddDlg* dialog = page.AddDialog();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->RowIds(), (std::vector<books::RecordId>{codeOnly}));
  EXPECT_EQ(dialog->List()->selectedItems().size(), 1);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->caption, "Addresse's");
  EXPECT_FALSE(page.RunInProgress());

  // Add puts the selected address into the database and empties the list.
  dialog->OnAdd();
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 0);
  EXPECT_EQ(books.database.GetCityCount(1, 0), 4);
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
  page.AddDialog()->OnAdd();
  EXPECT_EQ(books.database.GetCityCount(1, 0), 4);
}

}  // namespace
}  // namespace config_test
