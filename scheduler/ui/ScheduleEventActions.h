#pragma once
// The actions of an event as the program carries them out: the sound
// through the sound stand-in (a beep when it cannot be played), the message
// in a box owned by the main window with the application's title, the
// command line started without a shell. With waitForSound (the editor's
// Test) the sound plays to its end and a failure stays silent.

#include "scheduler/EventActions.h"

namespace scheduler::ui {

class ScheduleEventActions : public EventActions {
 public:
  explicit ScheduleEventActions(bool waitForSound = false) : waitForSound_(waitForSound) {}

  void PlaySound(const std::string& path) override;
  void ShowMessage(const std::string& text) override;
  void StartCommand(const std::string& commandLine) override;

 private:
  bool waitForSound_;
};

}  // namespace scheduler::ui
