#pragma once
// What the main frame needs of the floating schedule event editor.

#include <cstdint>

class QWidget;

class ScheduleEditToolWindow {
 public:
  virtual ~ScheduleEditToolWindow() = default;
  virtual QWidget* Window() = 0;
  virtual void LoadEvent(int day, std::uint32_t eventId) = 0;
};
