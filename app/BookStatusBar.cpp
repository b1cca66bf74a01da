/*
 * Lays out and paints a row of status panes itself instead of placing widgets in the base class.
 * Setters change m_panes and ask for a repaint; Layout turns the stored widths into rectangles,
 * and paintEvent draws from those. The record count is fetched during the paint by a hook that
 * calls back into DrawRecordCount, and m_painting tells that call from one made at another time. A
 * timer refreshes the date and time panes along with their widths.
 */
#include "app/BookStatusBar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>

#include "common/ui/DrawUtil.h"
#include "platform/ui/WidgetText.h"

namespace {

using platform::Rect;

constexpr int kTopBorder = 2;
constexpr int kPaneGap = 2;
constexpr int kRightBorder = 2;
constexpr int kPaneEdge = 1;     // the sunken edge of an indicator pane
constexpr int kTextPadding = 2;  // between the edge and the text
// Comes to 2 * (1 + 2) = 6 pixels, added to each indicator's text width and to the bar's minimum
// height.
constexpr int kPaneExtra = 2 * (kPaneEdge + kTextPadding);
constexpr const char* kWidestRecordCount = "0000000";

}  // namespace

CBookStatusBar::CBookStatusBar(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(false);
  // One stretching pane exists from the start, so messages have a place before CreateFramePanes
  // runs.
  m_panes.push_back(Pane{kIdSeparator, {}, 0});
  // A temporary message is not stored in a pane; paintEvent reads it from the base class, so a
  // change needs a repaint.
  connect(this, &QStatusBar::messageChanged, this, [this] { update(); });
}

void CBookStatusBar::CreateFramePanes() {
  // The order must agree with kMessagePane to kTimePane, as later calls address panes by index.
  // This comes first because SetIndicators replaces the panes and their widths.
  SetIndicators({kIdSeparator, kIdIndicatorCaps, kIdIndicatorDate, kIdIndicatorTime});
  // Twice its indicator, and never too narrow for a count of 1,000,000.
  SetPaneWidth(kRecordCountPane, std::max(2 * TextWidth("CAP"), TextWidth(kWidestRecordCount)));
  StartClock(kDatePane, kTimePane);
}

void CBookStatusBar::SetIndicators(const std::vector<unsigned>& ids) {
  m_panes.clear();
  for (unsigned id : ids) {
    // Ids without a case below, the separator among them, keep width 0.
    Pane pane{id, {}, 0};
    if (id == kIdIndicatorCaps) pane.width = TextWidth("CAP");
    if (id == kIdIndicatorDate) pane.width = TextWidth("Date");
    if (id == kIdIndicatorTime) pane.width = TextWidth("Time");
    m_panes.push_back(pane);
  }
  update();
}

int CBookStatusBar::CommandToIndex(unsigned id) const {
  for (size_t i = 0; i < m_panes.size(); ++i) {
    if (m_panes[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

void CBookStatusBar::SetPaneText(int pane, const std::string& text) {
  if (pane < 0 || pane >= PaneCount()) return;
  m_panes[pane].text = text;
  update();
}

std::string CBookStatusBar::GetPaneText(int pane) const {
  if (pane < 0 || pane >= PaneCount()) return {};
  return m_panes[pane].text;
}

void CBookStatusBar::SetPaneWidth(int pane, int width) {
  if (pane < 0 || pane >= PaneCount()) return;
  m_panes[pane].width = std::max(0, width);
  update();
}

int CBookStatusBar::GetPaneWidth(int pane) const {
  if (pane < 0 || pane >= PaneCount()) return 0;
  return m_panes[pane].width;
}

int CBookStatusBar::TextWidth(const std::string& text) const {
  return QFontMetrics(font()).horizontalAdvance(platform::ui::FromAnsi(text));
}

// Works from the right edge inward and gives pane 0 what is left. In a bar 400 wide with text
// widths 50, 100 and 60 for panes 1 to 3, pane 3 spans 332 to 398, pane 2 224 to 330 and pane 1
// 166 to 222, so pane 0 ends at 164.
std::vector<Rect> CBookStatusBar::Layout() const {
  std::vector<Rect> rects(m_panes.size());
  int right = width() - kRightBorder;
  // The test compares before it decrements, so the last pass has i = 1, and an empty list makes no
  // pass.
  for (size_t i = m_panes.size(); i-- > 1;) {
    rects[i] = Rect{right - m_panes[i].width - kPaneExtra, kTopBorder, right, height()};
    right = rects[i].left - kPaneGap;
  }
  // In a bar too narrow for its indicators right turns negative, and pane 0 shrinks to nothing.
  if (!rects.empty()) rects[0] = Rect{0, kTopBorder, std::max(0, right), height()};
  return rects;
}

Rect CBookStatusBar::GetItemRect(int pane) const {
  if (pane < 0 || pane >= PaneCount()) return {};
  return Layout()[pane];
}

// A call from outside a paint queues a repaint of pane 1. A call from the hook must not, or each
// paint would ask for the next one without end.
void CBookStatusBar::DrawRecordCount(std::uint32_t count) {
  m_recordCount = count;
  // A paint asked for it and draws it itself.
  if (!m_painting && PaneCount() > kRecordCountPane) {
    const Rect pane = GetItemRect(kRecordCountPane);
    update(QRect(pane.left, pane.top, pane.Width(), pane.Height()));
  }
}

void CBookStatusBar::StartClock(int datePane, int timePane) {
  m_datePane = datePane;
  m_timePane = timePane;
  // A second call keeps the timer, points it at the new panes and restarts its interval.
  if (!m_clockTimer) {
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(kClockTimerMs);
    connect(m_clockTimer, &QTimer::timeout, this, &CBookStatusBar::UpdateClockPanes);
  }
  m_clockTimer->start();
  UpdateClockPanes();
}

void CBookStatusBar::UpdateClockPanes() {
  const platform::LocalDateTime now = platform::LocalTimeNow();
  const auto show = [this](int pane, const std::string& text) {
    if (pane < 0 || pane >= PaneCount()) return;
    // Written directly and not through the setters, so that both panes share the one update at the
    // end.
    m_panes[pane].text = text;
    m_panes[pane].width = TextWidth(text);
  };
  show(m_datePane, DatePaneText(now));
  show(m_timePane, TimePaneText(now));
  update();
}

std::string CBookStatusBar::DatePaneText(const platform::LocalDateTime& time) {
  return platform::FormatLocalTime(time, "%A, %B %d, %Y ");
}

// Hours 0 to 11 are AM and 12 to 23 PM, so 13:05 gives "01:05  PM ".
std::string CBookStatusBar::TimePaneText(const platform::LocalDateTime& time) {
  return platform::FormatLocalTime(time, "%I:%M  ") + (time.hour < 12 ? "AM " : "PM ");
}

QSize CBookStatusBar::sizeHint() const {
  return QSize(QStatusBar::sizeHint().width(), minimumSizeHint().height());
}

QSize CBookStatusBar::minimumSizeHint() const {
  // Width 0 lets the frame become narrower than the panes together. A font height of 13 gives 13 +
  // 2 + 6 = 21 pixels.
  return QSize(0, QFontMetrics(font()).height() + kTopBorder + kPaneExtra);
}

void CBookStatusBar::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  update();
}

void CBookStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(kDrawLightGrey));
  painter.setPen(QColor(kDrawBlack));
  const std::vector<Rect> rects = Layout();
  for (size_t i = 0; i < rects.size(); ++i) {
    Rect box = rects[i];
    std::string text = m_panes[i].text;
    if (i == kMessagePane) {
      // Menu prompts and other temporary messages cover the pane's own text.
      if (!currentMessage().isEmpty()) text = platform::ui::ToAnsi(currentMessage());
      box.left += 2;
    } else {
      painter.fillRect(QRect(box.left, box.top, box.Width(), 1), QColor(kDrawDarkGrey));
      painter.fillRect(QRect(box.left, box.top, 1, box.Height()), QColor(kDrawDarkGrey));
      painter.fillRect(QRect(box.left, box.bottom - 1, box.Width(), 1), QColor(kDrawWhite));
      painter.fillRect(QRect(box.right - 1, box.top, 1, box.Height()), QColor(kDrawWhite));
    }
    // Text is inset by 1 + 2 = 3 pixels at the sides but by just 1 above and below.
    box.Inflate(-(kPaneEdge + kTextPadding), -kPaneEdge);
    DrawTextInRect(painter, text, box, kTextLeft | kTextVCenter | kTextSingleLine | kTextNoPrefix);
  }
  if (!rects.empty()) {
    Draw3dFrameDC(painter, Rect{1, 1, rects[kMessagePane].right, height()},
                  kDrawRaised | kDrawSoft);
  }
  if (m_recordCountHook) {
    // Cleared first, so a hook that reports no count leaves none from the previous paint. Without
    // a hook the last count given stays.
    m_recordCount.reset();
    m_painting = true;
    m_recordCountHook();
    m_painting = false;
  }
  // Comes after the pane loop because it paints over whatever text pane 1 holds.
  PaintRecordCount(painter);
}

void CBookStatusBar::PaintRecordCount(QPainter& painter) const {
  if (!m_recordCount || PaneCount() <= kRecordCountPane) return;
  Rect pane = GetItemRect(kRecordCountPane);
  painter.save();
  painter.setFont(font());
  pane.Inflate(-1, -1);
  painter.fillRect(QRect(pane.left, pane.top, pane.Width(), pane.Height()), QColor(kDrawLightGrey));
  pane.Inflate(-1, -1);
  painter.setPen(QColor(kDrawBlack));
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(QColor(kDrawLightGrey));
  DrawTextInRect(painter, std::to_string(*m_recordCount), pane,
                 kTextCenter | kTextVCenter | kTextSingleLine);
  painter.restore();
}
