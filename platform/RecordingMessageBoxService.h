#pragma once
// A message box service for tests: it records every box and answers from a
// queue of scripted answers, then with a default answer. Thread-safe, so
// boxes shown by workers are recorded too.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/MessageBox.h"

namespace platform {

class RecordingMessageBoxService final : public MessageBoxService {
 public:
  int Show(const MessageBoxRequest& request) override;

  // Answers used in order, one per box.
  void QueueAnswer(int answer);
  // The answer once the queue is empty; without one, the first button's.
  void SetDefaultAnswer(int answer);

  std::vector<MessageBoxRequest> Boxes() const;
  std::size_t Count() const;
  // The last box shown (none when no box was shown).
  std::optional<MessageBoxRequest> Last() const;
  // Forgets the boxes shown so far and any queued answers.
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<MessageBoxRequest> boxes_;
  std::deque<int> answers_;
  std::optional<int> defaultAnswer_;
};

}  // namespace platform
