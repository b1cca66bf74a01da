#pragma once
// The Phone Hardware tab of the dial sheet: the telephony line service or
// the modem, the modem's port, pulse or tone, fast dialing and how long the
// modem waits for an answer.

#include "telephony/ui/DialPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace telephony::ui {

class CDialHardwarePage : public CDialPage {
  Q_OBJECT
 public:
  static constexpr int kMinWaitSeconds = 5;
  static constexpr int kMaxWaitSeconds = 20;
  static constexpr int kPortCount = 255;

  explicit CDialHardwarePage(CDialSheet& sheet);

  QString DialButtonText() const override { return QStringLiteral("Dial"); }
  bool DialButtonEnabled() const override { return false; }

  QCheckBox* UseTelephonyBox() const { return m_useTelephony; }
  QComboBox* PortCombo() const { return m_port; }
  QRadioButton* PulseButton() const { return m_pulse; }
  QRadioButton* ToneButton() const { return m_tone; }
  QSpinBox* WaitSpin() const { return m_wait; }
  QCheckBox* FastBox() const { return m_fast; }

 protected:
  void showEvent(QShowEvent* event) override;
  void LocationOpened() override;

 private:
  void InitPage();
  // The modem's own controls count only without the line service.
  void EnableModemControls();

  QCheckBox* m_useTelephony;  // 1312
  QComboBox* m_port;          // 101
  QRadioButton* m_pulse;      // 1228
  QRadioButton* m_tone;       // 103
  QSpinBox* m_wait;           // 6 with its spin 1235
  QCheckBox* m_fast;          // 1170
  QLabel* m_waitBefore;       // 1115
  QLabel* m_waitAfter;        // 1114
  QLabel* m_dialing;          // 1113
  bool m_initialized = false;
};

}  // namespace telephony::ui
