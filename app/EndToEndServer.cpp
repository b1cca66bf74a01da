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
    if (!started_) return;
  }
  // The list keeps only its newest lines, so lines are counted as the view
  // has added them, not by the list's length.
  QListWidget* list = view->ActivityList();
  const std::uint64_t added = view->ActivityLinesAdded();
  const std::uint64_t first = added - static_cast<std::uint64_t>(list->count());
  if (written_ < first) written_ = first;
  for (; written_ < added; ++written_)
    std::printf("%s\n",
                list->item(static_cast<int>(written_ - first))->text().toLocal8Bit().constData());
  std::fflush(stdout);
}
