// A small program for the ThreadSanitizer build: a worker thread and a call
// that Qt's event loop runs on the main thread both change a field of a
// QObject, racing ("race") or taking turns under a mutex ("locked").
#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

class HitCounter : public QObject {
 public:
  int hits = 0;
  std::mutex mutex;
};

void CountHits(HitCounter& counter, bool locked) {
  for (int i = 0; i < 1000; ++i) {
    if (locked) {
      std::lock_guard lock(counter.mutex);
      ++counter.hits;
    } else {
      ++counter.hits;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool locked = argc > 1 && std::strcmp(argv[1], "locked") == 0;
  HitCounter counter;
  std::thread worker([&] { CountHits(counter, locked); });
  QTimer::singleShot(0, &counter, [&] {
    CountHits(counter, locked);
    app.quit();
  });
  app.exec();
  worker.join();
  return 0;
}
