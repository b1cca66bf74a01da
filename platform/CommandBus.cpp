#include "platform/CommandBus.h"

#include <atomic>

namespace platform {
namespace {

// Without a UI thread (headless tools and most tests) calls run at once.
class ImmediateCommandBus final : public CommandBus {
 public:
  void Post(std::function<void()> call) override {
    if (call) call();
  }
  void Send(std::function<void()> call) override {
    if (call) call();
  }
};

ImmediateCommandBus g_immediateBus;
std::atomic<CommandBus*> g_bus{nullptr};

}  // namespace

void SetCommandBus(CommandBus* bus) {
  g_bus.store(bus);
}

CommandBus& GetCommandBus() {
  CommandBus* bus = g_bus.load();
  return bus ? *bus : g_immediateBus;
}

ScopedCommandBus::ScopedCommandBus(CommandBus& bus) : previous_(g_bus.exchange(&bus)) {}

ScopedCommandBus::~ScopedCommandBus() {
  g_bus.store(previous_);
}

}  // namespace platform
