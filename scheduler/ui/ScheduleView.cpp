/*
 * Paints one month of a schedule and turns clicks, commands and timer ticks into calls on the
 * frame operations and the document. LayOut computes the rectangles from the client area, line
 * height, month and year; painting and hit testing both read the resulting layout_, so a change to
 * any of these needs a LayOut before the next paint. OnInitialUpdate settles the font, lays out
 * and starts the align timer, which hands over to the scan timer once the clock is aligned. The
 * scan timer then rearms itself at each tick.
 */
#include "scheduler/ui/ScheduleView.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>

#include "common/ui/DrawUtil.h"
#include "platform/LocalTime.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/LogicalFont.h"
#include "platform/ui/ScreenPlacement.h"
#include "platform/ui/WidgetText.h"
#include "scheduler/ScheduleFile.h"
#include "scheduler/ui/ScheduleDoc.h"
#include "scheduler/ui/ScheduleEventActions.h"
#include "scheduler/ui/ScheduleFrameOperations.h"

namespace {

using scheduler::ui::GetScheduleFrameOperations;

constexpr QRgb kTodayRed = qRgb(255, 0, 0);
constexpr QRgb kTitleRed = qRgb(128, 0, 0);
constexpr unsigned kCentredLine = kTextCenter | kTextVCenter | kTextSingleLine;  // 37
constexpr unsigned kRaisedSoft = kDrawRaised | kDrawSoft;                        // 5
constexpr unsigned kSunkenSoft = 0x2 | kDrawSoft;                                // 6
constexpr unsigned kEtchedHorizontal = kDrawHorizontal | 0x2;                    // 18

// One value for all views in the process: the real milliseconds that ArmScan counts for a clock
// minute.
int g_msPerMinute = 60000;

QRect ToQRect(const platform::Rect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

// Works on a copy, so the cell rectangles in layout_ keep their size.
platform::Rect Deflated(platform::Rect r, int by) {
  r.Inflate(-by, -by);
  return r;
}

}  // namespace

CScheduleView::CScheduleView() {
  // Month, day and year come from a single clock reading, so they cannot disagree around midnight.
  const platform::LocalDateTime now = platform::LocalTimeNow();
  month_ = now.month;
  selectedDay_ = now.day;
  year_ = now.year;
  // Qt no longer clears the background before painting, so paintEvent has to fill the whole view
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  alignTimer_.setInterval(kAlignMs);
  connect(&alignTimer_, &QTimer::timeout, this, &CScheduleView::OnAlignTimer);
  scanTimer_.setSingleShot(true);
  // Qt's default coarse timer may be off by 5 percent, about three seconds on a wait of a minute,
  // which would blur the minute's start.
  scanTimer_.setTimerType(Qt::PreciseTimer);
  connect(&scanTimer_, &QTimer::timeout, this, &CScheduleView::OnScanTimer);
  AddCommands();
}

CScheduleView::~CScheduleView() {
  scanTimer_.stop();
  alignTimer_.stop();
}

CScheduleDoc* CScheduleView::GetDocument() const {
  // Null when there is no document or it is of another type; callers have to test for it.
  return dynamic_cast<CScheduleDoc*>(View::GetDocument());
}

void CScheduleView::SetMsPerMinuteForTesting(int ms) {
  // Zero and negative values restore real time. A scan timer already running keeps its delay; the
  // new value counts from the next ArmScan.
  g_msPerMinute = ms > 0 ? ms : 60000;
}

QFont CScheduleView::MakeFont(const LogFont& lf) {
  // Weight 0 means unspecified and becomes 400; other weights are held to 100 to 900. The sign of
  // the height is dropped below, so -12 and 12 give the same size, and 0 becomes 1.
  const int weight = lf.weight == 0 ? 400 : std::clamp(lf.weight, 100, 900);
  return platform::ui::QFontFromLogicalFont(lf.face, std::max(1, std::abs(lf.height)), weight,
                                            lf.pitchAndFamily);
}

CScheduleView::LogFont CScheduleView::FromFont(const QFont& font) {
  LogFont lf;
  // QFontInfo describes the font actually matched, so a pixel size is available even when the font
  // was chosen in points.
  const QFontInfo info(font);
  lf.height = -std::max(1, info.pixelSize());
  lf.weight = info.weight();
  // Fixed pitch is tested last and wins over serif: a proportional serif font gives 0x12, a fixed
  // one 0x31 whether or not it has serifs.
  int family = 0x20;
  if (info.styleHint() == QFont::Serif) family = 0x10;
  if (info.fixedPitch()) family = 0x30;
  lf.pitchAndFamily = (info.fixedPitch() ? 1 : 2) | family;
  // The name is cut to one byte less than kFaceNameSize.
  lf.face = platform::ui::ToAnsi(font.family()).substr(0, scheduler::kFaceNameSize - 1);
  return lf;
}

// Keeps the description, the font and the line height in step, but does not lay out; callers must
// call LayOut afterwards, as it uses lineHeight_.
void CScheduleView::SetFont(const LogFont& font) {
  logFont_ = font;
  calendarFont_ = MakeFont(font);
  lineHeight_ = QFontMetrics(calendarFont_).height();
}

void CScheduleView::AddCommands() {
  using platform::ui::CommandState;
  // The frame's menu labels stay: a label set here would stay behind in the
  // book views.
  auto whenSelected = [](CommandState& state) {
    // An id of 0 means no event is selected, so Delete and Update are greyed out.
    const auto* frame = GetScheduleFrameOperations();
    state.enabled = frame != nullptr && frame->GetSelectedEvent() != 0;
  };
  Commands().On(kIdAdd, [this] { OnAdd(); });
  Commands().On(
      kIdDelete, [this] { OnDelete(); }, whenSelected);
  Commands().On(
      kIdUpdate, [this] { OnUpdateEvent(); }, whenSelected);
  Commands().On(
      kIdFont, [this] { OnFont(); }, [](CommandState& state) { state.enabled = true; });
}

void CScheduleView::OnInitialUpdate() {
  CScheduleDoc* doc = GetDocument();
  scheduler::CScheduleFile* file = doc != nullptr ? doc->ScheduleFile() : nullptr;
  platform::Rect client{0, 0, width(), height()};
  // A new schedule takes over the view's font, so its header describes what is shown; an existing
  // one imposes its own font on the view.
  if (file != nullptr && file->IsNewSchedule()) {
    SetFont(logFont_);
    scheduler::ScheduleFileHeader& header = file->Header();
    header.height = logFont_.height;
    header.weight = logFont_.weight;
    header.pitchAndFamily = logFont_.pitchAndFamily;
    header.SetFaceName(logFont_.face);
  } else if (file != nullptr) {
    const scheduler::ScheduleFileHeader& header = file->Header();
    LogFont stored;
    // A stored height of 0 falls back to the view's own. A stored weight of 0 needs no such step,
    // because MakeFont turns it into 400.
    stored.height = header.height != 0 ? header.height : logFont_.height;
    stored.weight = header.weight;
    stored.pitchAndFamily = header.pitchAndFamily & 0xFF;
    stored.face = header.FaceName();
    SetFont(stored);
    const platform::Rect frameRect = header.frameRect;
    platform::ui::ChildFrame* frame = Frame();
    // Placed before the size test below, which reads the view's width and height after the frame
    // has moved.
    if (frame != nullptr && !frameRect.IsEmpty()) platform::ui::PlaceChildFrame(*frame, frameRect);
    // The stored client area lays out the first paint only while it fits the
    // view: a frame brought back onto the screen is smaller than it was.
    const platform::Rect& storedView = header.viewRect;
    if (!storedView.IsEmpty() && storedView.Width() <= width() && storedView.Height() <= height())
      client = storedView;
  } else {
    SetFont(logFont_);
  }
  // Needs the font set in whichever branch ran, because the layout depends on the line height.
  LayOut(client);
  scan_.Start(platform::LocalTimeNow());
  alignTimer_.start();
}

void CScheduleView::OnActivateView(bool /*activate*/) {
  if (auto* frame = GetScheduleFrameOperations()) {
    frame->SetToolbarButtons(scheduler::ui::kScheduleToolbarButtons);
    frame->HidePopups();
  }
}

void CScheduleView::OnAlignTimer() {
  // Polled every 100 ms until the scan reports that it is aligned; from then on only the one-shot
  // timer runs.
  if (!scan_.Align(platform::LocalTimeNow())) return;
  alignTimer_.stop();
  ArmScan();
}

void CScheduleView::ArmScan() {
  // The delay is in clock milliseconds and is scaled to real ones: 15000 left at 600 per minute
  // gives 15000 * 600 / 60000 = 150. The product is formed in 64 bits so that it cannot overflow,
  // and at least 1 ms is waited so that the timer does not fire again at once.
  const int delay = scheduler::MinuteScan::DelayToNextMinute(platform::LocalTimeNow());
  const long long real = static_cast<long long>(delay) * g_msPerMinute / 60000;
  scanTimer_.start(static_cast<int>(std::max(1LL, real)));
}

void CScheduleView::OnScanTimer() {
  // Armed first: while an event's message is open, the next minute's scan
  // still runs.
  ArmScan();
  // A tick the scan does not accept fires nothing; the timer for the next one is already running.
  if (!scan_.TakeMinute(platform::LocalTimeNow())) return;
  CScheduleDoc* doc = GetDocument();
  if (doc == nullptr) return;
  // The scan keeps the store alive; nothing of this view is used after it.
  const std::shared_ptr<scheduler::CScheduleFile> file = doc->SharedFile();
  if (!file) return;
  scheduler::ui::ScheduleEventActions actions;
  file->FireDueEvents(actions);
}

void CScheduleView::LayOut(const platform::Rect& client) {
  // Replaces the whole layout, so references into the old cells must not be kept across a call.
  layout_ = scheduler::LayOutCalendar(client, lineHeight_, month_, year_);
}

void CScheduleView::LayOut() {
  LayOut(platform::Rect{0, 0, width(), height()});
}

void CScheduleView::resizeEvent(QResizeEvent* event) {
  View::resizeEvent(event);
  // From the first resize on, the view's real size replaces any stored client area used for the
  // first paint.
  LayOut();
}

CScheduleView::Button CScheduleView::ButtonAt(QPoint p) const {
  if (layout_.previousMonth.Contains(p.x(), p.y())) return Button::PreviousMonth;
  if (layout_.nextMonth.Contains(p.x(), p.y())) return Button::NextMonth;
  if (layout_.previousYear.Contains(p.x(), p.y())) return Button::PreviousYear;
  if (layout_.nextYear.Contains(p.x(), p.y())) return Button::NextYear;
  return Button::None;
}

int CScheduleView::DayAt(QPoint p) const {
  // Cells with day 0 are blanks outside the month and are never hit.
  for (const scheduler::DayCell& cell : layout_.cells)
    if (cell.day != 0 && cell.rect.Contains(p.x(), p.y())) return cell.day;
  return 0;
}

// Steps the month or year and redraws. The month wraps with the year: back from January 1996 is
// December 1995. A selected day 31 becomes 29 on moving to February 1996 and stays 29 on moving to
// March, since the earlier day is not kept.
void CScheduleView::Press(Button button) {
  switch (button) {
    case Button::PreviousMonth:
      if (--month_ < 1) {
        month_ = 12;
        --year_;
      }
      break;
    case Button::NextMonth:
      if (++month_ > 12) {
        month_ = 1;
        ++year_;
      }
      break;
    case Button::PreviousYear:
      --year_;
      break;
    case Button::NextYear:
      ++year_;
      break;
    case Button::None:
      // Leaves before pressed_ and the layout are touched.
      return;
  }
  // The selected day stays within the month shown.
  selectedDay_ = std::min(selectedDay_, scheduler::DaysInMonth(month_, year_));
  // Drawn sunken until the left button is released.
  pressed_ = button;
  LayOut();
  update();
}

void CScheduleView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    // The buttons are tested before the days; a click on neither changes nothing.
    if (const Button button = ButtonAt(p); button != Button::None) {
      Press(button);
    } else if (const int day = DayAt(p)) {
      selectedDay_ = day;
      update();
    }
    return;
  }
  if (event->button() == Qt::RightButton) {
    auto* frame = GetScheduleFrameOperations();
    if (frame == nullptr || GetActiveScheduleDoc() == nullptr) return;
    const int day = DayAt(p);
    // A click outside the day cells passes -1 instead of a day.
    frame->ShowScheduledEvents(day != 0 ? day : -1, month_, year_);
  }
}

void CScheduleView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Clears the pressed look wherever the release happens, even off the button.
  pressed_ = Button::None;
  LayOut();
  update();
}

void CScheduleView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // Qt delivers the second press of a quick pair as a double click, so without this step fast
  // clicking would move on only at every other click.
  if (ButtonAt(p) != Button::None) {
    Press(ButtonAt(p));
    return;
  }
  auto* frame = GetScheduleFrameOperations();
  if (frame == nullptr) return;
  const int day = DayAt(p);
  // Off the day cells the editor opens with the day it already has.
  frame->ShowSchedule(day != 0 ? day : scheduler::ui::kKeepDay, scheduler::ui::kNewEvent);
}

void CScheduleView::OnAdd() {
  if (auto* frame = GetScheduleFrameOperations())
    frame->ShowSchedule(scheduler::ui::kKeepDay, scheduler::ui::kNewEvent);
}

// The document is marked modified only when a record was really deleted, but the list and the
// calendar are refreshed either way.
void CScheduleView::OnDelete() {
  auto* frame = GetScheduleFrameOperations();
  CScheduleDoc* doc = GetDocument();
  if (frame == nullptr || doc == nullptr || doc->ScheduleFile() == nullptr) return;
  // The list names an event of the active schedule only.
  if (const std::uint32_t id = frame->GetSelectedEvent();
      id != 0 && doc == GetActiveScheduleDoc() && doc->ScheduleFile()->DeleteRecord(id))
    doc->SetModified();
  frame->ShowEventsWindow();
  update();
}

void CScheduleView::OnUpdateEvent() {
  auto* frame = GetScheduleFrameOperations();
  if (frame == nullptr) return;
  // Read before the list is shown, so nothing that call does to the selection can change which
  // event opens.
  const std::uint32_t id = frame->GetSelectedEvent();
  frame->ShowEventsWindow();
  frame->ShowSchedule(scheduler::ui::kKeepDay, id);
}

void CScheduleView::OnFont() {
  QFont font = calendarFont_;
  // Cancelling leaves font, header and modified state as they were.
  if (!platform::ui::ChooseFont(this, font)) return;
  const LogFont chosen = FromFont(font);
  CScheduleDoc* doc = GetDocument();
  // Without a schedule file the font still changes, but only in this view.
  if (doc != nullptr && doc->ScheduleFile() != nullptr) {
    scheduler::ScheduleFileHeader& header = doc->ScheduleFile()->Header();
    header.height = chosen.height;
    header.weight = chosen.weight;
    header.pitchAndFamily = chosen.pitchAndFamily;
    header.SetFaceName(chosen.face);
  }
  SetFont(chosen);
  // The new font brings a new line height, so the rectangles must be computed again before the
  // repaint.
  LayOut();
  repaint();
  if (doc != nullptr) doc->SetModified();
}

void CScheduleView::DrawButton(QPainter& painter, const platform::Rect& r, bool previous,
                               bool pressed) const {
  painter.fillRect(ToQRect(r), QColor(kDrawLightGrey));
  Draw3dFrameDC(painter, r, pressed ? 0x2 : kDrawRaised);
  DrawOutlineRect(painter, r);
  // For a 40 by 20 button at 0,0, quarter is 10 and depth 10 - 3 = 7. The previous arrow then has
  // its tip at x 10 and base at 17, the next arrow its tip at 30 and base at 23. Very low buttons
  // still get a depth of 1.
  const int quarter = r.Width() / 4;
  const int depth = std::max(1, r.Height() / 2 - 3);
  const int cy = r.top + r.Height() / 2;
  const int tip = previous ? r.left + quarter : r.right - quarter;
  const int base = previous ? tip + depth : tip - depth;
  auto triangle = [&](int dx, int dy, QColor colour) {
    QPainterPath path;
    path.moveTo(tip + dx, cy + dy);
    path.lineTo(base + dx, cy - depth + dy);
    path.lineTo(base + dx, cy + depth + dy);
    path.closeSubpath();
    painter.fillPath(path, colour);
  };
  // The shadow, two pixels right and down, goes first so that the black arrow covers it.
  if (pressed) triangle(2, 2, QColor(kDrawDarkGrey));
  triangle(0, 0, QColor(kDrawBlack));
}

void CScheduleView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(kDrawLightGrey));
  painter.setBackground(QColor(kDrawLightGrey));
  painter.setFont(calendarFont_);
  painter.setPen(QColor(kDrawBlack));
  Draw3dFrameDC(painter, platform::Rect{0, 0, width() - 1, height() - 1}, kRaisedSoft);

  const scheduler::CalendarLayout& l = layout_;
  const int lineY = l.nextMonth.bottom + 2;
  Draw3dLine(painter, QPoint(l.header.left - 2, lineY), QPoint(l.header.right, lineY),
             kEtchedHorizontal);
  // The clamp keeps the table index within 0 to 11.
  const scheduler::MonthEntry& entry =
      scheduler::MonthTable()[static_cast<std::size_t>(std::clamp(month_, 1, 12) - 1)];
  platform::Rect monthText = l.monthText;
  painter.fillRect(ToQRect(monthText), QColor(kDrawLightGrey));
  DrawEtchedTextDC(painter, entry.name, monthText, kCentredLine);
  platform::Rect yearText = l.yearText;
  painter.fillRect(ToQRect(yearText), QColor(kDrawLightGrey));
  DrawEtchedTextDC(painter, std::to_string(year_), yearText, kCentredLine);
  for (std::size_t i = 0; i < 7; ++i) {
    platform::Rect cell = l.weekdays[i];
    DrawEtchedTextDC(painter, scheduler::WeekdayNames()[i].substr(0, 1), cell, kCentredLine);
  }
  Draw3dLine(painter, QPoint(l.header.left - 2, l.header.bottom - 1),
             QPoint(l.header.right, l.header.bottom - 1), kEtchedHorizontal);
  DrawButton(painter, l.previousMonth, true, pressed_ == Button::PreviousMonth);
  DrawButton(painter, l.nextMonth, false, pressed_ == Button::NextMonth);
  DrawButton(painter, l.previousYear, true, pressed_ == Button::PreviousYear);
  DrawButton(painter, l.nextYear, false, pressed_ == Button::NextYear);

  // Days, with the titles of their events.
  int cellHeight = 0;
  for (const scheduler::DayCell& cell : l.cells)
    if (cell.day != 0) cellHeight = cell.rect.Height();
  LogFont titleLog = logFont_;
  titleLog.weight = 100;
  // Titles are a sixth of a cell high: 72 pixels give a height of -12. If no cell has a day, the
  // result is -1.
  titleLog.height = -std::max(1, cellHeight / 6);
  const QFont titleFont = MakeFont(titleLog);
  const int titleLine = QFontMetrics(titleFont).height();
  wHeight_ = QFontMetrics(calendarFont_).boundingRect(QStringLiteral("W")).height();
  const platform::LocalDateTime today = platform::LocalTimeNow();
  CScheduleDoc* doc = GetDocument();
  const scheduler::CScheduleFile* file = doc != nullptr ? doc->ScheduleFile() : nullptr;
  for (const scheduler::DayCell& cell : l.cells) {
    if (cell.day == 0) continue;
    // The month and year are compared too; otherwise the same day number would be red in every
    // month.
    const bool isToday = cell.day == today.day && month_ == today.month && year_ == today.year;
    const platform::Rect frame = Deflated(cell.rect, 1);
    Draw3dFrameDC(painter, frame, cell.day == selectedDay_ ? kSunkenSoft : kRaisedSoft);
    platform::Rect inner = Deflated(frame, 1);
    platform::Rect number{inner.left + 2, inner.top + 1, inner.right, inner.bottom};
    // Set again for each cell, because drawing titles leaves the smaller font and the title colour
    // behind.
    painter.setFont(calendarFont_);
    painter.setPen(QColor(isToday ? kTodayRed : kDrawBlack));
    DrawEtchedTextDC(painter, cell.text, number, kTextSingleLine);
    // Without a file only frames and numbers are drawn. This leaves before save(), so each save()
    // still meets its restore().
    if (file == nullptr) continue;
    platform::Rect titles{inner.left + 2, inner.top + wHeight_, inner.right - 2, inner.bottom};
    painter.setFont(titleFont);
    painter.setPen(QColor(kTitleRed));
    // Confines the clip to this cell; without the matching restore the next cell's frame and
    // number would be cut off.
    painter.save();
    painter.setClipRect(ToQRect(inner));
    try {
      // The whole list is walked for each day, until an invalid id ends it or the cell is full.
      // With 84 pixels left and a title line of 10, the next title starts 84 / 7 = 12 lower; with
      // 35 left a seventh is only 5, so it moves by 10. The catch lies before restore(), so a
      // throwing record cannot leave the clip set.
      for (scheduler::EventId id = file->GetHead(); file->IsValidRecord(id) && !titles.IsEmpty();
           id = file->GetNext(id)) {
        if (file->Word(id, scheduler::kWordDay) != cell.day ||
            file->Word(id, scheduler::kWordMonth) != month_ ||
            file->Word(id, scheduler::kWordYear) != year_)
          continue;
        DrawEtchedTextDC(painter, std::string(file->Title(id)), titles, kTextSingleLine);
        // A seventh of what is left, but never onto the title above.
        titles.top += std::max(titleLine, titles.Height() / 7);
      }
    } catch (const std::exception&) {
      // The rest of this day's titles are left out.
    }
    painter.restore();
  }
}
