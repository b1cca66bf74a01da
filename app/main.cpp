#include <QApplication>
#include <QStringList>
#include <memory>

#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "app/EndToEndReport.h"
#include "editor/ui/BookRecordWindow.h"
#include "platform/CommandBus.h"
#include "platform/MessageBox.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/QtMessageBoxService.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  platform::ui::QtMessageBoxService boxes;
  platform::SetMessageBoxService(&boxes);
  platform::ui::QtCommandBus bus;
  platform::SetCommandBus(&bus);

  int result = 1;
  {
    CCorvellaApp app;
    QStringList arguments = QApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    if (app.InitInstance(arguments)) {
      // The tool windows of the subsystems built so far; the frame makes each
      // on its schedule. The postal-codes database joins with its subsystem.
      app.Frame()->SetRecordWindowFactory(
          [](CCorvellaFrame& frame) { return editor::ui::MakeBookRecordWindow(&frame, nullptr); });
      std::unique_ptr<EndToEndReport> report;
      if (const QString path = qEnvironmentVariable(EndToEndReport::kEnvironmentVariable);
          !path.isEmpty())
        report = std::make_unique<EndToEndReport>(app, path);
      const int loop = application.exec();
      result = loop != 0 ? loop : app.ExitInstance();
    }
  }
  platform::SetCommandBus(nullptr);
  platform::SetMessageBoxService(nullptr);
  return result;
}
