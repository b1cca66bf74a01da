#pragma once
// The floating window of the event list. Closing it only hides it.

#include <QWidget>

class CScheduleListSheet;

class CScheduleListFrame : public QWidget {
  Q_OBJECT
 public:
  explicit CScheduleListFrame(QWidget* parent = nullptr);
  CScheduleListSheet* Sheet() const { return sheet_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CScheduleListSheet* sheet_;
};
