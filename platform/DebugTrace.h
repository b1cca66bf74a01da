#pragma once
// Trace lines for whoever debugs the program: written to standard error when
// the environment variable CORVELLA_TRACE is set, and to a sink that tests
// install. Never pass a secret.

#include <functional>
#include <string_view>

namespace platform {

void DebugTrace(std::string_view text);

using TraceSink = std::function<void(std::string_view)>;
// Replaces the sink (null: none) and returns the previous one.
TraceSink SetTraceSink(TraceSink sink);

}  // namespace platform
