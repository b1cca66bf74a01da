#pragma once
// The editor's Description page: the event's title and description.

#include <QWidget>
#include <string>

class QLineEdit;
class QPlainTextEdit;

class CScheduleDescriptionPage : public QWidget {
  Q_OBJECT
 public:
  explicit CScheduleDescriptionPage(QWidget* parent = nullptr);

  // Windows-1252 texts, at most 511 bytes each.
  std::string Title() const;
  std::string Description() const;
  void SetTitle(const std::string& title);
  void SetDescription(const std::string& description);

 private:
  QLineEdit* title_;
  QPlainTextEdit* description_;
};
