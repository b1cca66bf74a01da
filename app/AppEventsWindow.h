#pragma once
// The event list as the main frame has it: made by the frame's factory, its
// window adopted as a tool window; lives as long as that window.

#include <QObject>

#include "app/EventsToolWindow.h"

class CScheduleListFrame;

class CAppEventsWindow : public QObject, public EventsToolWindow {
  Q_OBJECT
 public:
  explicit CAppEventsWindow(QWidget* owner);

  CScheduleListFrame* Frame() const { return m_frame; }

  QWidget* Window() override;
  void FillList(int day, int month, int year) override;
  void RefreshList() override;
  std::uint32_t SelectedEvent() const override;

 private:
  CScheduleListFrame* m_frame;
};
