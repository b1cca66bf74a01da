/*
 * Draws frames, lines, outlines and etched text into small in-memory images and compares single
 * pixels, so a shift of one pixel or a swapped colour fails a test. Canvas supplies an image
 * filled with one background colour, and ExpectStroke walks the path a stroke should have covered.
 * Most shape tests then count the pixels that left the background or probe just outside the shape,
 * which catches stray drawing. The last tests use real widgets to check window placement and
 * coordinate conversion.
 */
#include "common/ui/DrawUtil.h"

#include <gtest/gtest.h>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

using platform::Rect;

namespace {

// A pixel that still has this colour counts as untouched, so it must differ from every colour the
// drawing functions use.
constexpr QRgb kBackground = qRgb(10, 20, 30);

// Square image on which a test paints; reads go through at(), so colours are compared without
// their alpha byte.
class Canvas {
 public:
  explicit Canvas(int size = 24) : m_image(size, size, QImage::Format_RGB32) {
    m_image.fill(kBackground);
  }
  QImage& image() { return m_image; }
  // For this format QImage::pixel reports an opaque alpha of 0xFF; masking it off lets the result
  // be compared with colour values whatever their top byte holds.
  QRgb at(int x, int y) const { return m_image.pixel(x, y) & 0xFFFFFF; }
  int Count(QRgb color) const {
    int n = 0;
    for (int y = 0; y < m_image.height(); ++y)
      for (int x = 0; x < m_image.width(); ++x) n += at(x, y) == (color & 0xFFFFFF);
    return n;
  }

 private:
  QImage m_image;
};

// Expected pixels of a polyline with its last point left out.
void ExpectStroke(const Canvas& canvas, std::vector<QPoint> points, QRgb color, const char* what) {
  // Each segment is checked from its start up to, but not including, its end. An inner corner is
  // still covered, because it is the start of the next segment; only the final point of the whole
  // path is skipped.
  for (size_t i = 1; i < points.size(); ++i) {
    QPoint p = points[i - 1];
    const QPoint end = points[i];
    // The sign of each difference gives a step of -1, 0 or 1 per axis: from (2,12) to (2,3) it is
    // (0,-1), which visits y = 12 down to 4. Segments must be horizontal, vertical or exactly
    // diagonal, as on any other slope p would never equal end and the loop would not stop.
    const QPoint step((end.x() > p.x()) - (end.x() < p.x()), (end.y() > p.y()) - (end.y() < p.y()));
    for (; p != end; p += step)
      EXPECT_EQ(canvas.at(p.x(), p.y()), color & 0xFFFFFF)
          << what << " at " << p.x() << "," << p.y();
  }
}

}  // namespace

// Each frame consists of four two-segment strokes, two from the bottom left over the top and two
// from the top right round the bottom. The flags change only their colours, so one set of
// coordinates serves all the cases.
TEST(Draw3dFrameDC, StrokesOfEveryFlagCombination) {
  // Frame (2, 3, 12, 13): the strokes per flag set, in drawing order.
  struct Case {
    unsigned flags;
    QRgb outerTopLeft, innerTopLeft, innerBottomRight, outerBottomRight;
  };
  const Case cases[] = {
      {0, kDrawDarkGrey, kDrawBlack, kDrawLightGrey, kDrawWhite},
      {kDrawRaised, kDrawWhite, kDrawLightGrey, kDrawDarkGrey, kDrawBlack},
      {kDrawRaised | kDrawSoft, kDrawWhite, kDrawLightGrey, kDrawDarkGrey, kDrawDarkGrey},
      {kDrawSoft, kDrawDarkGrey, kDrawDarkGrey, kDrawLightGrey, kDrawWhite},
      {kDrawRaised | kDrawFlat, kDrawWhite, kDrawLightGrey, kDrawLightGrey, kDrawBlack},
      {kDrawFlat | kDrawSoft, kDrawLightGrey, kDrawLightGrey, kDrawLightGrey, kDrawWhite},
  };
  const int l = 2, t = 3, r = 12, b = 13;
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags));
    Canvas canvas;
    {
      // The inner block destroys the painter, and so finishes the painting, before any pixel is
      // read.
      QPainter painter(&canvas.image());
      Draw3dFrameDC(painter, Rect{l, t, r, b}, c.flags);
    }
    ExpectStroke(canvas, {{l, b - 1}, {l, t}, {r, t}}, c.outerTopLeft, "outer top-left");
    ExpectStroke(canvas, {{l + 1, b - 2}, {l + 1, t + 1}, {r - 1, t + 1}}, c.innerTopLeft,
                 "inner top-left");
    // The last two strokes paint over the corners the first two left.
    ExpectStroke(canvas, {{r - 1, t + 1}, {r - 1, b - 1}, {l + 1, b - 1}}, c.innerBottomRight,
                 "inner bottom-right");
    ExpectStroke(canvas, {{r, t}, {r, b}, {l, b}}, c.outerBottomRight, "outer bottom-right");
    // The points that end each stroke stay as they were, and nothing else is touched.
    EXPECT_EQ(canvas.at(l, b), kBackground & 0xFFFFFF);
    // This is where the inner bottom-right stroke ends, at (3,12). It sits directly right of
    // (2,12), where the outer top-left stroke starts, so neither stroke covers it.
    EXPECT_EQ(canvas.at(l + 1, b - 1), kBackground & 0xFFFFFF);
    EXPECT_EQ(canvas.at(l, t), c.outerTopLeft & 0xFFFFFF);
    EXPECT_EQ(canvas.at(r, b), c.outerBottomRight & 0xFFFFFF);
    EXPECT_EQ(canvas.at(l + 2, b - 2), kBackground & 0xFFFFFF) << "inside stays";
    EXPECT_EQ(canvas.at(r + 1, t), kBackground & 0xFFFFFF);
    EXPECT_EQ(canvas.at(r, b + 1), kBackground & 0xFFFFFF);
    EXPECT_EQ(canvas.at(l - 1, t), kBackground & 0xFFFFFF);
    EXPECT_EQ(canvas.at(l, t - 1), kBackground & 0xFFFFFF);
    // 9 + 10, 7 + 8, 8 + 8 and 10 + 10 pixels: no stroke paints over another.
    EXPECT_EQ(24 * 24 - canvas.Count(kBackground), 70);
  }
}

// The right and bottom coordinates are themselves drawn on, so a rectangle from 0 to 10 covers
// eleven pixels each way. The probes sit where strokes meet: (9,0) is the last pixel of the dark
// grey stroke along the top and (10,0) the first of the white one down the right side.
TEST(Draw3dFrameDC, SunkenOnTenByTen) {
  Canvas canvas;
  {
    QPainter painter(&canvas.image());
    Draw3dFrameDC(painter, Rect{0, 0, 10, 10}, 0);
  }
  EXPECT_EQ(canvas.at(0, 0), kDrawDarkGrey & 0xFFFFFF);
  EXPECT_EQ(canvas.at(0, 9), kDrawDarkGrey & 0xFFFFFF);
  EXPECT_EQ(canvas.at(9, 0), kDrawDarkGrey & 0xFFFFFF);
  EXPECT_EQ(canvas.at(1, 1), kDrawBlack & 0xFFFFFF);
  EXPECT_EQ(canvas.at(9, 9), kDrawLightGrey & 0xFFFFFF);
  EXPECT_EQ(canvas.at(10, 0), kDrawWhite & 0xFFFFFF);
  EXPECT_EQ(canvas.at(10, 10), kDrawWhite & 0xFFFFFF);
  EXPECT_EQ(canvas.at(1, 10), kDrawWhite & 0xFFFFFF);
  EXPECT_EQ(canvas.at(0, 10), kBackground & 0xFFFFFF);
}

TEST(Draw3dDoubleFrame, ThreeLightAndThreeDarkStrokes) {
  // The soft flag may alter only the outermost dark stroke, from black to dark grey; the other
  // five strokes must look the same in both passes.
  for (const unsigned flags : {0u, kDrawSoft}) {
    Canvas canvas;
    {
      QPainter painter(&canvas.image());
      Draw3dDoubleFrame(painter, Rect{2, 2, 20, 16}, flags);
    }
    const int l = 2, t = 2, r = 20, b = 16;
    ExpectStroke(canvas, {{l, b - 1}, {l, t}, {r, t}}, kDrawWhite, "white 1");
    ExpectStroke(canvas, {{l + 1, b - 2}, {l + 1, t + 1}, {r - 1, t + 1}}, kDrawWhite, "white 2");
    ExpectStroke(canvas, {{l + 2, b - 3}, {l + 2, t + 2}, {r - 2, t + 2}}, kDrawWhite, "white 3");
    // The dark strokes start on the top right corners that the white strokes leave out, so this
    // one begins at (18,4), where the third white stroke ended.
    ExpectStroke(canvas, {{r - 2, t + 2}, {r - 2, b - 2}, {l + 2, b - 2}}, kDrawDarkGrey, "dark 1");
    ExpectStroke(canvas, {{r - 1, t + 1}, {r - 1, b - 1}, {l + 1, b - 1}}, kDrawDarkGrey, "dark 2");
    ExpectStroke(canvas, {{r, t}, {r, b}, {l, b}}, flags ? kDrawDarkGrey : kDrawBlack, "last");
    EXPECT_EQ(canvas.at(l, b), kBackground & 0xFFFFFF);
    // (5,5) is the first pixel inside the three nested strokes, so the frame must not fill its
    // interior.
    EXPECT_EQ(canvas.at(l + 3, t + 3), kBackground & 0xFFFFFF);
  }
}

// A 3D line is two parallel strokes. The second lies one pixel below a horizontal line or one
// pixel to the right of a vertical one, and the raised flag swaps the two colours.
TEST(Draw3dLine, RidgeAndGrooveInBothDirections) {
  struct Case {
    unsigned flags;
    QPoint secondOffset;
    QRgb first, second;
  };
  const Case cases[] = {
      {kDrawHorizontal, {0, 1}, kDrawDarkGrey, kDrawWhite},
      {kDrawHorizontal | kDrawRaised, {0, 1}, kDrawWhite, kDrawDarkGrey},
      {0, {1, 0}, kDrawDarkGrey, kDrawWhite},
      {kDrawRaised, {1, 0}, kDrawWhite, kDrawDarkGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags));
    const bool horizontal = c.flags & kDrawHorizontal;
    const QPoint from(3, 4);
    const QPoint to = horizontal ? QPoint(15, 4) : QPoint(3, 16);
    Canvas canvas;
    QPainter painter(&canvas.image());
    // A pen colour that the function does not draw with, so a pen left behind by it would be
    // noticed.
    const QPen pen(Qt::red);
    painter.setPen(pen);
    Draw3dLine(painter, from, to, c.flags);
    EXPECT_EQ(painter.pen(), pen) << "pen restored";
    painter.end();
    ExpectStroke(canvas, {from, to}, c.first, "line");
    ExpectStroke(canvas, {from + c.secondOffset, to + c.secondOffset}, c.second, "shadow");
    EXPECT_EQ(canvas.at(to.x(), to.y()), kBackground & 0xFFFFFF) << "end point left out";
    // Both strokes cover 12 pixels, for example x = 3 to 14 for the horizontal line, which makes
    // 24 in all.
    EXPECT_EQ(canvas.Count(kBackground), 24 * 24 - 24);
  }
}

TEST(Draw3dLine, SlopedLineEndsBeforeItsLastPoint) {
  Canvas canvas;
  {
    QPainter painter(&canvas.image());
    // With the horizontal flag the shadow runs one pixel below the line, so it does not paint over
    // the diagonal that is checked next.
    Draw3dLine(painter, QPoint(2, 2), QPoint(8, 8), kDrawRaised | kDrawHorizontal);
  }
  for (int i = 2; i < 8; ++i) EXPECT_EQ(canvas.at(i, i), kDrawWhite & 0xFFFFFF) << i;
  EXPECT_EQ(canvas.at(8, 8), kBackground & 0xFFFFFF);
}

TEST(DrawOutlineRect, OnePixelOutsideTheRectangle) {
  Canvas canvas;
  {
    QPainter painter(&canvas.image());
    DrawOutlineRect(painter, Rect{5, 5, 10, 9});
  }
  // The path returns to its starting point, so the last point, which ExpectStroke skips, is the
  // pixel it checked first and the outline is closed.
  ExpectStroke(canvas, {{4, 10}, {4, 4}, {11, 4}, {11, 10}, {4, 10}}, kDrawBlack, "outline");
  // An 8 x 7 outline: 2 * 8 + 2 * 5 pixels; the rectangle's own last column
  // and row stay as they were.
  EXPECT_EQ(canvas.Count(kDrawBlack), 26);
  EXPECT_EQ(canvas.at(10, 6), kBackground & 0xFFFFFF);
  EXPECT_EQ(canvas.at(6, 9), kBackground & 0xFFFFFF);
}

TEST(DrawEtchedText, ThreeCopiesAndPainterStateKept) {
  QImage image(80, 30, QImage::Format_RGB32);
  image.fill(kBackground);
  QPainter painter(&image);
  QFont font = painter.font();
  font.setPixelSize(16);
  painter.setFont(font);
  painter.setPen(QColor(0, 0, 255));
  // An opaque red background is set on purpose: if the function drew its text without switching
  // the mode, red boxes would show behind the letters.
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(QColor(255, 0, 0));
  Rect rect{10, 5, 70, 25};
  DrawEtchedTextDC(painter, "III", rect, kTextCenter | kTextVCenter | kTextSingleLine);
  // The copies are drawn at different offsets, yet the caller's rectangle must come back with its
  // original edges, just like the pen, background mode and font below.
  EXPECT_EQ(rect, (Rect{10, 5, 70, 25}));
  EXPECT_EQ(painter.pen().color(), QColor(0, 0, 255));
  EXPECT_EQ(painter.backgroundMode(), Qt::OpaqueMode);
  EXPECT_EQ(painter.font(), font);
  painter.end();

  // Each colour appears and the opaque red background never does.
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
  // The lookup uses count because indexing would insert the colour. The three colours below must
  // each appear: light grey, the etch highlight and the caller's own blue pen.
  EXPECT_EQ(counts.count(0xFF0000), 0u);
  EXPECT_GT(counts[kDrawLightGrey & 0xFFFFFF], 0);
  EXPECT_GT(counts[kDrawEtchHighlight & 0xFFFFFF], 0);
  EXPECT_GT(counts[0x0000FF], 0);
  // The blue copy matches the plain text drawn at the rectangle itself.
  QImage plain(80, 30, QImage::Format_RGB32);
  plain.fill(kBackground);
  {
    QPainter p(&plain);
    p.setFont(font);
    p.setPen(QColor(0, 0, 255));
    DrawTextInRect(p, "III", Rect{10, 5, 70, 25}, kTextCenter | kTextVCenter | kTextSingleLine);
  }
  int textPixels = 0;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      // Only fully blue pixels are compared. Smoothed edge pixels blend with what lies beneath
      // them, which differs between the plain and the etched image.
      if ((plain.pixel(x, y) & 0xFFFFFF) != 0x0000FF) continue;
      ++textPixels;
      EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, 0x0000FFu) << x << "," << y;
    }
  }
  // Without this the comparison above would also pass if no text had been drawn at all.
  EXPECT_GT(textPixels, 0);
}

TEST(DrawEtchedText, ByValueLeavesTheCallersRectangle) {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(kBackground);
  QPainter painter(&image);
  const Rect rect{0, 0, 40, 20};
  // The rectangle is const, so this call compiles only as long as the function does not take it by
  // non-const reference.
  DrawEtchedText(painter, "x", rect, kTextLeft);
  EXPECT_EQ(rect, (Rect{0, 0, 40, 20}));
}

TEST(PlaceWindowAtCursor, MovesTheWindowToThePointer) {
  QWidget window;
  window.resize(120, 80);
  window.show();
  // Positions are taken relative to the primary screen, whose top left corner need not be at
  // (0,0).
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QCursor::setPos(screen.left() + 50, screen.top() + 60);
  if (QCursor::pos() != QPoint(screen.left() + 50, screen.top() + 60))
    GTEST_SKIP() << "the platform does not move the pointer";
  PlaceWindowAtCursor(&window);
  // The frame's corner is compared, so a title bar or border counts as part of the window that
  // lands on the pointer.
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(screen.left() + 50, screen.top() + 60));
}

TEST(RectScreenToClient, RoundTripsThroughTheWindow) {
  QWidget window;
  window.setGeometry(100, 80, 200, 150);
  window.show();
  // The origin is asked from the window because the window system may place it elsewhere than
  // requested. With an origin of (100,80) the rectangle would become 101, 82, 130, 120.
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  Rect rect{1, 2, 30, 40};
  RectClientToScreen(&window, rect);
  EXPECT_EQ(rect, (Rect{origin.x() + 1, origin.y() + 2, origin.x() + 30, origin.y() + 40}));
  RectScreenToClient(&window, rect);
  EXPECT_EQ(rect, (Rect{1, 2, 30, 40}));
}
