#pragma once
// A stored command line split into its program and arguments, so that it can
// be started without a shell: blanks separate arguments, double quotes keep
// blanks inside one, a backslash before a quote makes the quote literal (and
// backslashes before a quote pair up), other backslashes stay as they are.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace platform
