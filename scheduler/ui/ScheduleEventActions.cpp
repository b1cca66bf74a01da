/*
 * Carries out the three actions of an event by handing its stored texts to the platform services,
 * with file names and arguments converted to Qt strings first.
 */
#include "scheduler/ui/ScheduleEventActions.h"

#include "platform/CommandLineArgs.h"
#include "platform/MessageBox.h"
#include "platform/services/ui/ProgramStarter.h"
#include "platform/services/ui/SoundPlayer.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"

namespace scheduler::ui {

void ScheduleEventActions::PlaySound(const std::string& path) {
  platform::services::SoundPlayer& sounds = platform::services::Sounds();
  const QString file = platform::ui::PathOfStoredText(path);
  if (waitForSound_) {
    sounds.PlayAndWait(file);
    return;
  }
  // The beep is for a false result of PlayAsync; the waiting branch has returned before this
  // point.
  if (!sounds.PlayAsync(file)) sounds.Beep();
}

void ScheduleEventActions::ShowMessage(const std::string& text) {
  platform::ShowMessageBox(platform::ui::kMainWindowHandle, text, platform::kApplicationTitle,
                           platform::MessageIcon::None, platform::MessageButtons::Ok);
}

void ScheduleEventActions::StartCommand(const std::string& commandLine) {
  // The line is split first and converted after, one list entry per argument, so a quoted program
  // path with blanks arrives whole.
  QStringList args;
  for (const std::string& arg : platform::SplitCommandLine(commandLine))
    args << platform::ui::FromAnsi(arg);
  // A command that cannot be started is not reported.
  platform::services::StartProgram(args);
}

}  // namespace scheduler::ui
