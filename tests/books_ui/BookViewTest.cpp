// The phone-book document and its index view on the offscreen platform: new
// books, opening, sorting, deleting, saving and reopening, the messages of
// opening, the row menu and command enabling, and closing with workers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <random>

#include "books/BookFile.h"
#include "books/BookHeader.h"
#include "books/IndexCompare.h"
#include "books/ui/BookCommands.h"
#include "books/ui/BookFrameOperations.h"
#include "books/ui/BookViewHooks.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexList.h"
#include "books/ui/IndexModel.h"
#include "common/ui/ProgressStrip.h"
#include "platform/CommandBus.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/ModalAnswerer.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/StandardCommands.h"
#include "platform/ui/WidgetText.h"
#include "resources/StringTable.h"
#include "tests/books_ui/BookWindowsTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestBooks.h"

namespace {

using books::RecordId;
using namespace books::ui;

struct TestRecord {
  std::string last;
  std::string stamp;  // Last Update
  std::string notes;
};

// A "Q73" book with the default fields and columns and a Swiss font family.
void WriteBook(const QString& path, const std::vector<TestRecord>& records) {
  std::vector<test_books::TestRecord> fields;
  for (const TestRecord& record : records)
    fields.push_back({{3, record.last}, {27, record.stamp}, {28, record.notes}});
  // ASSERT_TRUE returns from this helper only, so after a failed write the calling test still goes
  // on to its next statement.
  ASSERT_TRUE(test_books::WriteBook(path.toStdString(), fields,
                                    [](books::BookHeader& header) { header.pitchAndFamily = 18; }));
}

class BookViewTest : public BookWindowsTest {
 protected:
  void SetUp() override {
    ShowMainFrame();
    // The responder reads saveAnswer at the time a dialog is asked for, so a test sets the path
    // just before it saves.
    platform::ui::SetFileDialogResponderForTesting(
        [this](const platform::ui::FileDialogRequest&) { return saveAnswer; });
  }
  void TearDown() override {
    // The responder holds a pointer to this fixture, so it is removed before the fixture goes
    // away.
    platform::ui::SetFileDialogResponderForTesting({});
    CloseMainFrame();
  }

  // Runs the document's updater for the command on a fresh state, as a menu would. With no updater
  // registered, the answer is the default value of CommandState.
  bool CommandEnabled(platform::ui::Document* document, int id) {
    const auto* update = document->Commands().FindUpdater(id);
    platform::ui::CommandState state;
    if (update != nullptr) (*update)(state);
    return state.enabled;
  }

  // Chosen so that each order differs. "apple" comes after the capitals in byte order, one name is
  // empty, and the stamp years 99, 100 and 101 are counted from 1900, so sorting them as text
  // would give the wrong sequence. The long notes make one record's size stand out.
  const std::vector<TestRecord> kFive = {{"Zoe", "12/31/99 - 23:59:59", ""},
                                         {"apple", "", ""},
                                         {"Smithson", "01/01/100 - 00:00:01", ""},
                                         {"", "01/01/99 - 00:00:00", ""},
                                         {"Smith", "05/06/101 - 07:08:09", std::string(300, 'n')}};

  QString saveAnswer;
};

TEST_F(BookViewTest, FileNewShowsTheSevenDefaultColumnsAndSavesAQ73Book) {
  // The manager hands back the base document type, and the cast fails if the default template made
  // something else.
  auto* book = dynamic_cast<CCorvellaDoc*>(manager->OnFileNew());
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  ASSERT_NE(view, nullptr);
  const char* titles[] = {"Last",       "First",    "Company",    "Last Call",
                          "Last EMail", "Last Fax", "Last Update"};
  ASSERT_EQ(view->Model()->ColumnCount(), 7);
  for (int c = 0; c < 7; ++c)
    EXPECT_EQ(view->Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromLatin1(titles[c]));
  EXPECT_EQ(view->ColumnWidths(), (std::vector<int>{100, 100, 200, 150, 150, 150, 150}));
  EXPECT_EQ(view->ListQFont().family(), QStringLiteral("Arial"));
  EXPECT_EQ(view->ListQFont().pixelSize(), 11);
  EXPECT_EQ(view->Model()->rowCount(), 0);
  EXPECT_EQ(GetActiveBook(), book);
  // Save is enabled only while the book is modified.
  EXPECT_FALSE(CommandEnabled(book, platform::ui::kIdFileSave));
  book->SetModified(true);
  EXPECT_TRUE(CommandEnabled(book, platform::ui::kIdFileSave));

  saveAnswer = dir.filePath(QStringLiteral("new.ZQ"));
  ASSERT_TRUE(manager->Save(book));
  // Save can return before the file is complete, so the bytes are read only after this wait.
  EXPECT_TRUE(book->BookFile()->WaitForSave());
  QFile file(saveAnswer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // A book without records is just its header. The next check gives the length 4 explicitly
  // because the signature includes a NUL byte.
  EXPECT_EQ(bytes.size(), static_cast<int>(books::BookHeader::kSize));
  EXPECT_EQ(bytes.left(4), QByteArray("Q73\0", 4));
  EXPECT_FALSE(book->IsModified());
}

TEST_F(BookViewTest, OpenSortDeleteSaveAndReopen) {
  const QString path = dir.filePath(QStringLiteral("home.ZQ"));
  WriteBook(path, kFive);
  CCorvellaDoc* book = OpenBook(path);
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  ASSERT_NE(view, nullptr);
  // Rows in ascending byte order of the first column as inserted.
  EXPECT_EQ(ColumnTexts(view, 0),
            (std::vector<std::string>{"", "Smith", "Smithson", "Zoe", "apple"}));
  EXPECT_EQ(fakeFrame.status.back(),
            (std::pair<unsigned, std::uint32_t>{StringId::kRecordsIndexed, 5}));

  // Notes are not a column: every other cell comes from the store.
  EXPECT_EQ(ColumnTexts(view, 6)[1], "05/06/101 - 07:08:09");

  // Text column: byte order, empty last; the selected row follows.
  view->SelectRow(3);  // Zoe
  view->SortByColumn(0);
  WaitForIndex(view);
  EXPECT_EQ(ColumnTexts(view, 0),
            (std::vector<std::string>{"Smith", "Smithson", "Zoe", "apple", ""}));
  EXPECT_EQ(view->Rows().FirstSelected(), 2);
  EXPECT_TRUE(view->List()->IsRowSelected(2));

  // Date-stamp column: newest first, the year 2000 before 1999, empty last.
  view->List()->header()->sectionClicked(6);
  WaitForIndex(view);
  EXPECT_EQ(ColumnTexts(view, 6),
            (std::vector<std::string>{"05/06/101 - 07:08:09", "01/01/100 - 00:00:01",
                                      "12/31/99 - 23:59:59", "01/01/99 - 00:00:00", ""}));
  EXPECT_EQ(ColumnTexts(view, 0),
            (std::vector<std::string>{"Smith", "Smithson", "Zoe", "", "apple"}));

  // Delete the rows the user selected: no question, book modified.
  SelectRows(view, {0, 2});
  EXPECT_EQ(view->Rows().SelectedCount(), 2u);
  std::vector<RecordId> ids;
  EXPECT_EQ(view->GetSelectedRecords(&ids, 10), 2u * books::kRecordHeaderSize + 5 + 2 +
                                                    std::string("05/06/101 - 07:08:09").size() +
                                                    300 + 3 + 2 + 19);
  const int counts = fakeFrame.recordCounts;
  ASSERT_TRUE(view->ExecuteCommand(kIdDeleteSelected));
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_TRUE(book->IsModified());
  EXPECT_GT(fakeFrame.recordCounts, counts);
  EXPECT_EQ(ColumnTexts(view, 0), (std::vector<std::string>{"Smithson", "", "apple"}));
  EXPECT_EQ(book->BookFile()->Store().RecordCount(), 3u);
  for (RecordId id : ids) EXPECT_FALSE(book->BookFile()->Store().RecordExists(id));
  EXPECT_FALSE(view->IsCommandEnabled(kIdDeleteSelected));

  ASSERT_TRUE(manager->Save(book));
  EXPECT_TRUE(book->BookFile()->WaitForSave());
  EXPECT_FALSE(book->IsModified());
  ASSERT_TRUE(manager->Close(book));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  CCorvellaDoc* again = OpenBook(path);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ColumnTexts(again->GetBookView(), 0),
            (std::vector<std::string>{"", "Smithson", "apple"}));
}

TEST_F(BookViewTest, SortScrollsTheSelectedRowIntoView) {
  std::vector<TestRecord> records;
  // The minutes count up with i, so record 299 gets 04:59 and is the newest. Names from 1000 to
  // 1299 have equal width, which makes the loading order the same as the order of i.
  for (int i = 0; i < 300; ++i) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "01/01/99 - %02d:%02d:00", i / 60, i % 60);
    records.push_back({"Name" + std::to_string(1000 + i), stamp, ""});
  }
  const QString path = dir.filePath(QStringLiteral("many.zq"));
  WriteBook(path, records);
  CCorvellaDoc* book = OpenBook(path);
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  // A list 300 pixels high cannot show 300 rows, so row 299 is in view only if the sort scrolled
  // to it.
  view->resize(800, 300);
  view->SelectRow(0);  // the oldest stamp: last in date order
  // The id is taken before the sort, because afterwards row 0 holds another record.
  const RecordId selected = view->Rows().Id(0);
  view->SortByColumn(6);
  WaitForIndex(view);
  const std::ptrdiff_t row = view->Rows().FindById(selected);
  // Newest comes first, so the record with the oldest stamp goes from the first row to the last.
  EXPECT_EQ(row, 299);
  books::ui::IndexList* list = view->List();
  EXPECT_TRUE(list->viewport()->rect().intersects(
      list->visualRect(view->Model()->index(static_cast<int>(row), 0))));
}

// The list moves a row at a time: Home and End go to the first and the last
// row, Left and Right only scroll, and Tab does not move between cells.
TEST_F(BookViewTest, KeysMoveARowAtATime) {
  std::vector<TestRecord> records;
  // Three digits throughout, 100 to 149, keep the text order equal to the number order, so the
  // last row is 49.
  for (int i = 0; i < 50; ++i) records.push_back({"Name" + std::to_string(100 + i), "", ""});
  const QString path = dir.filePath(QStringLiteral("keys.zq"));
  WriteBook(path, records);
  CCorvellaDoc* book = OpenBook(path);
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  // The default columns are 1000 pixels wide together, so at this width Right and Left have
  // something to scroll.
  view->resize(300, 300);
  view->SelectRow(3);
  books::ui::IndexList* list = view->List();
  struct Step {
    Qt::Key key;
    int row;
  };
  // The steps build on each other: each starts from the row where the one before ended. Right,
  // Left and Tab must therefore still find row 1, and Up then returns to 0.
  const Step steps[] = {{Qt::Key_End, 49}, {Qt::Key_Home, 0}, {Qt::Key_Down, 1}, {Qt::Key_Right, 1},
                        {Qt::Key_Left, 1}, {Qt::Key_Tab, 1},  {Qt::Key_Up, 0}};
  for (const Step& step : steps) {
    QTest::keyClick(list, step.key);
    EXPECT_EQ(list->currentIndex().row(), step.row) << step.key;
    EXPECT_EQ(list->currentIndex().column(), 0) << step.key;
    // The selection has to move with the current row and hold just that one record.
    EXPECT_EQ(view->Rows().SelectedIds(), std::vector<RecordId>{view->Rows().Id(step.row)})
        << step.key;
  }
}

// Clicks a column's header as the user does.
void ClickHeader(CCorvellaView* view, int column) {
  // The click goes to the header's viewport at the section's position on screen, which takes
  // horizontal scrolling into account, 5 pixels in from its left edge.
  QHeaderView* header = view->List()->header();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

TEST_F(BookViewTest, ASecondColumnClickReplacesTheRunningSort) {
  std::vector<TestRecord> records;
  // (i * 7) % 28 gives only 0, 7, 14 and 21, so the stamps fall on four days and many are equal.
  // 37 shares no factor with 3000, so (i * 37) % 3000 gives each number once, in mixed order, and
  // neither column is sorted beforehand.
  for (int i = 0; i < 3000; ++i) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "01/%02d/99 - 10:00:00", 1 + (i * 7) % 28);
    records.push_back({"Name" + std::to_string((i * 37) % 3000), stamp, ""});
  }
  const QString path = dir.filePath(QStringLiteral("clicks.zq"));
  WriteBook(path, records);
  CCorvellaDoc* book = OpenBook(path);
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  int sorts = 0;
  QObject::connect(view->Model(), &IndexModel::sorted, [&sorts] { ++sorts; });

  // Two clicks before the first sort's result can come back: only the
  // second sort's order is applied.
  ClickHeader(view, 6);
  // The click returns while the sort is still pending. Without this the second click might not
  // replace anything.
  EXPECT_TRUE(view->Model()->Busy());
  ClickHeader(view, 0);
  WaitForIndex(view);
  // Delivers what may still be queued after the wait, so that a late result of the first sort
  // would be counted as well.
  QCoreApplication::processEvents();
  EXPECT_EQ(sorts, 1);
  std::vector<std::string> texts = ColumnTexts(view, 0);
  // The numbers are not padded, so the right order is that of the text, with "Name10" before
  // "Name2".
  EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end())) << texts.front();

  ClickHeader(view, 6);
  WaitForIndex(view);
  EXPECT_EQ(sorts, 2);
  const std::vector<std::string> stamps = ColumnTexts(view, 6);
  // A result of 0 or more means the earlier row is at least as new as the later one. Equal stamps
  // must be allowed, as only four different days occur.
  for (std::size_t i = 1; i < stamps.size(); ++i)
    ASSERT_GE(books::CompareDateTimeText(stamps[i - 1], stamps[i]), 0) << i;
}

// The sort's order is applied in slices between turns of the event loop:
// until it is in whole the list shows the old order, a row the user clicks
// meanwhile is the row the list shows, and it stays selected in its new place.
TEST_F(BookViewTest, ASortShowsTheOldOrderUntilTheNewOneIsInWhole) {
  constexpr int kCount = 60000;
  std::vector<int> minutes(kCount);
  for (int i = 0; i < kCount; ++i) minutes[i] = i;
  std::shuffle(minutes.begin(), minutes.end(), std::mt19937(3));
  std::vector<TestRecord> records;
  for (int i = 0; i < kCount; ++i) {
    char last[16], stamp[32];
    std::snprintf(last, sizeof last, "N%06d", i);
    std::snprintf(stamp, sizeof stamp, "01/01/99 - %02d:%02d:%02d", minutes[i] / 3600,
                  minutes[i] / 60 % 60, minutes[i] % 60);
    records.push_back({last, stamp, ""});
  }
  const QString path = dir.filePath(QStringLiteral("slices.zq"));
  WriteBook(path, records);
  boxes.SetDefaultAnswer(platform::IDNO);  // a big book: build its index
  CCorvellaDoc* book = OpenBook(path);
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  ASSERT_EQ(view->Rows().size(), static_cast<std::size_t>(kCount));
  view->resize(1200, 400);  // every column's header in sight
  QCoreApplication::processEvents();
  books::ui::IndexList* list = view->List();
  const books::IndexRows& rows = view->Rows();
  const std::vector<RecordId> old = rows.Ids();
  const auto top = [view] {  // what the list shows at its top
    std::vector<QString> texts;
    for (int r = 0; r < 20; ++r)
      texts.push_back(view->Model()->data(view->Model()->index(r, 0), Qt::DisplayRole).toString());
    return texts;
  };
  const std::vector<QString> oldTop = top();
  std::vector<RecordId> expected = old;
  std::stable_sort(expected.begin(), expected.end(), [&](RecordId a, RecordId b) {
    return books::CompareIndexRows(book->BookFile()->Store(), a, b, 27, true) < 0;
  });

  bool sorted = false;
  QObject::connect(view->Model(), &IndexModel::sorted, [&sorted] { sorted = true; });
  int looks = 0;
  QTimer look;  // every turn of the event loop until the order is in
  look.setInterval(0);
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (sorted) return;
    ++looks;
    EXPECT_EQ(top(), oldTop) << looks;
    EXPECT_EQ(rows.Ids(), old) << looks;
  });
  look.start();
  ClickHeader(view, 6);
  // The user picks the fourth row the list shows while the sort runs.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(view->Model()->index(3, 0)).center());
  EXPECT_TRUE(test_qt::PumpUntil([&] { return sorted; }));
  look.stop();
  EXPECT_EQ(rows.Ids(), expected);
  EXPECT_EQ(rows.SelectedIds(), std::vector<RecordId>{old[3]});
  const std::ptrdiff_t at = rows.FindById(old[3]);
  EXPECT_EQ(rows.FirstSelected(), at);
  EXPECT_TRUE(list->IsRowSelected(static_cast<int>(at)));
}

TEST_F(BookViewTest, ClosingTheBookDuringASortOrALoadStopsItCleanly) {
  const QString path = dir.filePath(QStringLiteral("closing.zq"));
  std::vector<TestRecord> records;
  // Twenty thousand rows with 977 different names give the sort enough work to be still going when
  // the book is closed.
  for (int i = 0; i < 20000; ++i) records.push_back({"Row" + std::to_string(i % 977), "", ""});
  WriteBook(path, records);

  // A sort under way when the book closes.
  CCorvellaDoc* book = OpenBook(path);
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->GetBookView()->Model()->rowCount(), 20000);
  ClickHeader(book->GetBookView(), 0);
  // Confirms that the close below meets a sort that has not been applied yet.
  EXPECT_TRUE(book->GetBookView()->Model()->Busy());
  ASSERT_TRUE(manager->Close(book));
  // What the workers had posted finds nothing.
  QCoreApplication::processEvents();
  // The order matters: events the workers posted run first, while the closed objects may still
  // exist, then the deferred deletes, and then whatever those deletes posted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_TRUE(manager->Documents().empty());

  // Closing as the loaded rows are being ordered, and while loading.
  for (int wait : {1, 0}) {
    // The document comes back before its records are loaded. With wait at 1 the pumping ends when
    // loading does, so the close meets the ordering of the rows. With 0 it meets the loader
    // itself.
    auto* loading = dynamic_cast<CCorvellaDoc*>(manager->OpenDocumentFile(path));
    ASSERT_NE(loading, nullptr);
    if (wait != 0) {
      ASSERT_TRUE(test_qt::PumpUntil([&] { return !loading->BookFile()->IsLoading(); }));
    }
    ASSERT_TRUE(manager->Close(loading));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager->Documents().empty());
  }
  // Stopping a worker through a close is not an error, so no message may have appeared in any of
  // the three rounds.
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(BookViewTest, ABigLoadIsOrderedAsItArrivesAndClosesCleanlyMidway) {
  // More rows than the worker takes in one chunk, with equal texts across
  // chunks and texts too long to keep in place.
  const QString path = dir.filePath(QStringLiteral("big.zq"));
  std::vector<TestRecord> records;
  for (int i = 0; i < 150000; ++i) {
    std::string last = "Name" + std::to_string((i * 37) % 500);
    if (i % 11 == 0) last += " of a rather long family";
    records.push_back({last, "", ""});
  }
  WriteBook(path, records);
  boxes.SetDefaultAnswer(platform::IDNO);  // a large file: build the index
  CCorvellaDoc* book = OpenBook(path);
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  // As the rows would stand had each been inserted at the top as it came
  // (the store's chain runs from the record read last).
  const books::RecordStore& store = book->BookFile()->Store();
  std::vector<books::IndexRow> arrived;
  for (RecordId id = store.Head(); id != 0; id = books::ImageNextId(store.RecordData(id)))
    arrived.push_back({books::IndexRowText(store, id, 3), id});
  std::reverse(arrived.begin(), arrived.end());
  books::IndexRows expected;
  expected.InsertMany(arrived);
  EXPECT_EQ(view->Rows().Ids(), expected.Ids());
  EXPECT_EQ(fakeFrame.status.back(),
            (std::pair<unsigned, std::uint32_t>{StringId::kRecordsIndexed, 150000}));
  ASSERT_TRUE(manager->Close(book));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Closing while chunks are being ordered, during the load and after it.
  for (const bool loaded : {false, true}) {
    auto* loading = dynamic_cast<CCorvellaDoc*>(manager->OpenDocumentFile(path));
    ASSERT_NE(loading, nullptr);
    ASSERT_TRUE(test_qt::PumpUntil([&] {
      return loaded
                 ? !loading->BookFile()->IsLoading()
                 : loading->GetBookView()->RowCount() > 70000 || !loading->BookFile()->IsLoading();
    }));
    ASSERT_TRUE(manager->Close(loading));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager->Documents().empty());
  }
  // A column click while the chunks are being ordered: the sort follows
  // the rows that had come, and the rest join it (sorted by the rows' own
  // texts, which are never empty here, they stand as before).
  auto* sorting = dynamic_cast<CCorvellaDoc*>(manager->OpenDocumentFile(path));
  ASSERT_NE(sorting, nullptr);
  int sorts = 0;
  QObject::connect(sorting->GetBookView()->Model(), &IndexModel::sorted, [&sorts] { ++sorts; });
  ASSERT_TRUE(test_qt::PumpUntil([&] {
    return sorting->GetBookView()->RowCount() > 70000 || !sorting->BookFile()->IsLoading();
  }));
  ClickHeader(sorting->GetBookView(), 0);
  ASSERT_TRUE(test_qt::PumpUntil([&] {
    return !sorting->BookFile()->IsLoading() && !sorting->GetBookView()->Model()->Busy();
  }));
  EXPECT_EQ(sorts, 1);
  EXPECT_EQ(sorting->GetBookView()->Rows().Ids(), expected.Ids());
  ASSERT_TRUE(manager->Close(sorting));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Only the questions about the large file.
  for (const platform::MessageBoxRequest& box : boxes.Boxes())
    EXPECT_EQ(box.icon, platform::MessageIcon::Question);
}

TEST_F(BookViewTest, CloseRightAfterSaveWaitsForTheFile) {
  const QString path = dir.filePath(QStringLiteral("saved.zq"));
  WriteBook(path, kFive);
  CCorvellaDoc* book = OpenBook(path);
  ASSERT_NE(book, nullptr);
  SelectRows(book->GetBookView(), {0});
  ASSERT_TRUE(book->GetBookView()->ExecuteCommand(kIdDeleteSelected));
  ASSERT_TRUE(manager->Save(book));
  // There is no WaitForSave in between, so the close itself has to let the writing finish.
  ASSERT_TRUE(manager->Close(book));
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CCorvellaDoc* again = OpenBook(path);
  ASSERT_NE(again, nullptr);
  // Five records less the deleted one. A file cut short, or the old one still in place, would not
  // give 4.
  EXPECT_EQ(again->BookFile()->Store().RecordCount(), 4u);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(BookViewTest, MissingFileSaysFileNotFound) {
  const QString path = dir.filePath(QStringLiteral("gone.zq"));
  EXPECT_EQ(manager->OpenDocumentFile(path), nullptr);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "File not found : " + platform::ui::ToAnsi(path));
  EXPECT_EQ(boxes.Last()->icon, platform::MessageIcon::Error);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The document made for the failed open must not remain in the manager's list.
  EXPECT_TRUE(manager->Documents().empty());
}

TEST_F(BookViewTest, EmptyOrForeignFileLeavesAViewWithoutBookCommands) {
  const QString empty = dir.filePath(QStringLiteral("empty.zq"));
  // Creates a file of zero bytes, which the temporary QFile closes again when it is destroyed at
  // the end of the statement.
  QFile(empty).open(QIODevice::WriteOnly);
  auto* book = dynamic_cast<CCorvellaDoc*>(manager->OpenDocumentFile(empty));
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(book->GetBookView(), nullptr);
  EXPECT_EQ(GetActiveBook(), nullptr);
  // The view exists, but GetBookView does not offer it because the open failed. It is reached
  // through FirstView instead, and callers that go by GetBookView or GetActiveBook never get a
  // view without a book behind it.
  auto* view = dynamic_cast<CCorvellaView*>(book->FirstView());
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->OpenFailed());
  EXPECT_FALSE(view->IsCommandEnabled(kIdFont));
}

TEST_F(BookViewTest, LargeFileAsksWhetherToBypassTheIndex) {
  const QString path = dir.filePath(QStringLiteral("large.zq"));
  // The notes alone come to 3000 x 400 = 1,200,000 bytes, which puts the file over the million
  // checked next.
  WriteBook(path, std::vector<TestRecord>(3000, TestRecord{"Large", "", std::string(400, 'x')}));
  ASSERT_GT(QFileInfo(path).size(), 1000000);
  for (int answer : {platform::IDYES, platform::IDNO}) {
    boxes.Clear();
    // The question comes up inside OpenBook, so the answer must be queued before it.
    boxes.QueueAnswer(answer);
    CCorvellaDoc* book = OpenBook(path);
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    const platform::MessageBoxRequest box = *boxes.Last();
    EXPECT_EQ(box.caption, "Open");
    EXPECT_EQ(box.icon, platform::MessageIcon::Question);
    EXPECT_EQ(box.buttons, platform::MessageButtons::YesNo);
    // rfind with position 0 tests for a prefix, so the wording after it is left open.
    EXPECT_EQ(box.text.rfind(book->BookFile()->Path() + "\nis large bypassing", 0), 0u);
    EXPECT_EQ(book->BookFile()->Store().RecordCount(), 3000u);
    // Yes leaves the list without rows although the store holds all 3000 records, and No indexes
    // them as usual.
    const std::uint32_t rows = answer == platform::IDYES ? 0 : 3000;
    EXPECT_EQ(book->GetBookView()->Model()->rowCount(), static_cast<int>(rows));
    EXPECT_EQ(fakeFrame.status.back(),
              (std::pair<unsigned, std::uint32_t>{StringId::kRecordsIndexed, rows}));
    // Both rounds open the same path, so the first document has to be closed and deleted before
    // the second round.
    ASSERT_TRUE(manager->Close(book));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(BookViewTest, ClosingJoinsEveryWorkerOfTheBook) {
  const QString path = dir.filePath(QStringLiteral("busy.zq"));
  WriteBook(path, kFive);
  CCorvellaDoc* book = OpenBook(path);
  ASSERT_NE(book, nullptr);
  CProgressStrip* strip = book->GetBookView()->ProgressStrip();
  // The flags are shared with the worker, so they stay valid for it however long it runs.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  auto started = std::make_shared<std::atomic<bool>>(false);
  // A worker that drives the strip until asked to stop, as a search would.
  book->BookFile()->Workers().Start([strip, ended, started](std::stop_token stop) {
    started->store(true);
    for (std::uint32_t i = 0; !stop.stop_requested(); ++i) {
      // Called on the worker's thread while the window lives on the test's. The short sleep keeps
      // the steps coming steadily without flooding the event queue.
      strip->Step(i);
      QThread::usleep(200);
    }
    ended->store(true);
  });
  // Without this wait the close could stop the worker before it had begun, and the test would
  // prove nothing.
  ASSERT_TRUE(test_qt::PumpUntil([&] { return started->load(); }));
  QCoreApplication::processEvents();
  ASSERT_TRUE(manager->Close(book));
  // Read straight after Close, with no events processed in between, so Close itself must have
  // asked the worker to stop and waited for its end.
  EXPECT_TRUE(ended->load());
  // What the worker had posted runs after the close without harm.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_TRUE(manager->Documents().empty());
}

TEST_F(BookViewTest, ClosingWhileLoadingStopsTheLoader) {
  const QString path = dir.filePath(QStringLiteral("slow.zq"));
  WriteBook(path, std::vector<TestRecord>(20000, TestRecord{"Row", "", std::string(60, 'x')}));
  // The notes come to 20000 x 60 = 1,200,000 bytes, so the question about large files can come up.
  // A default answer keeps it from mattering whether the load gets that far.
  boxes.SetDefaultAnswer(platform::IDNO);
  auto* book = dynamic_cast<CCorvellaDoc*>(manager->OpenDocumentFile(path));
  ASSERT_NE(book, nullptr);
  // The book is closed without pumping events after the open, so the loader has had no chance to
  // report back.
  ASSERT_TRUE(manager->Close(book));
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  EXPECT_TRUE(manager->Documents().empty());
}

TEST_F(BookViewTest, RowMenuAndCommandEnabling) {
  const QString path = dir.filePath(QStringLiteral("menu.zq"));
  WriteBook(path, kFive);
  CCorvellaDoc* book = OpenBook(path);
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  view->resize(800, 400);
  std::vector<std::pair<int, bool>> entries;
  int answer = 0;
  int menus = 0;
  view->SetMenuRunnerForTesting([&](QMenu& menu) {
    ++menus;
    entries.clear();
    for (QAction* action : menu.actions())
      entries.push_back({action->data().toInt(), action->isEnabled()});
    return answer;
  });
  books::ui::IndexList* list = view->List();
  const int rowHeight = list->visualRect(view->Model()->index(0, 0)).height();
  ASSERT_GT(rowHeight, 0);

  // Nothing selected and nothing selectable: no command, no menu.
  for (int id : {kIdDeleteSelected, kIdUpdateRecord, kIdVerify, kIdContact, kIdEditCopy, kIdEditCut,
                 kIdEditPaste, kIdFilePrintPreview})
    EXPECT_FALSE(view->IsCommandEnabled(id)) << id;
  view->ShowRowMenu(QPoint(300, rowHeight * 5 + rowHeight / 2));
  EXPECT_EQ(menus, 0);

  // A right click on a row with none selected selects it and shows the menu.
  view->ShowRowMenu(QPoint(300, rowHeight * 2 + rowHeight / 2));
  ASSERT_EQ(menus, 1);
  EXPECT_EQ(view->Rows().FirstSelected(), 2);
  EXPECT_TRUE(list->IsRowSelected(2));
  const std::vector<std::pair<int, bool>> expected = {
      {kIdUpdateRecord, true}, {kIdVerify, false},   {kIdDeleteSelected, true},
      {kIdEditCut, false},     {kIdEditCopy, false}, {kIdContact, false}};
  EXPECT_EQ(entries, expected);

  // Edit from the menu shows the record of the row.
  answer = kIdUpdateRecord;
  view->ShowRowMenu(QPoint(300, 1));
  EXPECT_EQ(fakeFrame.shown, (std::vector<RecordId>{view->Rows().Id(2)}));

  // Verify with the postal side present: enabled only with a selection; a
  // book without a State field names it and opens the field-formats page.
  std::array<std::int32_t, postal::kRoleCount> named{};
  int matches = 0;
  BookViewHooks hooks;
  hooks.matchAddress = [&](postal::PostalQuery&) { return ++matches, 0; };
  hooks.showFieldsMessage = [&](const std::array<std::int32_t, postal::kRoleCount>& fields,
                                QWidget*) { named = fields; };
  hooks.verifyRecord = [](postal::PostalQuery&, CCorvellaView*) {};
  SetBookViewHooks(hooks);
  EXPECT_TRUE(view->IsCommandEnabled(kIdVerify));
  ASSERT_TRUE(view->ExecuteCommand(kIdVerify));
  EXPECT_EQ(matches, 1);
  book->BookFile()->Fields().defs[9].flags = books::kCodeText;  // State no longer
  ASSERT_TRUE(view->ExecuteCommand(kIdVerify));
  EXPECT_EQ(matches, 1);
  EXPECT_EQ(named[postal::kRoleState], -1);
  EXPECT_EQ(named[postal::kRoleCity], 8);
  EXPECT_EQ(fakeFrame.configPages, (std::vector<int>{kFieldFormatsPage}));
  list->selectionModel()->clear();
  EXPECT_FALSE(view->IsCommandEnabled(kIdVerify));

  // The label printer's walk over the rows.
  int cursor = -1;
  int rows = 0;
  while (view->GetNextRecord(&cursor, books::kNextBelow) != -1) ++rows;
  EXPECT_EQ(rows, 5);
}

TEST_F(BookViewTest, FontCommandWritesTheHeaderFontAndMarksTheBook) {
  auto* book = dynamic_cast<CCorvellaDoc*>(manager->OnFileNew());
  CCorvellaView* view = book->GetBookView();
  QFont font(QStringLiteral("A Very Long Font Family Name"));
  font.setPixelSize(17);
  font.setWeight(QFont::Bold);
  view->List()->setFont(font);
  {
    // ExecuteCommand does not return until the font dialog is closed, so the object that answers
    // OK has to exist before the call. The block ends its life right after.
    platform::ui::ModalAnswerer answerer({platform::IDOK});
    ASSERT_TRUE(view->ExecuteCommand(kIdFont));
  }
  const books::BookHeader& header = book->BookFile()->Header();
  // The expected values come from the font the list has after the dialog, since the dialog may
  // hand back another face than the one set above.
  const books::ListFont chosen = CCorvellaView::ListFontFromQFont(view->ListQFont());
  EXPECT_EQ(header.FaceName(), chosen.faceName);
  EXPECT_LE(header.FaceName().size(), 19u);
  EXPECT_EQ(header.fontHeight, chosen.height);
  // The height is stored as a negative pixel count, so 11 pixels are written as -11.
  EXPECT_LT(header.fontHeight, 0);
  EXPECT_TRUE(book->IsModified());

  // The face name is cut to 19 characters.
  EXPECT_EQ(CCorvellaView::ListFontFromQFont(font).faceName, "A Very Long Font Fa");
}

TEST_F(BookViewTest, TheListFontsFaceDecidesAndItsFamilyOnlyStandsIn) {
  const QString installed = QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family();
  // The first rows of the table need a face that is really installed. If it is missing, the test
  // stops here and names the cause.
  ASSERT_EQ(installed, QStringLiteral("DejaVu Sans")) << "the tests' font packages";
  // The low bits of pitchAndFamily give the pitch, 1 for fixed and 2 for variable, and the high
  // four bits the family. 18 is 0x12, variable and roman; 0x22 is variable and swiss. An installed
  // face gets no style hint whatever its family says, and a missing one gets the hint of its
  // family. Without a family, fixed pitch gives TypeWriter and variable pitch gives no hint.
  const struct {
    const char* face;
    std::uint8_t pitchAndFamily;
    QFont::StyleHint hint;
    bool fixedPitch;
  } cases[] = {
      // The new book's font: a variable-pitch face with the roman bits.
      {"DejaVu Sans", 18, QFont::AnyStyle, false},
      {"DejaVu Sans", 0x31, QFont::AnyStyle, true},
      {"No Such Face", 18, QFont::Serif, false},
      {"No Such Face", 0x22, QFont::SansSerif, false},
      {"No Such Face", 0x01, QFont::TypeWriter, true},  // fixed pitch, no family
      {"No Such Face", 0x02, QFont::AnyStyle, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.pitchAndFamily));
    const QFont font = CCorvellaView::QFontFromListFont({-11, 0, c.pitchAndFamily, c.face});
    // QFont::family returns the name asked for even when no such face exists. The face that is
    // really drawn comes from QFontInfo, which the checks after the loop use.
    EXPECT_EQ(font.family(), QString::fromLatin1(c.face));
    EXPECT_EQ(font.styleHint(), c.hint);
    EXPECT_EQ(font.fixedPitch(), c.fixedPitch);
    EXPECT_EQ(font.pixelSize(), 11);
  }
  // The face kept with the roman bits still draws as itself.
  EXPECT_EQ(QFontInfo(CCorvellaView::QFontFromListFont({-11, 0, 18, "DejaVu Sans"})).family(),
            installed);
  // The default books' Arial, through its metric-compatible stand-in.
  ASSERT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
      << "scripts/deps.sh installs fonts-liberation2";
  EXPECT_EQ(QFontInfo(CCorvellaView::QFontFromListFont({-11, 0, 18, "Arial"})).family(),
            QStringLiteral("Liberation Sans"));
}

TEST_F(BookViewTest, OpenBooksAreListedInReverseAndTheActiveOneIsFound) {
  std::vector<CCorvellaDoc*> opened;
  for (const char* name : {"a.zq", "b.zq", "c.zq"}) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    WriteBook(path, kFive);
    opened.push_back(OpenBook(path));
  }
  std::list<CCorvellaDoc*> books;
  // The book opened last is listed first and is also the active one.
  EXPECT_EQ(GetOpenBooks(books), 3);
  EXPECT_EQ(std::vector<CCorvellaDoc*>(books.begin(), books.end()),
            (std::vector<CCorvellaDoc*>{opened[2], opened[1], opened[0]}));
  EXPECT_EQ(GetActiveBook(), opened[2]);

  // The server search over an open book.
  std::array<std::uint32_t, books::kFieldCount> fields{};
  fields[3] = 1;
  std::vector<std::uint8_t> images;
  // "smi" is found in Smithson and Smith. The search is run on the first book opened, which is not
  // the active one, so it does not depend on which book is in front.
  EXPECT_EQ(opened[0]->SearchRecords("smi", fields, &images), 2);
}

}  // namespace

namespace {

// Whether each row shown in the list's viewport is painted in the selected
// look (the highlight of the list's palette, in the window's state).
std::vector<bool> PaintedSelected(IndexList* list, int rows) {
  const QImage image = list->viewport()->grab().toImage();
  const QPalette::ColorGroup group = list->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
  const QColor highlight = list->palette().color(group, QPalette::Highlight);
  std::vector<bool> painted;
  for (int row = 0; row < rows; ++row) {
    // Right of the text and inside the current row's focus frame.
    const QRect cell = list->visualRect(list->model()->index(row, 0));
    const double ratio = image.devicePixelRatio();
    const QColor shown = image.pixelColor(QPoint(static_cast<int>((cell.right() - 4) * ratio),
                                                 static_cast<int>(cell.center().y() * ratio)));
    // The focus frame tints the current row's highlight a little.
    painted.push_back(std::abs(shown.red() - highlight.red()) +
                          std::abs(shown.green() - highlight.green()) +
                          std::abs(shown.blue() - highlight.blue()) <
                      16);
  }
  return painted;
}

std::vector<int> SelectedRows(CCorvellaView* view) {
  std::vector<int> rows;
  for (std::size_t i = 0; i < view->Rows().size(); ++i)
    if (view->Rows().IsSelected(i)) rows.push_back(static_cast<int>(i));
  return rows;
}

QPoint RowPoint(IndexList* list, int row) {
  const QRect cell = list->visualRect(list->model()->index(row, 0));
  return QPoint(cell.left() + 5, cell.center().y());
}

}  // namespace

// The user's gestures change the rows' selection as the list's always did,
// and the list paints exactly the rows' selection.
TEST_F(BookViewTest, GesturesSelectRowsAndTheListPaintsThem) {
  std::vector<TestRecord> records;
  for (int i = 0; i < 20; ++i) records.push_back({"Name" + std::to_string(100 + i), "", ""});
  const QString path = dir.filePath(QStringLiteral("gestures.zq"));
  WriteBook(path, records);
  CCorvellaDoc* book = OpenBook(path);
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  view->resize(600, 500);
  int menus = 0;
  view->SetMenuRunnerForTesting([&](QMenu&) {
    ++menus;
    return 0;
  });
  IndexList* list = view->List();
  list->header()->resizeSection(0, 200);
  list->setFocus();
  QCoreApplication::processEvents();
  ASSERT_TRUE(list->viewport()->rect().contains(RowPoint(list, 19)));
  const Qt::KeyboardModifiers none;
  enum class Kind { Click, RightClick, Key };
  struct Step {
    Kind kind;
    int rowOrKey;
    Qt::KeyboardModifiers modifiers;
    std::vector<int> selected;
  };
  std::vector<int> all(20);
  for (int i = 0; i < 20; ++i) all[static_cast<std::size_t>(i)] = i;
  const Step steps[] = {
      {Kind::Click, 2, none, {2}},
      {Kind::Click, 5, Qt::ControlModifier, {2, 5}},
      {Kind::Click, 2, Qt::ControlModifier, {5}},
      // From the anchor (the last row clicked without Shift) to the row.
      {Kind::Click, 8, Qt::ShiftModifier, {2, 3, 4, 5, 6, 7, 8}},
      // A second Shift+click replaces the first one's range.
      {Kind::Click, 4, Qt::ShiftModifier, {2, 3, 4, 5}},
      {Kind::Click, 10, none, {10}},
      {Kind::Key, Qt::Key_Down, none, {11}},
      {Kind::Key, Qt::Key_Down, Qt::ShiftModifier, {11, 12}},
      {Kind::Key, Qt::Key_Down, Qt::ShiftModifier, {11, 12, 13}},
      {Kind::Key, Qt::Key_Up, Qt::ShiftModifier, {11, 12}},
      {Kind::Key, Qt::Key_A, Qt::ControlModifier, all},
      // A right click on a selected row keeps the selection for its menu.
      {Kind::RightClick, 3, none, all},
      // A click on a selected row selects it alone once released.
      {Kind::Click, 0, none, {0}},
      {Kind::RightClick, 6, none, {6}},
      {Kind::Key, Qt::Key_End, none, {19}},
  };
  for (const Step& step : steps) {
    switch (step.kind) {
      case Kind::Click:
        QTest::mouseClick(list->viewport(), Qt::LeftButton, step.modifiers,
                          RowPoint(list, step.rowOrKey));
        break;
      case Kind::RightClick: {
        const QPoint at = RowPoint(list, step.rowOrKey);
        QTest::mouseClick(list->viewport(), Qt::RightButton, step.modifiers, at);
        // What the window system sends after the press.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &menu);
        break;
      }
      case Kind::Key:
        QTest::keyClick(list, static_cast<Qt::Key>(step.rowOrKey), step.modifiers);
        break;
    }
    QCoreApplication::processEvents();
    const std::string what = std::to_string(static_cast<int>(step.kind)) + " " +
                             std::to_string(step.rowOrKey) + " " +
                             std::to_string(step.modifiers.toInt());
    EXPECT_EQ(SelectedRows(view), step.selected) << what;
    std::vector<bool> expected(20, false);
    for (int row : step.selected) expected[static_cast<std::size_t>(row)] = true;
    EXPECT_EQ(PaintedSelected(list, 20), expected) << what;
  }
  EXPECT_EQ(menus, 2);
  EXPECT_EQ(list->currentIndex().row(), 19);
}

// A selection of fifty thousand runs: a Ctrl+click toggles one row of it and
// a click leaves only its row, each at once.
TEST_F(BookViewTest, AFragmentedSelectionTakesClicks) {
  std::vector<TestRecord> records;
  for (int i = 0; i < 100000; ++i) records.push_back({"Name" + std::to_string(100000 + i), "", ""});
  const QString path = dir.filePath(QStringLiteral("fragments.zq"));
  WriteBook(path, records);
  boxes.QueueAnswer(platform::IDNO);  // not bypassing the index
  CCorvellaDoc* book = OpenBook(path);
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  view->resize(600, 300);
  IndexList* list = view->List();
  list->header()->resizeSection(0, 200);
  books::IndexRows& rows = view->Model()->RowsForSelection();
  ASSERT_EQ(rows.size(), 100000u);
  for (std::size_t i = 0; i < rows.size(); i += 2) rows.Select(i, true);
  list->viewport()->update();
  QCoreApplication::processEvents();
  EXPECT_EQ(PaintedSelected(list, 6), (std::vector<bool>{true, false, true, false, true, false}));

  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(list, 2));
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Rows().SelectedCount(), 49999u);
  EXPECT_FALSE(view->Rows().IsSelected(2));
  EXPECT_TRUE(view->Rows().IsSelected(4));
  EXPECT_EQ(PaintedSelected(list, 6), (std::vector<bool>{true, false, false, false, true, false}));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowPoint(list, 3));
  QCoreApplication::processEvents();
  EXPECT_EQ(view->Rows().SelectedCount(), 50000u);
  EXPECT_TRUE(view->Rows().IsSelected(3));

  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowPoint(list, 5));
  QCoreApplication::processEvents();
  EXPECT_EQ(SelectedRows(view), std::vector<int>{5});
  EXPECT_EQ(PaintedSelected(list, 6), (std::vector<bool>{false, false, false, false, false, true}));
}
