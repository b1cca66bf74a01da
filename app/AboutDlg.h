#pragma once
// Help > About: the logo, two etched rules, the version and build of this
// program and a hint line inside a raised double frame. Esc or Enter closes
// it; so does a left click, once the clock has moved on a whole second since
// the box was made (a click that came with the opening is not taken).

#include <QDialog>

#include <ctime>
#include <functional>
#include <string>

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  // Seconds of wall-clock time; tests pass their own.
  using Clock = std::function<std::time_t()>;

  // Template size in dialog units.
  static constexpr int kWidthUnits = 248;
  static constexpr int kHeightUnits = 170;
  static constexpr int kTextPixelHeight = 11;

  explicit CAboutDlg(QWidget* parent = nullptr, Clock clock = {});

  // "Version %s" and "Build %s" from the values built into the program;
  // empty when the build gave no value.
  static std::string VersionLine();
  static std::string BuildLine();
  static const char* HintLine() { return "To exit press 'ESC' key."; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Clock m_clock;
  std::time_t m_openedAt;
};
