/*
 * Hands trace text to an optional sink and to standard error, with one mutex guarding both.
 */
#include "platform/DebugTrace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
TraceSink g_sink;

}  // namespace

void DebugTrace(std::string_view text) {
  std::lock_guard lock(g_mutex);
  // Runs with the mutex held, so a sink must not call DebugTrace or SetTraceSink.
  if (g_sink) g_sink(text);
  static const bool toStderr = std::getenv("CORVELLA_TRACE") != nullptr;
  if (toStderr) std::fwrite(text.data(), 1, text.size(), stderr);
}

TraceSink SetTraceSink(TraceSink sink) {
  std::lock_guard lock(g_mutex);
  TraceSink previous = std::move(g_sink);
  g_sink = std::move(sink);
  return previous;
}

}  // namespace platform
