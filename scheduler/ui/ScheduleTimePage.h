#pragma once
// The editor's Time page: date, time on the 12-hour clock, the advance notice
// and the repetition.

#include <QWidget>

#include "scheduler/ScheduleEvent.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

class CScheduleTimePage : public QWidget {
  Q_OBJECT
 public:
  explicit CScheduleTimePage(QWidget* parent = nullptr);

  // The page's entries into the event's date, time, notice and repetition.
  void Gather(scheduler::ScheduleEvent& event) const;
  // A stored event's date, time, notice and repetition onto the page.
  void Show(const scheduler::ScheduleEvent& event);
  // A new event: the calendar's month and year, and its selected day unless
  // a day was given before.
  void SetMonthAndYear(int month, int year);
  void SetDay(int day);
  bool HasDay() const { return dayGiven_; }

  QSpinBox* DaySpin() const { return day_; }

 private:
  void FitDayToMonth();

  QComboBox* month_;
  QSpinBox* day_;
  QSpinBox* year_;
  QSpinBox* hour_;
  QSpinBox* minute_;
  QComboBox* ampm_;
  QCheckBox* notify_;
  QSpinBox* noticeAmount_;
  QComboBox* noticeUnit_;
  QCheckBox* repeat_;
  QSpinBox* interval_;
  QComboBox* repeatUnit_;
  bool dayGiven_ = false;
  int wantedDay_ = 1;  // the day last given, kept while a shorter month shows less
  bool fittingDay_ = false;
};
