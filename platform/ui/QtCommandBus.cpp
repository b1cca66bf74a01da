/*
 * Hands posted and sent calls to one CallQueue, moving each callable into it.
 */
#include "platform/ui/QtCommandBus.h"

namespace platform::ui {

QtCommandBus::QtCommandBus() = default;

void QtCommandBus::Post(std::function<void()> call) {
  calls_.Post(std::move(call));
}

void QtCommandBus::Send(std::function<void()> call) {
  calls_.Send(std::move(call));
}

}  // namespace platform::ui
