#pragma once
// The books named by the start command line: the raw command line split at
// '|'. Plain C++, so that the split is fuzzed apart from the program.

#include <string>
#include <string_view>
#include <vector>

// The books of a raw command line in the order they are opened: split at
// '|' from the end into at most twelve names (what precedes the eleventh '|'
// from the end stays one name), the last name first. An empty name ends the
// list.
std::vector<std::string> SplitCommandLineBooks(std::string_view raw);
