#include "app/Subsystems.h"

#include "app/AppConfigWindow.h"
#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "editor/ui/BookRecordWindow.h"

void InstallSubsystems(CCorvellaApp& app, postal::CPostalDatabase& database) {
  app.SetPostalDatabase(&database);
  app.SetFrameSetup([&database](CCorvellaFrame& frame) {
    frame.SetRecordWindowFactory([&database](CCorvellaFrame& owner) {
      return editor::ui::MakeBookRecordWindow(&owner, &database);
    });
    frame.SetConfigWindowFactory(
        [&database](CCorvellaFrame& owner) { return new CAppConfigWindow(owner, database); });
  });
}
