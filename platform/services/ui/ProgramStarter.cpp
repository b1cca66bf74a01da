/*
 * Starts a detached program from an argument list, or hands the list to an installed replacement
 * function, whose answer then becomes the result.
 */
#include "platform/services/ui/ProgramStarter.h"

#include <QDir>
#include <QProcess>

namespace platform::services {
namespace {

std::function<bool(const QStringList&)>& Starter() {
  static std::function<bool(const QStringList&)> starter;
  return starter;
}

}  // namespace

bool StartProgram(const QStringList& args) {
  // front() needs a non-empty list, so the isEmpty test has to come first.
  if (args.isEmpty() || args.front().isEmpty()) return false;
  if (Starter()) return Starter()(args);
  return QProcess::startDetached(args.front(), args.mid(1), QDir::currentPath());
}

void SetProgramStarterForTesting(std::function<bool(const QStringList&)> starter) {
  Starter() = std::move(starter);
}

}  // namespace platform::services
