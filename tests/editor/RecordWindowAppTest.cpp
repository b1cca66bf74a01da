// The record window in the running application: made by the main frame's
// factory one second after start-up, editing the records of an open book
// through its index view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "books/BookFile.h"
#include "books/BookHeader.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/CorvellaView.h"
#include "books/ui/IndexModel.h"
#include "editor/ui/BookRecordWindow.h"
#include "editor/ui/RecordFieldFormat.h"
#include "editor/ui/RecordFrame.h"
#include "editor/ui/RecordSheet.h"
#include "platform/CommandBus.h"
#include "platform/Paths.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/WidgetText.h"

namespace {

using editor::ui::CRecordFieldPage;

// A "Q73" book with the default fields and columns and the given last names.
void WriteBook(const QString& path, const std::vector<std::string>& lastNames) {
  books::BookHeader header;
  header.SetMagic("Q73");
  header.fields.SetDefaults();
  header.columnCount = books::kDefaultColumnCount;
  for (int p = 0; p < books::kDefaultColumnCount; ++p)
    header.columns[p].width = books::DefaultFieldLayout[header.fields.FieldOfColumn(p + 1)].width;
  std::string bytes(books::BookHeader::kSize, '\0');
  header.Write(reinterpret_cast<std::uint8_t*>(bytes.data()));
  auto buffer = books::NewRecordBuffer();
  for (const std::string& last : lastNames) {
    books::ClearRecordBuffer(buffer.get());
    books::SetBufferField(buffer.get(), 3, last);
    std::string image(books::kRecordHeaderSize + books::RecordBufferLength(buffer.get()), '\0');
    books::PackRecord(buffer.get(), reinterpret_cast<std::uint8_t*>(image.data()));
    bytes += image;
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

bool PumpUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

class RecordWindowAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    platform::SetProgramDirectoryForTesting(dir.path().toStdString());
    CCorvellaApp::Options options;
    options.recentFileProfile = dir.filePath(QStringLiteral("Corvella.ini")).toStdString();
    app = std::make_unique<CCorvellaApp>(options);
  }
  void TearDown() override {
    if (app && app->Frame() != nullptr) {
      boxes.SetDefaultAnswer(platform::IDNO);
      app->Frame()->close();
    }
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::SetProgramPathForTesting("");
  }

  std::vector<std::string> RowTexts(CCorvellaView* view) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < view->Rows().size(); ++i) texts.push_back(view->Rows()[i].text);
    return texts;
  }

  QTemporaryDir dir;
  platform::RecordingMessageBoxService boxes;
  platform::ScopedMessageBoxService scopedBoxes{boxes};
  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  std::unique_ptr<CCorvellaApp> app;
};

TEST_F(RecordWindowAppTest, MadeOneSecondAfterStartUpItEditsTheActiveBook) {
  const QString path = dir.filePath(QStringLiteral("home.zq"));
  WriteBook(path, {"Smith", "Jones", "Brown"});
  ASSERT_TRUE(app->InitInstance({path}));
  CCorvellaFrame* frame = app->Frame();
  frame->SetRecordWindowFactory(
      [](CCorvellaFrame& owner) { return editor::ui::MakeBookRecordWindow(&owner, nullptr); });
  EXPECT_EQ(frame->RecordWindow(), nullptr);
  auto* book = dynamic_cast<CCorvellaDoc*>(app->ActiveBook());
  ASSERT_NE(book, nullptr);
  CCorvellaView* view = book->GetBookView();
  // The loader's rows reach the list through posted commands.
  ASSERT_TRUE(
      PumpUntil([&] { return !book->BookFile()->IsLoading() && view->Rows().size() == 3; }));
  ASSERT_EQ(RowTexts(view), (std::vector<std::string>{"Brown", "Jones", "Smith"}));

  ASSERT_TRUE(PumpUntil([&] { return frame->RecordWindow() != nullptr; }));
  auto* record = dynamic_cast<editor::ui::CBookRecordWindow*>(frame->RecordWindow());
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->Frame()->isHidden());
  editor::ui::CRecordSheet& sheet = *record->Frame()->Sheet();

  // Update on the shown record: its row takes the new text and id.
  const books::RecordId smith = view->Rows().Id(2);
  view->SelectRow(0);
  frame->ShowRecord(smith);
  EXPECT_TRUE(record->Frame()->isVisible());
  CRecordFieldFormat* last = sheet.FieldPage(CRecordFieldPage::Kind::Name)->Edit(3);
  EXPECT_EQ(last->text(), QStringLiteral("Smith"));
  last->selectAll();
  QTest::keyClicks(last, QStringLiteral("Abbot"));
  QTest::mouseClick(sheet.UpdateButton(), Qt::LeftButton);
  EXPECT_EQ(RowTexts(view), (std::vector<std::string>{"Abbot", "Brown", "Jones"}));
  EXPECT_TRUE(record->Frame()->isHidden());
  EXPECT_TRUE(book->IsModified());
  EXPECT_EQ(book->BookFile()->Store().RecordCount(), 3u);
  EXPECT_EQ(view->Rows().Id(0), sheet.CurrentRecordId());

  // Add stores a new record with its row; Delete removes the selected row's.
  frame->ShowRecord(CCorvellaFrame::kNewRecord);
  QTest::keyClicks(last, QStringLiteral("Zeno"));
  QTest::mouseClick(sheet.AddButton(), Qt::LeftButton);
  EXPECT_EQ(RowTexts(view), (std::vector<std::string>{"Abbot", "Brown", "Jones", "Zeno"}));
  EXPECT_EQ(book->BookFile()->Store().RecordCount(), 4u);
  view->SelectRow(1);
  frame->ShowRecord(view->Rows().Id(1));
  QTest::mouseClick(sheet.DeleteButton(), Qt::LeftButton);
  EXPECT_EQ(RowTexts(view), (std::vector<std::string>{"Abbot", "Jones", "Zeno"}));
  EXPECT_EQ(book->BookFile()->Store().RecordCount(), 3u);
  EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
