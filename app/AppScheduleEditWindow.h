#pragma once
// The event editor as the main frame has it: made by the frame's factory,
// its window adopted as a tool window; lives as long as that window.

#include <QObject>

#include "app/ScheduleEditToolWindow.h"

class CScheduleEditFrame;

class CAppScheduleEditWindow : public QObject, public ScheduleEditToolWindow {
  Q_OBJECT
 public:
  explicit CAppScheduleEditWindow(QWidget* owner);

  CScheduleEditFrame* Frame() const { return m_frame; }

  QWidget* Window() override;
  void LoadEvent(int day, std::uint32_t eventId) override;

 private:
  CScheduleEditFrame* m_frame;
};
