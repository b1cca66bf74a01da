// A linked file in its window: a picture drawn scaled and centred, other
// files as their type's icon, and the verbs that hand the file to the
// desktop's handler (a recording starter stands in for it here).
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "books/ui/CorvellaContainer.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/OleView.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/services/ui/ProgramStarter.h"

namespace {

// Builds linked items from files in a temporary folder and notes what would have been started
// instead of starting it. The recording message boxes catch refusals, so no test waits for a
// click.
class LinkedFileViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The recorder returns true, so the code under test takes each start as successful. It
    // captures this fixture, so it must be taken out again before the fixture goes.
    platform::services::SetProgramStarterForTesting([this](const QStringList& args) {
      started.push_back(args);
      return true;
    });
  }
  void TearDown() override { platform::services::SetProgramStarterForTesting({}); }

  // The solid red fill lets a pixel test tell the picture from the window's background.
  QString Picture(const QString& name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }
  // The permissions are set once the file is closed. By default there is no execute bit, so a test
  // that needs a runnable file has to ask for it.
  QString File(const QString& name, const QByteArray& bytes,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    file.setPermissions(permissions);
    return path;
  }
  // The item is made for the fixture's book and is not freed here. A failed link is reported but
  // the item is still returned.
  CCorvellaContainer* Item(const QString& path) {
    auto* item = new CCorvellaContainer(&book);
    EXPECT_TRUE(item->CreateLinkFromFile(path)) << path.toStdString();
    return item;
  }

  QTemporaryDir dir;
  CCorvellaDoc book;
  std::vector<QStringList> started;
  platform::RecordingMessageBoxService boxes;
  platform::ScopedMessageBoxService scopedBoxes{boxes};
};

TEST_F(LinkedFileViewTest, APictureIsDrawnScaledAndCentredInItsWindow) {
  COleView view;
  view.resize(400, 400);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Empty until the book gives it a file.
  EXPECT_TRUE(view.ItemRect().isEmpty());
  CCorvellaContainer* item = Item(Picture(QStringLiteral("wide.png"), 200, 50));
  EXPECT_TRUE(item->IsPicture());
  EXPECT_EQ(item->Extent(), (platform::Rect{0, 0, 200, 50}));
  view.SetItem(item);
  // The scale is the smaller of 400/200 and 400/50, so 2: the picture becomes 400 by 100 and its
  // top lies at (400 - 100) / 2 = 150.
  EXPECT_EQ(view.ItemRect(), QRect(0, 150, 400, 100));
  const QImage shown = view.grab().toImage();
  // The picture covers rows 150 to 249, so row 200 is inside it while rows 100 and 300 are in the
  // empty bands.
  EXPECT_EQ(QColor(shown.pixel(200, 200)), QColor(Qt::red));
  EXPECT_NE(QColor(shown.pixel(200, 100)), QColor(Qt::red));
  EXPECT_NE(QColor(shown.pixel(200, 300)), QColor(Qt::red));

  view.resize(300, 120);
  // Here the width decides again: 300/200 = 1.5 gives 300 by 75, and the top margin of 22.5 is
  // rounded down to 22.
  EXPECT_EQ(view.ItemRect(), QRect(0, 22, 300, 75));
  // The book's item goes with the book; the window is left empty.
  delete item;
  // The view must let go of an item deleted elsewhere, or the next paint would use a dangling
  // pointer. The grab below forces that paint.
  EXPECT_EQ(view.Item(), nullptr);
  EXPECT_TRUE(view.ItemRect().isEmpty());
  view.grab();
}

TEST_F(LinkedFileViewTest, WhatCanBeLinked) {
  const CCorvellaContainer* text = Item(File(QStringLiteral("notes.txt"), "hello"));
  EXPECT_FALSE(text->IsPicture());
  // A file that is no picture has no size of its own and gets a fixed square.
  EXPECT_EQ(text->Extent(), (platform::Rect{0, 0, 100, 100}));
  // A damaged picture is shown by its icon.
  const CCorvellaContainer* broken = Item(File(QStringLiteral("broken.png"), "\x89PNG\r\n"));
  EXPECT_FALSE(broken->IsPicture());

  auto* item = new CCorvellaContainer(&book);
  // None of these is a file that can be linked: an empty path, a missing file, a folder and a path
  // of 365 characters. One item takes all four attempts, so a path left behind by any of them
  // would show below.
  for (const QString& path : {QString(), dir.filePath(QStringLiteral("missing.png")), dir.path(),
                              QLatin1Char('/') + QString(364, QLatin1Char('p'))}) {
    EXPECT_FALSE(item->CreateLinkFromFile(path)) << path.toStdString();
  }
  EXPECT_TRUE(item->FilePath().isEmpty());
  // Without a linked file even the primary verb reports failure and starts nothing.
  EXPECT_FALSE(item->DoVerb(CCorvellaContainer::kVerbPrimary, nullptr));
  EXPECT_TRUE(started.empty());
}

TEST_F(LinkedFileViewTest, DoubleClicksOpenTheFileWithItsHandlerAsOneArgument) {
  // A name a shell would take apart: it reaches the handler whole.
  const QString path = File(QStringLiteral("$(touch pwned); a b.txt"), "x");
  COleView view;
  view.resize(200, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.SetItem(Item(path));
  // The file goes out as a single encoded URL, in which the space becomes %20. Decoding it below
  // must give the exact path back.
  const QStringList expected{QStringLiteral("xdg-open"),
                             QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)};
  // Ctrl with the double click makes no difference to what is started.
  for (Qt::KeyboardModifiers mods :
       {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ControlModifier}}) {
    started.clear();
    QTest::mouseDClick(&view, Qt::LeftButton, mods, QPoint(100, 100));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], expected);
    EXPECT_EQ(QUrl(started[0][1]).toLocalFile(), path);
  }
  started.clear();
  EXPECT_FALSE(view.Item()->DoVerb(CCorvellaContainer::kVerbHide, &view));
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

TEST_F(LinkedFileViewTest, ALinkedProgramIsNeverRun) {
  const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
  // Only the first file has the execute bit. The other two must be refused without it, so
  // permissions alone cannot be the test for a program.
  const QString cases[] = {
      File(QStringLiteral("tool"), "#!/bin/sh\ntouch ran\n", runnable),
      File(QStringLiteral("script.sh"), "#!/bin/sh\ntouch ran\n"),
      File(QStringLiteral("launcher.desktop"),
           "[Desktop Entry]\nType=Application\nExec=touch ran\n"),
  };
  for (const QString& path : cases) {
    // The fixture's boxes outlive each round, so they are cleared to make the count of one hold
    // for each file.
    boxes.Clear();
    COleView view;
    view.resize(100, 100);
    view.show();
    view.SetItem(Item(path));
    QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(started.empty()) << path.toStdString();
    ASSERT_EQ(boxes.Count(), 1u) << path.toStdString();
    EXPECT_NE(boxes.Last()->text.find("is a program"), std::string::npos);
  }
}

}  // namespace
