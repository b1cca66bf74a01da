/*
 * Turns progress reports from any thread into a bar that grows in whole pixels. The public calls
 * go through RunOnUiThread to their Do counterparts, which alone change the range and the bar's
 * end, so those need no lock. Only the latest position and the flag for a waiting step are shared
 * between threads. A zero range means that no run is going. Painting works from the stored bar
 * end, not from a position.
 */
#include "common/ui/ProgressStrip.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QThread>

#include <algorithm>

#include "common/ui/DrawUtil.h"

namespace {

using platform::Rect;

constexpr int kBorder = 1;  // the strip's thin black border around its client area

}  // namespace

CProgressStrip::CProgressStrip(QWidget* ownerView, QWidget* indexList)
    : QWidget(ownerView), m_ownerView(ownerView), m_indexList(indexList) {
  // Every paint fills the whole strip: a step repaints the strip alone, not
  // the view and frames beneath it too.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(0, 0, 0, 0);
  // An explicit hide keeps the strip hidden when its parent is shown.
  hide();
  ResetBarRect();
  m_barEnd = m_bar.left;
}

Rect CProgressStrip::ClientRect() const {
  return Rect{0, 0, std::max(0, width() - 2 * kBorder), std::max(0, height() - 2 * kBorder)};
}

// Leaves room for the two-pixel frame: a strip 202 wide has a client width of 200 and a bar from 2
// up to, not including, 197.
void CProgressStrip::ResetBarRect() {
  const Rect client = ClientRect();
  m_bar = Rect{client.left + 2, client.top + 2, client.right - 3, client.bottom - 3};
}

void CProgressStrip::Place() {
  if (!m_ownerView) return;
  const QFont listFont = m_indexList ? m_indexList->font() : m_ownerView->font();
  const QFontMetrics metrics(listFont);
  // The text height plus its internal leading, as a line of the list uses.
  const int internalLeading = std::max(0, metrics.height() - QFontInfo(listFont).pixelSize());
  const int stripHeight = metrics.height() + internalLeading;
  const int scrollBarWidth = m_ownerView->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const QRect view = m_ownerView->rect();
  setGeometry(view.left(), view.top(), std::max(0, view.width() - scrollBarWidth), stripHeight);
  raise();
  if (isVisible()) m_ownerView->update();
}

// On the user-interface thread the call runs at once, ahead of calls still queued by workers.
void CProgressStrip::RunOnUiThread(std::function<void()> call) {
  if (QThread::currentThread() == thread()) {
    call();
  } else {
    m_calls.Post(std::move(call));
  }
}

void CProgressStrip::Begin(std::uint32_t n) {
  // Steps queued after this call must not be folded into one queued before.
  m_stepQueued.store(false);
  RunOnUiThread([this, n] { DoBegin(n); });
}

void CProgressStrip::Step(std::uint32_t position) {
  if (QThread::currentThread() == thread()) {
    DoStep(position);
    return;
  }
  m_pendingPosition.store(position);
  if (m_stepQueued.exchange(true)) return;
  RunOnUiThread([this] {
    // Cleared before the position is read: a Step arriving in between queues another call, so the
    // last position is never lost.
    m_stepQueued.store(false);
    DoStep(m_pendingPosition.load());
  });
}

void CProgressStrip::End() {
  m_stepQueued.store(false);
  RunOnUiThread([this] { DoEnd(); });
}

void CProgressStrip::Redraw() {
  m_stepQueued.store(false);
  RunOnUiThread([this] { DoRedraw(); });
}

bool CProgressStrip::OnCommand(unsigned id) {
  switch (id) {
    case ID_PROGRESS_REDRAW:
      Redraw();
      return true;
    case ID_PROGRESS_HIDE:
      End();
      return true;
    default:
      return false;
  }
}

// With n zero and no run going, the strip shows but ignores steps until a later Begin sets a
// range.
void CProgressStrip::DoBegin(std::uint32_t n) {
  const bool running = m_range != 0;
  show();
  ResetBarRect();
  if (!running) m_barEnd = m_bar.left;
  if (n == 0) return;
  if (!running) {
    m_range = n;
  } else {
    DoStep(n);
  }
}

void CProgressStrip::DoStep(std::uint32_t position) {
  if (m_range == 0) return;
  const std::uint64_t barWidth = static_cast<std::uint64_t>(std::max(0, m_bar.Width()));
  // The product needs 64 bits. With a bar 195 wide, position 500 of 1000 fills 97 pixels, ending
  // at x = 99.
  const std::uint64_t filled = barWidth * position / m_range;
  // Positions past the range paint past the bar; the client area clips them.
  const std::uint64_t room = static_cast<std::uint64_t>(ClientRect().right - m_bar.left) + 1;
  const int x = m_bar.left + static_cast<int>(std::min(filled, room));
  // Also spares a repaint when the step adds less than one pixel.
  if (x <= m_barEnd) return;
  m_barEnd = x;
  update();
}

void CProgressStrip::DoEnd() {
  m_range = 0;
  m_barEnd = m_bar.left;
  hide();
  if (m_ownerView) m_ownerView->update();
}

// The range is kept, so the next Step fills the bar up to its full position again.
void CProgressStrip::DoRedraw() {
  ResetBarRect();
  m_barEnd = m_bar.left;
  if (isVisible()) repaint();
}

void CProgressStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(kDrawBlack));
  painter.translate(kBorder, kBorder);
  const Rect client = ClientRect();
  painter.setClipRect(QRect(0, 0, client.Width(), client.Height()));
  // One less each way, because the frame's right and bottom strokes lie on these coordinates and
  // would otherwise be clipped.
  const Rect face{client.left, client.top, client.right - 1, client.bottom - 1};
  painter.fillRect(QRect(face.left, face.top, face.Width(), face.Height()), QColor(kDrawLightGrey));
  Draw3dFrameDC(painter, face, kDrawRaised | kDrawSoft);
  ResetBarRect();
  if (m_range != 0 && m_barEnd > m_bar.left) {
    painter.fillRect(QRect(m_bar.left, m_bar.top, m_barEnd - m_bar.left, m_bar.Height()),
                     QColor(kBarColor));
  }
}
