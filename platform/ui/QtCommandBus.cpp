#include "platform/ui/QtCommandBus.h"

#include <QMetaObject>
#include <QThread>

namespace platform::ui {

QtCommandBus::QtCommandBus() = default;

void QtCommandBus::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void QtCommandBus::Send(std::function<void()> call) {
  if (QThread::currentThread() == thread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(this, std::move(call), Qt::BlockingQueuedConnection);
}

}  // namespace platform::ui
