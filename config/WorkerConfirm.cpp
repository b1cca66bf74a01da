/*
 * Posts message boxes from a worker to the command bus; for a question, the worker then sleeps on
 * a state it shares with the posted call.
 */
#include "config/WorkerConfirm.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/CommandBus.h"

namespace config {

int AskFromWorker(const platform::MessageBoxRequest& request, std::stop_token stop) {
  struct State {
    std::mutex mutex;
    std::condition_variable_any answered;
    std::optional<int> answer;
    bool abandoned = false;
  };
  // Shared, because the posted call may run after a stop has already ended AskFromWorker.
  auto state = std::make_shared<State>();
  platform::GetCommandBus().Post([state, request] {
    {
      std::lock_guard lock(state->mutex);
      if (state->abandoned) return;
    }
    // Shown without the mutex, so a stopped worker can leave while the box is open.
    const int answer = platform::ShowMessageBox(request);
    {
      std::lock_guard lock(state->mutex);
      state->answer = answer;
    }
    state->answered.notify_all();
  });
  std::unique_lock lock(state->mutex);
  // Returns the predicate's value: an answer already given wins over a stop.
  if (!state->answered.wait(lock, stop, [&] { return state->answer.has_value(); })) {
    state->abandoned = true;
    return platform::IDCANCEL;
  }
  return *state->answer;
}

void TellFromWorker(const platform::MessageBoxRequest& request) {
  platform::GetCommandBus().Post([request] { platform::ShowMessageBox(request); });
}

}  // namespace config
