#pragma once
// Runs a program with its arguments as a list (never through a shell), feeds
// it bytes on its standard input and waits for it, within a time limit. Its
// standard output goes to /dev/null; its errors to ours.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace platform::services {

struct ChildOutcome {
  bool started = false;   // false: the program could not be run at all
  bool exited = false;    // it ended by itself (else: signal or time limit)
  bool timedOut = false;  // killed at the time limit
  int exitCode = -1;      // when exited
  // The program read every byte of its input: a program that ended before
  // taking it all, or left some of it unread, did not get what it was sent.
  bool inputTaken = false;
};

// args[0] is the program's path (not looked up on PATH).
ChildOutcome RunChildProcess(const std::vector<std::string>& args, std::string_view input,
                             std::chrono::milliseconds limit);

}  // namespace platform::services
