#pragma once
// The end-to-end tests' way to run a copy of the program as a server. Made
// by main() only when the environment asks for it (CORVELLA_E2E_SERVE): once
// start-up has opened its files, it gives the first server view the Start
// command, as its Edit menu does, and writes each line of the view's
// activity list to the standard output as it appears, so that the test
// knows when the copy listens and what its clients did.

#include <QObject>
#include <QTimer>
#include <cstdint>

class CCorvellaApp;

class EndToEndServer : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kEnvironmentVariable = "CORVELLA_E2E_SERVE";

  explicit EndToEndServer(CCorvellaApp& app);

 private:
  void Poll();

  CCorvellaApp& app_;
  QTimer timer_;
  bool started_ = false;
  // Activity lines written so far, counted as the view counts them.
  std::uint64_t written_ = 0;
};
