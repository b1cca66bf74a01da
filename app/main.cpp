/*
 * Sets up the platform services, registers each one globally, runs the application in Qt's event
 * loop and returns its exit code. The services are locals declared ahead of the application's
 * block, so they outlive the application and its database. Inside the block, subsystems are
 * installed first, then the optional end-to-end helpers, and only then does start-up run. The
 * global pointers are cleared after the block has closed.
 */
#include <QApplication>
#include <QStringList>
#include <memory>

#include "app/CorvellaApp.h"
#include "app/EndToEndReport.h"
#include "app/EndToEndServer.h"
#include "app/Subsystems.h"
#include "platform/CommandBus.h"
#include "platform/LineService.h"
#include "platform/MessageBox.h"
#include "platform/RemoteAccess.h"
#include "platform/services/ModemLineProvider.h"
#include "platform/services/PppRemoteAccess.h"
#include "platform/services/ProviderLineService.h"
#include "platform/ui/QtCommandBus.h"
#include "platform/ui/QtMessageBoxService.h"
#include "postal/PostalDatabase.h"
#include "telephony/ComPortDevice.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  platform::ui::QtMessageBoxService boxes;
  platform::SetMessageBoxService(&boxes);
  platform::ui::QtCommandBus bus;
  platform::SetCommandBus(&bus);
  // The telephony line service: the modems on the ports of the settings file.
  platform::services::ModemLineProvider modems([] {
    // The list is built anew whenever the provider calls this, rather than captured once here.
    std::vector<platform::services::ModemLinePort> ports;
    for (auto& [name, device] : telephony::ConfiguredComPorts()) ports.push_back({name, device});
    return ports;
  });
  platform::services::ProviderLineService lines(modems);
  platform::SetLineService(&lines);
  // Remote access: PPP dial-up through pppd on the modem's device.
  platform::services::PppRemoteAccess remoteAccess;
  platform::SetRemoteAccess(&remoteAccess);

  // Stays 1 when InitInstance fails, so a failed start-up is reported without entering the event
  // loop.
  int result = 1;
  {
    // The application's postal-codes database; it outlives the application,
    // whose start-up opens it.
    postal::CPostalDatabase database;
    CCorvellaApp app;
    InstallSubsystems(app, database);
    QStringList arguments = QApplication::arguments();
    // Drops the program name; removeFirst needs a non-empty list.
    if (!arguments.isEmpty()) arguments.removeFirst();
    // Before start-up: it answers the questions start-up asks.
    std::unique_ptr<EndToEndReport> report;
    if (const QString path = qEnvironmentVariable(EndToEndReport::kEnvironmentVariable);
        !path.isEmpty())
      report = std::make_unique<EndToEndReport>(app, path);
    std::unique_ptr<EndToEndServer> server;
    // Being set is enough here, even to an empty value, whereas the report above needs a non-empty
    // path.
    if (qEnvironmentVariableIsSet(EndToEndServer::kEnvironmentVariable))
      server = std::make_unique<EndToEndServer>(app);
    if (app.InitInstance(arguments)) {
      const int loop = application.exec();
      // A nonzero loop code wins and ExitInstance is not called: 3 from exec() returns 3, while 0
      // returns whatever ExitInstance gives.
      result = loop != 0 ? loop : app.ExitInstance();
    }
  }
  // The services still exist at this point; clearing the pointers in reverse order of registration
  // leaves none aimed at a destroyed local.
  platform::SetRemoteAccess(nullptr);
  platform::SetLineService(nullptr);
  platform::SetCommandBus(nullptr);
  platform::SetMessageBoxService(nullptr);
  return result;
}
