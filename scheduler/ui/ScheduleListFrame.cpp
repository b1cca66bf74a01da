/*
 * Wraps the event list sheet in a window without margins; a close request is ignored and the
 * window hidden instead, through the main frame if installed.
 */
#include "scheduler/ui/ScheduleListFrame.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "scheduler/ui/ScheduleFrameOperations.h"
#include "scheduler/ui/ScheduleListSheet.h"

CScheduleListFrame::CScheduleListFrame(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  sheet_ = new CScheduleListSheet(this);
  layout->addWidget(sheet_);
  setFocusProxy(sheet_);
  // The sheet's preferred size is used, but at least 460 by 260.
  resize(sheet_->sizeHint().expandedTo(QSize(460, 260)));
}

void CScheduleListFrame::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (auto* frame = scheduler::ui::GetScheduleFrameOperations())
    frame->HideEventsWindow();
  else
    hide();
}
