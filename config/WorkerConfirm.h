#pragma once
// A question that a worker asks the user. The box is shown on the
// user-interface thread while the worker waits; when the worker is asked to
// stop first (its book closes, the program ends), the wait ends with Cancel
// and a box not yet shown is never shown. So the user-interface thread can
// join a worker that is waiting for an answer.

#include <stop_token>

#include "platform/MessageBox.h"

namespace config {

int AskFromWorker(const platform::MessageBoxRequest& request, std::stop_token stop);

// Shows a box on the user-interface thread without waiting for it.
void TellFromWorker(const platform::MessageBoxRequest& request);

}  // namespace config
