#pragma once
// The floating window of the event editor. Closing it only hides it.

#include <QWidget>

class CScheduleSheet;

class CScheduleEditFrame : public QWidget {
  Q_OBJECT
 public:
  explicit CScheduleEditFrame(QWidget* parent = nullptr);
  CScheduleSheet* Sheet() const { return sheet_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CScheduleSheet* sheet_;
};
