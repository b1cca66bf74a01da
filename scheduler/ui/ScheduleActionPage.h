#pragma once
// The editor's Action page: the sound to play, the command to start and
// whether a message shows, with Browse for the two files and Test to try the
// three actions on the entries as they stand.

#include <QWidget>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CScheduleActionPage : public QWidget {
  Q_OBJECT
 public:
  explicit CScheduleActionPage(QWidget* parent = nullptr);

  std::string Sound() const;
  std::string Command() const;
  bool Message() const;
  void SetSound(const std::string& path);
  void SetCommand(const std::string& commandLine);
  void SetMessage(bool on);
  // The sound or command field whose typed name the code page cannot hold
  // (the user is told), or nothing.
  QLineEdit* UnstorableName();

 signals:
  // Test was pressed: the sheet supplies the Description page's texts.
  void testRequested();

 private:
  void BrowseSound();
  void BrowseCommand();

  QLineEdit* sound_;
  QLineEdit* command_;
  QCheckBox* message_;
};
