#pragma once
// The start command line: the books to open and the OLE-server switches.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QStringList>

#include "common/CommandLineNames.h"

// The raw command line of the program's arguments (without the program
// name): each argument is one name, joined with '|'; switches are left out.
std::string RawCommandLine(const QStringList& arguments);

// "-Embedding" or "-Automation" (also with "/" or "--", any case): started as
// an OLE server.
bool IsServerSwitch(std::string_view argument);
bool HasServerSwitch(const QStringList& arguments);
// The first server switch as it was given, if any.
std::optional<QString> ServerSwitchOf(const QStringList& arguments);
