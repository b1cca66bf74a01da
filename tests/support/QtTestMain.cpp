// GoogleTest entry point for tests that need a QApplication. The tests run on
// the offscreen platform, so no display is needed. The real command bus is
// installed, as the program does, so that a worker's calls reach the widgets
// on the UI thread; without it they would run on the worker itself.
#include <gtest/gtest.h>
#include <QApplication>

#include "platform/CommandBus.h"
#include "platform/ui/QtCommandBus.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  platform::ui::QtCommandBus bus;
  platform::ScopedCommandBus scopedBus{bus};
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
