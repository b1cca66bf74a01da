#pragma once
// The command bus on Qt: the bus object lives in the user-interface thread;
// posted calls are queued to it in order, sent calls block the sender until
// they have run there.

#include <QObject>

#include "platform/CommandBus.h"
#include "platform/ui/CallQueue.h"

namespace platform::ui {

class QtCommandBus : public QObject, public CommandBus {
  Q_OBJECT
 public:
  // Create on the user-interface thread.
  QtCommandBus();

  void Post(std::function<void()> call) override;
  void Send(std::function<void()> call) override;

 private:
  CallQueue calls_;  // posted and sent calls share one queue, so keep their order
};

}  // namespace platform::ui
