/*
 * Polls until a server view exists and takes the Start command, then copies new lines of its
 * activity list to the standard output.
 */
#include "app/EndToEndServer.h"

#include <QListWidget>
#include <cstdio>

#include "app/CorvellaApp.h"
#include "app/CorvellaFrame.h"
#include "network/ui/RPCView.h"
#include "platform/ui/ChildFrame.h"

EndToEndServer::EndToEndServer(CCorvellaApp& app) : app_(app) {
  timer_.setInterval(20);
  connect(&timer_, &QTimer::timeout, this, &EndToEndServer::Poll);
  timer_.start();
}

void EndToEndServer::Poll() {
  CCorvellaFrame* frame = app_.Frame();
  if (frame == nullptr || !app_.StartupFinished()) return;
  const QList<CRPCView*> views = frame->findChildren<CRPCView*>();
  if (views.isEmpty()) return;
  CRPCView* view = views.front();
  if (!started_) {
    // Its frame active, the view takes the command as from its menu.
    if (frame->ActiveView() != view && view->Frame() != nullptr)
      frame->ActivateChild(view->Frame());
    frame->Router().UpdateAll();
    started_ = frame->Router().Execute(CRPCView::kIdStart);
    // A refused command is tried again at the next tick.
    if (!started_) return;
  }
  QListWidget* list = view->ActivityList();
  // written_ carries over between ticks: with 3 lines out and 5 in the list, items 3 and 4 follow.
  for (; written_ < list->count(); ++written_)
    std::printf("%s\n", list->item(written_)->text().toLocal8Bit().constData());
  // Output to a pipe is buffered in blocks; without this the reader would wait.
  std::fflush(stdout);
}
