// Workers reaching the user-interface thread: the command bus and message
// boxes asked for on a worker thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/ui/ModalAnswerer.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/QtMessageBoxService.h"
#include "platform/ui/WindowHandles.h"
#include "tests/support/QtWait.h"

namespace platform::ui {
namespace {

using test_qt::PumpUntil;

// The vector is a plain one because every call that fills it should run on the thread that reads
// it. The flag is atomic because a call on the wrong thread would set it from there.
TEST(QtCommandBusTest, PostedCallsRunOnUiThreadInOrder) {
  QtCommandBus bus;
  std::vector<int> order;
  std::atomic<bool> threadOk{true};
  const QThread* ui = QThread::currentThread();
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      // The index is captured by value: the calls run after the worker's loop has ended, when a
      // reference to it would dangle.
      bus.Post([&, i] {
        if (QThread::currentThread() != ui) threadOk = false;
        order.push_back(i);
      });
    }
  });
  // Joining before any pumping also shows that Post does not wait for the user-interface thread;
  // if it did, the join would hang here.
  worker.join();
  EXPECT_TRUE(order.empty());  // nothing runs before the loop does
  ASSERT_TRUE(PumpUntil([&] { return order.size() == 100; }));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
  EXPECT_TRUE(threadOk);
}

TEST(QtCommandBusTest, SendBlocksWorkerUntilRunAndRunsAtOnceOnUiThread) {
  QtCommandBus bus;
  int value = 0;
  // No event loop is turning at this point, so a Send that queued its call and waited for it would
  // never return. On this thread the call has to run in place.
  bus.Send([&] { value = 1; });
  EXPECT_EQ(value, 1);

  std::atomic<bool> returned{false};
  std::atomic<bool> ranOnUi{false};
  const QThread* ui = QThread::currentThread();
  std::thread worker([&] {
    bus.Send([&] {
      ranOnUi = QThread::currentThread() == ui;
      value = 2;
    });
    // The call has run when Send returns.
    EXPECT_EQ(value, 2);
    returned = true;
  });
  // The pump must come before the join. The worker sits inside Send until this thread runs the
  // call, so joining first would leave each waiting for the other.
  ASSERT_TRUE(PumpUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_TRUE(ranOnUi);
}

TEST(QtCommandBusTest, PostAndSendKeepTheirOrder) {
  QtCommandBus bus;
  std::vector<int> order;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    bus.Post([&] { order.push_back(1); });
    bus.Send([&] { order.push_back(2); });
    bus.Post([&] { order.push_back(3); });
    done = true;
  });
  // Both conditions are needed: the flag only says that the third call was queued, not that it has
  // run.
  ASSERT_TRUE(PumpUntil([&] { return done && order.size() == 3; }));
  worker.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(QtMessageBoxServiceTest, WorkerBoxIsShownOnUiThreadAndAnswered) {
  QWidget owner;
  owner.show();
  // The handle is fetched here, before the worker starts, so the worker passes on only a value and
  // touches no widget.
  const WindowHandle handle = HandleOf(&owner);
  QtMessageBoxService service;
  ModalAnswerer answerer({IDNO});

  MessageBoxRequest request;
  request.owner = handle;
  // The hex escape ends at the letter t, which is no hex digit, so the bytes are E9 74 E9. The box
  // must show them as accented text, not as broken UTF-8.
  request.text = "Delete \xE9t\xE9?";  // Windows-1252 bytes
  request.caption = "";
  request.icon = MessageIcon::Question;
  request.buttons = MessageButtons::YesNoCancel;
  // Zero stands for "not answered yet"; the pump ends at the first other value, which the
  // answerer's IDNO supplies.
  std::atomic<int> result{0};
  std::thread worker([&] { result = service.Show(request); });
  ASSERT_TRUE(PumpUntil([&] { return result.load() != 0; }));
  worker.join();
  EXPECT_EQ(result.load(), IDNO);
  ASSERT_EQ(answerer.SeenWindows().size(), 1u);
  EXPECT_EQ(answerer.SeenWindows()[0].text, QStringLiteral("Delete \u00e9t\u00e9?"));
  EXPECT_EQ(answerer.SeenWindows()[0].caption, QString::fromLatin1(kDefaultMessageCaption));
}

TEST(QtMessageBoxServiceTest, BoxTakesOwnerIconButtonsAndDefault) {
  QWidget owner;
  MessageBoxRequest request;
  request.owner = HandleOf(&owner);
  request.text = "File not found : a.zq";
  request.caption = "Corvella";
  request.icon = MessageIcon::Error;
  request.buttons = MessageButtons::AbortRetryIgnore;
  // The default button is counted from zero: 1 is the second of Abort, Retry, Ignore, hence Retry
  // below.
  request.defaultButton = 1;
  std::unique_ptr<QMessageBox> box(CreateMessageBox(request));
  EXPECT_EQ(box->parentWidget(), &owner);
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Corvella"));
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
  EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()), box->button(QMessageBox::Retry));

  struct Case {
    MessageButtons buttons;
    QMessageBox::StandardButton press;
    int result;
  };
  const Case cases[] = {{MessageButtons::Ok, QMessageBox::Ok, IDOK},
                        {MessageButtons::OkCancel, QMessageBox::Cancel, IDCANCEL},
                        {MessageButtons::YesNo, QMessageBox::Yes, IDYES},
                        {MessageButtons::YesNoCancel, QMessageBox::No, IDNO},
                        {MessageButtons::RetryCancel, QMessageBox::Retry, IDRETRY},
                        {MessageButtons::AbortRetryIgnore, QMessageBox::Ignore, IDIGNORE}};
  for (const Case& c : cases) {
    request.buttons = c.buttons;
    // Back to the first button, the one position that each set in the table has; the Ok set has no
    // second one.
    request.defaultButton = 0;
    std::unique_ptr<QMessageBox> b(CreateMessageBox(request));
    // The box is never shown or run: clicking its button is enough for the result to be read from
    // it.
    b->button(c.press)->click();
    EXPECT_EQ(MessageResultOf(*b), c.result);
  }
}

// A box never belongs to a window that is not shown: it would open beneath.
TEST(QtMessageBoxServiceTest, ABoxOfAWindowNotShownGoesToTheNearestShownOne) {
  QWidget main;
  SetMainWindow(&main);
  main.show();
  // The dialogs live on the stack but have parents, so the order of declaration matters: each is
  // destroyed before its parent, which then no longer tries to delete it.
  QWidget shownDialog(&main, Qt::Dialog);
  shownDialog.show();
  QWidget hiddenDialog(&shownDialog, Qt::Dialog);
  auto* hiddenChild = new QWidget(&hiddenDialog);
  QWidget loneHidden;
  auto* shownChild = new QWidget(&shownDialog);
  // The search climbs from the owner to the first shown widget: the hidden child passes its hidden
  // dialog and ends at the shown one. A hidden window without a parent falls back to the main
  // window, whereas no owner at all gives a box without a parent.
  const struct {
    QWidget* owner;
    QWidget* parent;
  } cases[] = {
      {&shownDialog, &shownDialog}, {shownChild, shownChild},   {&hiddenDialog, &shownDialog},
      {hiddenChild, &shownDialog},  {&loneHidden, &main},       {nullptr, nullptr},
  };
  for (const auto& c : cases) {
    MessageBoxRequest request;
    request.owner = HandleOf(c.owner);
    std::unique_ptr<QMessageBox> box(CreateMessageBox(request));
    EXPECT_EQ(box->parentWidget(), c.parent);
  }
  main.hide();
  MessageBoxRequest request;
  request.owner = HandleOf(&loneHidden);
  std::unique_ptr<QMessageBox> box(CreateMessageBox(request));
  EXPECT_EQ(box->parentWidget(), &loneHidden);  // nothing is shown at all
  // The registration is global while the widget is local, so it is withdrawn before the widget
  // goes.
  SetMainWindow(nullptr);
}

TEST(WindowHandlesTest, HandlesMapBothWaysAndDieWithTheirWidget) {
  QWidget main;
  SetMainWindow(&main);
  EXPECT_EQ(HandleOf(&main), kMainWindowHandle);
  EXPECT_EQ(WidgetOf(kMainWindowHandle), &main);
  EXPECT_EQ(HandleOf(nullptr), 0u);
  EXPECT_EQ(WidgetOf(0), nullptr);

  auto* child = new QWidget(&main);
  const WindowHandle handle = HandleOf(child);
  EXPECT_NE(handle, kMainWindowHandle);
  EXPECT_EQ(HandleOf(child), handle);
  EXPECT_EQ(WidgetOf(handle), child);
  delete child;
  EXPECT_EQ(WidgetOf(handle), nullptr);
  // The allocator may put this widget where the deleted one was. Its handle must differ even so,
  // or a stale handle would reach the wrong widget.
  auto* other = new QWidget(&main);
  EXPECT_NE(HandleOf(other), handle);
  SetMainWindow(nullptr);
  EXPECT_EQ(WidgetOf(kMainWindowHandle), nullptr);
}

}  // namespace
}  // namespace platform::ui
