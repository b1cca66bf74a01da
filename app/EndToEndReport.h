#pragma once
// The end-to-end tests' window into the real program. Made by main() before
// start-up only when the environment names a report file
// (CORVELLA_E2E_REPORT). No one sits at the screen, so every question the
// program asks (message boxes, file dialogs, any other modal dialog) gets its
// default answer at once and is written to the report:
//   question\t<caption or dialog>\t<text>\t<answer>
// Once start-up has finished, the postal codes have loaded and the index of
// every open book holds every row its loader handed over, it writes each book
// and its rows (cells separated by tabs), then where the postal codes came
// from:
//   book\t<path>            (book\t<path>\tnot opened when its file failed)
//   postal\t<file>\t<country count>
// then saves every book that opened, waits for the saves and closes the main
// window. Questions asked after that are added to the report as they come;
// a run that does not get there within two minutes ends with a line
// "timeout" and exit code 2.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <mutex>
#include <string>

#include "platform/MessageBox.h"

class CCorvellaApp;

class EndToEndReport : public QObject, public platform::MessageBoxService {
  Q_OBJECT
 public:
  static constexpr const char* kEnvironmentVariable = "CORVELLA_E2E_REPORT";

  // Installs itself as the message box service and answers file dialogs
  // until it goes.
  EndToEndReport(CCorvellaApp& app, QString reportPath);
  ~EndToEndReport() override;

  // Any thread: the box is answered with its default button.
  int Show(const platform::MessageBoxRequest& request) override;

 private:
  enum class Stage { Loading, Draining, Saving, Done };

  void Poll();
  void AnswerModalDialog();
  void AddQuestion(const std::string& asker, const std::string& text, const std::string& answer);
  bool WriteBooks();

  CCorvellaApp& app_;
  QString reportPath_;
  QTimer timer_;
  QTimer modalTimer_;
  QElapsedTimer elapsed_;
  Stage stage_ = Stage::Loading;
  // Set on the UI thread by a call posted after every loader had ended: the
  // loaders' own posted calls, queued before it, have all run.
  std::shared_ptr<bool> drained_ = std::make_shared<bool>(false);
  platform::MessageBoxService* previousBoxes_ = nullptr;

  std::mutex mutex_;   // guards what follows: boxes may come from workers
  std::string lines_;  // questions asked before the books were written
  bool booksWritten_ = false;
};
