/*
 * Paints a borderless box of fixed size and decides when it may close. The constructor fixes the
 * size and reads the opening time from the clock it was given. Each paint builds the whole picture
 * again from the current size, with the text lines stacked upward from the bottom edge. The mouse
 * handler compares the clock with the stored opening time, while Return and Enter accept at once.
 */
#include "app/AboutDlg.h"

#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "common/ui/DrawUtil.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/HelpContext.h"
#include "resources/HelpContexts.h"

namespace {

using platform::Rect;

constexpr int kBorder = 1;  // the box's thin border around its client area

std::time_t WallClock() {
  return std::time(nullptr);
}

}  // namespace

// m_clock is declared before m_openedAt, so the clock, or WallClock in place of an empty argument,
// is ready when the opening time is read from it.
CAboutDlg::CAboutDlg(QWidget* parent, Clock clock)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_clock(clock ? std::move(clock) : Clock(WallClock)),
      m_openedAt(m_clock()) {
  platform::ui::SetHelpContext(this, HelpContext::kAboutBox);
  const platform::ui::DialogUnits units(font());
  setFixedSize(units.ToPixelsX(kWidthUnits) + 2 * kBorder,
               units.ToPixelsY(kHeightUnits) + 2 * kBorder);
}

std::string CAboutDlg::VersionLine() {
#ifdef CORVELLA_PRODUCT_VERSION
  // The macro may be defined and still be empty; paintEvent then leaves this line's place blank.
  if (*CORVELLA_PRODUCT_VERSION) return std::string("Version ") + CORVELLA_PRODUCT_VERSION;
#endif
  return {};
}

std::string CAboutDlg::BuildLine() {
#ifdef CORVELLA_SPECIAL_BUILD
  if (*CORVELLA_SPECIAL_BUILD) return std::string("Build ") + CORVELLA_SPECIAL_BUILD;
#endif
  return {};
}

void CAboutDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(kDrawBlack));
  painter.translate(kBorder, kBorder);
  const int clientWidth = width() - 2 * kBorder;
  const int clientHeight = height() - 2 * kBorder;
  painter.fillRect(QRect(0, 0, clientWidth, clientHeight), QColor(kDrawLightGrey));
  // Right and bottom are the last pixels inside the client area, one less than its size.
  const Rect c{0, 0, clientWidth - 1, clientHeight - 1};
  painter.setPen(QColor(kDrawBlack));
  painter.setBackground(QColor(kDrawLightGrey));
  painter.setBackgroundMode(Qt::OpaqueMode);

  const QPixmap logo(QStringLiteral(":/corvella/bitmaps/Logo.png"));
  if (!logo.isNull()) painter.drawPixmap((clientWidth >> 1) - (logo.width() >> 1), 12, logo);

  QFont textFont(QStringLiteral("Arial"));
  textFont.setPixelSize(kTextPixelHeight);
  textFont.setWeight(QFont::Thin);
  textFont.setStyleStrategy(QFont::PreferQuality);
  painter.setFont(textFont);
  const int h = QFontMetrics(textFont).height();
  // With h = 12 and c.bottom = 300 the hint takes 276 to 288, the build 264 to 276 and the version
  // 252 to 264. A missing line keeps its slot, so the others do not move.
  Rect line{20, c.bottom - 2 * h, c.right - 20, c.bottom - h};
  DrawEtchedTextDC(painter, HintLine(), line, kTextLeft);
  line.Offset(0, -h);
  const std::string build = BuildLine();
  if (!build.empty())
    DrawEtchedTextDC(painter, build, line, kTextRight | kTextVCenter | kTextSingleLine);
  line.Offset(0, -h);
  const std::string version = VersionLine();
  if (!version.empty()) DrawEtchedTextDC(painter, version, line, kTextRight);

  // For c.bottom = 300 the rules lie at 75 + 24 = 99 and 200 + 4 = 204.
  for (const int y : {(c.bottom >> 2) + 24, (2 * c.bottom) / 3 + 4})
    Draw3dLine(painter, QPoint(60, y), QPoint(c.right - 60, y), kDrawHorizontal);
  Draw3dDoubleFrame(painter, c, kDrawSoft);
}

void CAboutDlg::mousePressEvent(QMouseEvent* event) {
  // Clock seconds, not elapsed time: the box opened at hh:mm:59 may close at
  // the next whole second.
  if (event->button() == Qt::LeftButton && m_clock() - m_openedAt > 0) {
    accept();
    return;
  }
  QDialog::mousePressEvent(event);
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  // Esc is handled by QDialog, which rejects the dialog.
  QDialog::keyPressEvent(event);
}
