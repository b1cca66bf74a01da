/*
 * Passes event loading from the main frame on to the editor frame's sheet.
 */
#include "app/AppScheduleEditWindow.h"

#include "scheduler/ui/ScheduleEditFrame.h"
#include "scheduler/ui/ScheduleSheet.h"

CAppScheduleEditWindow::CAppScheduleEditWindow(QWidget* owner)
    : m_frame(new CScheduleEditFrame(owner)) {
  // The frame becomes the parent, so its destruction deletes this adapter.
  setParent(m_frame);
}

QWidget* CAppScheduleEditWindow::Window() {
  return m_frame;
}

void CAppScheduleEditWindow::LoadEvent(int day, std::uint32_t eventId) {
  m_frame->Sheet()->LoadEvent(day, eventId);
}
