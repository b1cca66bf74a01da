/*
 * Checks how message box calls get their answers, first with no service installed and then with a
 * recording one. The recorder is put in place by a scoped object, so calls reach it only while
 * that scope lasts, and what it recorded can still be read afterwards. Queued answers are used up
 * first, in order, before a default answers.
 */
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/RecordingMessageBoxService.h"

namespace {

using namespace platform;

TEST(MessageBox, WithoutAServiceTheFirstButtonAnswers) {
  // The cases below hold only while no service is installed, so the test stops here if an earlier
  // one is still in place.
  ASSERT_EQ(GetMessageBoxService(), nullptr);
  const std::pair<MessageButtons, int> cases[] = {
      {MessageButtons::Ok, IDOK},
      {MessageButtons::OkCancel, IDOK},
      {MessageButtons::YesNo, IDYES},
      {MessageButtons::YesNoCancel, IDYES},
      {MessageButtons::RetryCancel, IDRETRY},
      {MessageButtons::AbortRetryIgnore, IDABORT},
  };
  for (const auto& [buttons, answer] : cases) {
    EXPECT_EQ(ShowMessageBox(0, "text", "", MessageIcon::Error, buttons), answer);
  }
}

TEST(MessageBox, RecordingServiceRecordsAndAnswersInOrder) {
  RecordingMessageBoxService boxes;
  {
    ScopedMessageBoxService installed(boxes);
    EXPECT_EQ(GetMessageBoxService(), &boxes);
    boxes.QueueAnswer(IDNO);
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_EQ(ShowMessageBox(7, "Save changes?", "Corvella", MessageIcon::Question,
                             MessageButtons::YesNoCancel),
              IDNO);
    EXPECT_EQ(ShowMessageBox(0, "b", "", MessageIcon::None, MessageButtons::OkCancel), IDCANCEL);
    // Both queued answers are used up by now, so the first button of the set answers again, here
    // Retry.
    EXPECT_EQ(ShowMessageBox(0, "c", "", MessageIcon::None, MessageButtons::RetryCancel), IDRETRY);
    // A default set by hand replaces the first-button rule, even with a code the box has no button
    // for.
    boxes.SetDefaultAnswer(IDIGNORE);
    EXPECT_EQ(ShowMessageBox(0, "d", "", MessageIcon::None, MessageButtons::Ok), IDIGNORE);
  }
  EXPECT_EQ(GetMessageBoxService(), nullptr);

  const auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].owner, 7u);
  EXPECT_EQ(shown[0].text, "Save changes?");
  EXPECT_EQ(shown[0].caption, "Corvella");
  EXPECT_EQ(shown[0].icon, MessageIcon::Question);
  EXPECT_EQ(shown[0].buttons, MessageButtons::YesNoCancel);
  EXPECT_EQ(boxes.Last()->text, "d");
  boxes.Clear();
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_FALSE(boxes.Last().has_value());
}

TEST(MessageBox, BoxesFromManyThreadsAreAllRecorded) {
  RecordingMessageBoxService boxes;
  // Declared after the recorder and so destroyed before it: the service is uninstalled while the
  // recorder still exists.
  ScopedMessageBoxService installed(boxes);
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([] {
      for (int i = 0; i < 100; ++i) ShowMessageBox(0, "x", "", MessageIcon::Error);
    });
  }
  // The count is final only once all workers have ended: 8 threads with 100 boxes each make 800.
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(boxes.Count(), 800u);
}

}  // namespace
