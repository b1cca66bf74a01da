/*
 * Stands in for real message boxes: Show stores the request and returns a scripted answer without
 * waiting for anyone. Each method takes the same mutex, and the getters return copies, so a test
 * can look at the boxes while other threads still show more.
 */
#include "platform/RecordingMessageBoxService.h"

namespace platform {

int RecordingMessageBoxService::Show(const MessageBoxRequest& request) {
  std::lock_guard lock(mutex_);
  boxes_.push_back(request);
  if (!answers_.empty()) {
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  return defaultAnswer_.value_or(FirstButtonResult(request.buttons));
}

void RecordingMessageBoxService::QueueAnswer(int answer) {
  std::lock_guard lock(mutex_);
  answers_.push_back(answer);
}

void RecordingMessageBoxService::SetDefaultAnswer(int answer) {
  std::lock_guard lock(mutex_);
  defaultAnswer_ = answer;
}

std::vector<MessageBoxRequest> RecordingMessageBoxService::Boxes() const {
  std::lock_guard lock(mutex_);
  return boxes_;
}

std::size_t RecordingMessageBoxService::Count() const {
  std::lock_guard lock(mutex_);
  return boxes_.size();
}

std::optional<MessageBoxRequest> RecordingMessageBoxService::Last() const {
  std::lock_guard lock(mutex_);
  if (boxes_.empty()) return std::nullopt;
  return boxes_.back();
}

// The default answer is kept, so later boxes still get it.
void RecordingMessageBoxService::Clear() {
  std::lock_guard lock(mutex_);
  boxes_.clear();
  answers_.clear();
}

}  // namespace platform
