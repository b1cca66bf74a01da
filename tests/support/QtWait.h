#pragma once
// Waiting in Qt tests for what workers and posted calls bring about.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <functional>

namespace test_qt {

// Runs the event loop until done() holds or timeoutMs has passed; returns
// done(). Events that arrive after done() became true are left queued.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return done();
}

}  // namespace test_qt
