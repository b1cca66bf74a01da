// Closing and exiting never lose a book, driven by mouse and keys as the user
// does: a save that fails (writes beyond a small file-size limit fail, as on
// a full disk) keeps the book's window open and modified with the error
// shown; a book still loading says why it cannot be saved; a second window
// of a book outlives its index window; a paste cut short by closing its book
// leaves the records on the clipboard.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "app/BookTemplateParts.h"
#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "books/BookFile.h"
#include "books/BookHeader.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexList.h"
#include "books/ui/IndexModel.h"
#include "platform/AtomicFile.h"
#include "platform/CommandBus.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/QtCommandBus.h"
#include "tests/support/AppTest.h"
#include "tests/support/QtWait.h"
#include "tests/support/TestBooks.h"

namespace {

using test_qt::PumpUntil;

// Writes beyond this many bytes fail while it is in force.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit small = old_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
};

// Records every box and lets a test act when one with a given start shows.
class HookedBoxes : public platform::MessageBoxService {
 public:
  explicit HookedBoxes(platform::MessageBoxService& next) : next_(next) {}
  int Show(const platform::MessageBoxRequest& request) override {
    for (auto& [start, action] : hooks_) {
      if (action && request.text.rfind(start, 0) == 0) std::exchange(action, nullptr)();
    }
    return next_.Show(request);
  }
  // Runs action once, before the first box whose text starts so.
  void Before(std::string start, std::function<void()> action) {
    hooks_.emplace_back(std::move(start), std::move(action));
  }

 private:
  platform::MessageBoxService& next_;
  std::vector<std::pair<std::string, std::function<void()>>> hooks_;
};

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class AppSaveCloseTest : public AppTest {
 protected:
  void SetUp() override { AppTest::SetUp(); }

  // The application with the phone-book templates; links: Edit > Link opens
  // a second (plain) window of the book, standing in for the linked-files
  // view.
  void Start(const QString& commandLine, bool links = false) {
    NewApp();
    BookTemplateParts parts = PhoneBookParts();
    parts.hasLinksView = links;
    app->SetBookParts(std::move(parts));
    ASSERT_TRUE(app->InitInstance({commandLine}));
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
  }
  CCorvellaFrame* frame() const { return app->Frame(); }
  CCorvellaDoc* BookAt(const QString& path) const {
    for (platform::ui::Document* document : app->Documents()->Documents()) {
      if (QDir::cleanPath(document->PathName()) == QDir::cleanPath(path))
        return dynamic_cast<CCorvellaDoc*>(document);
    }
    return nullptr;
  }
  bool Loaded(CCorvellaDoc* book) {
    const bool done =
        PumpUntil([book] { return book->BookFile() && !book->BookFile()->IsLoading(); });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return done;
  }
  // A book of count records, each with a long note.
  QString WriteBook(const QString& name, int count) {
    std::vector<test_books::TestRecord> records;
    for (int i = 0; i < count; ++i)
      records.push_back({{3, "Name" + std::to_string(1000 + i)}, {28, std::string(200, 'n')}});
    const QString path = dir.filePath(name);
    EXPECT_TRUE(test_books::WriteBook(path.toStdString(), records));
    return path;
  }

  // Opens a menu of the menu bar with the mouse and clicks one of its entries.
  void ChooseFromMenu(const QString& title, const QString& entry) {
    QMenuBar* bar = frame()->menuBar();
    QAction* menuAction = nullptr;
    for (QAction* action : bar->actions()) {
      if (action->text().remove(QLatin1Char('&')) == title) menuAction = action;
    }
    ASSERT_NE(menuAction, nullptr) << title.toStdString();
    frame()->Router().UpdateAll();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
    QMenu* menu = menuAction->menu();
    ASSERT_TRUE(PumpUntil([menu] { return menu->isVisible(); }));
    QAction* item = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text().remove(QLatin1Char('&')) == entry) item = action;
    }
    ASSERT_NE(item, nullptr) << entry.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QCoreApplication::processEvents();
    // The offscreen platform has no window manager to give the frame back
    // its activation when the menu closes.
    if (frame()->isVisible()) {
      frame()->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(frame()));
    }
  }
  // Clicks the index row and presses the key with the frame's accelerators.
  void ClickRowAndPress(CCorvellaView* view, int row, Qt::Key key, Qt::KeyboardModifiers mods) {
    books::ui::IndexList* list = view->List();
    const QRect rect = list->visualRect(view->Model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    frame()->Router().UpdateAll();
    QTest::keyClick(list, key, mods);
    QCoreApplication::processEvents();
  }
  std::vector<std::string> TemporaryFiles(const QString& bookName) const {
    std::vector<std::string> names;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
      if (platform::AtomicFileWriter::IsTemporaryNameOf(name.toStdString(), bookName.toStdString()))
        names.push_back(name.toStdString());
    }
    return names;
  }

  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
};

TEST_F(AppSaveCloseTest, AFailedSaveKeepsTheBookOpenOnCloseAndOnExit) {
  for (const char* entry : {"Close", "Exit"}) {
    SCOPED_TRACE(entry);
    const QString path = WriteBook(QStringLiteral("home.zq"), 60);
    const QByteArray before = FileBytes(path);
    Start(path);
    CCorvellaDoc* book = BookAt(path);
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(Loaded(book));
    ClickRowAndPress(book->GetBookView(), 0, Qt::Key_X, Qt::ControlModifier);  // cut one
    ASSERT_TRUE(book->IsModified());
    boxes.Clear();

    {
      const FileSizeLimit fullDisk(8 * 1024);
      boxes.QueueAnswer(platform::IDYES);
      ChooseFromMenu(QStringLiteral("File"), QString::fromLatin1(entry));
    }
    const std::vector<platform::MessageBoxRequest> shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Save changes to " + path.toStdString() + "?");
    EXPECT_EQ(shown[1].text,
              "Error saving file.\ncannot write " + path.toStdString() + ": File too large");
    EXPECT_EQ(shown[1].icon, platform::MessageIcon::Error);
    // Still there, shown, and modified; the file and the folder as they were.
    EXPECT_EQ(BookAt(path), book);
    EXPECT_TRUE(book->IsModified());
    EXPECT_TRUE(frame()->isVisible());
    EXPECT_EQ(frame()->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(book->GetBookView()->Model()->rowCount(), 59);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(TemporaryFiles(QStringLiteral("home.zq")), std::vector<std::string>{});

    // With room on the disk the same choice saves and goes.
    boxes.Clear();
    boxes.QueueAnswer(platform::IDYES);
    ChooseFromMenu(QStringLiteral("File"), QString::fromLatin1(entry));
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(BookAt(path), nullptr);
    EXPECT_EQ(frame()->isVisible(), std::string(entry) == "Close");
    // Saved with the one record fewer (each written with its exact length).
    EXPECT_EQ(FileBytes(path).size(), books::BookHeader::kSize + 59 * (38 + 8 + 200));
  }
}

TEST_F(AppSaveCloseTest, ABookStillLoadingSaysWhyItIsNotSaved) {
  // Over 1,000,000 bytes: the open asks about the index first.
  const QString path = WriteBook(QStringLiteral("big.zq"), 5000);
  HookedBoxes hooked(boxes);
  platform::ScopedMessageBoxService scoped(hooked);
  std::shared_lock<std::shared_mutex> reading;
  // While the question is up the list is reading the store: the loader then
  // waits for it.
  hooked.Before(path.toStdString() + "\nis large",
                [&] { reading = std::shared_lock(BookAt(path)->BookFile()->Store().Mutex()); });
  boxes.QueueAnswer(platform::IDNO);
  Start(path);
  CCorvellaDoc* book = BookAt(path);
  ASSERT_NE(book, nullptr);
  ASSERT_TRUE(reading.owns_lock());
  ASSERT_TRUE(book->BookFile()->IsLoading());
  book->SetModified();  // a change while it loads
  boxes.Clear();

  const std::string why =
      path.toStdString() + "\nis still loading: it can be saved once all its records are read.";
  frame()->Router().UpdateAll();
  QTest::keyClick(frame(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, why);

  boxes.Clear();
  boxes.QueueAnswer(platform::IDYES);
  ChooseFromMenu(QStringLiteral("File"), QStringLiteral("Close"));
  ASSERT_EQ(boxes.Count(), 2u);
  EXPECT_EQ(boxes.Last()->text, why);
  EXPECT_EQ(BookAt(path), book);
  EXPECT_TRUE(book->IsModified());

  reading.unlock();
  ASSERT_TRUE(Loaded(book));
  boxes.Clear();
  boxes.QueueAnswer(platform::IDYES);
  ChooseFromMenu(QStringLiteral("File"), QStringLiteral("Close"));
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(BookAt(path), nullptr);
}

TEST_F(AppSaveCloseTest, LinkWaitsForTheLinkedFilesView) {
  const QString path = WriteBook(QStringLiteral("home.zq"), 3);
  Start(path);
  ASSERT_TRUE(Loaded(BookAt(path)));
  frame()->Router().UpdateAll();
  EXPECT_FALSE(frame()->Router().Action(32818)->isEnabled());
  ChooseFromMenu(QStringLiteral("Edit"), QStringLiteral("Link"));
  EXPECT_EQ(frame()->MdiArea()->subWindowList().size(), 1);
}

TEST_F(AppSaveCloseTest, TheBookOutlivesItsClosedIndexWindow) {
  const QString path = WriteBook(QStringLiteral("home.zq"), 5);
  Start(path, /*links=*/true);
  CCorvellaDoc* book = BookAt(path);
  ASSERT_TRUE(Loaded(book));
  ClickRowAndPress(book->GetBookView(), 0, Qt::Key_X, Qt::ControlModifier);
  ChooseFromMenu(QStringLiteral("Edit"), QStringLiteral("Link"));
  QList<QMdiSubWindow*> windows = frame()->MdiArea()->subWindowList();
  ASSERT_EQ(windows.size(), 2);

  // The index window closes with its close shortcut; the book stays open in
  // the other window, unasked.
  QMdiSubWindow* index = windows[0];
  frame()->ActivateChild(qobject_cast<platform::ui::ChildFrame*>(index));
  QTest::keyClick(index->widget(), Qt::Key_F4, Qt::ControlModifier);
  ASSERT_TRUE(PumpUntil([&] { return frame()->MdiArea()->subWindowList().size() == 1; }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(boxes.Count(), 0u);
  ASSERT_EQ(BookAt(path), book);

  // Saving from the remaining window reaches no freed view.
  boxes.Clear();
  frame()->Router().UpdateAll();
  QTest::keyClick(frame(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(PumpUntil([&] { return !book->IsModified() && !book->BookFile()->IsSaving(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.Count(), 0u) << boxes.Last()->text;
  EXPECT_EQ(FileBytes(path).size(), books::BookHeader::kSize + 4 * (38 + 8 + 200));
}

TEST_F(AppSaveCloseTest, ClosingABookDuringAPasteLeavesTheRecordsOnTheClipboard) {
  const QString source = WriteBook(QStringLiteral("a.zq"), 40);
  const QString target = WriteBook(QStringLiteral("b.zq"), 1);
  HookedBoxes hooked(boxes);
  platform::ScopedMessageBoxService scoped(hooked);
  Start(source + QStringLiteral("|") + target);
  CCorvellaDoc* from = BookAt(source);
  CCorvellaDoc* into = BookAt(target);
  ASSERT_TRUE(Loaded(from));
  ASSERT_TRUE(Loaded(into));

  // Cut every record of a.zq.
  frame()->ActivateChild(from->GetBookView()->Frame());
  books::ui::IndexList* list = from->GetBookView()->List();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(from->GetBookView()->Model()->index(0, 0)).center());
  QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
  frame()->Router().UpdateAll();
  QTest::keyClick(list, Qt::Key_X, Qt::ControlModifier);
  ASSERT_EQ(from->BookFile()->Store().RecordCount(), 0u);

  // Paste into b.zq while its list reads the store, so the paste is still
  // running when the user closes b.zq and declines to save it.
  frame()->ActivateChild(into->GetBookView()->Frame());
  std::shared_lock reading(into->BookFile()->Store().Mutex());
  hooked.Before("Save changes to " + target.toStdString(), [&] { reading.unlock(); });
  boxes.Clear();
  boxes.QueueAnswer(platform::IDNO);
  frame()->Router().UpdateAll();
  QTest::keyClick(into->GetBookView()->List(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(into->IsModified());  // as soon as the paste starts
  ChooseFromMenu(QStringLiteral("File"), QStringLiteral("Close"));
  // It asked, because records had begun to arrive; the book went unsaved.
  ASSERT_EQ(boxes.Count(), 1u);
  EXPECT_EQ(boxes.Last()->text, "Save changes to " + target.toStdString() + "?");
  EXPECT_EQ(BookAt(target), nullptr);
  QCoreApplication::processEvents();

  // The cut records are still on the clipboard: back into a.zq.
  frame()->Router().UpdateAll();
  QTest::keyClick(from->GetBookView()->List(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(PumpUntil([&] { return from->BookFile()->Workers().RunningCount() == 0; }));
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(from->BookFile()->Store().RecordCount(), 40u);
  EXPECT_EQ(from->GetBookView()->Model()->rowCount(), 40);
  // That paste finished: the block has left the clipboard.
  const QMimeData* left = QGuiApplication::clipboard()->mimeData();
  EXPECT_TRUE(left == nullptr ||
              !left->hasFormat(QStringLiteral("application/x-corvella-cardroll")));
}

}  // namespace
