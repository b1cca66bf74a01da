#pragma once
// What the scheduler's windows ask of the main frame: the event editor and
// the event list (made once, then shown and hidden), the pop-ups, the
// toolbar and the record count. The application's frame implements it and
// installs itself; with none installed the requests do nothing.
// User-interface thread only.

#include <cstdint>

namespace scheduler::ui {

// The event id that names no event: the editor opens for a new one.
inline constexpr std::uint32_t kNewEvent = 0xFFFFFFFF;
// The day that leaves the editor's day field as it is.
inline constexpr int kKeepDay = -1;
// The set of toolbar buttons a schedule view asks for.
inline constexpr int kScheduleToolbarButtons = 2;
// The help topic of the event editor.
inline constexpr int kEditorHelpContext = 108;

class ScheduleFrameOperations {
 public:
  virtual ~ScheduleFrameOperations() = default;
  // The editor with a day (1-31, else kept) and an event (or a new one).
  virtual void ShowSchedule(int day, std::uint32_t eventId) = 0;
  virtual void HideSchedule() = 0;
  // The list for a day of a month and year (day -1: all events); filled
  // only when the list was hidden.
  virtual void ShowScheduledEvents(int day, int month, int year) = 0;
  // Shows the list and fills it again with its filter, when it exists.
  virtual void ShowEventsWindow() = 0;
  virtual void HideEventsWindow() = 0;
  // The event selected in the list, 0 for none.
  virtual std::uint32_t GetSelectedEvent() const = 0;
  virtual void HidePopups() = 0;
  virtual void UpdateRecordCount() = 0;
  virtual void SetToolbarButtons(int set) = 0;
  // The help window at a topic (the pop-ups are hidden first).
  virtual void WinHelp(int context) = 0;
};

void SetScheduleFrameOperations(ScheduleFrameOperations* operations);
// The installed operations, or nullptr.
ScheduleFrameOperations* GetScheduleFrameOperations();

}  // namespace scheduler::ui
