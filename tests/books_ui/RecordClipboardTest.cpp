// The record clipboard between two open books on the offscreen platform:
// copy and cut put the "Cardroll" block and the first record's text on the
// desktop's clipboard; paste adds the records to the other book with their
// rows in sorted places and empties the clipboard; foreign bytes are refused.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QTemporaryDir>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "books/BookFile.h"
#include "books/ClipboardRecordBlock.h"
#include "books/ui/BookCommands.h"
#include "books/ui/BookFrameOperations.h"
#include "books/ui/BookViewHooks.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexList.h"
#include "books/ui/IndexModel.h"
#include "books/ui/RecordClipboard.h"
#include "platform/CommandBus.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/WidgetText.h"
#include "resources/StringTable.h"
#include "tests/books_ui/BookWindowsTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestBooks.h"

namespace {

using books::RecordId;
using namespace books::ui;
using Status = std::pair<unsigned, std::uint32_t>;

// A "Q73" book with the default fields: one record per last name (field 3,
// index column 1), with a first name and a Last Update stamp.
void WriteBook(const QString& path, const std::vector<std::string>& lastNames) {
  std::vector<test_books::TestRecord> records;
  // Records are written in the order given, which need not be sorted. The tests use this to tell
  // the file's order from the index's.
  for (const std::string& last : lastNames)
    records.push_back({{1, "First " + last}, {3, last}, {27, "12/31/99 - 23:59:59"}});
  // A fatal assertion can only be used in a function returning void, so success is not passed on.
  // Callers notice a failure when the book does not open.
  ASSERT_TRUE(test_books::WriteBook(path.toStdString(), records));
}

// The constructor copies the bytes, so the result stays valid after the vector is gone.
QByteArray BytesOf(const std::vector<std::uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

// The desktop's clipboard is shared by the whole process, so it is cleared before and after each
// test to keep one test's records out of the next.
class RecordClipboardTest : public BookWindowsTest {
 protected:
  void SetUp() override {
    BookViewHooks hooks;
    // Each view gets a record clipboard of its own, bound to that view. The hooks are handed over
    // before a book is opened, so they are in place when its view is made.
    hooks.makeClipboard = [](CCorvellaView* view) {
      return std::make_unique<CRecordClipboard>(view);
    };
    ShowMainFrame(std::move(hooks));
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override {
    CloseMainFrame();
    QGuiApplication::clipboard()->clear();
  }

  CCorvellaDoc* Open(const std::string& name, const std::vector<std::string>& lastNames) {
    const QString path = dir.filePath(QString::fromStdString(name));
    WriteBook(path, lastNames);
    return OpenBook(path);
  }
  // The shared lock keeps the store from being changed by a worker while the block is built from
  // it. The block follows the order of the ids.
  static QByteArray ExpectedBlock(CCorvellaView* view, const std::vector<RecordId>& ids) {
    books::RecordStore& store = view->BookFile()->Store();
    std::shared_lock lock(store.Mutex());
    return BytesOf(books::BuildClipboardBlock(store, ids));
  }
  // Pastes into the view's book and waits for the paste to end.
  bool PasteInto(CCorvellaView* view) {
    // A false result means the command was not carried out, and then there is nothing to wait for.
    if (!view->ExecuteCommand(kIdEditPaste)) return false;
    EXPECT_TRUE(
        test_qt::PumpUntil([view] { return view->BookFile()->Workers().RunningCount() == 0; }));
    // The workers may be done before their results have reached the window. The second pass
    // handles whatever the first one leaves posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
  }
};

TEST_F(RecordClipboardTest, CopyPutsTheBlockAndTheFirstRecordsText) {
  CCorvellaDoc* book = Open("a.zq", {"Adams", "Baker", "Cole", "Dunn"});
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  // SetUp has cleared the clipboard, so there is nothing to paste yet.
  EXPECT_FALSE(view->IsCommandEnabled(kIdEditPaste));
  // Rows 1 and 3 are Baker and Dunn. The gap between them shows that the selection need not be one
  // run of rows.
  SelectRows(view, {1, 3});
  std::vector<RecordId> ids;
  view->GetSelectedRecords(&ids, 2);

  ASSERT_TRUE(view->ExecuteCommand(kIdEditCopy));
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  const QByteArray expected = ExpectedBlock(view, ids);
  // The same bytes are offered under two names, and a reader may find the block by either.
  EXPECT_EQ(data->data(CRecordClipboard::kMimeType), expected);
  EXPECT_EQ(data->data(CRecordClipboard::kFormatName), expected);
  // The block begins with its record count as a 32-bit integer, here 2 for the two selected rows.
  EXPECT_EQ(books::LoadI32(reinterpret_cast<const std::uint8_t*>(expected.data())), 2);
  // The plain text holds only Baker, the first selected record, with each field on a line of its
  // own. Dunn is found in the block alone.
  EXPECT_EQ(data->text(), QStringLiteral("First Baker\nBaker\n12/31/99 - 23:59:59\n"));
  EXPECT_EQ(fakeFrame.status.back(), (Status{StringId::kRecordsCopied, 2}));
  EXPECT_TRUE(view->IsCommandEnabled(kIdEditPaste));
  // A copy changes nothing in the book.
  EXPECT_EQ(ColumnTexts(view, 0), (std::vector<std::string>{"Adams", "Baker", "Cole", "Dunn"}));
  EXPECT_FALSE(book->IsModified());
}

TEST_F(RecordClipboardTest, CutRemovesTheRowsAndTheirRecords) {
  CCorvellaDoc* book = Open("a.zq", {"Adams", "Baker", "Cole"});
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  SelectRows(view, {0, 2});
  std::vector<RecordId> ids;
  view->GetSelectedRecords(&ids, 2);
  // The expected block has to be built before the cut, as the records are gone from the store
  // afterwards.
  const QByteArray expected = ExpectedBlock(view, ids);
  // Opening the book may already have raised this counter, so only its growth over the cut is
  // tested.
  const int counts = fakeFrame.recordCounts;

  ASSERT_TRUE(view->ExecuteCommand(kIdEditCut));
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(CRecordClipboard::kMimeType), expected);
  EXPECT_EQ(ColumnTexts(view, 0), (std::vector<std::string>{"Baker"}));
  EXPECT_EQ(book->BookFile()->Store().RecordCount(), 1u);
  // The records must leave the store too. Removing just the rows would bring them back when the
  // index is next filled.
  for (const RecordId id : ids) EXPECT_FALSE(book->BookFile()->Store().RecordExists(id));
  EXPECT_TRUE(book->IsModified());
  EXPECT_GT(fakeFrame.recordCounts, counts);
  EXPECT_EQ(fakeFrame.status.back(), (Status{StringId::kRecordsCopied, 2}));
}

TEST_F(RecordClipboardTest, PasteIntoAnotherBookPlacesTheRowsAndEmptiesTheClipboard) {
  CCorvellaDoc* source = Open("a.zq", {"Adams", "Young", "Miller"});
  CCorvellaDoc* target = Open("b.zq", {"Brown", "Zimmer"});
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  CCorvellaView* from = source->GetBookView();
  CCorvellaView* to = target->GetBookView();
  // The source's rows are sorted, so they read Adams, Miller, Young although the file has Young
  // before Miller.
  SelectRows(from, {0, 1, 2});
  ASSERT_TRUE(from->ExecuteCommand(kIdEditCopy));
  // The caption is kept to show that the paste leaves it as it was.
  const std::string caption = to->Caption();

  ASSERT_TRUE(PasteInto(to));
  EXPECT_EQ(ColumnTexts(to, 0),
            (std::vector<std::string>{"Adams", "Brown", "Miller", "Young", "Zimmer"}));
  // The store's chain has an order of its own, apart from the rows': Young is at its head although
  // Adams sorts first.
  books::RecordStore& store = target->BookFile()->Store();
  EXPECT_EQ(store.RecordCount(), 5u);
  // The pasted records lead the chain and keep their stamps.
  EXPECT_EQ(store.FieldText(store.Head(), 3), "Young");
  EXPECT_EQ(store.FieldText(store.Head(), 27), "12/31/99 - 23:59:59");
  // The copy has reported a status as well, so only the last two are compared: the start with a
  // count of 0, then the end with the 3 records added.
  EXPECT_EQ(
      std::vector<Status>(fakeFrame.status.end() - 2, fakeFrame.status.end()),
      (std::vector<Status>{{StringId::kPastingInProgress, 0}, {StringId::kRecordsPasted, 3}}));
  EXPECT_EQ(to->Caption(), caption);
  EXPECT_TRUE(target->IsModified());
  EXPECT_FALSE(source->IsModified());
  EXPECT_EQ(boxes.Count(), 0u);

  // A pasted block is pasted once.
  EXPECT_FALSE(CRecordClipboard::RecordsOf(QGuiApplication::clipboard()->mimeData()).size());
  EXPECT_FALSE(to->IsCommandEnabled(kIdEditPaste));
}

TEST_F(RecordClipboardTest, ForeignOrDamagedDataPastesNothing) {
  CCorvellaDoc* book = Open("a.zq", {"Adams", "Baker"});
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  // A second clipboard object on the same view lets the test call the paste directly, past the
  // command's enabled state.
  CRecordClipboard clipboard(view);

  // Only text: nothing to paste.
  QGuiApplication::clipboard()->setText(QStringLiteral("Adams"));
  EXPECT_FALSE(clipboard.CanPaste());
  EXPECT_FALSE(clipboard.Paste());
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "Error pasting records into file.");
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);

  // A block that claims more records than it holds, under the format's name
  // alone, as another program might put it.
  std::vector<std::uint8_t> block(104 + 38, 0);
  // The block is 142 bytes long but claims 1000 records. Reading on by the count alone would run
  // past its end.
  books::StoreI32(block.data(), 1000);
  auto* data = new QMimeData;
  data->setData(CRecordClipboard::kFormatName, BytesOf(block));
  // The clipboard takes ownership of the data object, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
  // The command is enabled by the format being present. The false count is only found when the
  // paste is tried.
  ASSERT_TRUE(view->IsCommandEnabled(kIdEditPaste));
  const std::size_t statuses = fakeFrame.status.size();
  // The command counts as carried out even though the paste is refused. The message box is what
  // tells the user.
  EXPECT_TRUE(view->ExecuteCommand(kIdEditPaste));
  ASSERT_EQ(boxes.Count(), 2u);
  // Searching backwards from position 0 tests for a prefix. The line break in it shows that more
  // text follows the general message.
  EXPECT_EQ(boxes.Last()->text.rfind("Error pasting records into file.\n", 0), 0u);
  EXPECT_EQ(fakeFrame.status.size(), statuses);  // not "in progress"
  EXPECT_EQ(book->BookFile()->Store().RecordCount(), 2u);
  EXPECT_EQ(ColumnTexts(view, 0), (std::vector<std::string>{"Adams", "Baker"}));
  EXPECT_FALSE(book->IsModified());
  // The refused data stays where it was.
  EXPECT_TRUE(clipboard.CanPaste());
}

TEST_F(RecordClipboardTest, ClosingTheTargetDuringAPasteStopsIt) {
  CCorvellaDoc* target = Open("b.zq", {"Brown"});
  ASSERT_NE(target, nullptr);
  CCorvellaView* view = target->GetBookView();
  // 300,000 small records: the paste is still running when the book closes.
  std::vector<std::uint8_t> image(books::kRecordHeaderSize + 4, 0);
  image[3] = 4;
  // Every record is the same small image, a header and 4 data bytes, so the block is quick to
  // build yet long to paste.
  books::SetImageDataLength(image.data(), 4);
  std::vector<std::uint8_t> block(16, 0);
  books::StoreI32(block.data(), 300000);
  for (int i = 0; i < 300000; ++i) block.insert(block.end(), image.begin(), image.end());
  // The 16 bytes in front of the records and these 88 behind them make up 104 bytes around the
  // images.
  block.insert(block.end(), 88, 0);
  auto* data = new QMimeData;
  data->setData(CRecordClipboard::kMimeType, BytesOf(block));
  QGuiApplication::clipboard()->setMimeData(data);
  // Should the close ask a question, it is answered with No, so the test does not stop at a box.
  boxes.SetDefaultAnswer(platform::IDNO);

  ASSERT_TRUE(view->ExecuteCommand(kIdEditPaste));
  // The close follows at once, with no wait for the workers as in PasteInto, so it has to end the
  // paste itself.
  ASSERT_TRUE(manager->Close(target));
  QCoreApplication::processEvents();
  // Objects marked for later deletion are not freed by plain event processing here, so their
  // events are sent explicitly. The passes around it handle what the paste or the deletions have
  // still posted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_TRUE(manager->Documents().empty());
}

}  // namespace
