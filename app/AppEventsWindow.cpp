/*
 * Adapts the schedule list frame to the main frame's tool-window interface by passing the list
 * calls on to its sheet.
 */
#include "app/AppEventsWindow.h"

#include "scheduler/ui/ScheduleListFrame.h"
#include "scheduler/ui/ScheduleListSheet.h"

CAppEventsWindow::CAppEventsWindow(QWidget* owner) : m_frame(new CScheduleListFrame(owner)) {
  // With the frame as parent, deleting the window deletes this adapter too.
  setParent(m_frame);
}

QWidget* CAppEventsWindow::Window() {
  return m_frame;
}

void CAppEventsWindow::FillList(int day, int month, int year) {
  m_frame->Sheet()->FillList(day, month, year);
}

void CAppEventsWindow::RefreshList() {
  m_frame->Sheet()->RefreshList();
}

std::uint32_t CAppEventsWindow::SelectedEvent() const {
  return m_frame->Sheet()->GetSelectedEvent();
}
