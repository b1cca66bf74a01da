/*
 * Connects the subsystems through callbacks and builds no window itself: a dialog or tool window
 * is made when its hook or factory is called. The callbacks hold app and database by reference, so
 * both must outlive the last call.
 */
#include "app/Subsystems.h"

#include "app/AppConfigWindow.h"
#include "app/AppEventsWindow.h"
#include "app/AppScheduleEditWindow.h"
#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "books/ui/BookViewHooks.h"
#include "books/ui/CorvellaView.h"
#include "editor/ui/BookRecordWindow.h"
#include "reports/ui/PreviewDlg.h"
#include "reports/ui/ViewReportBook.h"
#include "telephony/ui/DialSheet.h"
#include "telephony/ui/ViewCallLogBook.h"

void InstallSubsystems(CCorvellaApp& app, postal::CPostalDatabase& database) {
  app.SetPostalDatabase(&database);
  // Contact: the dial sheet on the view's book.
  books::ui::BookViewHooks hooks = books::ui::GetBookViewHooks();
  hooks.dial = [&database](books::RecordId id, CCorvellaView* view) {
    telephony::ui::CViewCallLogBook book(*view);
    telephony::ui::RunDialSheet(id, book, &database);
  };
  // Print Preview: the report designer on the view's book, run modally.
  hooks.printPreview = [&app](CCorvellaView* view) {
    reports::ui::CViewReportBook book(*view);
    reports::ui::CPreviewDlg designer(book, &app.Printer(), view);
    // Returns when the designer closes, so book and designer can live on the stack; designer,
    // which was given book, is destroyed first.
    designer.exec();
  };
  // The set started from the hooks in force, so only dial and printPreview change.
  books::ui::SetBookViewHooks(std::move(hooks));
  app.SetFrameSetup([&database](CCorvellaFrame& frame) {
    frame.SetRecordWindowFactory([&database](CCorvellaFrame& owner) {
      return editor::ui::MakeBookRecordWindow(&owner, &database);
    });
    frame.SetConfigWindowFactory(
        [&database](CCorvellaFrame& owner) { return new CAppConfigWindow(owner, database); });
    frame.SetScheduleEditWindowFactory(
        [](CCorvellaFrame& owner) { return new CAppScheduleEditWindow(&owner); });
    frame.SetEventsWindowFactory(
        [](CCorvellaFrame& owner) { return new CAppEventsWindow(&owner); });
  });
}
