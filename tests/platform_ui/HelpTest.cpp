// The help stand-in: every context number the windows use has a page of its
// own, the rest show the contents; links, Back and Contents move between the
// pages; F1 shows the topic of the window or page in use, also from inside a
// modal dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/HelpContext.h"
#include "platform/ui/HelpPages.h"
#include "platform/ui/HelpWindow.h"
#include "resources/HelpContexts.h"

namespace platform::ui {
namespace {

class HelpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetHelpCommand({});
    delete HelpWindow::Current();
  }
};

TEST_F(HelpTest, EveryContextTheWindowsUseHasAPageOfItsOwn) {
  QSet<QString> titles;
  for (int context : HelpContext::kAll) {
    SCOPED_TRACE(context);
    HelpWindow* window = HelpWindow::ShowTopic(nullptr, context);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->Topic(), context);
    EXPECT_NE(window->Page(), HelpPages::ContentsPage());
    EXPECT_FALSE(window->Title().isEmpty());
    // The page explains its window: more than a heading.
    EXPECT_GT(window->Text().size(), window->Title().size() + 150);
    EXPECT_FALSE(window->Text().contains(QStringLiteral("Help topic")));
    titles.insert(window->Title());
  }
  // Pages that answer several numbers (a sheet and its tabs) share a title.
  EXPECT_GE(titles.size(), 20);
  // One window serves every topic.
  EXPECT_EQ(HelpWindow::ShowTopic(nullptr, HelpContext::kRecordWindow),
            HelpWindow::ShowTopic(nullptr, HelpContext::kMainWindow));
}

TEST_F(HelpTest, UnknownNumbersShowTheContentsWhichListEveryPage) {
  for (int context : {HelpContext::kContents, 42, -1, 0x7FFFFFFF}) {
    HelpWindow* window = HelpWindow::ShowTopic(nullptr, context);
    EXPECT_EQ(window->Page(), HelpPages::ContentsPage()) << context;
    EXPECT_EQ(window->Topic(), context);
  }
  const QString contents = HelpWindow::Current()->Text();
  for (int context : HelpContext::kAll) {
    const QString page = HelpPages::Instance().PageOf(context);
    EXPECT_TRUE(contents.contains(HelpPages::Instance().TitleOf(page))) << context;
  }
}

// Every link of every page leads to a page that exists.
TEST_F(HelpTest, NoPageLinksToAMissingPage) {
  static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
  QStringList pages{HelpPages::ContentsPage()};
  for (int context : HelpContext::kAll) pages.append(HelpPages::Instance().PageOf(context));
  for (const QString& page : pages) {
    const QString html = HelpPages::Instance().Html(page);
    for (const QRegularExpressionMatch& match : href.globalMatch(html)) {
      EXPECT_FALSE(HelpPages::Instance().Resolve(match.captured(1)).isEmpty())
          << page.toStdString() << " links to " << match.captured(1).toStdString();
    }
  }
}

TEST_F(HelpTest, LinksBackAndContentsMoveBetweenPages) {
  HelpWindow* window = HelpWindow::ShowTopic(nullptr, HelpContext::kRecordWindow);
  QTextBrowser* browser = window->Browser();
  auto* back = window->findChild<QPushButton*>(QStringLiteral("back"));
  auto* contents = window->findChild<QPushButton*>(QStringLiteral("contents"));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(contents, nullptr);
  EXPECT_FALSE(back->isEnabled());

  // The first link of the record window's page is its Name page: Tab picks
  // it, Enter follows it.
  browser->setFocus();
  QTest::keyClick(browser, Qt::Key_Tab);
  QTest::keyClick(browser, Qt::Key_Return);
  EXPECT_EQ(window->Topic(), HelpContext::kRecordName);
  EXPECT_TRUE(back->isEnabled());

  QTest::mouseClick(contents, Qt::LeftButton);
  EXPECT_EQ(window->Page(), HelpPages::ContentsPage());
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(window->Topic(), HelpContext::kRecordName);
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(window->Topic(), HelpContext::kRecordWindow);
  EXPECT_FALSE(back->isEnabled());
}

// A sheet-like window: the window names one topic, one of its pages another.
struct SheetWindow {
  SheetWindow() {
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget(&window);
    layout->addWidget(tabs);
    auto* page = new QWidget;
    pageEdit = new QLineEdit(page);
    tabs->addTab(page, QStringLiteral("Search"));
    plainEdit = new QLineEdit(&window);
    layout->addWidget(plainEdit);
    SetHelpContext(&window, HelpContext::kConfigWindow);
    SetHelpContext(page, HelpContext::kConfigSearch);
  }
  QDialog window;
  QLineEdit* pageEdit;
  QLineEdit* plainEdit;
};

TEST_F(HelpTest, F1ShowsTheTopicOfTheFocusedPageOrWindowThroughTheHelpCommand) {
  InstallHelpKey();
  std::vector<int> asked;
  SetHelpCommand([&](int context) {
    asked.push_back(context);
    HelpWindow::ShowTopic(nullptr, context);
  });
  SheetWindow sheet;
  sheet.window.show();
  QApplication::setActiveWindow(&sheet.window);

  sheet.pageEdit->setFocus();
  QTest::keyClick(sheet.pageEdit, Qt::Key_F1);
  sheet.plainEdit->setFocus();
  QTest::keyClick(sheet.plainEdit, Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_EQ(asked, (std::vector<int>{HelpContext::kConfigSearch, HelpContext::kConfigWindow}));
  EXPECT_EQ(HelpWindow::Current()->Topic(), HelpContext::kConfigWindow);
  // F1 is not typed into the field.
  EXPECT_TRUE(sheet.plainEdit->text().isEmpty());
  // F1 in the help window itself tells how to use it.
  HelpWindow::Current()->Browser()->setFocus();
  QTest::keyClick(HelpWindow::Current()->Browser(), Qt::Key_F1);
  EXPECT_EQ(HelpWindow::Current()->Topic(), HelpContext::kUsingHelp);
}

// A modal dialog blocks every other window; the help window opened from it
// joins it, so its page can be read and scrolled.
TEST_F(HelpTest, HelpFromAModalDialogIsUsableWhileTheDialogRuns) {
  InstallHelpKey();
  // The help window is already open, outside the dialog.
  HelpWindow::ShowTopic(nullptr, HelpContext::kMainWindow);
  SheetWindow sheet;
  bool usable = false;
  int topic = 0;
  QTimer::singleShot(0, [&] {
    sheet.pageEdit->setFocus();
    QTest::keyClick(sheet.pageEdit, Qt::Key_F1);
    HelpWindow* help = HelpWindow::Current();
    if (help != nullptr) {
      topic = help->Topic();
      usable = help->isVisible() && help->parentWidget() == &sheet.window;
    }
    sheet.window.reject();
  });
  sheet.window.exec();
  EXPECT_EQ(topic, HelpContext::kConfigSearch);
  EXPECT_TRUE(usable);
}

}  // namespace
}  // namespace platform::ui
