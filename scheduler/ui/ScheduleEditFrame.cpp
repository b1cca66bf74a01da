/*
 * Wraps the editor sheet in a window without margins and turns a close request into hiding, so the
 * sheet and its entries survive.
 */
#include "scheduler/ui/ScheduleEditFrame.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "scheduler/ui/ScheduleFrameOperations.h"
#include "scheduler/ui/ScheduleSheet.h"

CScheduleEditFrame::CScheduleEditFrame(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  sheet_ = new CScheduleSheet(this);
  layout->addWidget(sheet_);
  setFocusProxy(sheet_);
  resize(sheet_->size());
}

void CScheduleEditFrame::closeEvent(QCloseEvent* event) {
  event->ignore();
  // The main frame does the hiding when one is installed.
  if (auto* frame = scheduler::ui::GetScheduleFrameOperations())
    frame->HideSchedule();
  else
    hide();
}
