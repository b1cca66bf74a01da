/*
 * Runs the progress strip over a real widget and checks both its reported positions and the pixels
 * it paints. Begin shows the strip and sets its range, Step moves the bar forward, Redraw empties
 * it while the run goes on, and End hides it and clears the range. The first tests call it on the
 * user-interface thread and see the effect at once. The last two call it from worker threads,
 * where the effect arrives later, so they wait for it while events are being processed.
 */
#include "common/ui/ProgressStrip.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QTest>

#include <atomic>
#include <thread>

#include "common/ui/DrawUtil.h"

namespace {

using platform::Rect;

class ProgressStripTest : public ::testing::Test {
 protected:
  ProgressStripTest() : list(&view), strip(&view, &list) {
    view.resize(400, 300);
    list.setGeometry(view.rect());
    view.show();
    strip.Place();
  }

  // Pixel of the strip's client area (inside its one-pixel border).
  QRgb ClientPixel(const QImage& image, int x, int y) const {
    return image.pixel(x + 1, y + 1) & 0xFFFFFF;
  }
  // Columns of the bar's middle row that are green.
  int GreenEnd(const QImage& image) const {
    // The bar's rectangle is in client coordinates, and the result is the first column after the
    // green, which makes it directly comparable with BarEnd().
    const Rect bar = strip.BarRect();
    const int y = (bar.top + bar.bottom) / 2;
    int x = bar.left;
    // Two less than the image width is the client width, so the scan ends before the right border
    // even when the bar has run past its own rectangle.
    while (x < image.width() - 2 &&
           ClientPixel(image, x, y) == (CProgressStrip::kBarColor & 0xFFFFFF))
      ++x;
    return x;
  }
  // qWaitFor processes events while it waits, which lets calls queued by a worker take effect; a
  // plain sleep would hold them back. It gives up after five seconds.
  void WaitFor(const std::function<bool()>& done) { EXPECT_TRUE(QTest::qWaitFor(done, 5000)); }

  // The order of these members matters: the strip is built from the other two, and destruction
  // runs backwards, so the list leaves its parent before the view would try to delete it.
  QWidget view;
  QWidget list;
  CProgressStrip strip;
};

}  // namespace

TEST_F(ProgressStripTest, PlacedOverTheTopOfTheViewLessAScrollBar) {
  // The width of a scroll bar depends on the style in use, so it is read and not assumed.
  const int scrollBar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  EXPECT_EQ(strip.geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(strip.width(), 400 - scrollBar);
  EXPECT_GE(strip.height(), QFontMetrics(list.font()).height());
  EXPECT_FALSE(strip.isVisible()) << "hidden until a run begins";
  view.resize(300, 200);
  strip.Place();
  EXPECT_EQ(strip.width(), 300 - scrollBar);
}

TEST_F(ProgressStripTest, BarGeometryAndPositions) {
  // A range of zero still shows the strip, but steps then have nothing to be measured against and
  // the bar stays empty.
  strip.Begin(0);
  EXPECT_TRUE(strip.isVisible());
  EXPECT_EQ(strip.Range(), 0u);
  const Rect bar = strip.BarRect();
  const int clientWidth = strip.width() - 2, clientHeight = strip.height() - 2;
  EXPECT_EQ(bar, (Rect{2, 2, clientWidth - 3, clientHeight - 3}));
  strip.Step(10);
  EXPECT_EQ(strip.BarEnd(), bar.left) << "no range, nothing drawn";

  strip.Begin(200);
  EXPECT_EQ(strip.Range(), 200u);
  strip.Step(100);
  // Integer arithmetic in this order, multiplying before dividing: a bar 300 wide starting at 2
  // ends at 2 + 300 * 100 / 200 = 152.
  const int half = bar.left + bar.Width() * 100 / 200;
  EXPECT_EQ(strip.BarEnd(), half);
  QImage image = strip.grab().toImage();
  EXPECT_EQ(GreenEnd(image), half);
  EXPECT_EQ(ClientPixel(image, bar.left, bar.top), CProgressStrip::kBarColor & 0xFFFFFF);
  EXPECT_EQ(ClientPixel(image, bar.left, bar.top - 1), kDrawLightGrey & 0xFFFFFF);
  EXPECT_EQ(ClientPixel(image, bar.left, bar.bottom), kDrawLightGrey & 0xFFFFFF);
  EXPECT_EQ(ClientPixel(image, 0, 0), kDrawWhite & 0xFFFFFF) << "raised frame";
  EXPECT_EQ(ClientPixel(image, clientWidth - 1, clientHeight - 1), kDrawDarkGrey & 0xFFFFFF);
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, kDrawBlack & 0xFFFFFF) << "thin border";

  strip.Begin(150);  // a running strip takes n as a position and keeps its range
  EXPECT_EQ(strip.Range(), 200u);
  EXPECT_EQ(strip.BarEnd(), bar.left + bar.Width() * 150 / 200);
  strip.Step(20);
  EXPECT_EQ(strip.BarEnd(), bar.left + bar.Width() * 150 / 200) << "the bar never shrinks";
  strip.Step(200);
  EXPECT_EQ(strip.BarEnd(), bar.right);
  image = strip.grab().toImage();
  EXPECT_EQ(GreenEnd(image), bar.right);
  strip.Step(0xFFFFFFFFu);  // far past the range: clipped by the client area
  image = strip.grab().toImage();
  // The overshooting bar covers the rest of the client area but must leave the black border beside
  // it intact.
  EXPECT_EQ(GreenEnd(image), clientWidth);
  EXPECT_EQ(image.pixel(image.width() - 1, image.height() / 2) & 0xFFFFFF, kDrawBlack & 0xFFFFFF);
}

TEST_F(ProgressStripTest, RedrawEmptiesTheBarAndEndHidesTwiceHarmlessly) {
  strip.Begin(10);
  strip.Step(5);
  EXPECT_TRUE(strip.OnCommand(CProgressStrip::ID_PROGRESS_REDRAW));
  // Redraw resets only the drawn position. The range survives, so the next step fills the bar
  // again up to its place.
  EXPECT_EQ(strip.BarEnd(), strip.BarRect().left);
  EXPECT_EQ(GreenEnd(strip.grab().toImage()), strip.BarRect().left);
  EXPECT_EQ(strip.Range(), 10u) << "still running";
  strip.Step(6);
  EXPECT_GT(strip.BarEnd(), strip.BarRect().left);

  EXPECT_TRUE(strip.OnCommand(CProgressStrip::ID_PROGRESS_HIDE));
  EXPECT_FALSE(strip.isVisible());
  // A range of zero marks the strip as not running. That is why the Begin(4) below opens a new run
  // and is not taken as a position in the old one.
  EXPECT_EQ(strip.Range(), 0u);
  strip.End();
  EXPECT_FALSE(strip.isVisible());
  EXPECT_FALSE(strip.OnCommand(1234));

  strip.Begin(4);  // a new run starts empty
  EXPECT_EQ(strip.BarEnd(), strip.BarRect().left);
  EXPECT_EQ(strip.Range(), 4u);
}

TEST_F(ProgressStripTest, DrivenFromAWorkerWhileTheUserInterfaceRuns) {
  constexpr std::uint32_t kCount = 200000;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    strip.Begin(kCount);
    strip.Redraw();
    for (std::uint32_t i = 1; i <= kCount; ++i) strip.Step(i);
    finished = true;
  });
  // The user-interface thread keeps painting and placing meanwhile.
  while (!finished) {
    // The worker makes its calls while this thread handles events, moves the strip and paints it,
    // so shared state is used from both sides at once.
    QApplication::processEvents();
    strip.Place();
    if (strip.isVisible()) (void)strip.grab();
  }
  worker.join();
  // The worker has returned from its last call, but the effect may still be queued for this
  // thread.
  WaitFor([&] { return strip.BarEnd() == strip.BarRect().right; });
  EXPECT_TRUE(strip.isVisible());
  EXPECT_EQ(strip.Range(), kCount);
  EXPECT_EQ(GreenEnd(strip.grab().toImage()), strip.BarRect().right);

  std::thread closer([&] { strip.OnCommand(CProgressStrip::ID_PROGRESS_HIDE); });
  // The join blocks the user-interface thread, so the hide command must return without waiting for
  // that thread; otherwise both would wait for ever.
  closer.join();
  WaitFor([&] { return !strip.isVisible(); });
  EXPECT_EQ(strip.Range(), 0u);
}

TEST_F(ProgressStripTest, WorkerCallsRunInTheirOrder) {
  // Several whole runs from a worker; steps pending across an End must not
  // leak into the next run, and the last run ends hidden.
  std::thread worker([&] {
    for (int run = 0; run < 50; ++run) {
      strip.Begin(100);
      for (std::uint32_t i = 1; i <= 100; ++i) strip.Step(i);
      strip.End();
    }
    // This last run is left open at 30 of 100. A step of 100 left over from an earlier run would
    // fill the bar, and as the bar never shrinks the wait below would then fail.
    strip.Begin(100);
    strip.Step(30);
  });
  worker.join();
  WaitFor(
      [&] { return strip.BarEnd() == strip.BarRect().left + strip.BarRect().Width() * 30 / 100; });
  EXPECT_EQ(strip.Range(), 100u);
  EXPECT_TRUE(strip.isVisible());
}
