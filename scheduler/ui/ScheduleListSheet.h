#pragma once
// The event list's sheet: its one page and the filter it remembers (a day of
// a month and year, or -1 for all events). It lists the active schedule and
// remembers which one that was, so that its selection never names an event
// of another schedule.

#include <QTabWidget>
#include <cstdint>

class CScheduleListPage;

class CScheduleListSheet : public QTabWidget {
  Q_OBJECT
 public:
  explicit CScheduleListSheet(QWidget* parent = nullptr);

  // Remembers the filter, then fills the list from the active schedule.
  void FillList(int day, int month, int year);
  // Fills the list again with the remembered filter.
  void RefreshList();
  // The selected event when the list shows the active schedule, else 0.
  std::uint32_t GetSelectedEvent() const;
  CScheduleListPage* Page() const { return page_; }

 private:
  CScheduleListPage* page_;
  int day_ = -1;
  int month_ = 0;
  int year_ = 0;
};
