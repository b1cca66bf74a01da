/*
 * Drives the import and export sheet through its own widgets and checks what reaches the disk, the
 * settings, the record store and the user. The fixture plays the surrounding program: file dialogs
 * are answered from a queue, message boxes are recorded, and the sheet gets callbacks that write
 * into fixture members. Opening a sheet asks for a field order file at once, so a test queues its
 * dialog answers before it calls OpenSheet. The tests then type, click or call page handlers, and
 * compare the outcome with those members and with files in a temporary folder.
 */
#include "config/ui/FileSheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <deque>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

#include "books/BookWorkers.h"
#include "common/Settings.h"
#include "config/FieldOrderFile.h"
#include "config/ui/FileConfigPage.h"
#include "config/ui/FileExportPage.h"
#include "config/ui/FileImportPage.h"
#include "platform/CommandBus.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/QtCommandBus.h"
#include "resources/StringTable.h"
#include "tests/config/TempDir.h"
#include "tests/support/QtTyping.h"

namespace config::ui {
namespace {

using config_test::ReadAll;
using config_test::TempDir;
using config_test::WriteAll;

// Collects the rows an import reports. The text arrives as a view, so it is copied into a string
// that stays valid for the checks made after the import.
class Rows : public ImportRowSink {
 public:
  void InsertRow(std::string_view text, books::RecordId id, bool selected) override {
    rows.push_back({std::string(text), id, selected});
  }
  struct Row {
    std::string text;
    books::RecordId id;
    bool selected;
  };
  std::vector<Row> rows;
};

class FileSheetTest : public testing::Test {
 protected:
  // The store takes the address of fields, which is why fields is declared before it. The current
  // directory has to be read before it is changed, because the destructor goes back to it.
  FileSheetTest() : store(&fields) {
    fields.SetDefaults();
    platform::SetProgramDirectoryForTesting(dir.path().string());
    previousDirectory = platform::CurrentDirectory();
    platform::ChangeCurrentDirectory(dir.path().string());
    platform::SetMessageBoxService(&boxes);
  }
  // Undoes the process-wide hooks while the members still exist: the dialog responder captures
  // this fixture and the message box service points at boxes. Leaving the temporary folder here
  // also means it is no longer the current directory when dir is destroyed.
  ~FileSheetTest() override {
    platform::ui::SetFileDialogResponderForTesting(nullptr);
    platform::SetMessageBoxService(nullptr);
    platform::ChangeCurrentDirectory(previousDirectory);
    platform::SetProgramPathForTesting({});
  }

  // Answers the file dialogs in turn with these paths ("" = Cancel).
  void AnswerDialogs(std::deque<QString> answers) {
    answers_ = std::move(answers);
    // The request is recorded before it is answered, so a test can inspect a dialog that was
    // cancelled too. Once the queue is empty, further dialogs are cancelled. A second call
    // replaces the answers left over, while requests keeps growing across calls.
    platform::ui::SetFileDialogResponderForTesting(
        [this](const platform::ui::FileDialogRequest& r) {
          requests.push_back(r);
          QString answer = answers_.empty() ? QString() : answers_.front();
          if (!answers_.empty()) answers_.pop_front();
          return answer;
        });
  }

  // onWorker: the import runs on a worker, as the program runs it.
  std::unique_ptr<CFileSheet> OpenSheet(bool onWorker = false) {
    FileSheetBook book;
    if (onWorker) {
      // Without onWorker this callback stays unset, and the tests read the results straight after
      // the click or the OnOK call.
      book.startWorker = [this](std::function<void(std::stop_token)> work) {
        workers.Start(std::move(work));
      };
    }
    book.store = &store;
    book.fields = &fields;
    book.rows = &rows;
    // Keeps the sequence of calls and not just the last state, so a test can tell off-then-on from
    // no call at all.
    book.setIndexRedraw = [this](bool on) { redraw.push_back(on); };
    book.markModified = [this] { ++modified; };
    auto sheet = std::make_unique<CFileSheet>(book);
    sheet->show();
    // Lets events queued by show() run first, so that the tests can look at the dialog requests
    // and widgets as soon as this returns.
    QApplication::processEvents();
    return sheet;
  }

  std::string Setting(unsigned key) {
    return CSettings().GetText(StringId::kSettingsSection, key, {}, 364);
  }

  // Rows count from 0, while a saved field order holds numbers one higher: row 3 is written as 4.
  // Row 29 is the Discard entry.
  static void SelectField(CFileConfigPage* page, int row) { page->FieldList()->setCurrentRow(row); }

  // Declared first and so destroyed last, after the members that may use files in the folder.
  TempDir dir;
  std::string previousDirectory;
  platform::RecordingMessageBoxService boxes;
  books::BookFields fields;
  books::RecordStore store;
  Rows rows;
  std::vector<bool> redraw;
  int modified = 0;
  std::vector<platform::ui::FileDialogRequest> requests;
  platform::ui::QtCommandBus bus;
  // Takes a reference to bus, so it must follow bus in the declarations and is destroyed before
  // it.
  platform::ScopedCommandBus scopedBus{bus};
  // Declared after fields, store and rows, so it is destroyed before the objects that the import
  // work uses.
  books::BookWorkers workers;

 private:
  std::deque<QString> answers_;
};

TEST_F(FileSheetTest, OpensWithFieldOrderDialogAndCancelLeavesEmptyOrder) {
  AnswerDialogs({""});
  auto sheet = OpenSheet();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].nameFilters, QStringList({"Format (*.Format)", "All (*.*)"}));
  // The fixture made the temporary folder the current directory, and the dialog starts there.
  EXPECT_EQ(requests[0].directory, QString::fromStdString(dir.path().string()));
  EXPECT_EQ(sheet->windowTitle(), "Import / Export");
  CFileConfigPage* page = sheet->ConfigPage();
  EXPECT_EQ(page->EntryCount(), 0);
  // The current field is not in the order yet, so it can be added. With no entry to change,
  // Delete, the entry list and the delimiter buttons stay disabled.
  EXPECT_TRUE(page->AddButton()->isEnabled());
  EXPECT_FALSE(page->DeleteButton()->isEnabled());
  EXPECT_FALSE(page->EntryList()->isEnabled());
  EXPECT_FALSE(page->DelimiterButton(kComma)->isEnabled());
  // Fields 0-28 of the book, then Discard.
  ASSERT_EQ(page->FieldList()->count(), 30);
  EXPECT_EQ(page->FieldList()->item(3)->text(), "Last");
  EXPECT_EQ(page->FieldList()->item(28)->text(), "Notes");
  EXPECT_EQ(page->FieldList()->item(29)->text(), "Discard");
}

TEST_F(FileSheetTest, BuildSaveAndReopenFieldOrder) {
  AnswerDialogs({""});
  auto sheet = OpenSheet();
  CFileConfigPage* page = sheet->ConfigPage();
  SelectField(page, 3);  // Last
  page->OnAdd();
  SelectField(page, 1);  // First
  page->OnAdd();
  // A new entry starts with the comma. The click below changes the entry just added, which is
  // First, and leaves Last with its comma.
  EXPECT_TRUE(page->DelimiterButton(kComma)->isChecked());
  page->DelimiterButton(kCrLf)->click();
  EXPECT_TRUE(page->DelimiterButton(kCrLf)->isChecked());
  EXPECT_FALSE(page->DelimiterButton(kComma)->isChecked());

  // An empty name is refused with a box and no file dialog opens, so the save further down starts
  // from a clean slate with one box recorded.
  page->FileNameEdit()->clear();
  page->OnSave();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "No file name found...");
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);

  const std::string base = dir.File("names");
  page->FileNameEdit()->setText(QString::fromStdString(base));
  page->OnSave();
  // An entry is two 32-bit little-endian numbers, field then delimiter: Last is row 3 and stored
  // as 4, First is row 1 and stored as 2. The length 16 is passed because the literal holds zero
  // bytes and would otherwise end at the first one.
  std::string expected("\x04\0\0\0\x60\0\0\0\x02\0\0\0\x5e\0\0\0", 16);
  // The file has a fixed size whatever the number of entries: 50 entries of 8 bytes make 400, and
  // unused ones are zero.
  expected.resize(400, '\0');
  // The name was typed without an extension, and saving added ".Format".
  EXPECT_EQ(ReadAll(base + ".Format"), expected);

  // Reopened in a new sheet through Browse.
  AnswerDialogs({QString::fromStdString(base + ".Format")});
  // The first sheet is still open. From here page points into the second one, whose order can only
  // have come from the file.
  auto again = OpenSheet();
  page = again->ConfigPage();
  ASSERT_EQ(page->EntryList()->count(), 2);
  EXPECT_EQ(page->EntryList()->item(0)->text(), "Last");
  EXPECT_EQ(page->EntryList()->item(1)->text(), "First");
  EXPECT_EQ(Setting(StringId::kLastExternalConfigurationFile), base + ".Format");
  // First is the second entry of the order, so choosing it among the fields moves the entry list
  // to row 1 and shows that entry's delimiter. A field already in the order can be deleted but not
  // added again.
  SelectField(page, 1);
  EXPECT_EQ(page->EntryList()->currentRow(), 1);
  EXPECT_TRUE(page->DelimiterButton(kCrLf)->isChecked());
  EXPECT_TRUE(page->DeleteButton()->isEnabled());
  EXPECT_FALSE(page->AddButton()->isEnabled());
  SelectField(page, 5);  // Company: not in the order
  EXPECT_FALSE(page->DeleteButton()->isEnabled());
  EXPECT_TRUE(page->AddButton()->isEnabled());
  EXPECT_FALSE(page->EntryList()->isEnabled());
  EXPECT_FALSE(page->DelimiterButton(kCrLf)->isChecked());
}

TEST_F(FileSheetTest, DiscardEntriesDeleteAndBadEntries) {
  FieldOrder order{};
  // The numbers 30 and 31 both lie beyond the 29 book fields, and both are shown as Discard.
  order[0] = {30, kTab};
  order[1] = {4, kComma};
  order[2] = {31, kCrLf};
  order[3] = {2, 77};  // unknown delimiter: ends the order
  order[4] = {6, kComma};
  ASSERT_TRUE(WriteFieldOrderFile(dir.File("d.Format"), order));
  AnswerDialogs({QString::fromStdString(dir.File("d.Format"))});
  auto sheet = OpenSheet();
  CFileConfigPage* page = sheet->ConfigPage();
  // The entry after the bad one is valid in itself but is not reached, which leaves three of the
  // five.
  ASSERT_EQ(page->EntryList()->count(), 3);
  EXPECT_EQ(page->EntryList()->item(0)->text(), "Discard");
  EXPECT_EQ(page->EntryList()->item(2)->text(), "Discard");

  page->EntryList()->setCurrentRow(1);
  EXPECT_TRUE(page->DelimiterButton(kComma)->isChecked());
  // Entries behind the deleted one move up, so {31, kCrLf} goes from place 2 to place 1. The
  // selection moves to the entry before the gap, row 0.
  page->OnDelete();  // the middle one
  EXPECT_EQ(page->EntryCount(), 2);
  EXPECT_EQ(page->Order()[1], (FieldOrderEntry{31, kCrLf}));
  EXPECT_EQ(page->EntryList()->item(1)->text(), "Discard");
  EXPECT_EQ(page->EntryList()->currentRow(), 0);

  // Removes row 0, which the previous delete left selected, and leaves a single entry for the last
  // step.
  page->OnDelete();
  page->EntryList()->setCurrentRow(0);
  page->OnDelete();  // the only one
  EXPECT_EQ(page->EntryCount(), 0);
  EXPECT_FALSE(page->EntryList()->isEnabled());
  EXPECT_FALSE(page->DeleteButton()->isEnabled());
}

TEST_F(FileSheetTest, AddWithoutSelectionOrFullOrderIsRefused) {
  AnswerDialogs({""});
  auto sheet = OpenSheet();
  CFileConfigPage* page = sheet->ConfigPage();
  // In Qt, clearSelection leaves the current row as it was, so the refusal has to rest on nothing
  // being selected. The box has the same text as the one for a full order.
  page->FieldList()->clearSelection();
  page->OnAdd();
  EXPECT_EQ(boxes.Last()->text, "Exceeded maximum field order capabilities.");
  // Discard may be added again and again, unlike a book field, which makes it the way to fill all
  // 50 places.
  for (int i = 0; i < kFieldOrderEntries; ++i) {
    SelectField(page, 29);  // Discard
    page->OnAdd();
  }
  EXPECT_EQ(page->EntryCount(), 50);
  // Drops the box from the first refusal, so the count of 1 below belongs to the 51st entry alone.
  boxes.Clear();
  SelectField(page, 29);
  page->OnAdd();
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(page->EntryCount(), 50);
}

TEST_F(FileSheetTest, OkButtonFollowsThePageAndImportKeepsSheetOpen) {
  FieldOrder order{};
  order[0] = {4, kComma};
  order[1] = {2, kCrLf};
  ASSERT_TRUE(WriteFieldOrderFile(dir.File("o.Format"), order));
  // The first line is quoted and in capitals, the second plain, so the export at the end shows the
  // cleaned form of both.
  WriteAll(dir.File("in.txt"), "\"SMITH\",\"JOHN\"\r\nDoe,Jane\r\n");
  AnswerDialogs({QString::fromStdString(dir.File("o.Format"))});
  auto sheet = OpenSheet(true);
  // The field order page has nothing for this button to run. The other two pages enable it and
  // give it their own text.
  EXPECT_FALSE(sheet->OkButton()->isEnabled());
  sheet->Tabs()->setCurrentIndex(1);
  EXPECT_TRUE(sheet->OkButton()->isEnabled());
  EXPECT_EQ(sheet->OkButton()->text(), "Import");
  sheet->Tabs()->setCurrentIndex(2);
  EXPECT_EQ(sheet->OkButton()->text(), "Export");
  sheet->Tabs()->setCurrentIndex(0);
  EXPECT_FALSE(sheet->OkButton()->isEnabled());

  sheet->Tabs()->setCurrentIndex(1);
  sheet->ImportPage()->FileNameEdit()->setText(QString::fromStdString(dir.File("in.txt")));
  // Putting a name into the field is enough to store it; the import has not started yet.
  EXPECT_EQ(Setting(StringId::kLastExternalFileImported), dir.File("in.txt"));
  sheet->OkButton()->click();  // returns once the worker has imported the file
  EXPECT_TRUE(sheet->isVisible());
  // The sheet must be usable again after the worker is done, since the export below runs from the
  // same sheet.
  EXPECT_TRUE(sheet->isEnabled());
  EXPECT_EQ(store.RecordCount(), 2u);
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0].text, "Smith");
  EXPECT_TRUE(rows.rows[1].selected);
  // The book is marked once for the import, not once per record: two records give 1.
  EXPECT_EQ(modified, 1);
  // Redrawing is switched off before the rows go in and on again after them. A missing second call
  // would leave the index frozen.
  EXPECT_EQ(redraw, std::vector<bool>({false, true}));

  // Export of the same book, newest first.
  sheet->Tabs()->setCurrentIndex(2);
  sheet->ExportPage()->FileNameEdit()->setText(QString::fromStdString(dir.File("out.txt")));
  sheet->OkButton()->click();
  // Doe was imported last and comes first. Smith appears without quotes and with one capital,
  // because the export writes the stored text.
  EXPECT_EQ(ReadAll(dir.File("out.txt")), "Doe,Jane\r\nSmith,John\r\n");
  EXPECT_EQ(boxes.Count(), 0u);
  // Still the 1 from the import: an export does not mark the book as modified.
  EXPECT_EQ(modified, 1);
}

// A file written as UTF-8 by another program imports as the book's
// Windows-1252 text, its accented names whole.
TEST_F(FileSheetTest, ImportOfAUtf8FileKeepsAccentedNamesWhole) {
  FieldOrder order{};
  order[0] = {4, kComma};
  order[1] = {2, kCrLf};
  ASSERT_TRUE(WriteFieldOrderFile(dir.File("o.Format"), order));
  // The two bytes C3 BC become the single byte FC, and C3 89 becomes C9. A hex escape runs on
  // while hex digits follow, so the letters after these escapes matter: l and M are not hex
  // digits.
  WriteAll(dir.File("in.txt"), "M\xC3\xBCller,Hans\r\n\xC3\x89MILE,zo\xC3\xAB\r\n");
  AnswerDialogs({QString::fromStdString(dir.File("o.Format"))});
  auto sheet = OpenSheet();
  sheet->Tabs()->setCurrentIndex(1);
  QLineEdit* name = sheet->ImportPage()->FileNameEdit();
  name->setFocus();
  // Sends key presses, so the name takes the same path as one typed by a user, unlike setText in
  // the other tests.
  QTest::keyClicks(name, QString::fromStdString(dir.File("in.txt")));
  QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
  ASSERT_EQ(store.RecordCount(), 2u);
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0].text, "M\xFCller");
  // The store counts fields from 0, so First is 1 here although the field order names it as 2.
  EXPECT_EQ(store.FieldText(rows.rows[0].id, 1), "Hans");
  // Lowering the capitals after the first letter leaves the accented capital at the start of the
  // word alone.
  EXPECT_EQ(rows.rows[1].text, "\xC9mile");
  EXPECT_EQ(store.FieldText(rows.rows[1].id, 1), "Zo\xEB");
  EXPECT_EQ(boxes.Count(), 0u);
}

// A typed name the code page cannot hold is refused when Save, Import or
// Export would use it: the field keeps it, and nothing is stored or written.
TEST_F(FileSheetTest, TypedNamesTheCodePageCannotHoldAreRefused) {
  // Both input files exist, so a refused import is refused for its name and not because the file
  // is missing.
  WriteAll(dir.File("größe.txt"), "Doe,Jane\r\n");
  WriteAll(dir.File("日本.txt"), "Roe,Jim\r\n");
  FieldOrder order{};
  order[0] = {4, kComma};
  order[1] = {2, kCrLf};
  ASSERT_TRUE(WriteFieldOrderFile(dir.File("o.Format"), order));
  AnswerDialogs({QString::fromStdString(dir.File("o.Format"))});
  auto sheet = OpenSheet();
  // The button is found by its text among the children of the page, and the assertion stops the
  // test before a null pointer could be clicked.
  QPushButton* save = nullptr;
  for (QPushButton* b : sheet->ConfigPage()->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Save")) save = b;
  ASSERT_NE(save, nullptr);
  struct Case {
    int tab;           // 0 field order, 1 import, 2 export
    const char* name;  // typed, in the test's folder
    const char* written;  // the file Save or Export writes, or nothing
    bool storable;
  };
  // The refused names run first, so the checks for an unchanged store and a setting without a
  // garbled name are made before any valid name has been used.
  const Case cases[] = {
      {0, "日本", "日本.Format", false},
      {1, "日本.txt", nullptr, false},
      {2, "日本-out.txt", "日本-out.txt", false},
      {0, "größe", "größe.Format", true},
      {1, "größe.txt", nullptr, true},
      {2, "größe-out.txt", "größe-out.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sheet->Tabs()->setCurrentIndex(c.tab);
    QLineEdit* edit = c.tab == 0   ? sheet->ConfigPage()->FileNameEdit()
                      : c.tab == 1 ? sheet->ImportPage()->FileNameEdit()
                                   : sheet->ExportPage()->FileNameEdit();
    edit->setFocus();
    edit->clear();
    const QString typed = QString::fromStdString(dir.File(c.name));
    test_qt::TypeText(edit, typed);
    // Taken after the typing and right before the click, so the differences checked below come
    // from the click alone.
    const std::size_t boxesBefore = boxes.Count();
    const std::size_t recordsBefore = store.RecordCount();
    QTest::mouseClick(c.tab == 0 ? save : sheet->OkButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), typed);
    if (c.written) {
      // Works both ways: a refused name must leave no file behind, and an accepted one must have
      // produced it.
      EXPECT_EQ(std::filesystem::exists(dir.File(c.written)), c.storable);
    }
    if (c.storable) {
      EXPECT_EQ(boxes.Count(), boxesBefore);
      if (c.tab == 1) {
        EXPECT_EQ(store.RecordCount(), recordsBefore + 1);
      }
    } else {
      ASSERT_EQ(boxes.Count(), boxesBefore + 1);
      EXPECT_NE(boxes.Last()->text.find("cannot be stored"), std::string::npos);
      EXPECT_EQ(store.RecordCount(), recordsBefore);
      // The setting keeps no garbled name.
      EXPECT_EQ(Setting(StringId::kLastExternalFileImported).find('?'), std::string::npos);
    }
  }
  // The setting holds the name in its stored form, not in the bytes of the file system, so the
  // expected value goes through the same conversion.
  EXPECT_EQ(Setting(StringId::kLastExternalFileImported),
            *platform::StoredTextOfFileName(dir.File("größe.txt")));
  // Holds one record, since the import of the other text file was refused.
  EXPECT_EQ(ReadAll(dir.File("größe-out.txt")), "Doe,Jane\r\n");
}

TEST_F(FileSheetTest, FailuresAreReported) {
  FieldOrder order{};
  order[0] = {4, kCrLf};
  ASSERT_TRUE(WriteFieldOrderFile(dir.File("o.Format"), order));
  AnswerDialogs({QString::fromStdString(dir.File("o.Format"))});
  auto sheet = OpenSheet();
  sheet->Tabs()->setCurrentIndex(1);
  // The name is accepted by the field; the missing file is noticed when the import opens it.
  sheet->ImportPage()->FileNameEdit()->setText(QString::fromStdString(dir.File("none.txt")));
  sheet->OnOK();
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "Error oepning file " + dir.File("none.txt"));
  EXPECT_EQ(modified, 0);

  sheet->Tabs()->setCurrentIndex(2);
  // Folders and files cannot be created under /proc even by root, so the failure does not depend
  // on the user who runs the tests.
  sheet->ExportPage()->FileNameEdit()->setText("/proc/no-such-folder/out.txt");
  sheet->OnOK();
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Last()->text, "Error oepning file /proc/no-such-folder/out.txt");
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);

  sheet->Tabs()->setCurrentIndex(0);
  sheet->ConfigPage()->FileNameEdit()->setText("/proc/no-such-folder/o");
  sheet->ConfigPage()->OnSave();
  ASSERT_EQ(boxes.Count(), 3u);
  // The box names the file with its added extension, the one that saving tried to write.
  EXPECT_EQ(boxes.Last()->text, "Error writing file /proc/no-such-folder/o.Format");
}

TEST_F(FileSheetTest, PagesRememberFilesPreviewAndMoveCurrentDirectory) {
  std::filesystem::create_directory(dir.path() / "texts");
  const std::string big = (dir.path() / "texts" / "big.txt").string();
  std::string bytes;
  // Numbered lines make a shift in the preview visible. The loop stops at or past 20000 bytes and
  // the resize cuts the text to exactly that, well beyond what the preview shows.
  for (int i = 0; bytes.size() < 20000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  bytes.resize(20000);
  WriteAll(big, bytes);
  // The empty answer goes to the dialog that opens with the sheet, the second to Browse on the
  // import page.
  AnswerDialogs({"", QString::fromStdString(big)});
  auto sheet = OpenSheet();
  sheet->Tabs()->setCurrentIndex(1);
  sheet->ImportPage()->OnBrowse();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].nameFilters, QStringList({"Text (*.txt)", "All (*.*)"}));
  EXPECT_FALSE(requests[1].save);
  EXPECT_EQ(platform::CurrentDirectory(), (dir.path() / "texts").string());
  EXPECT_EQ(Setting(StringId::kLastExternalFileImported), big);
  QString shown = bytes.substr(0, 10240).c_str();
  shown.replace("\r\n", "\n");
  EXPECT_EQ(sheet->ImportPage()->Preview()->toPlainText(), shown);

  // The export page's dialog takes a new name; the next sheet remembers both.
  const std::string out = (dir.path() / "out.txt").string();
  AnswerDialogs({QString::fromStdString(out)});
  sheet->ExportPage()->OnBrowse();
  EXPECT_TRUE(requests.back().save);
  EXPECT_EQ(Setting(StringId::kLastExternalFileExported), out);
  // The current directory follows the last file chosen, here back from texts to its parent.
  EXPECT_EQ(platform::CurrentDirectory(), dir.path().string());
  // With the first sheet gone, the names in the next one must come from the stored settings.
  sheet.reset();

  AnswerDialogs({""});
  auto again = OpenSheet();
  EXPECT_EQ(again->ImportPage()->FileName(), big);
  EXPECT_EQ(again->ImportPage()->FileNameEdit()->text(), QString::fromStdString(big));
  EXPECT_EQ(again->ImportPage()->Preview()->toPlainText(), shown);
  EXPECT_EQ(again->ExportPage()->FileName(), out);
  EXPECT_TRUE(again->ExportPage()->Preview()->toPlainText().isEmpty());  // no file yet
}

}  // namespace
}  // namespace config::ui
