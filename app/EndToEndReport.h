#pragma once
// The end-to-end tests' window into the real program. Started by main() only
// when the environment names a report file (CORVELLA_E2E_REPORT): once
// start-up has finished and every open book has loaded, it writes each
// book's path and index rows (cells separated by tabs) to that file, saves
// every book, waits for the saves and closes the main window.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class CCorvellaApp;

class EndToEndReport : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kEnvironmentVariable = "CORVELLA_E2E_REPORT";

  EndToEndReport(CCorvellaApp& app, QString reportPath);

 private:
  void Poll();
  bool WriteRows();

  CCorvellaApp& app_;
  QString reportPath_;
  QTimer timer_;
  QElapsedTimer elapsed_;
  bool saving_ = false;
};
