/*
 * Paints frames, lines and text with a caller's painter, and moves windows and rectangles between
 * coordinate systems. The frame and line functions hand lists of points to Stroke, which passes
 * them pair by pair to StrokeSegment; that fills rectangles in a given colour, so the painter's
 * pen plays no part. Text goes through DrawTextInRect, which does use the pen, and the etched form
 * calls it three times, later passes covering earlier ones.
 */
#include "common/ui/DrawUtil.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <cstdlib>
#include <initializer_list>

#include "platform/ui/WidgetText.h"

namespace {

using platform::Rect;

// Paints the pixels from a towards b, leaving b itself out.
void StrokeSegment(QPainter& painter, QPoint a, QPoint b, const QColor& color) {
  if (a == b) return;
  if (a.y() == b.y()) {
    // Going left, the fill starts one pixel after b so that b stays unpainted: from x = 5 to x = 2
    // it starts at 3 with width 3 and covers 3, 4 and 5.
    const int left = a.x() < b.x() ? a.x() : b.x() + 1;
    painter.fillRect(QRect(left, a.y(), std::abs(b.x() - a.x()), 1), color);
    return;
  }
  if (a.x() == b.x()) {
    const int top = a.y() < b.y() ? a.y() : b.y() + 1;
    painter.fillRect(QRect(a.x(), top, 1, std::abs(b.y() - a.y())), color);
    return;
  }
  // Sloped lines: Bresenham, end point excluded.
  const int dx = std::abs(b.x() - a.x());
  // dy is kept negative so that one error term serves both axes. From (0,0) to (3,1), dx is 3, dy
  // is -1 and error starts at 2; the loop paints (0,0), (1,0) and (2,1), then stops on reaching
  // (3,1).
  const int dy = -std::abs(b.y() - a.y());
  const int sx = a.x() < b.x() ? 1 : -1;
  const int sy = a.y() < b.y() ? 1 : -1;
  int error = dx + dy;
  int x = a.x();
  int y = a.y();
  while (x != b.x() || y != b.y()) {
    painter.fillRect(QRect(x, y, 1, 1), color);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

// A joint is left out by the segment that ends there and painted by the one that starts there, so
// it is filled once. Only the last point of the list stays unpainted, and a list of one point
// draws nothing.
void Stroke(QPainter& painter, std::initializer_list<QPoint> points, QRgb color) {
  const QColor pen(color);
  const QPoint* previous = nullptr;
  for (const QPoint& point : points) {
    if (previous) StrokeSegment(painter, *previous, point, pen);
    previous = &point;
  }
}

QRect ToQRect(const Rect& rect) {
  return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

// Centre wins over right, and vertical centre over bottom, when both bits are set. Without
// kTextNoPrefix an '&' in the text marks a mnemonic and is not shown, so text that may hold a
// literal '&' needs that flag.
int QtAlignment(unsigned format) {
  int flags = 0;
  if (format & kTextCenter)
    flags |= Qt::AlignHCenter;
  else if (format & kTextRight)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  // Vertical placement applies to single lines only; other text starts at
  // the top.
  if (format & kTextSingleLine) {
    flags |= Qt::TextSingleLine;
    if (format & kTextVCenter)
      flags |= Qt::AlignVCenter;
    else if (format & kTextBottom)
      flags |= Qt::AlignBottom;
    else
      flags |= Qt::AlignTop;
  } else {
    flags |= Qt::AlignTop;
    if (format & kTextWordBreak) flags |= Qt::TextWordWrap;
  }
  if (format & kTextExpandTabs) flags |= Qt::TextExpandTabs;
  if (format & kTextNoClip) flags |= Qt::TextDontClip;
  if (!(format & kTextNoPrefix)) flags |= Qt::TextShowMnemonic;
  return flags;
}

}  // namespace

void DrawTextInRect(QPainter& painter, const std::string& text, const Rect& rect, unsigned format) {
  painter.drawText(ToQRect(rect), QtAlignment(format), platform::ui::FromAnsi(text));
}

void Draw3dFrameDC(QPainter& painter, const Rect& rect, unsigned flags) {
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  const QRgb dark = (flags & kDrawFlat) ? kDrawLightGrey : kDrawDarkGrey;
  // Soft takes whatever dark has become, so with kDrawFlat and kDrawSoft together a sunken frame
  // has light grey in both top-left strokes.
  const QRgb deep = (flags & kDrawSoft) ? dark : kDrawBlack;
  const bool raised = flags & kDrawRaised;
  // The first two strokes stop short of the right-hand corners (r, t) and (r - 1, t + 1). The last
  // two start there, so those corners take the bottom-right colours.
  Stroke(painter, {{l, b - 1}, {l, t}, {r, t}}, raised ? kDrawWhite : dark);
  Stroke(painter, {{l + 1, b - 2}, {l + 1, t + 1}, {r - 1, t + 1}}, raised ? kDrawLightGrey : deep);
  Stroke(painter, {{r - 1, t + 1}, {r - 1, b - 1}, {l + 1, b - 1}}, raised ? dark : kDrawLightGrey);
  Stroke(painter, {{r, t}, {r, b}, {l, b}}, raised ? deep : kDrawWhite);
}

// Three nested white strokes run along the left and top, then three dark ones from the inside out
// along the right and bottom. kDrawSoft changes only the outermost of these, from black to dark
// grey.
void Draw3dDoubleFrame(QPainter& painter, const Rect& rect, unsigned flags) {
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  Stroke(painter, {{l, b - 1}, {l, t}, {r, t}}, kDrawWhite);
  Stroke(painter, {{l + 1, b - 2}, {l + 1, t + 1}, {r - 1, t + 1}}, kDrawWhite);
  Stroke(painter, {{l + 2, b - 3}, {l + 2, t + 2}, {r - 2, t + 2}}, kDrawWhite);
  Stroke(painter, {{r - 2, t + 2}, {r - 2, b - 2}, {l + 2, b - 2}}, kDrawDarkGrey);
  Stroke(painter, {{r - 1, t + 1}, {r - 1, b - 1}, {l + 1, b - 1}}, kDrawDarkGrey);
  Stroke(painter, {{r, t}, {r, b}, {l, b}}, (flags & kDrawSoft) ? kDrawDarkGrey : kDrawBlack);
}

void Draw3dLine(QPainter& painter, QPoint from, QPoint to, unsigned flags) {
  const bool raised = flags & kDrawRaised;
  const QPoint shift = (flags & kDrawHorizontal) ? QPoint(0, 1) : QPoint(1, 0);
  Stroke(painter, {from, to}, raised ? kDrawWhite : kDrawDarkGrey);
  Stroke(painter, {from + shift, to + shift}, raised ? kDrawDarkGrey : kDrawWhite);
}

void DrawOutlineRect(QPainter& painter, const Rect& rect) {
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  // The path returns to its starting point; that point is left out as the end but was already
  // painted as the start, so the outline is closed.
  Stroke(painter, {{l - 1, b + 1}, {l - 1, t - 1}, {r + 1, t - 1}, {r + 1, b + 1}, {l - 1, b + 1}},
         kDrawBlack);
}

// The offsets -1, +2 and -1 add up to zero, which brings the caller's rectangle back. The text in
// its own colour must come last, or the two shifted copies would cover parts of it. The colour is
// read first because the pen is replaced for those copies.
void DrawEtchedTextDC(QPainter& painter, const std::string& text, Rect& rect, unsigned format) {
  const QColor textColor = painter.pen().color();
  painter.save();
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setPen(QColor(kDrawLightGrey));
  rect.Offset(-1, -1);
  DrawTextInRect(painter, text, rect, format);
  painter.setPen(QColor(kDrawEtchHighlight));
  rect.Offset(2, 2);
  DrawTextInRect(painter, text, rect, format);
  painter.setPen(textColor);
  rect.Offset(-1, -1);
  DrawTextInRect(painter, text, rect, format);
  painter.restore();
}

// The rectangle is taken by value, so the shifting stays in this copy.
void DrawEtchedText(QPainter& painter, const std::string& text, Rect rect, unsigned format) {
  DrawEtchedTextDC(painter, text, rect, format);
}

void PlaceWindowAtCursor(QWidget* window) {
  if (!window) return;
  const QPoint pointer = QCursor::pos();
  const QRect frame = window->frameGeometry();
  QRect desktopArea;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) desktopArea = screen->geometry();
  // The right and bottom edges are built from left + width and top + height because QRect::right()
  // and bottom() give the last pixel inside, one less. Without a primary screen the desktop is an
  // all-zero rectangle.
  const Rect desktop{desktopArea.left(), desktopArea.top(),
                     desktopArea.left() + desktopArea.width(),
                     desktopArea.top() + desktopArea.height()};
  // Only the frame's size is passed, as a rectangle at the origin. The size includes the window's
  // decorations, as does the position that move() sets for a top-level window.
  const Rect placed = PlaceRectAtPoint(Rect{0, 0, frame.width(), frame.height()}, pointer.x(),
                                       pointer.y(), desktop);
  window->move(placed.left, placed.top);
}

// The window must not be null here or in RectClientToScreen.
void RectScreenToClient(const QWidget* window, Rect& rect) {
  const QPoint topLeft = window->mapFromGlobal(QPoint(rect.left, rect.top));
  const QPoint bottomRight = window->mapFromGlobal(QPoint(rect.right, rect.bottom));
  rect = Rect{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}

void RectClientToScreen(const QWidget* window, Rect& rect) {
  const QPoint topLeft = window->mapToGlobal(QPoint(rect.left, rect.top));
  const QPoint bottomRight = window->mapToGlobal(QPoint(rect.right, rect.bottom));
  rect = Rect{topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
}
