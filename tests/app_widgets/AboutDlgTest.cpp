/*
 * Checks the about box from outside, by sending it clicks and keys and by reading the pixels of a
 * grabbed image. The box takes its time from a clock passed to its constructor, so closing by
 * mouse can be tested without waiting. The painting tests share one geometry: the image includes a
 * one-pixel border, so client point (x, y) is image pixel (x + 1, y + 1), and positions are
 * measured from the box's own size.
 */
#include "app/AboutDlg.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QTest>

#include <ctime>
#include <memory>

#include "common/ui/DrawUtil.h"

namespace {

// A clock that the test moves by hand.
struct FakeClock {
  // Shared, so that the closure given to the box reads the same value the test changes later; a
  // plain copy would stay at the opening time.
  std::shared_ptr<std::time_t> now = std::make_shared<std::time_t>(0);
  CAboutDlg::Clock Get() const {
    return [now = now] { return *now; };
  }
};

// 10:00:59 on some day, as wall-clock seconds.
constexpr std::time_t kOpenedAt = 1'000'000'000 + 59;

}  // namespace

TEST(AboutDlg, ClickClosesOnlyAfterTheClockMovesOnASecond) {
  struct Case {
    std::time_t clickedAt;
    bool closes;
  };
  const Case cases[] = {
      {kOpenedAt, false},         // at once
      {kOpenedAt + 1, true},      // the next second: 10:01:00
      {kOpenedAt + 6, true},      // 10:01:05
      {kOpenedAt - 3600, false},  // the clock went back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clickedAt - kOpenedAt);
    FakeClock clock;
    *clock.now = kOpenedAt;
    CAboutDlg box(nullptr, clock.Get());
    box.open();
    ASSERT_TRUE(box.isVisible());
    *clock.now = c.clickedAt;
    // The right click comes first, at the very time under test, so in the closing cases only the
    // button can be what keeps the box open.
    QTest::mouseClick(&box, Qt::RightButton, {}, QPoint(40, 40));
    EXPECT_TRUE(box.isVisible()) << "only the left button counts";
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(box.isVisible(), !c.closes);
    if (c.closes) {
      EXPECT_EQ(box.result(), QDialog::Accepted);
    }
  }
}

// The clock stands still here, so the keys close the box even in the second it opened, when a left
// click would not.
TEST(AboutDlg, EscapeAndEnterClose) {
  for (const auto& [key, result] :
       {std::pair{Qt::Key_Escape, QDialog::Rejected}, std::pair{Qt::Key_Return, QDialog::Accepted},
        std::pair{Qt::Key_Enter, QDialog::Accepted}}) {
    CAboutDlg box(nullptr, [] { return kOpenedAt; });
    box.setResult(-1);
    box.open();
    QTest::keyClick(&box, key);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), result);
  }
}

TEST(AboutDlg, VersionAndBuildComeFromTheBuild) {
  EXPECT_EQ(CAboutDlg::VersionLine(), std::string("Version ") + CORVELLA_EXPECTED_VERSION);
  const std::string build = CAboutDlg::BuildLine();
  // At least one character must follow the six of "Build "; what it says is left open.
  ASSERT_GT(build.size(), 6u);
  EXPECT_EQ(build.substr(0, 6), "Build ");
}

TEST(AboutDlg, PaintsTheDoubleFrameAndTheTwoGroovesAtTheirPlaces) {
  CAboutDlg box(nullptr, [] { return kOpenedAt; });
  const QImage image = box.grab().toImage();
  // Pixel positions below assume one image pixel per widget pixel, which a scaled display would
  // break.
  ASSERT_EQ(image.size(), box.size());
  // The mask drops the alpha byte, so only red, green and blue are compared.
  const auto at = [&](int x, int y) { return image.pixel(x + 1, y + 1) & 0xFFFFFF; };
  const auto rgb = [](QRgb c) { return c & 0xFFFFFF; };
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, rgb(kDrawBlack)) << "thin border";
  // Client coordinates: C is the client less one pixel at right and bottom.
  const int right = box.width() - 2 - 1;
  const int bottom = box.height() - 2 - 1;
  EXPECT_EQ(at(0, 0), rgb(kDrawWhite));
  EXPECT_EQ(at(2, 2), rgb(kDrawWhite));
  EXPECT_EQ(at(right, bottom), rgb(kDrawDarkGrey));
  EXPECT_EQ(at(right - 1, bottom / 2), rgb(kDrawDarkGrey));
  EXPECT_EQ(at(right - 2, bottom / 2), rgb(kDrawDarkGrey));
  EXPECT_EQ(at(3, bottom / 2), rgb(kDrawLightGrey));
  // The grooves lie a quarter of the way down plus 24 and two thirds down plus 4: a bottom of 240
  // would give rows 84 and 164.
  for (const int y : {(bottom >> 2) + 24, (2 * bottom) / 3 + 4}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(at(60, y), rgb(kDrawDarkGrey));
    EXPECT_EQ(at(60, y + 1), rgb(kDrawWhite));
    EXPECT_EQ(at(right - 61, y), rgb(kDrawDarkGrey));
    EXPECT_EQ(at(right - 60, y), rgb(kDrawLightGrey)) << "end point left out";
    EXPECT_EQ(at(59, y), rgb(kDrawLightGrey));
  }
}

TEST(AboutDlg, VersionAndBuildLinesEndTwentyPixelsFromTheFrame) {
  CAboutDlg box(nullptr, [] { return kOpenedAt; });
  const QImage image = box.grab().toImage();
  const int right = box.width() - 2 - 1;
  const int bottom = box.height() - 2 - 1;
  QFont font(QStringLiteral("Arial"));
  // The strips measured below are whole multiples of this font's height, so it has to match the
  // font the box draws with.
  font.setPixelSize(CAboutDlg::kTextPixelHeight);
  const int h = QFontMetrics(font).height();
  // Rows of each line: version, build, hint (client coordinates).
  const auto rightmostInk = [&](int top, int lineBottom) {
    int found = -1;
    for (int y = top; y < lineBottom; ++y)
      for (int x = 4; x < right - 3; ++x) {
        // Anything other than the background grey counts as ink. The x range stops short of the
        // frame at both sides, which would otherwise be the rightmost ink; a blank strip gives -1.
        const QRgb p = image.pixel(x + 1, y + 1) & 0xFFFFFF;
        if (p != (kDrawLightGrey & 0xFFFFFF) && x > found) found = x;
      }
    return found;
  };
  const int versionInk = rightmostInk(bottom - 4 * h, bottom - 3 * h);
  const int buildInk = rightmostInk(bottom - 3 * h, bottom - 2 * h);
  const int hintInk = rightmostInk(bottom - 2 * h, bottom - h);
  // Right-aligned at C.right - 20; the etch highlight reaches one pixel further.
  EXPECT_LE(versionInk, right - 20 + 1);
  // Glyphs may end a little before their advance width, hence three pixels of slack: with right at
  // 299, ink must end between 276 and 280.
  EXPECT_GE(versionInk, right - 20 - 3);
  EXPECT_LE(buildInk, right - 20 + 1);
  EXPECT_GE(buildInk, right - 20 - 3);
  EXPECT_LT(hintInk, right - 60) << "the hint line is left-aligned";
}

TEST(AboutDlg, LogoCentredTwelvePixelsDown) {
  const QImage logo(QStringLiteral(":/corvella/bitmaps/Logo.png"));
  ASSERT_FALSE(logo.isNull());
  CAboutDlg box(nullptr, [] { return kOpenedAt; });
  const QImage image = box.grab().toImage();
  const int clientWidth = box.width() - 2;
  // Each width is halved on its own, which matters for odd sizes: a client of 300 and a logo of
  // 101 give 150 - 50 = 100, while halving the difference would give 99.
  const int left = (clientWidth >> 1) - (logo.width() >> 1);
  for (const QPoint p : {QPoint(0, 0), QPoint(logo.width() / 2, logo.height() / 2),
                         QPoint(logo.width() - 1, logo.height() - 1), QPoint(20, 30)}) {
    EXPECT_EQ(image.pixel(left + p.x() + 1, 12 + p.y() + 1), logo.pixel(p.x(), p.y()))
        << p.x() << "," << p.y();
  }
}
