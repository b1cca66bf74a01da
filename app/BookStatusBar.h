#pragma once
// The main frame's status bar: a stretching message pane and indicator panes,
// the active book's record count painted into pane 1, and the Date and Time
// panes that a 10-second timer keeps within ten seconds of the clock.
// User-interface thread only.

#include <QStatusBar>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocalTime.h"
#include "platform/Rect.h"

class QTimer;

class CBookStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  // Indicator ids of the frame's panes.
  static constexpr unsigned kIdSeparator = 0;
  static constexpr unsigned kIdIndicatorCaps = 59137;
  static constexpr unsigned kIdIndicatorDate = 121;
  static constexpr unsigned kIdIndicatorTime = 123;
  static constexpr int kMessagePane = 0;
  static constexpr int kRecordCountPane = 1;
  static constexpr int kDatePane = 2;
  static constexpr int kTimePane = 3;
  static constexpr int kClockTimerMs = 10000;

  explicit CBookStatusBar(QWidget* parent = nullptr);

  // The frame's four panes: message, record count (twice the width of its
  // indicator), date and time, with the clock timer running.
  void CreateFramePanes();

  // One pane per id; pane 0 (kIdSeparator) stretches over the free width, the
  // others are as wide as their text.
  void SetIndicators(const std::vector<unsigned>& ids);
  int PaneCount() const { return static_cast<int>(m_panes.size()); }
  // The pane of an indicator id, or -1.
  int CommandToIndex(unsigned id) const;
  // Texts are Windows-1252.
  void SetPaneText(int pane, const std::string& text);
  std::string GetPaneText(int pane) const;
  void SetPaneWidth(int pane, int width);
  int GetPaneWidth(int pane) const;
  // The pane's rectangle in the bar's coordinates, its sunken edge included.
  platform::Rect GetItemRect(int pane) const;

  // Paints the count into pane 1, now and at every later paint until the
  // next one. During a paint, the record-count hook calls it to show the
  // count of that moment.
  void DrawRecordCount(std::uint32_t count);
  // Run at every paint (the frame's UpdateRecordCount); when it does not call
  // DrawRecordCount, pane 1 stays empty.
  void SetRecordCountHook(std::function<void()> hook) { m_recordCountHook = std::move(hook); }
  std::optional<std::uint32_t> ShownRecordCount() const { return m_recordCount; }

  // Starts the timer that refreshes the two panes from the clock, and
  // refreshes them now.
  void StartClock(int datePane, int timePane);
  // Date and Time pane texts from the clock, each pane sized to its text.
  void UpdateClockPanes();
  const QTimer* ClockTimer() const { return m_clockTimer; }

  // "%A, %B %d, %Y " and "%I:%M  " with "AM " or "PM ", in the C locale.
  static std::string DatePaneText(const platform::LocalDateTime& time);
  static std::string TimePaneText(const platform::LocalDateTime& time);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Pane {
    unsigned id = 0;
    std::string text;
    int width = 0;  // text width; unused for the stretching pane
  };

  int TextWidth(const std::string& text) const;
  std::vector<platform::Rect> Layout() const;
  void PaintRecordCount(QPainter& painter) const;

  std::vector<Pane> m_panes;
  int m_datePane = -1;
  int m_timePane = -1;
  QTimer* m_clockTimer = nullptr;
  std::function<void()> m_recordCountHook;
  std::optional<std::uint32_t> m_recordCount;
  bool m_painting = false;
};
