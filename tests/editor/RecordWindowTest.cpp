// The record window, its sheet and pages on the offscreen platform, driven by
// real key and mouse events.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "books/IndexCompare.h"
#include "common/Settings.h"
#include "editor/RecordEditing.h"
#include "editor/ui/RecordFieldFormat.h"
#include "editor/ui/RecordFrame.h"
#include "editor/ui/RecordLinksPage.h"
#include "editor/ui/RecordNoteDlg.h"
#include "editor/ui/RecordNotePage.h"
#include "editor/ui/RecordSheet.h"
#include "editor/ui/RecordWindowHost.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/ModalAnswerer.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/WidgetText.h"
#include "resources/StringTable.h"
#include "tests/editor/TestRecordBook.h"
#include "tests/postal/PostalTestSupport.h"
#include "tests/support/QtMenus.h"

namespace editor_test {
namespace {

using books::RecordId;
using editor::ui::CRecordFieldPage;
using Kind = CRecordFieldPage::Kind;

// Takes the place of the desktop's handler of file URLs.
class TestHost : public editor::ui::RecordWindowHost {
 public:
  // The tests choose the answers through plain fields: setting `active` or `open` changes what the
  // window sees at its next call, with no book list or main window behind it.
  editor::RecordBook* ActiveBook() override { return active; }
  std::vector<editor::RecordBook*> OpenBooks() override { return open; }
  // Counts the request before passing it to the window, so `hideRequests` also rises when a pinned
  // window stays up. The frame may still be null here, because the fixture builds it on first use.
  void HideRecordWindow() override {
    ++hideRequests;
    if (frame != nullptr) frame->HideIfTransient();
  }
  // Takes the same path as HideRecordWindow, so a popup hide is counted in `hideRequests` too.
  void HidePopups() override { HideRecordWindow(); }
  void UpdateRecordCount() override { ++countUpdates; }
  // Only notes the page number; the tests read `configPages` to see which settings page the window
  // asked for, and an empty vector means it asked for none.
  bool ShowConfigPage(int page) override {
    configPages.push_back(page);
    return true;
  }
  // Null until a test sets `database`, so the window has to cope with having no postal database at
  // all.
  postal::CPostalDatabase* PostalDatabase() override { return database; }

  editor::RecordBook* active = nullptr;
  std::vector<editor::RecordBook*> open;
  // Filled in by the fixture's Window() and not owned here; the frame's Qt parent deletes it.
  editor::ui::CRecordFrame* frame = nullptr;
  postal::CPostalDatabase* database = nullptr;
  int hideRequests = 0;
  int countUpdates = 0;
  std::vector<int> configPages;
};

// Entry 0, then "USA" at 1 with Illinois, and "Freedonia" at 2.
postal::PostalTable SmallTable() {
  using postal_test::MakeCountry;
  using postal_test::MakeState;
  // The order of the three countries matters: tests rely on list rows, with USA at 1 and Freedonia
  // at 2, and on a count of exactly 3.
  postal::PostalTable table;
  table.countries.push_back(MakeCountry("Afghanistan", 93, {MakeState(postal::kNoStates, "")}));
  // Chicago with 60601 is the one place in the table, so an address with 60601 matches and one
  // with 99999 does not.
  table.countries.push_back(
      MakeCountry("USA", 1, {MakeState("Illinois", "IL", {{60601, "Chicago"}})}));
  table.countries.push_back(MakeCountry("Freedonia", 7, {MakeState("North", "NO", {})}));
  return table;
}

// Fixture with two open books, of which `book` is the active one, and a window built on demand.
// Tests act through the sheet's widgets and then check both the store and the book's rows, since a
// change has to reach the two of them.
class RecordWindowTest : public postal_test::PostalTest {
 protected:
  // The base set-up has to run first. The window is not created here, so a test or a derived
  // fixture can still change settings, field names and the database before the window first reads
  // them.
  void SetUp() override {
    PostalTest::SetUp();
    platform::SetProgramDirectoryForTesting(dir.path().string());
    host.active = &book;
    host.open = {&book, &other};
  }
  // The file dialog responder captures the fixture's `this`; left installed, it would point at a
  // destroyed object once the next test opened a dialog.
  void TearDown() override {
    platform::ui::SetFileDialogResponderForTesting(nullptr);
    PostalTest::TearDown();
  }

  // Creates the frame on the first call and returns the same one afterwards. `mainWindow` is its
  // parent and so deletes it.
  editor::ui::CRecordFrame* Window() {
    if (host.frame == nullptr) host.frame = new editor::ui::CRecordFrame(host, &mainWindow);
    return host.frame;
  }
  // Builds the window if need be but does not show it, which is enough for tests that only load a
  // record and read the fields.
  editor::ui::CRecordSheet& Sheet() { return *Window()->Sheet(); }
  // What the main frame's ShowRecord and ShowRecordData do.
  void ShowRecord(RecordId id) {
    Window()->show();
    Sheet().LoadRecord(id);
  }
  // Loads from the given book instead of the active one, which is how a record can be on show
  // while another book is active.
  void ShowRecordData(editor::RecordBook* viewBook, RecordId id) {
    Window()->show();
    Sheet().LoadViewRecord(viewBook, id);
  }
  // The kind has to name the page that carries the field: 1 and 3 are on Name, 8 to 11 on
  // Location, 12 and 13 on Voice, 18 on Data, 22 to 27 on Miscellaneous.
  CRecordFieldFormat* Edit(Kind kind, int field) { return Sheet().FieldPage(kind)->Edit(field); }
  // Stores a record with just a last name (field 3) and its links in the order given; an empty
  // string makes an empty link slot. Going through AddBookRecord gives the record a row in the
  // index as well, which a raw insert into the store does not.
  RecordId AddRecord(TestRecordBook& into, const std::string& last,
                     std::vector<std::string> links = {}) {
    auto buffer = books::NewRecordBuffer();
    books::SetBufferField(buffer.get(), 3, last);
    for (const std::string& link : links) books::AddBufferLink(buffer.get(), link);
    return editor::AddBookRecord(into, buffer.get()).id;
  }
  // Reads from the store of `book`, not from the form, and copies the text so that the result
  // outlives later changes to the record.
  std::string Stored(RecordId id, int field) {
    return std::string(book.store.FieldText(id, field));
  }
  // Keys are inserted at the cursor and replace only a selection, so callers that want to
  // overwrite a value call selectAll() first. The field's tab should be in front, as a hidden
  // widget cannot take the focus.
  void TypeInto(QWidget* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClicks(edit, text);
  }
  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // Reads through a fresh CSettings, so it sees what was stored and not what the sheet remembers.
  // Callers pass as fallback the opposite of the value they expect: with fallback 1 and an
  // expected 0, a key that was never written fails the test.
  int SettingsInt(unsigned key, int fallback) {
    return CSettings().GetInt(StringId::kSettingsSection, key, fallback);
  }
  // Every file dialog from now on returns this path without opening; an empty path stands for a
  // cancelled dialog. The answer stays in force until the next call or TearDown.
  void AnswerFileDialog(const QString& path) {
    platform::ui::SetFileDialogResponderForTesting(
        [this, path](const platform::ui::FileDialogRequest&) {
          ++fileDialogs;
          return path;
        });
  }
  // Gives the visible rows from top to bottom, converted to code-page bytes so that they compare
  // directly with the stored links.
  std::vector<std::string> ListTexts() {
    std::vector<std::string> texts;
    QTreeWidget* list = Sheet().LinksPage()->List();
    for (int row = 0; row < list->topLevelItemCount(); ++row)
      texts.push_back(platform::ui::ToAnsi(list->topLevelItem(row)->text(0)));
    return texts;
  }
  // Gives the links in stored order, read afresh from the store. Empty slots are included, so a
  // test can tell a slot that was dropped from one that was merely not shown.
  std::vector<std::string> StoredLinks(RecordId id) {
    auto buffer = books::NewRecordBuffer();
    book.store.ReadRecord(id, buffer.get());
    std::vector<std::string> links;
    for (std::size_t i = 0; i < buffer->linkCount; ++i)
      links.emplace_back(books::BufferLinkText(*buffer, i));
    return links;
  }

  // Empty until a test calls Load on it, and unknown to the window until `host.database` points to
  // it; the two steps are separate so that a database without a table can be tested.
  postal::CPostalDatabase database;
  TestRecordBook book;
  TestRecordBook other;
  TestHost host;
  // Members are destroyed in reverse order, so this widget goes before `host` and the books and
  // takes the frame with it. Declared ahead of them, it would leave the window alive with
  // references to destroyed objects.
  QWidget mainWindow;
  int fileDialogs = 0;
};

TEST_F(RecordWindowTest, WindowIsAToolWindowThatClosingOnlyHides) {
  EXPECT_TRUE(Window()->isHidden());
  EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Record"));
  // Qt::Tool is made of several bits and testFlag() wants all of them set, so a plain window or
  // dialog does not pass.
  EXPECT_TRUE(Window()->windowFlags().testFlag(Qt::Tool));
  ShowRecord(editor::ui::CRecordSheet::kNewRecord);
  EXPECT_TRUE(Window()->isVisible());
}

TEST_F(RecordWindowTest, PagesInTabOrderWithTheBooksFieldNames) {
  // Renamed before the sheet exists and before the first load; the labels have to come from the
  // book's definitions and not from fixed captions.
  book.fields.defs[3].SetName("Surname");
  book.fields.defs[11].SetName("Nation");
  Sheet().LoadRecord(editor::ui::CRecordSheet::kNewRecord);
  auto* tabs = Sheet().Tabs();
  QStringList captions;
  for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
  // The blanks around the captions are part of the comparison, and so is the order: later tests
  // pick pages by index, 0 for Name up to 6 for Links.
  EXPECT_EQ(captions, (QStringList{"  Name  ", "  Location  ", "  Voice  ", "  Data  ", "  Notes  ",
                                   "Miscellaneous", " Links"}));
  const std::vector<std::pair<int, const char*>> labels = {
      {1, "First"}, {3, "Surname"}, {0, "Titles"},   {7, "Address"},     {11, "Nation"},
      {12, "Home"}, {17, "Beeper"}, {21, "EMail 2"}, {27, "Last Update"}};
  for (const auto& [field, name] : labels) {
    // Label() gives null for a field that is not on the page, so asking each page in turn and
    // keeping the first hit finds the label wherever it is.
    QLabel* label = nullptr;
    for (Kind kind : {Kind::Name, Kind::Location, Kind::Voice, Kind::Data, Kind::Miscellaneous})
      if (!label) label = Sheet().FieldPage(kind)->Label(field);
    ASSERT_NE(label, nullptr) << field;
    EXPECT_EQ(label->text(), QString::fromLatin1(name)) << field;
  }
  EXPECT_EQ(Sheet().FieldPage(Kind::Name)->Label(2), nullptr);  // middle name: no label
}

TEST_F(RecordWindowTest, SheetKeysFromAMaskedField) {
  ShowRecord(editor::ui::CRecordSheet::kNewRecord);
  Window()->activateWindow();
  // Without an active window QApplication::focusWidget() is null and every focus check below would
  // fail for the wrong reason, hence the wait and the fatal assertion.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
  auto* tabs = Sheet().Tabs();
  tabs->FocusFirstField();
  EXPECT_EQ(QApplication::focusWidget(), Edit(Kind::Name, 1));
  // Ctrl+Tab twice from the first field: the Voice page, its first field
  // taking the focus.
  for (int i = 0; i < 2; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_EQ(tabs->currentIndex(), 2);
  CRecordFieldFormat* home = Edit(Kind::Voice, 12);
  ASSERT_EQ(QApplication::focusWidget(), home);
  // Only the ten digits are typed; the mask supplies the brackets, the blank and the hyphen,
  // giving "(541) 555-0100".
  QTest::keyClicks(home, "5415550100");

  // Tab goes to the next field and types nothing.
  QTest::keyClick(home, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Edit(Kind::Voice, 13));
  EXPECT_EQ(home->DisplayText(), "(541) 555-0100");

  // Ctrl+Tab and Ctrl+Shift+Tab in a masked field switch pages; a field
  // whose mask takes any character (remote access, on the Miscellaneous
  // page here) types no tab either.
  book.fields.SetFieldCode(22, books::kCodeRas);
  // A changed field code takes effect when a record is loaded, so the form is loaded again to give
  // field 22 its mask.
  Sheet().LoadRecord(editor::ui::CRecordSheet::kNewRecord);
  QTest::keyClick(Edit(Kind::Voice, 13), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(tabs->currentIndex(), 3);
  // Qt reports Shift+Tab as Key_Backtab, so sending Key_Tab with the shift modifier would not be
  // what a real keyboard produces.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                  Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(tabs->currentIndex(), 2);
  tabs->setCurrentIndex(5);
  CRecordFieldFormat* remote = Edit(Kind::Miscellaneous, 22);
  // Fatal, since with no mask attached the check that no tab character was taken would prove
  // nothing.
  ASSERT_TRUE(remote->IsAttached());
  remote->setFocus();
  // Compared after the key press: a mask that takes any character could have accepted the tab
  // itself, which would show as a changed text.
  const std::string before = remote->DisplayText();
  QTest::keyClick(remote, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(tabs->currentIndex(), 6);
  EXPECT_EQ(remote->DisplayText(), before);

  // Ctrl+A selects the whole field.
  tabs->setCurrentIndex(2);
  home->setFocus();
  QTest::keyClick(home, Qt::Key_A, Qt::ControlModifier);
  // The selection includes the mask's own characters, not just the digits typed.
  EXPECT_EQ(home->selectedText(), home->text());
}

TEST_F(RecordWindowTest, MasksFollowTheFieldFormats) {
  Sheet().LoadRecord(editor::ui::CRecordSheet::kNewRecord);
  EXPECT_TRUE(Edit(Kind::Voice, 12)->IsAttached());          // Voice
  EXPECT_TRUE(Edit(Kind::Location, 10)->IsAttached());       // Postal Code
  EXPECT_TRUE(Edit(Kind::Miscellaneous, 23)->IsAttached());  // Date/Time
  EXPECT_FALSE(Edit(Kind::Name, 1)->IsAttached());           // First Name: no mask
  EXPECT_FALSE(Edit(Kind::Data, 18)->IsAttached());          // Text
  // The mask has one entry for each display position, 14 for this picture, so a different length
  // means a different format was attached.
  EXPECT_EQ(Edit(Kind::Voice, 12)->Engine().Mask().size(),
            std::string_view("(999) NNN-NNNN").size());
  // Taking the focus selects nothing, and typing inserts. That is why tests that replace a masked
  // value select it themselves before typing.
  EXPECT_FALSE(Edit(Kind::Voice, 12)->Engine().SelectAllOnFocus());
  EXPECT_TRUE(Edit(Kind::Voice, 12)->InsertMode());

  // A field given a masked format takes the mask at the next load; one made
  // plain loses it.
  book.fields.SetFieldCode(18, books::kCodeVoice);
  book.fields.SetFieldCode(12, books::kCodeText);
  // Field 18 goes from plain to masked and field 12 the other way, so one load has to both attach
  // and detach.
  Sheet().LoadRecord(editor::ui::CRecordSheet::kNewRecord);
  EXPECT_TRUE(Edit(Kind::Data, 18)->IsAttached());
  EXPECT_FALSE(Edit(Kind::Voice, 12)->IsAttached());
}

TEST_F(RecordWindowTest, TypedMaskedValuesAreStoredAsDisplayedAndReloadUnchanged) {
  ShowRecord(editor::ui::CRecordSheet::kNewRecord);
  Sheet().Tabs()->setCurrentIndex(2);
  TypeInto(Edit(Kind::Voice, 13), "3125551234");
  Sheet().Tabs()->setCurrentIndex(0);
  TypeInto(Edit(Kind::Name, 3), "Smith");
  auto buffer = books::NewRecordBuffer();
  // Collects the form's values into a buffer without storing anything; pages that are not in front
  // are included.
  Sheet().GetRecord(buffer.get());
  EXPECT_EQ(books::BufferFieldText(*buffer, 13), "(312) 555-1234");
  EXPECT_EQ(books::BufferFieldText(*buffer, 12), "");  // masked, nothing typed
  EXPECT_EQ(books::BufferFieldText(*buffer, 3), "Smith");

  // Stored values with blanks in place come back position by position.
  books::SetBufferField(buffer.get(), 12, "(   ) 123-4567");
  books::SetBufferField(buffer.get(), 10, "60601-    ");
  // Set before the load below, because the value has ten positions, five digits, the hyphen and
  // four blanks, and needs the longer postal mask to fit.
  book.fields.SetFieldCode(10, books::kCodePostalCode4);
  const RecordId id = editor::AddBookRecord(book, buffer.get()).id;
  Sheet().LoadRecord(id);
  auto again = books::NewRecordBuffer();
  // Filled from the form after the load and compared with what was stored, so the check covers the
  // way into the edits and the way out again.
  Sheet().GetRecord(again.get());
  for (int field : {3, 10, 12, 13})
    EXPECT_EQ(books::BufferFieldText(*again, field), books::BufferFieldText(*buffer, field))
        << field;
}

TEST_F(RecordWindowTest, LoadingEnablesUpdateAndDeleteOnlyForAStoredRecord) {
  const RecordId id = AddRecord(book, "Smith");
  Sheet().LoadRecord(id);
  EXPECT_TRUE(Sheet().AddButton()->isEnabled());
  EXPECT_TRUE(Sheet().UpdateButton()->isEnabled());
  EXPECT_TRUE(Sheet().DeleteButton()->isEnabled());
  EXPECT_EQ(Edit(Kind::Name, 3)->text(), QStringLiteral("Smith"));
  // Loading a record marks the book as the one the record window belongs to; closing the window
  // clears the mark.
  EXPECT_TRUE(book.recordWindowFlag);

  Sheet().LoadRecord(editor::ui::CRecordSheet::kNewRecord);
  EXPECT_TRUE(Sheet().AddButton()->isEnabled());
  EXPECT_FALSE(Sheet().UpdateButton()->isEnabled());
  EXPECT_FALSE(Sheet().DeleteButton()->isEnabled());
  EXPECT_EQ(Edit(Kind::Name, 3)->text(), QString());
  // The host has no postal database in this test, so USA has to be the choice for a new record
  // even without a country table.
  EXPECT_EQ(Sheet().FieldPage(Kind::Location)->CountryList()->currentText(), QStringLiteral("USA"));
}

TEST_F(RecordWindowTest, AddStoresTheRecordAndHidesOnlyATransientWindow) {
  ShowRecord(editor::ui::CRecordSheet::kNewRecord);
  TypeInto(Edit(Kind::Name, 3), "Smith");
  Click(Sheet().AddButton());
  ASSERT_EQ(book.store.RecordCount(), 1u);
  EXPECT_EQ(book.RowTexts(), std::vector<std::string>{"Smith"});
  // The test expects the new record at the head of the store and its row selected in the index.
  EXPECT_EQ(book.FirstSelectedRecord(), book.store.Head());
  EXPECT_TRUE(book.modified);
  // At least one, not an exact number: the test depends on the count being refreshed, not on how
  // often.
  EXPECT_GE(host.countUpdates, 1);
  EXPECT_TRUE(Window()->isHidden());

  // Pinned, the window stays with its values: Add again stores a copy.
  ShowRecord(editor::ui::CRecordSheet::kNewRecord);
  // The window starts out transient, so one click pins it. The pin is what keeps it open across
  // the two Adds that follow.
  Click(Sheet().PinButton());
  TypeInto(Edit(Kind::Name, 3), "Jones");
  Click(Sheet().AddButton());
  Click(Sheet().AddButton());
  EXPECT_TRUE(Window()->isVisible());
  // Two clicks on Add give two separate records with the same name, and the rows are in name
  // order, so both come before the older Smith.
  EXPECT_EQ(book.RowTexts(), (std::vector<std::string>{"Jones", "Jones", "Smith"}));
}

TEST_F(RecordWindowTest, UpdateReplacesTheRecordShownNotTheSelectedRow) {
  const RecordId adams = AddRecord(book, "Adams");
  const RecordId young = AddRecord(book, "Young");
  // The selected row and the record on show differ on purpose: an Update that went by the
  // selection would overwrite Young.
  book.Select(young);
  ShowRecord(adams);
  Edit(Kind::Name, 3)->selectAll();
  TypeInto(Edit(Kind::Name, 3), "Baker");
  Click(Sheet().UpdateButton());

  EXPECT_EQ(book.RowTexts(), (std::vector<std::string>{"Baker", "Young"}));
  EXPECT_EQ(Stored(young, 3), "Young");
  // The id is read back from the sheet, as the tests do not assume that a record keeps its id
  // through an Update.
  const RecordId baker = Sheet().CurrentRecordId();
  EXPECT_EQ(book.store.Head(), baker);
  EXPECT_EQ(Stored(baker, 3), "Baker");
  EXPECT_EQ(book.store.RecordCount(), 2u);
  EXPECT_TRUE(Window()->isHidden());

  // The record shown is gone: Update is refused and changes nothing.
  ShowRecord(baker);
  editor::DeleteBookRecord(book, baker);
  // Emptied first so that the count of one below covers just the refused Update.
  boxes.Clear();
  Click(Sheet().UpdateButton());
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "Error obtaining current record");
  EXPECT_EQ(boxes.Last()->caption, "Corvella");
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
  EXPECT_EQ(book.store.RecordCount(), 1u);
  EXPECT_EQ(book.RowTexts(), std::vector<std::string>{"Young"});
}

TEST_F(RecordWindowTest, UpdateGoesToTheRecordsOwnBookWhileAnotherIsActive) {
  const RecordId there = AddRecord(other, "Other");
  // `host.active` still points to `book`, so the sheet has to remember for itself which book the
  // record came from.
  ShowRecordData(&other, there);
  Edit(Kind::Name, 3)->selectAll();
  TypeInto(Edit(Kind::Name, 3), "Changed");
  Click(Sheet().UpdateButton());
  EXPECT_EQ(other.RowTexts(), std::vector<std::string>{"Changed"});
  // An Update that wrote to the active book would leave a record here.
  EXPECT_EQ(book.store.RecordCount(), 0u);
}

TEST_F(RecordWindowTest, DeleteRemovesTheSelectedRowsRecordWithoutAQuestion) {
  const RecordId adams = AddRecord(book, "Adams");
  const RecordId young = AddRecord(book, "Young");
  ShowRecord(young);
  // Delete goes by the selected row, unlike Update, which goes by the record on show; the row is
  // therefore selected explicitly.
  book.Select(young);
  Click(Sheet().DeleteButton());
  EXPECT_FALSE(book.store.RecordExists(young));
  EXPECT_TRUE(book.store.RecordExists(adams));
  EXPECT_EQ(book.RowTexts(), std::vector<std::string>{"Adams"});
  // The deleted id must not stay in the sheet, or a later Update would address a record that no
  // longer exists.
  EXPECT_EQ(Sheet().CurrentRecordId(), editor::ui::CRecordSheet::kNewRecord);
  // No message box at all means that no confirmation was asked for.
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_TRUE(Window()->isHidden());
}

TEST_F(RecordWindowTest, PinTogglesTheSettingAndClosingOnlyHides) {
  ShowRecord(editor::ui::CRecordSheet::kNewRecord);
  EXPECT_TRUE(Sheet().TagRecordView());
  Click(Sheet().PinButton());
  EXPECT_FALSE(Sheet().TagRecordView());
  // The button writes the setting at once: 0 for a pinned window, 1 for a transient one. The
  // fallback of 1 makes a missing key fail.
  EXPECT_EQ(SettingsInt(StringId::kTagRecordView, 1), 0);
  EXPECT_TRUE(Sheet().PinButton()->isChecked());

  // Pinned: closing clears every book's record-window flag and hides.
  other.recordWindowFlag = true;
  // Confirms that loading set the flag; otherwise finding it cleared after the close would say
  // nothing.
  ASSERT_TRUE(book.recordWindowFlag);
  Window()->close();
  EXPECT_TRUE(Window()->isHidden());
  EXPECT_FALSE(book.recordWindowFlag);
  EXPECT_FALSE(other.recordWindowFlag);
  // A pinned window hides by itself. Had the close gone through the host, HideIfTransient would be
  // the call made on a window that is not transient.
  EXPECT_EQ(host.hideRequests, 0);

  // Transient again: closing goes through the frame's HideRecordWindow.
  ShowRecord(editor::ui::CRecordSheet::kNewRecord);
  Click(Sheet().PinButton());
  EXPECT_EQ(SettingsInt(StringId::kTagRecordView, 0), 1);
  Window()->close();
  EXPECT_EQ(host.hideRequests, 1);
  EXPECT_TRUE(Window()->isHidden());
  // The opposite of what loading a new record leaves, where Add is enabled and Update is not. A
  // test that goes on after such a close has to load a record before it uses the buttons.
  EXPECT_FALSE(Sheet().AddButton()->isEnabled());
  EXPECT_TRUE(Sheet().UpdateButton()->isEnabled());
  ASSERT_NE(Window(), nullptr);
}

TEST_F(RecordWindowTest, HelpHidesTheTransientWindowAndShowsTopic107) {
  ShowRecord(editor::ui::CRecordSheet::kNewRecord);
  // Taken after the window is shown, so that the difference of one belongs to the Help click
  // alone.
  const int counts = host.countUpdates;
  Click(Sheet().HelpButton());
  EXPECT_TRUE(Window()->isHidden());
  EXPECT_EQ(host.countUpdates, counts + 1);
  ASSERT_NE(platform::ui::HelpWindow::Current(), nullptr);
  EXPECT_EQ(platform::ui::HelpWindow::Current()->Topic(), 107);
}

TEST_F(RecordWindowTest, APinnedWindowReloadsOnASelectionChangeOnly) {
  const RecordId adams = AddRecord(book, "Adams");
  const RecordId young = AddRecord(book, "Young");
  ShowRecord(adams);
  Click(Sheet().PinButton());
  TypeInto(Edit(Kind::Name, 1), "Ada");
  // The index repaints and asks for its selected row again: the typing stays.
  Sheet().LoadRecord(adams);
  // The same id is asked for while pinned, so the load is skipped. Reloading would replace the
  // typed "Ada" with the stored empty name.
  EXPECT_EQ(Edit(Kind::Name, 1)->text(), QStringLiteral("Ada"));
  // Another row selected: its record is loaded.
  Sheet().LoadRecord(young);
  EXPECT_EQ(Edit(Kind::Name, 3)->text(), QStringLiteral("Young"));
  // Young has no first name, so the empty field shows that the text typed for Adams was dropped
  // and not carried over to the next record.
  EXPECT_EQ(Edit(Kind::Name, 1)->text(), QString());
  EXPECT_EQ(Sheet().CurrentRecordId(), young);

  // A transient window always loads what it is asked for.
  Click(Sheet().PinButton());
  TypeInto(Edit(Kind::Name, 1), "Yves");
  Sheet().LoadRecord(young);
  // Same id as the one on show, but a transient window loads it anyway, and "Yves" is lost.
  EXPECT_EQ(Edit(Kind::Name, 1)->text(), QString());
}

TEST_F(RecordWindowTest, CountryListKeepsTheRecordsCountryWhileTheTableIsMissing) {
  auto buffer = books::NewRecordBuffer();
  books::SetBufferField(buffer.get(), 11, "Freedonia");
  const RecordId id = editor::AddBookRecord(book, buffer.get()).id;
  host.database = &database;  // not loaded
  ShowRecord(id);
  QComboBox* countries = Sheet().FieldPage(Kind::Location)->CountryList();
  // With no table there is no list to find the country in, so the record's own text has to be
  // shown.
  EXPECT_EQ(countries->currentText(), QStringLiteral("Freedonia"));
  Click(Sheet().UpdateButton());
  // Without that text in the list, an Update that touched nothing else would replace the record's
  // country.
  EXPECT_EQ(Stored(Sheet().CurrentRecordId(), 11), "Freedonia");
}

TEST_F(RecordWindowTest, CountryListOffersTheTableAndKeepsACountryItDoesNotKnow) {
  Load(database, SmallTable());
  host.database = &database;
  auto buffer = books::NewRecordBuffer();
  books::SetBufferField(buffer.get(), 11, "Freedonia");
  const RecordId freedonia = editor::AddBookRecord(book, buffer.get()).id;
  // The same buffer is used again with only the country changed, which gives two records that
  // differ in that one field.
  books::SetBufferField(buffer.get(), 11, "Deutschland");
  const RecordId deutschland = editor::AddBookRecord(book, buffer.get()).id;

  ShowRecord(freedonia);
  QComboBox* countries = Sheet().FieldPage(Kind::Location)->CountryList();
  EXPECT_EQ(countries->count(), 3);
  EXPECT_EQ(countries->currentIndex(), 2);

  // Not in the table: shown after the table's countries and stored as it was.
  ShowRecord(deutschland);
  // Three table countries plus the record's own as a fourth entry.
  EXPECT_EQ(countries->count(), 4);
  EXPECT_EQ(countries->currentText(), QStringLiteral("Deutschland"));
  Click(Sheet().UpdateButton());
  // The click on Update also hid the transient window, so ShowRecord below has to show it again as
  // well as load.
  const RecordId kept = Sheet().CurrentRecordId();
  EXPECT_EQ(Stored(kept, 11), "Deutschland");

  // Another record: the list is the table's again; the user may still choose
  // a table country for the unknown one.
  ShowRecord(freedonia);
  EXPECT_EQ(countries->count(), 3);
  ShowRecord(kept);
  Sheet().Tabs()->setCurrentIndex(1);
  countries->setFocus();
  // Home goes to row 0, Afghanistan, and Down to row 1, USA. The fourth entry is left without its
  // text being typed, just as a user would do it.
  QTest::keyClick(countries, Qt::Key_Home);
  QTest::keyClick(countries, Qt::Key_Down);
  EXPECT_EQ(countries->currentText(), QStringLiteral("USA"));
  Click(Sheet().UpdateButton());
  EXPECT_EQ(Stored(Sheet().CurrentRecordId(), 11), "USA");
}

// Fields 23 (Date Time) and 24-27 (Last Call, Last EMail, Last Fax, Last
// Update) all carry the 19-position date-time mask.
TEST_F(RecordWindowTest, DateStampsOfEveryYearShowAndUpdateWithoutChangingTheirDates) {
  // A fixed clock makes the stamp that Update and Add write predictable. Its second, 18, is one
  // later than the newest stored date, so a fresh stamp cannot be mistaken for the old one.
  platform::SetClockForTesting(platform::MakeLocalDateTime(2026, 12, 19, 1, 40, 18));
  struct Year {
    const char* stored;  // as books written before wrote it
    const char* shown;
  };
  // The stored year counts from 1900: 97 is 1997, 100 is 2000 and 126 is 2026. The edit shows its
  // last two digits, because the mask has 19 positions and "12/19/126 - 01:40:17" would need 20.
  const Year years[] = {{"12/31/97 - 23:59:59", "12/31/97 - 23:59:59"},
                        {"01/01/100 - 00:00:01", "01/01/00 - 00:00:01"},
                        {"12/19/126 - 01:40:17", "12/19/26 - 01:40:17"}};
  const int dateFields[] = {23, 24, 25, 26, 27};
  for (const Year& year : years) {
    auto buffer = books::NewRecordBuffer();
    books::SetBufferField(buffer.get(), 3, "Stamped");
    for (int field : dateFields) books::SetBufferField(buffer.get(), field, year.stored);
    // The record is packed and put into the store as raw bytes, without passing through
    // AddBookRecord. The image needs room for the header as well as the packed buffer.
    std::vector<std::uint8_t> image(books::kRecordHeaderSize +
                                    books::RecordBufferLength(buffer.get()));
    books::PackRecord(buffer.get(), image.data());
    const RecordId id = book.store.InsertRawRecord(image.data(), image.size());
    // A raw insert does not touch the index, so the row is added by hand and then selected.
    book.InsertRow({"Stamped", id});
    book.Select(id);

    ShowRecord(id);
    Sheet().Tabs()->setCurrentIndex(5);
    for (int field : dateFields)
      EXPECT_EQ(Edit(Kind::Miscellaneous, field)->text(), QString::fromLatin1(year.shown))
          << year.stored << " field " << field;

    Click(Sheet().UpdateButton());
    const RecordId updated = Sheet().CurrentRecordId();
    // Untouched, they keep their stored bytes.
    for (int field : {23, 24, 25, 26}) EXPECT_EQ(Stored(updated, field), year.stored) << field;
    // Field 27 is the one date that an Update has to change, which is why the loop above leaves it
    // out.
    EXPECT_EQ(Stored(updated, 27), "12/19/26 - 01:40:18");  // the Update's own stamp
  }

  // A new record: typed dates and the Add's stamp come back as they went in.
  ShowRecord(editor::ui::CRecordSheet::kNewRecord);
  Sheet().Tabs()->setCurrentIndex(5);
  // Twelve digits in the order month, day, year, hour, minute, second: 01 01 00 00 00 01 reads as
  // "01/01/00 - 00:00:01" once the mask has added its separators.
  TypeInto(Edit(Kind::Miscellaneous, 24), "010100000001");
  TypeInto(Edit(Kind::Miscellaneous, 25), "123197235959");
  Click(Sheet().AddButton());
  const RecordId added = book.store.Head();
  EXPECT_EQ(Stored(added, 24), "01/01/00 - 00:00:01");
  EXPECT_EQ(Stored(added, 25), "12/31/97 - 23:59:59");
  ShowRecord(added);
  Sheet().Tabs()->setCurrentIndex(5);
  EXPECT_EQ(Edit(Kind::Miscellaneous, 27)->text(), QStringLiteral("12/19/26 - 01:40:18"));
  // The fixed time is set through a free function, not a fixture member, so it would otherwise
  // carry over into later tests of the same run.
  platform::ResetClockForTesting();
}

TEST_F(RecordWindowTest, UpdateKeepsTheStoredBytesOfEveryFieldNobodyEdited) {
  platform::SetClockForTesting(platform::MakeLocalDateTime(2026, 12, 19, 1, 40, 18));
  // As an import, a paste or another program wrote it: numbers, codes and
  // dates not in their masks' form, notes with bare line feeds.
  std::vector<std::string> stored(books::kNotesField + 1);
  stored[0] = "Dr.";
  stored[1] = "Jo";
  stored[3] = "Smith";
  stored[5] = "Acme  ";
  stored[7] = "1 Main St.";
  stored[8] = "Chicago";
  stored[9] = "IL";
  stored[10] = "60601-1234";
  stored[11] = "USA";
  stored[12] = "555-1234";
  stored[13] = "312.555.1234";
  stored[14] = "+1 312 555 9876";
  stored[16] = "(312) 555-0000";
  stored[20] = "jo@example.com";
  // The literal is split because a hex escape takes every hex digit that follows, and the "e"
  // after it is one.
  stored[22] = "Ren\xe9" "e";
  stored[23] = "1/2/97 9:05";
  stored[24] = "12/19/126 - 01:40:17";
  stored[26] = "01/01/00";
  stored[27] = "12/18/26 - 09:00:00";
  stored[28] = "line 1\nline 2\n";
  auto buffer = books::NewRecordBuffer();
  // Fields not set above are stored as empty strings, and these too have to stay empty after the
  // Update.
  for (int field = 0; field <= books::kNotesField; ++field)
    books::SetBufferField(buffer.get(), field, stored[field]);
  std::vector<std::uint8_t> image(books::kRecordHeaderSize + books::RecordBufferLength(buffer.get()));
  books::PackRecord(buffer.get(), image.data());
  const RecordId id = book.store.InsertRawRecord(image.data(), image.size());
  book.InsertRow({"Smith", id});
  book.Select(id);
  Load(database, SmallTable());
  host.database = &database;

  // The user changes the first name only, and looks at every page.
  ShowRecord(id);
  // Bringing a page to the front moves the focus through its edits, and that alone must not count
  // as an edit.
  for (int page = 0; page < Sheet().Tabs()->count(); ++page) Sheet().Tabs()->setCurrentIndex(page);
  Sheet().Tabs()->setCurrentIndex(0);
  CRecordFieldFormat* first = Edit(Kind::Name, 1);
  first->setFocus();
  // End puts the cursor behind "Jo", so that typing "hn" makes "John".
  QTest::keyClick(first, Qt::Key_End);
  QTest::keyClicks(first, "hn");
  Click(Sheet().UpdateButton());
  RecordId updated = Sheet().CurrentRecordId();
  ASSERT_NE(updated, 0);
  EXPECT_EQ(Stored(updated, 1), "John");
  EXPECT_EQ(Stored(updated, 27), "12/19/26 - 01:40:18");  // the Update's own stamp
  for (int field = 0; field <= books::kNotesField; ++field) {
    // Field 1 was typed into and field 27 gets the new stamp; both are checked above. All others
    // must match byte for byte, including the trailing blanks of field 5 and the bare line feeds
    // of the notes.
    if (field == 1 || field == 27) continue;
    EXPECT_EQ(Stored(updated, field), stored[field]) << "field " << field;
  }

  // An edited masked field is stored as its edit shows it; the others stay.
  ShowRecord(updated);
  Sheet().Tabs()->setCurrentIndex(2);
  CRecordFieldFormat* work = Edit(Kind::Voice, 13);
  work->setFocus();
  // The old value "312.555.1234" does not have the mask's form, so it is replaced as a whole and
  // not typed into.
  work->selectAll();
  QTest::keyClicks(work, "3125550100");
  Click(Sheet().UpdateButton());
  updated = Sheet().CurrentRecordId();
  EXPECT_EQ(Stored(updated, 13), "(312) 555-0100");
  // These are masked fields and the notes, now through their second Update, so a value that was
  // merely converted late would show up here.
  for (int field : {10, 12, 14, 16, 23, 24, 26, 28})
    EXPECT_EQ(Stored(updated, field), stored[field]) << "field " << field;
  platform::ResetClockForTesting();
}

// Adds the postal check to the record window: the setting is on and the small table loaded, so
// each Add compares city, state and postal code with the table.
class PostalCheckTest : public RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    CSettings().PutInt(StringId::kSettingsSection, StringId::kCheckPostalFields, 1);
    Load(database, SmallTable());
    host.database = &database;
  }
  // Types an address into the new-record form and presses Add.
  void AddAddress(const QString& city, const QString& state, const QString& postal) {
    // A transient window hides after each Add, so every address starts by showing an empty form
    // again.
    ShowRecord(editor::ui::CRecordSheet::kNewRecord);
    Sheet().Tabs()->setCurrentIndex(1);
    TypeInto(Edit(Kind::Location, 8), city);
    TypeInto(Edit(Kind::Location, 9), state);
    TypeInto(Edit(Kind::Location, 10), postal);
    Click(Sheet().AddButton());
  }
};

TEST_F(PostalCheckTest, AMissingRoleShowsTheFieldsMessageAndTheFormatsPage) {
  book.fields.SetFieldCode(10, books::kCodeText);  // no postal-code field left
  // Has to exist before the Add: the dialog is modal and would keep the click from returning if
  // nothing answered it.
  platform::ui::ModalAnswerer answerer({platform::IDOK});
  AddAddress("Chicago", "IL", "60601");
  // The message does not stop the Add; the record is stored all the same.
  EXPECT_EQ(book.store.RecordCount(), 1u);
  ASSERT_EQ(answerer.SeenWindows().size(), 1u);
  EXPECT_EQ(answerer.SeenWindows()[0].className, QStringLiteral("postal::ui::CFieldsMessageDlg"));
  EXPECT_EQ(host.configPages, std::vector<int>{2});
}

TEST_F(PostalCheckTest, AMismatchOpensTheVerifyDialogAndAMatchShowsNothing) {
  platform::ui::ModalAnswerer answerer;  // Esc: cancel
  AddAddress("Chicago", "IL", "60601");
  // Chicago, IL and 60601 agree with the table, so no dialog comes up.
  EXPECT_TRUE(answerer.SeenWindows().empty());
  AddAddress("Chicago", "IL", "99999");
  ASSERT_EQ(answerer.SeenWindows().size(), 1u);
  EXPECT_EQ(answerer.SeenWindows()[0].className, QStringLiteral("postal::ui::CRecordVerifyDlg"));
  // Cancelling the verify dialog does not cancel the Add: the matching and the mismatched address
  // are both stored.
  EXPECT_EQ(book.store.RecordCount(), 2u);
  EXPECT_TRUE(host.configPages.empty());

  // Switched off, nothing is checked.
  CSettings().PutInt(StringId::kSettingsSection, StringId::kCheckPostalFields, 0);
  AddAddress("Chicago", "IL", "99999");
  // The answerer keeps counting through the whole test, so one still means the verify dialog from
  // before and no new one.
  EXPECT_EQ(answerer.SeenWindows().size(), 1u);
}

class NotesTest : public RecordWindowTest {
 protected:
  // Clicks "..." and, once the editor is up, replaces its text (none: leaves
  // it) and leaves it with Esc or the close box.
  void EditNotes(const QStringList& lines, bool escape) {
    // Set from inside the timer callback. An ASSERT there returns from the callback only, so this
    // flag tells the outer function that the dialog really came up.
    bool ran = false;
    // Queued before the click, because the click does not return while the dialog is open; the
    // dialog's own event loop runs the callback. For the same reason the locals captured by
    // reference are still alive when it runs.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<editor::ui::CRecordNoteDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      ran = true;
      // While the editor is open the window survives HidePopups.
      host.HidePopups();
      EXPECT_TRUE(Window()->isVisible());
      // With everything selected, the first key typed replaces the old text. An empty list skips
      // this and leaves the text untouched.
      if (!lines.isEmpty()) dialog->Editor()->selectAll();
      for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) QTest::keyClick(dialog->Editor(), Qt::Key_Return);
        QTest::keyClicks(dialog->Editor(), lines[i]);
      }
      if (escape) {
        QTest::keyClick(dialog, Qt::Key_Escape);
      } else {
        dialog->close();
      }
    });
    Sheet().Tabs()->setCurrentIndex(4);
    Click(Sheet().NotePage()->MoreButton());
    EXPECT_TRUE(ran);
    // The editor's open state keeps the window from being hidden, so it has to be cleared again
    // however the dialog was left.
    EXPECT_FALSE(Sheet().NotesEditorOpen());
  }
};

TEST_F(NotesTest, CloseBoxKeepsTheTextAndEscLeavesTheNotesAsTheyWere) {
  auto buffer = books::NewRecordBuffer();
  books::SetBufferField(buffer.get(), books::kNotesField, "line 1\r\nline 2");
  const RecordId id = editor::AddBookRecord(book, buffer.get()).id;
  ShowRecord(id);
  // The edit widget uses a single line feed between lines, while the record holds a carriage
  // return and a line feed.
  EXPECT_EQ(Sheet().NotePage()->Editor()->toPlainText(), QStringLiteral("line 1\nline 2"));

  EditNotes({QStringLiteral("typed")}, true);
  // Esc drops the typed text, and Notes() gives the stored form of the line breaks, not the
  // widget's.
  EXPECT_EQ(Sheet().NotePage()->Notes(), "line 1\r\nline 2");

  EditNotes({QStringLiteral("first"), QStringLiteral("second")}, false);
  EXPECT_EQ(Sheet().NotePage()->Notes(), "first\r\nsecond");
  Click(Sheet().UpdateButton());
  EXPECT_EQ(Stored(Sheet().CurrentRecordId(), books::kNotesField), "first\r\nsecond");
}

TEST_F(NotesTest, NotesLeftAsTheyWereKeepTheirStoredLineBreaks) {
  auto buffer = books::NewRecordBuffer();
  books::SetBufferField(buffer.get(), 3, "Smith");
  // Bare line feeds, as another program might write them. The edit shows them just like the usual
  // pairs, so reading the notes back from the widget would turn them into pairs.
  books::SetBufferField(buffer.get(), books::kNotesField, "written\nelsewhere\n");
  const RecordId id = editor::AddBookRecord(book, buffer.get()).id;
  book.InsertRow({"Smith", id});
  book.Select(id);
  ShowRecord(id);
  EditNotes({}, false);
  Sheet().Tabs()->setCurrentIndex(0);
  // A change in another field, so that the Update has something to store while the notes stay as
  // they were.
  TypeInto(Edit(Kind::Name, 1), "Jo");
  Click(Sheet().UpdateButton());
  EXPECT_EQ(Stored(Sheet().CurrentRecordId(), 1), "Jo");
  EXPECT_EQ(Stored(Sheet().CurrentRecordId(), books::kNotesField), "written\nelsewhere\n");
}

TEST_F(RecordWindowTest, LinksAreInsertedStoredAtOnceAndDeletedAsChosen) {
  const RecordId id = AddRecord(book, "Adams");
  ShowRecord(id);
  // Pinned, so that the list stays visible for the mouse clicks that follow the Update.
  Click(Sheet().PinButton());
  Sheet().Tabs()->setCurrentIndex(6);
  QTreeWidget* list = Sheet().LinksPage()->List();
  auto* insert = Sheet().LinksPage()->findChild<QPushButton*>(QStringLiteral("linkInsert"));
  auto* remove = Sheet().LinksPage()->findChild<QPushButton*>(QStringLiteral("linkDelete"));
  for (const char* path : {"/files/A", "/files/B", "/files/C"}) {
    AnswerFileDialog(QString::fromLatin1(path));
    Click(insert);
  }
  const RecordId stored = Sheet().CurrentRecordId();
  // Three insertions and still one record: each replaces the record with its longer list of links
  // instead of adding another.
  EXPECT_EQ(book.store.RecordCount(), 1u);
  EXPECT_EQ(StoredLinks(stored), (std::vector<std::string>{"/files/A", "/files/B", "/files/C"}));
  // The list shows the newest link first. With three links, row 0 is the last stored and row 2 the
  // first, so a row has to be converted before it can name a stored link.
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"/files/C", "/files/B", "/files/A"}));
  EXPECT_EQ(book.RowTexts(), std::vector<std::string>{"Adams"});

  // An Update keeps the stored order, so the rows still name their links.
  Click(Sheet().UpdateButton());
  const RecordId updated = Sheet().CurrentRecordId();
  EXPECT_EQ(StoredLinks(updated), (std::vector<std::string>{"/files/A", "/files/B", "/files/C"}));

  // Removing A (the bottom row) and then B leaves exactly C.
  for (int row : {2, 1}) {
    // Once A is gone from row 2, the rows are C and B, which is why B is then taken from row 1.
    QTreeWidgetItem* item = list->topLevelItem(row);
    const QRect rect = list->visualItemRect(item);
    // Item views receive their mouse events in the viewport, and visualItemRect() gives its
    // coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_TRUE(item->isSelected());
    Click(remove);
  }
  EXPECT_EQ(StoredLinks(updated), std::vector<std::string>{"/files/C"});
  EXPECT_EQ(ListTexts(), std::vector<std::string>{"/files/C"});
  // Removing a link leaves the record under its id, which is what lets the checks above go on
  // using `updated`.
  EXPECT_EQ(Sheet().CurrentRecordId(), updated);
}

TEST_F(RecordWindowTest, AfterAnUpdateTheMenusDeleteRemovesTheLinkOfItsRow) {
  // A record written elsewhere with an empty link slot between A and B: the
  // list leaves it out and an Update stores the links without it.
  const RecordId id = AddRecord(book, "Adams", {"/files/A", "", "/files/B", "/files/C"});
  ShowRecord(id);
  Sheet().Tabs()->setCurrentIndex(6);
  QTreeWidget* list = Sheet().LinksPage()->List();
  // The three rows stand for stored slots 3, 2 and 0; slot 1 is the empty one.
  ASSERT_EQ(ListTexts(), (std::vector<std::string>{"/files/C", "/files/B", "/files/A"}));
  Click(Sheet().UpdateButton());
  const RecordId updated = Sheet().CurrentRecordId();
  // Without the empty slot, the links move up to slots 0, 1 and 2. Row 1, B, was slot 2 and is now
  // slot 1, so a slot number remembered from before the Update would delete C.
  ASSERT_EQ(StoredLinks(updated), (std::vector<std::string>{"/files/A", "/files/B", "/files/C"}));

  // The Update hid the transient window. It is shown again without a load, so the list is tested
  // as the Update left it.
  Window()->show();
  const QRect row = list->visualItemRect(list->topLevelItem(1));
  ASSERT_EQ(list->topLevelItem(1)->text(0), QStringLiteral("/files/B"));
  const test_qt::MenuChoice choice =
      test_qt::RightClickAndChoose(list->viewport(), row.center(), QStringLiteral("Delete"));
  ASSERT_TRUE(choice.chosen);
  EXPECT_EQ(StoredLinks(updated), (std::vector<std::string>{"/files/A", "/files/C"}));
  EXPECT_EQ(ListTexts(), (std::vector<std::string>{"/files/C", "/files/A"}));
}

TEST_F(RecordWindowTest, LinkInsertionIsRefusedWithAMessageWhenItCannotBeStored) {
  const RecordId id = AddRecord(book, "Adams");
  ShowRecord(id);
  Sheet().Tabs()->setCurrentIndex(6);
  auto* insert = Sheet().LinksPage()->findChild<QPushButton*>(QStringLiteral("linkInsert"));

  // A slash and 365 letters make 366 characters, more than the 364 that the message names.
  AnswerFileDialog(QString(365, QLatin1Char('p')).prepend(QLatin1Char('/')));
  Click(insert);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_NE(boxes.Last()->text.find("364"), std::string::npos);
  EXPECT_TRUE(StoredLinks(id).empty());
  // A refused link must leave the record alone, so the sheet still has the id from before.
  EXPECT_EQ(Sheet().CurrentRecordId(), id);

  // The record shown is gone: nothing is stored.
  editor::DeleteBookRecord(book, id);
  AnswerFileDialog(QStringLiteral("/files/A"));
  Click(insert);
  // The boxes are not cleared in between, so the counts add up: one for the long path and now one
  // for the missing record.
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Last()->text, "Error obtaining current record");
  EXPECT_EQ(book.store.RecordCount(), 0u);

  // Cancelled: nothing at all.
  AnswerFileDialog(QString());
  Click(insert);
  // Still two: cancelling is not an error and shows no message, even though the record is gone.
  EXPECT_EQ(boxes.Count(), 2u);
}

// Links are code-page text: a file name beyond ASCII is stored as such, one
// the code page cannot hold is refused before anything is stored or shown.
TEST_F(RecordWindowTest, LinksNamedBeyondAsciiAreStoredOrRefusedWithAMessage) {
  const RecordId id = AddRecord(book, "Adams");
  ShowRecord(id);
  Sheet().Tabs()->setCurrentIndex(6);
  auto* insert = Sheet().LinksPage()->findChild<QPushButton*>(QStringLiteral("linkInsert"));
  AnswerFileDialog(QStringLiteral("/files/日本.txt"));
  Click(insert);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_NE(boxes.Last()->text.find("cannot be stored"), std::string::npos);
  EXPECT_TRUE(StoredLinks(id).empty());
  // The refusal comes before the file is shown, unlike the case of a missing record, where the
  // file is shown and the link then refused.
  EXPECT_TRUE(book.shownLinks.empty());

  AnswerFileDialog(QStringLiteral("/files/größe.txt"));
  Click(insert);
  // In the code page each of the two letters beyond ASCII is one byte, F6 and DF. The literal is
  // split so that the "e" is not read as part of the hex escape.
  const std::vector<std::string> stored{"/files/gr\xF6\xDF" "e.txt"};
  EXPECT_EQ(StoredLinks(Sheet().CurrentRecordId()), stored);
  EXPECT_EQ(ListTexts(), stored);
  EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(RecordWindowTest, EditAndInsertShowTheFileInTheBooksLinkedFilesWindow) {
  // The links are stored with letter.txt first, so the list shows them the other way round.
  const RecordId id = AddRecord(book, "Adams", {"/files/letter.txt", "/files/missing.txt"});
  ShowRecord(id);
  Sheet().Tabs()->setCurrentIndex(6);
  QTreeWidget* list = Sheet().LinksPage()->List();
  auto* edit = Sheet().LinksPage()->findChild<QPushButton*>(QStringLiteral("linkEdit"));
  auto* insert = Sheet().LinksPage()->findChild<QPushButton*>(QStringLiteral("linkInsert"));
  Click(edit);              // no row chosen: nothing
  for (int row : {0, 1}) {  // missing.txt at the top, then letter.txt
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    // The click makes the row the chosen one; Edit acts on that row and does nothing without it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    Click(edit);
  }
  EXPECT_EQ(book.shownLinks, (std::vector<std::string>{"/files/missing.txt", "/files/letter.txt"}));

  // Insert shows the chosen file too, even where the link cannot be stored.
  book.shownLinks.clear();
  AnswerFileDialog(QStringLiteral("/files/new.png"));
  Click(insert);
  EXPECT_EQ(book.shownLinks, std::vector<std::string>{"/files/new.png"});
  // Deleted directly in the store, so the sheet still holds the id of a record that no longer
  // exists and the next insertion has nowhere to go.
  book.store.DeleteRecord(Sheet().CurrentRecordId());
  AnswerFileDialog(QStringLiteral("/files/other.png"));
  Click(insert);
  // The second file appears although its link was refused, so showing the file does not depend on
  // storing it.
  EXPECT_EQ(book.shownLinks, (std::vector<std::string>{"/files/new.png", "/files/other.png"}));
  EXPECT_EQ(boxes.Count(), 1u);  // "Error obtaining current record"
}

}  // namespace
}  // namespace editor_test
