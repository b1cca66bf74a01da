#pragma once
// The process-start stand-in: a program started with its arguments as a
// list, never through a shell, detached (nothing waits for it), in the
// program's own environment and current directory.

#include <QStringList>
#include <functional>

namespace platform::services {

// program and its arguments: args[0] is the program. False when nothing could
// be started.
bool StartProgram(const QStringList& args);

// Tests see what would be started instead; an empty function starts real
// programs again.
void SetProgramStarterForTesting(std::function<bool(const QStringList&)> starter);

}  // namespace platform::services
