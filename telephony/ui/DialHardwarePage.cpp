#include "telephony/ui/DialHardwarePage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "telephony/PhoneLocation.h"
#include "telephony/ui/DialSheet.h"

namespace telephony::ui {

CDialHardwarePage::CDialHardwarePage(CDialSheet& sheet)
    : CDialPage(sheet, 175, QStringLiteral("Phone Hardware"), 113),
      m_useTelephony(new QCheckBox(QStringLiteral("Use TAPI interface to control phone line."))),
      m_port(new QComboBox),
      m_pulse(new QRadioButton(QStringLiteral("Pulse Dialing"))),
      m_tone(new QRadioButton(QStringLiteral("Tone Dialing"))),
      m_wait(new QSpinBox),
      m_fast(new QCheckBox(QStringLiteral("Dial the Phone number at a faster speed."))),
      m_waitBefore(new QLabel(QStringLiteral("Dial and wait for answer"))),
      m_waitAfter(new QLabel(QStringLiteral("seconds befor stopping monitoring."))),
      m_dialing(new QLabel(QStringLiteral("Dialing"))) {
  m_useTelephony->setObjectName(QStringLiteral("useTelephony"));
  m_port->setObjectName(QStringLiteral("port"));
  m_pulse->setObjectName(QStringLiteral("pulse"));
  m_tone->setObjectName(QStringLiteral("tone"));
  m_wait->setObjectName(QStringLiteral("wait"));
  m_fast->setObjectName(QStringLiteral("fast"));
  m_wait->setRange(kMinWaitSeconds, kMaxWaitSeconds);
  // The seconds change only by the arrows (and the arrow keys).
  if (auto* edit = m_wait->findChild<QLineEdit*>()) edit->setReadOnly(true);
  // The ids are the values ToneDialing holds, 0 for pulse and 1 for tone, so the handler can store
  // the clicked id as it is.
  auto* radios = new QButtonGroup(this);
  radios->addButton(m_pulse, 0);
  radios->addButton(m_tone, 1);

  auto* port = new QFormLayout;
  port->addRow(QStringLiteral("Modem is located on comm port"), m_port);
  auto* dialing = new QHBoxLayout;
  dialing->addWidget(m_dialing);
  dialing->addWidget(m_pulse);
  dialing->addWidget(m_tone);
  dialing->addStretch(1);
  auto* wait = new QHBoxLayout;
  wait->addWidget(m_waitBefore);
  wait->addWidget(m_wait);
  wait->addWidget(m_waitAfter);
  wait->addStretch(1);
  // Installing the layout makes the page the parent of the widgets created without one, so Qt
  // deletes them with the page.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_useTelephony);
  layout->addLayout(port);
  layout->addLayout(dialing);
  layout->addLayout(wait);
  layout->addWidget(m_fast);
  layout->addStretch(1);

  connect(m_useTelephony, &QCheckBox::clicked, this, [this](bool on) {
    if (!m_initialized) return;
    Sheet().Location().Header().SetUseTelephony(on ? 1 : 0);
    EnableModemControls();
    Sheet().LocationChanged();
  });
  // The signal reports user choices, but also a choice of the entry already shown; the comparison
  // keeps that from calling LocationChanged.
  connect(m_port, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    if (!m_initialized || index < 0 || index == Sheet().Location().Header().ComPort()) return;
    Sheet().Location().Header().SetComPort(index);
    Sheet().LocationChanged();
  });
  connect(radios, &QButtonGroup::idClicked, this, [this](int tone) {
    if (!m_initialized || tone == Sheet().Location().Header().ToneDialing()) return;
    Sheet().Location().Header().SetToneDialing(tone);
    Sheet().LocationChanged();
  });
  connect(m_fast, &QCheckBox::clicked, this, [this](bool on) {
    if (!m_initialized) return;
    Sheet().Location().Header().SetFastDialing(on ? 1 : 0);
    Sheet().LocationChanged();
  });
  // Unlike clicked and activated, valueChanged also fires when code sets the value, so this
  // handler relies on m_initialized and on the signals blocked in InitPage.
  connect(m_wait, qOverload<int>(&QSpinBox::valueChanged), this, [this](int seconds) {
    if (!m_initialized) return;
    Sheet().Location().Header().SetWaitSeconds(seconds);
    Sheet().LocationChanged();
  });
}

void CDialHardwarePage::showEvent(QShowEvent* event) {
  CDialPage::showEvent(event);
  if (!m_initialized) InitPage();
}

void CDialHardwarePage::LocationOpened() {
  if (m_initialized) InitPage();
}

// Loads the widgets without changing the header. A stored wait of 60 seconds shows as 20 and stays
// 60 in the header until the user moves the arrows.
void CDialHardwarePage::InitPage() {
  const LocationFileHeader& header = Sheet().Location().Header();
  for (QWidget* w :
       std::initializer_list<QWidget*>{m_useTelephony, m_port, m_pulse, m_tone, m_wait, m_fast})
    w->blockSignals(true);
  m_port->clear();
  for (int i = 1; i <= kPortCount; ++i) m_port->addItem(QStringLiteral("Com %1").arg(i));
  // The index counts from 0 and the label from 1: a stored 2 shows Com 3. A value outside the list
  // shows at its nearer end, 300 as Com 255, and stays in the header until the user picks a port.
  m_port->setCurrentIndex(std::clamp(header.ComPort(), 0, kPortCount - 1));
  // A stored value outside the range shows at its nearer end.
  m_wait->setValue(header.WaitSeconds());
  (header.ToneDialing() == 1 ? m_tone : m_pulse)->setChecked(true);
  m_fast->setChecked(header.FastDialing() != 0);
  m_useTelephony->setChecked(header.UseTelephony() != 0);
  for (QWidget* w :
       std::initializer_list<QWidget*>{m_useTelephony, m_port, m_pulse, m_tone, m_wait, m_fast})
    w->blockSignals(false);
  EnableModemControls();
  m_initialized = true;
}

// The state comes from the header and not from the check box, so the click handler must store the
// new value before it calls this. The port combo is not in the list and stays enabled.
void CDialHardwarePage::EnableModemControls() {
  const bool modem = Sheet().Location().Header().UseTelephony() == 0;
  for (QWidget* w : std::initializer_list<QWidget*>{m_pulse, m_tone, m_fast, m_wait, m_dialing,
                                                    m_waitBefore, m_waitAfter})
    w->setEnabled(modem);
}

}  // namespace telephony::ui
