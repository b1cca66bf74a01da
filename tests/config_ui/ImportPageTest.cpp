// The network import page driven as a user drives it, against a server in
// this process: Find, choose a book, choose fields, search and import.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "common/Settings.h"
#include "config/ui/ConfigImportPage.h"
#include "network/RpcClientThread.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/WindowHandles.h"
#include "resources/StringTable.h"
#include "tests/config_ui/TestConfigBooks.h"
#include "tests/network/TestServer.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

namespace {

using config::ui::CConfigImportPage;
using config_test::TestBookView;
using config_test::TestConfigBooks;
using network_test::TestServer;
using test_qt::PumpUntil;

std::vector<int> SelectedRows(const QListWidget* list) {
  std::vector<int> rows;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->isSelected()) rows.push_back(i);
  }
  return rows;
}

// Clicks the viewport, not the list, because visualItemRect gives the item's place in viewport
// coordinates. The row must exist.
void ClickItem(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = {}) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                    list->visualItemRect(list->item(row)).center());
}

// Gives each test a local book (view) that is both active and open, recorded message boxes, and a
// temporary directory for settings and runtime files. The two scope members are declared last, so
// they are built after the bus and the boxes they refer to and destroyed before them.
class ImportPageTest : public ::testing::Test {
 protected:
  ImportPageTest() : busScope_(bus), boxScope_(boxes) {
    ::setenv("XDG_RUNTIME_DIR", home_.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
    books.active = &view;
    books.open = {&view};
  }
  // The book's worker threads must end before the members they may use are destroyed.
  ~ImportPageTest() override { view.book.Workers().StopAndJoinAll(); }

  // Types the server name and presses Find; waits for the books list.
  void Find(CConfigImportPage& page, const QString& name, int lines) {
    page.ServerEdit()->clear();
    QTest::keyClicks(page.ServerEdit(), name);
    ASSERT_TRUE(page.FindButton()->isEnabled());
    QTest::mouseClick(page.FindButton(), Qt::LeftButton);
    // A message box also ends the wait, so callers check which of the two came. With lines at 0 an
    // empty list meets the condition at once, and the caller has to wait for its box. A failed
    // assertion here leaves the helper, not the test.
    ASSERT_TRUE(
        PumpUntil([&] { return page.FilesList()->count() == lines || boxes.Count() > 0; }, 15000));
  }
  void ChooseBook(CConfigImportPage& page, int row) {
    ClickItem(page.FilesList(), row);
    ASSERT_TRUE(PumpUntil([&] { return page.FieldsList()->count() == 30; }));
    // Waits up to 2 s but ignores the outcome, so a test can assert on the button itself.
    PumpUntil([&] { return page.SearchButton()->isEnabled(); }, 2000);
  }
  // Types the search text and presses the search button, or Enter in the
  // text (the page's default button).
  void Search(CConfigImportPage& page, const QString& text, bool enter = false) {
    // Typing replaces the old text only while that is selected, as it is once a book has been
    // chosen. A second search on the same page needs selectAll first.
    QTest::keyClicks(page.SearchEdit(), text);
    if (enter) {
      QTest::keyClick(page.SearchEdit(), Qt::Key_Return);
    } else {
      QTest::mouseClick(page.SearchButton(), Qt::LeftButton);
    }
  }

  test_files::TempDir home_;
  platform::ui::QtCommandBus bus;
  platform::RecordingMessageBoxService boxes;
  TestBookView view;
  TestConfigBooks books;

 private:
  platform::ScopedCommandBus busScope_;
  platform::ScopedMessageBoxService boxScope_;
};

TEST_F(ImportPageTest, FindChooseSearchAndImportAsTheUserDoes) {
  TestServer server;
  server.host.AddBook(
      "Family",
      {{{1, "Ann"}, {3, "Smith"}}, {{1, "Bob"}, {3, "Jones"}}, {{1, "Cy"}, {3, "Smythe"}}});
  server.host.AddBook("Work", {});
  // A record already in the local book: with the two found it makes the count of 3 below, and it
  // must no longer be the head afterwards.
  const books::RecordId mine = view.Add({{3, "Mine"}});

  CConfigImportPage page(books);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  for (QWidget* w :
       std::initializer_list<QWidget*>{page.FindButton(), page.ListFilesButton(), page.FieldsList(),
                                       page.SearchEdit(), page.SearchButton()}) {
    EXPECT_FALSE(w->isEnabled());
  }

  Find(page, "LOCAL", 2);
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(page.FilesList()->item(0)->text(), "3\tFamily");
  EXPECT_EQ(page.FilesList()->item(1)->text(), "0\tWork");
  EXPECT_TRUE(page.ListFilesButton()->isEnabled());
  EXPECT_EQ(CSettings().GetText(StringId::kSettingsSection, StringId::kServer), "LOCAL");

  ChooseBook(page, 0);
  EXPECT_EQ(page.FieldsList()->item(3)->text(), "Last");
  EXPECT_EQ(SelectedRows(page.FieldsList()), (std::vector<int>{1, 3}));
  EXPECT_EQ(page.SearchEdit()->text(), "<search string>");
  EXPECT_EQ(page.SearchEdit()->selectedText(), "<search string>");
  EXPECT_TRUE(page.SearchEdit()->hasFocus());
  EXPECT_TRUE(page.SearchButton()->isEnabled());

  Search(page, "Sm");
  // Two rows alone are not enough: the workers must have finished too before the store is
  // examined.
  ASSERT_TRUE(PumpUntil(
      [&] { return view.window.rows.size() == 2 && view.book.Workers().RunningCount() == 0; }));
  PumpUntil([&] { return !view.window.progressShown; }, 2000);
  EXPECT_EQ(view.window.RowTexts(), (std::vector<std::string>{"Smith", "Smythe"}));
  EXPECT_TRUE(view.window.modified);
  // The store is read directly from here on, so its mutex is held shared; no events are pumped
  // while it is held.
  std::shared_lock lock(view.book.Store().Mutex());
  const books::RecordId head = view.book.Store().Head();
  EXPECT_EQ(view.book.Store().FieldText(head, 3), "Smith");  // sent last, the server's chain
  EXPECT_EQ(view.book.Store().RecordCount(), 3u);
  EXPECT_NE(head, mine);
}

TEST_F(ImportPageTest, EachSearchAddsToTheBookActiveWhenItStarted) {
  // The delay lets the active book change while the first search is still waiting for its answer.
  // Its two records must still go to view, and the one found by the second search to other.
  TestServer server("slow-search");
  server.host.AddBook("Family", {{{3, "Smith"}}, {{3, "Smythe"}}, {{3, "Jones"}}});
  TestBookView other;
  books.open = {&view, &other};
  CConfigImportPage page(books);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  Find(page, "local", 1);
  ChooseBook(page, 0);
  Search(page, "Sm");  // answered after 1.5 s
  books.active = &other;
  page.SearchEdit()->selectAll();
  Search(page, "Jo");
  ASSERT_TRUE(PumpUntil([&] {
    return view.window.rows.size() == 2 && other.window.rows.size() == 1 &&
           view.book.Workers().RunningCount() == 0 && other.book.Workers().RunningCount() == 0;
  }));
  EXPECT_EQ(view.window.RowTexts(), (std::vector<std::string>{"Smith", "Smythe"}));
  EXPECT_EQ(other.window.RowTexts(), (std::vector<std::string>{"Jones"}));
  EXPECT_EQ(boxes.Count(), 0u);
  // The fixture's destructor joins the workers of view only, and other is destroyed when this test
  // returns.
  other.book.Workers().StopAndJoinAll();
}

TEST_F(ImportPageTest, DeselectingTheFocusedFieldDisablesSearch) {
  TestServer server;
  server.host.AddBook("Family", {{{3, "Smith"}}});
  CConfigImportPage page(books);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  Find(page, "local", 1);
  ChooseBook(page, 0);
  // The click turns row 3 off but leaves it the focused row. The button follows the focused row,
  // so it is disabled although row 1 is still selected; selecting row 5 moves the focus to a
  // selected row and enables it again.
  ClickItem(page.FieldsList(), 3, Qt::ControlModifier);  // off: 1 stays selected
  EXPECT_EQ(SelectedRows(page.FieldsList()), (std::vector<int>{1}));
  EXPECT_FALSE(page.SearchButton()->isEnabled());
  ClickItem(page.FieldsList(), 5, Qt::ControlModifier);
  EXPECT_TRUE(page.SearchButton()->isEnabled());
}

TEST_F(ImportPageTest, ServerWithoutBooksAndServerNotThere) {
  {
    // The server lives only in this block, so it is gone when the second page looks for it under
    // the same name.
    TestServer server;
    CConfigImportPage page(books);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    Find(page, "local", 0);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Last()->text, "No files opened on server.");
    EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
    EXPECT_EQ(boxes.Last()->owner, platform::ui::HandleOf(&page));
  }
  // Both halves wait for a count of exactly 1, so the first box has to go.
  boxes.Clear();
  CConfigImportPage page(books);
  page.show();
  Find(page, "local", 0);
  ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1; }));
  EXPECT_EQ(boxes.Last()->text, "Error locating Corvella server on local");
  EXPECT_FALSE(page.ListFilesButton()->isEnabled());
}

TEST_F(ImportPageTest, HostileServersEndInABoxThatSaysWhatWasLost) {
  // The member added is the number of rows that must reach the window. In bad-images the box
  // speaks of three records although the book was given one; two are imported, both reading Good.
  // The other two modes add nothing.
  const struct {
    const char* mode;
    const char* box;
    std::size_t added;
  } cases[] = {
      {"bad-images",
       "1 of the 3 records found could not be imported: the server sent them damaged or cut short.",
       2},
      {"endless", "Error retrieving from server.", 0},
      {"huge-total", "Error searching server.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    boxes.Clear();
    // The cases share the fixture's view; without this the two rows of bad-images would be counted
    // again in the next case.
    view.window.rows.Clear();
    TestServer server(c.mode);
    server.host.AddBook("Family", {{{3, "Smith"}}});
    CConfigImportPage page(books);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    Find(page, "local", 1);
    ChooseBook(page, 0);
    Search(page, "Sm", true);
    ASSERT_TRUE(PumpUntil(
        [&] { return boxes.Count() > 0 && view.book.Workers().RunningCount() == 0; }));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Last()->text, c.box);
    EXPECT_EQ(boxes.Last()->caption, "Retrieve");
    EXPECT_EQ(view.window.rows.size(), c.added);
    if (c.added > 0) {
      EXPECT_EQ(view.window.RowTexts(), (std::vector<std::string>{"Good", "Good"}));
    }
  }
}

}  // namespace
