/*
 * Splits a command line in one pass, carrying the argument built so far and whether a double quote
 * is open.
 */
#include "platform/CommandLineArgs.h"

namespace platform {

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::string current;
  // Kept apart from current being empty, so that "" yields an empty argument.
  bool inArg = false;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '\\') {
      std::size_t slashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++slashes;
        ++i;
      }
      inArg = true;
      if (i < line.size() && line[i] == '"') {
        // Three backslashes and a quote give one backslash and a literal quote; after two, the
        // quote is left for the next round, where it toggles quoted.
        current.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          current += '"';
          ++i;
        }
      } else {
        current.append(slashes, '\\');
      }
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
      inArg = true;
      ++i;
      continue;
    }
    if ((c == ' ' || c == '\t' || c == '\n' || c == '\r') && !quoted) {
      if (inArg) args.push_back(std::move(current));
      current.clear();
      inArg = false;
      ++i;
      continue;
    }
    current += c;
    inArg = true;
    ++i;
  }
  if (inArg) args.push_back(std::move(current));
  return args;
}

}  // namespace platform
