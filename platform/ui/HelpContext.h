#pragma once
// Which help topic belongs to which window, and the help command that shows
// one. Each window (or page of a sheet) names its context number once; F1
// and Shift+F1 anywhere show the topic of the focused widget's nearest
// window or page that has one, through the application's help command.

#include <functional>

class QWidget;

namespace platform::ui {

void SetHelpContext(QWidget* widget, int context);
// The context of the widget or of its nearest parent that names one; 0
// (the contents) when none does.
int HelpContextOf(const QWidget* widget);

// The application's help command (which hides the floating tool windows
// first); without one, the help window is shown directly.
void SetHelpCommand(std::function<void(int context)> command);
// Runs the help command with a context number; owner owns the help window
// when no command is set.
void ShowHelp(int context, QWidget* owner = nullptr);

// F1 and Shift+F1 in any window of the application show the help of the
// focused widget (or of the active window). Installed once; later calls do
// nothing.
void InstallHelpKey();

}  // namespace platform::ui
