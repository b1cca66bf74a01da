// The configuration window and its search, change, field and index pages on
// the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "common/Settings.h"
#include "config/FieldDefEdits.h"
#include "config/ui/ConfigChangePage.h"
#include "config/ui/ConfigFieldsPage.h"
#include "config/ui/ConfigFrame.h"
#include "config/ui/ConfigIndexPage.h"
#include "config/ui/ConfigMaskPage.h"
#include "config/ui/ConfigSheet.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "tests/config/TempDir.h"
#include "tests/config_ui/TestConfigBooks.h"

namespace config_test {
namespace {

using config::ui::CConfigFrame;
using config::ui::CConfigSheet;

// Walks the rows from the top, so the result is ascending whatever order the rows were selected
// in; the tests compare it with a sorted literal.
std::vector<int> SelectedRows(QListWidget* list) {
  std::vector<int> rows;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->isSelected()) rows.push_back(i);
  }
  return rows;
}

// The destructor body runs before any member goes, and the two scopes, declared last, go first. So
// the bus and the box recorder stay installed until the workers are joined, and are still alive
// when their scopes are undone.
class ConfigSheetTest : public ::testing::Test {
 protected:
  ConfigSheetTest() : busScope_(bus), boxScope_(boxes) {
    // Set before a test builds a window, and undone in the destructor so that the temporary folder
    // does not carry over into the next test.
    platform::SetProgramDirectoryForTesting(dir.path().string());
    books.active = &view;
    books.open = {&view};
    // The owner needs a known place and must be shown, because the first test measures the frame's
    // centre against it.
    owner.setGeometry(100, 100, 900, 700);
    owner.show();
  }
  ~ConfigSheetTest() override {
    // Workers are joined first because they may still post to the bus; what they left there is
    // then run while the view and the books it refers to exist.
    view.book.Workers().StopAndJoinAll();
    bus.RunPending();
    platform::SetProgramPathForTesting({});
  }
  void Finish(TestBookView& v) {
    // Keeps running the bus until no worker of this book is left, for at most 20 seconds. The
    // assertion leaves just this helper on a timeout: the test is marked as failed but goes on
    // with its next line.
    ASSERT_TRUE(bus.RunUntil([&] { return v.book.Workers().RunningCount() == 0; },
                             std::chrono::seconds(20)));
    // Picks up what the last worker posted just before it ended, which the wait above may not have
    // run.
    bus.RunPending();
  }
  // Counts the captions equal to this exact text among those the test window recorded, so a
  // caption with another wording, such as a result, does not count.
  int Searches() const {
    return static_cast<int>(std::count(view.window.captions.begin(), view.window.captions.end(),
                                       "Book.ZQ - searching"));
  }

  TempDir dir;
  platform::ManualCommandBus bus;
  platform::RecordingMessageBoxService boxes;
  TestBookView view;
  TestConfigBooks books;
  QWidget owner;

 private:
  platform::ScopedCommandBus busScope_;
  platform::ScopedMessageBoxService boxScope_;
};

TEST_F(ConfigSheetTest, OpensCentredOnTheRequestedTabWithTheBooksFields) {
  CConfigFrame frame(books, &owner);
  frame.show();
  frame.ShowPage(CConfigSheet::kIndexPage);
  CConfigSheet* sheet = frame.Sheet();
  EXPECT_EQ(sheet->currentIndex(), CConfigSheet::kIndexPage);
  EXPECT_EQ(frame.windowTitle(), "Config");
  EXPECT_TRUE(frame.windowFlags() & Qt::Tool);
  // Centred over the owner, within the window frame's few pixels that are
  // only known once it is shown.
  EXPECT_LE((frame.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 4);
  EXPECT_EQ(sheet->count(), 6);
  EXPECT_EQ(sheet->tabText(0), "Search Records for Data");
  EXPECT_EQ(sheet->tabText(5), "Postal Codes");
  EXPECT_TRUE(sheet->isTabEnabled(CConfigSheet::kImportPage));
  EXPECT_EQ(sheet->tabText(CConfigSheet::kImportPage), "Import Accross Network");
  // All four lists show the book's 30 fields with the row equal to the field number. The pages
  // rely on that when they turn a row into a field, so sorting or filtering one of these lists
  // would break them.
  for (QListWidget* list : {sheet->MaskPage()->FieldList(), sheet->ChangePage()->FieldList(),
                            sheet->FieldsPage()->FieldList(), sheet->IndexPage()->FileList()}) {
    ASSERT_EQ(list->count(), 30);
    EXPECT_EQ(list->item(10)->text(), "Postal Code");
  }
  EXPECT_EQ(SelectedRows(sheet->MaskPage()->FieldList()), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(sheet->IndexPage()->IndexedList()->count(), 7);

  // Renamed fields show in every list the next time; the search keeps its
  // selection by position.
  config::RenameField(view.book.Fields(), 3, "Surname");
  // The rename went straight to the book's fields, past the sheet, so it is this call that has to
  // fill the lists again and then put the selection back.
  frame.ShowPage(CConfigSheet::kSearchPage);
  EXPECT_EQ(sheet->currentIndex(), CConfigSheet::kSearchPage);
  EXPECT_EQ(sheet->ChangePage()->FieldList()->item(3)->text(), "Surname");
  EXPECT_EQ(SelectedRows(sheet->MaskPage()->FieldList()), (std::vector<int>{1, 3, 5}));

  // Without an active book nothing changes.
  books.active = nullptr;
  // Asks for a page other than the current one, so that a switch would show: with no active book
  // the sheet has to stay on the search page chosen above.
  frame.ShowPage(CConfigSheet::kChangePage);
  EXPECT_EQ(sheet->currentIndex(), CConfigSheet::kSearchPage);

  // The frame lives on the stack, so closing may hide it but must not delete it; a frame that
  // deleted itself on close would be destroyed twice.
  frame.close();
  EXPECT_TRUE(frame.isHidden());
}

TEST_F(ConfigSheetTest, EnterInTheSearchTextRunsOneSearchAndKeepsTheText) {
  view.Add({{3, "Smith"}});
  view.Add({{3, "Jones"}});
  CConfigFrame frame(books, &owner);
  frame.show();
  frame.ShowPage(CConfigSheet::kSearchPage);
  auto* page = frame.Sheet()->MaskPage();
  // Lower case on purpose: "smi" has to find "Smith", so the match ignores case here.
  page->SearchEdit()->setText("smi");
  // Enter could reach the search both through the edit and through the page's default button; the
  // count of 1 below shows that just one run started.
  QTest::keyClick(page->SearchEdit(), Qt::Key_Return);
  Finish(view);
  EXPECT_EQ(Searches(), 1);
  EXPECT_EQ(view.window.RowTexts(), (std::vector<std::string>{"Smith"}));
  EXPECT_EQ(CSettings().GetText(StringId::kSettingsSection, StringId::kLastSearch), "smi");
  // This page is built from nothing but the books and is not shown, so the text it holds can only
  // come from the setting written by the search.
  config::ui::CConfigMaskPage again(books);
  EXPECT_EQ(again.SearchEdit()->text(), "smi");
}

TEST_F(ConfigSheetTest, SearchWithoutFieldsOnlySaysSo) {
  view.Add({{3, "Smith"}});
  // A row put in beforehand shows whether the index is left alone: a search that started would
  // clear it, and the row count would no longer be 1.
  view.window.InsertRows({{"Smith", 1}});
  CConfigFrame frame(books, &owner);
  frame.show();
  frame.ShowPage(CConfigSheet::kSearchPage);
  auto* page = frame.Sheet()->MaskPage();
  // The page comes up with fields 1, 3 and 5 selected, so the empty selection has to be made by
  // hand.
  page->FieldList()->clearSelection();
  page->SearchButton()->click();
  Finish(view);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "No fields selected to search");
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
  EXPECT_EQ(Searches(), 0);
  EXPECT_EQ(view.window.RowCount(), 1u);
}

TEST_F(ConfigSheetTest, ExcludeAndShowingThePageAgainReturnsToIncludeAndClear) {
  view.Add({{3, "Smith"}});
  view.Add({{3, "Jones"}});
  CConfigFrame frame(books, &owner);
  frame.show();
  frame.ShowPage(CConfigSheet::kSearchPage);
  auto* page = frame.Sheet()->MaskPage();
  page->SearchEdit()->setText("*");
  // With the default choices "*" puts both records into the index, which gives the removal below
  // something to take from.
  page->SearchButton()->click();
  Finish(view);
  page->ExcludeButton()->click();
  EXPECT_EQ(page->AddButton()->text(), "Remove from index");
  page->AddButton()->click();
  page->SearchEdit()->setText("jones");
  page->SearchButton()->click();
  Finish(view);
  // The index held Jones and Smith; the second search matches Jones and takes it out, which leaves
  // Smith.
  EXPECT_EQ(view.window.RowTexts(), (std::vector<std::string>{"Smith"}));
  // The choices are reset by showing the page, not by building it, so the same page object is
  // hidden and shown here.
  frame.hide();
  frame.show();
  EXPECT_TRUE(page->IncludeButton()->isChecked());
  EXPECT_TRUE(page->ClearButton()->isChecked());
}

TEST_F(ConfigSheetTest, ChangeWithConfirmation) {
  view.Add({{3, "B"}, {7, "Oak Road"}});
  view.Add({{3, "A"}, {7, "Oak Lane"}});
  // Answers are used in the order the boxes come. The record added second, A with Oak Lane, is
  // asked about first and gets Yes; B with Oak Road gets No.
  boxes.QueueAnswer(platform::IDYES);
  boxes.QueueAnswer(platform::IDNO);
  CConfigFrame frame(books, &owner);
  frame.show();
  frame.ShowPage(CConfigSheet::kChangePage);
  auto* page = frame.Sheet()->ChangePage();
  EXPECT_TRUE(page->ConfirmBox()->isChecked());
  EXPECT_TRUE(page->AllRecordsButton()->isChecked());
  EXPECT_TRUE(page->FieldList()->selectedItems().isEmpty());
  page->FindEdit()->setText("Oak");
  page->ReplacementEdit()->setText("Elm");
  page->FieldList()->item(7)->setSelected(true);
  page->ChangeButton()->click();
  Finish(view);
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text,
            "Record match on field : Address\n'Oak Lane' will be changed to 'Elm Lane'\n"
            "Do you want to change this record ?");
  // The index ends up with the changed record alone; B matched as well but was refused, so it is
  // not listed.
  EXPECT_EQ(view.window.RowTexts(), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(view.window.modified);

  // Without a field: only the message.
  page->FieldList()->clearSelection();
  // Both queued answers are used up, and with no field selected the page has to stop at the
  // message before any record is asked about.
  page->ChangeButton()->click();
  Finish(view);
  EXPECT_EQ(boxes.Last()->text, "No fields selected to search");
}

TEST_F(ConfigSheetTest, FieldNamesAreTypedNotSet) {
  CConfigFrame frame(books, &owner);
  frame.show();
  frame.ShowPage(CConfigSheet::kFieldsPage);
  auto* page = frame.Sheet()->FieldsPage();
  EXPECT_EQ(page->NameEdit()->text(), "Titles");
  // Selecting a row writes the name into the edit from code. The page has to tell this from
  // typing, or looking at a field would count as renaming it.
  page->FieldList()->setCurrentRow(5);
  EXPECT_EQ(page->NameEdit()->text(), "Company");
  EXPECT_FALSE(view.window.modified) << "showing a field renames nothing";
  EXPECT_EQ(page->FormatList()->currentRow(), 3);

  // Typed keys go in at the cursor, so the old name is selected first and the first key replaces
  // it.
  page->NameEdit()->selectAll();
  QTest::keyClicks(page->NameEdit(), "A much longer employer name");
  // 27 characters are typed and 19 are kept: "A much longer " is 14, and 5 more letters of the
  // next word fit.
  EXPECT_EQ(view.book.GetFieldName(5), "A much longer emplo");
  EXPECT_EQ(page->FieldList()->item(5)->text(), "A much longer emplo");
  // Each key renames the field and updates its list row. The current row has to survive that, or
  // the next key would rename another field.
  EXPECT_EQ(page->FieldList()->currentRow(), 5);
  EXPECT_TRUE(view.window.modified);

  // Moving on changes the edit's text to "Last". That change must not be written to field 5, which
  // is being left, nor count as typing for field 3.
  page->FieldList()->setCurrentRow(3);
  EXPECT_EQ(view.book.GetFieldName(5), "A much longer emplo");
  EXPECT_EQ(view.book.GetFieldName(3), "Last");

  // A format for an index column keeps it one.
  page->FormatList()->setCurrentRow(14);
  // setCurrentRow does not send itemClicked, and the page acts on the click, so the signal is sent
  // by hand.
  emit page->FormatList()->itemClicked(page->FormatList()->item(14));
  // Field 3 is a column of the index. The format replaces the code but the in-index flag has to be
  // kept, or the book would lose track of its column.
  EXPECT_EQ(view.book.GetFieldCode(3), books::kFieldInIndex | books::kCodePostalCode);
  // One request in the whole test: the format change asks for the record window once, and typing a
  // name does not ask for one per key.
  EXPECT_EQ(books.recordWindows, 1);
}

TEST_F(ConfigSheetTest, TheNotesFieldRefusesEveryDateStampFormat) {
  CConfigFrame frame(books, &owner);
  frame.show();
  frame.ShowPage(CConfigSheet::kFieldsPage);
  auto* page = frame.Sheet()->FieldsPage();
  // Scrolls first because a row out of view has a rectangle outside the viewport, and a click
  // there would miss it. A real click also moves the current row before the page can refuse the
  // format.
  auto clickRow = [](QListWidget* list, int row) {
    list->scrollToItem(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
  };
  clickRow(page->FieldList(), books::kNotesField);
  ASSERT_EQ(page->NameEdit()->text(), "Notes");
  const std::uint32_t notes = view.book.GetFieldCode(books::kNotesField);
  for (int row : {17, 18, 19, 20}) {  // Last Call, Last Update, Last Fax, Last EMail
    clickRow(page->FormatList(), row);
    // The boxes are not cleared between rounds, so the count grows by one each time: row 17 gives
    // 1, row 20 gives 4.
    ASSERT_EQ(boxes.Count(), static_cast<std::size_t>(row - 16)) << row;
    EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Warning);
    EXPECT_EQ(view.book.GetFieldCode(books::kNotesField), notes);
    // The click had already moved the list to the refused row; the page has to set it back to the
    // format that the book still holds.
    EXPECT_EQ(page->FormatList()->currentRow(), view.book.FieldFormatRow(books::kNotesField));
  }
  EXPECT_FALSE(view.window.modified);

  // Any other format, and the stamp formats on any other field, are taken.
  clickRow(page->FormatList(), 23);  // Date Time
  EXPECT_EQ(view.book.GetFieldCode(books::kNotesField), books::kCodeDateTime);
  // Field 22 takes row 18, one of the rows just refused for the notes, and the box count stays at
  // 4.
  clickRow(page->FieldList(), 22);
  clickRow(page->FormatList(), 18);
  EXPECT_EQ(view.book.GetFieldCode(22), books::kCodeLastUpdate);
  EXPECT_EQ(boxes.Count(), 4u);
}

TEST_F(ConfigSheetTest, IndexColumnsFollowAddAndRemove) {
  const books::RecordId a = view.Add({{1, "Zoe"}, {3, "Adams"}});
  const books::RecordId b = view.Add({{1, "Amy"}, {3, "Baker"}});
  // The rows carry the text of field 3 because that is the first column at the start; the removal
  // below changes it.
  view.window.InsertRows({{"Adams", a}, {"Baker", b}});
  CConfigFrame frame(books, &owner);
  frame.show();
  frame.ShowPage(CConfigSheet::kIndexPage);
  auto* page = frame.Sheet()->IndexPage();

  page->FileList()->setCurrentRow(8);
  emit page->FileList()->itemClicked(page->FileList()->item(8));
  EXPECT_TRUE(page->AddButton()->isEnabled());
  EXPECT_FALSE(page->RemoveButton()->isEnabled());
  page->AddButton()->click();
  // Field 8 goes in behind the seven columns already there, and the header's column count has to
  // follow from 7 to 8.
  EXPECT_EQ(view.columns, (std::vector<int>{3, 1, 5, 24, 25, 26, 27, 8}));
  EXPECT_EQ(view.lastWidth, 100);
  EXPECT_EQ(page->IndexedList()->count(), 8);
  EXPECT_EQ(view.book.Header().columnCount, 8);
  // The field is a column now, so it cannot be added a second time.
  EXPECT_FALSE(page->AddButton()->isEnabled());

  // Column 1 goes: the rows take the new first column's text and order.
  page->IndexedList()->setCurrentRow(0);
  emit page->IndexedList()->itemClicked(page->IndexedList()->item(0));
  // The two lists move together: the first indexed column is field 3, so the list of all fields
  // goes to row 3.
  EXPECT_EQ(page->FileList()->currentRow(), 3);
  EXPECT_FALSE(page->AddButton()->isEnabled());
  page->RemoveButton()->click();
  EXPECT_EQ(view.columns, (std::vector<int>{1, 5, 24, 25, 26, 27, 8}));
  EXPECT_EQ(view.book.FieldOfColumn(1), 1);
  // Record a turns from Adams into Zoe and b from Baker into Amy. Sorted by the new text, b comes
  // first.
  EXPECT_EQ(view.window.RowTexts(), (std::vector<std::string>{"Amy", "Zoe"}));
  EXPECT_EQ(view.book.Header().columnCount, 7);
  EXPECT_TRUE(view.window.modified);
}

}  // namespace
}  // namespace config_test
