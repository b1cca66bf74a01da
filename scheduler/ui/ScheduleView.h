#pragma once
// The calendar view of a schedule: one month with the titles of each day's
// events, buttons to the previous and next month and year, the selected day,
// and the way to the event editor and the event list. It also drives the
// minute scan of its own document: a 100 ms timer aligns it to the start of
// a minute, then a one-shot timer, armed afresh at each scan for the next
// minute's start, fires the events that fall due.

#include <QFont>
#include <QTimer>
#include <string>

#include "platform/ui/View.h"
#include "scheduler/MinuteScan.h"
#include "scheduler/MonthCalendar.h"

class CScheduleDoc;

class CScheduleView : public platform::ui::View {
  Q_OBJECT
 public:
  static constexpr int kIdAdd = 32772;
  static constexpr int kIdDelete = 32774;
  static constexpr int kIdUpdate = 32776;
  static constexpr int kIdFont = 32780;
  static constexpr int kAlignMs = 100;

  // The calendar font as a logical font description.
  struct LogFont {
    int height = -12;
    int weight = 400;
    int pitchAndFamily = 0x22;  // variable pitch, swiss
    std::string face;
  };

  CScheduleView();
  ~CScheduleView() override;

  CScheduleDoc* GetDocument() const;
  int ShownMonth() const { return month_; }
  int ShownYear() const { return year_; }
  int SelectedDay() const { return selectedDay_; }
  const scheduler::CalendarLayout& Layout() const { return layout_; }
  const LogFont& CalendarLogFont() const { return logFont_; }
  int LineHeight() const { return lineHeight_; }
  bool ScanAligned() const { return scan_.IsAligned(); }

  // A new calendar's size in its frame.
  QSize sizeHint() const override { return QSize(640, 460); }

  void OnInitialUpdate() override;
  void OnActivateView(bool activate) override;

  static QFont MakeFont(const LogFont& font);
  static LogFont FromFont(const QFont& font);

  // Tests run the clock faster: real milliseconds per minute of the clock
  // for the scan timer (0 puts back 60,000).
  static void SetMsPerMinuteForTesting(int ms);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  enum class Button { None, PreviousMonth, NextMonth, PreviousYear, NextYear };

  void AddCommands();
  void SetFont(const LogFont& font);
  void LayOut(const platform::Rect& client);
  void LayOut();
  Button ButtonAt(QPoint point) const;
  // The day of the cell at the point, 0 for none.
  int DayAt(QPoint point) const;
  void Press(Button button);
  void OnAlignTimer();
  void OnScanTimer();
  void ArmScan();
  void OnAdd();
  void OnDelete();
  void OnUpdateEvent();
  void OnFont();
  void DrawButton(QPainter& painter, const platform::Rect& rect, bool previous, bool pressed) const;

  LogFont logFont_;
  QFont calendarFont_;
  int lineHeight_ = 8;
  int wHeight_ = 0;
  int month_;
  int selectedDay_;
  int year_;
  scheduler::CalendarLayout layout_;
  Button pressed_ = Button::None;
  scheduler::MinuteScan scan_;
  QTimer alignTimer_;
  QTimer scanTimer_;
};
