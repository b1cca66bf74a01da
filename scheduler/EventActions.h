#pragma once
// What firing an event does, supplied by the window that scans: play a wave
// file (falling back to a beep), show a message, start a command line. The
// core decides when and in which order; the implementation decides how.

#include <string>

namespace scheduler {

class EventActions {
 public:
  virtual ~EventActions() = default;
  // Asynchronous; a sound that cannot be played beeps instead.
  virtual void PlaySound(const std::string& path) = 0;
  // Modal: returns once the user has closed the message.
  virtual void ShowMessage(const std::string& text) = 0;
  // Starts the command line without waiting; a failure is not reported.
  virtual void StartCommand(const std::string& commandLine) = 0;
};

}  // namespace scheduler
