#pragma once
// A fixture for tests of the whole application on the offscreen platform:
// the program's folder (and so its settings file) is a temporary folder, the
// recent-file list is kept there too, and message boxes are recorded.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "platform/Paths.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/CommonDialogs.h"

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    platform::SetProgramDirectoryForTesting(dir.path().toStdString());
  }
  // Closes the main frame, answering No to what it asks, and ends the
  // application.
  void TearDown() override {
    platform::ui::SetFileDialogResponderForTesting({});
    if (app && app->Frame() != nullptr) {
      boxes.SetDefaultAnswer(platform::IDNO);
      app->Frame()->close();
    }
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::SetProgramPathForTesting("");
  }

  // A new application in place of the current one.
  void NewApp() {
    CCorvellaApp::Options options;
    options.recentFileProfile = dir.filePath(QStringLiteral("Corvella.ini")).toStdString();
    app.reset();
    app = std::make_unique<CCorvellaApp>(options);
  }

  QTemporaryDir dir;
  platform::RecordingMessageBoxService boxes;
  platform::ScopedMessageBoxService scopedBoxes{boxes};
  std::unique_ptr<CCorvellaApp> app;
};
