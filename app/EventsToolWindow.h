#pragma once
// What the main frame needs of the floating scheduled-events list.

#include <cstdint>

class QWidget;

class EventsToolWindow {
 public:
  virtual ~EventsToolWindow() = default;
  virtual QWidget* Window() = 0;
  // -1 for any of the three means all.
  virtual void FillList(int day, int month, int year) = 0;
  // Fills the list again with the filter it remembers.
  virtual void RefreshList() = 0;
  // The selected event, 0 for none.
  virtual std::uint32_t SelectedEvent() const = 0;
};
