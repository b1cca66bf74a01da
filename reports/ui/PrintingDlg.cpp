/*
 * Shows a print job's device, page and elapsed time and turns a dismissal into an abort of the
 * job. The constructor builds the grid, fills it through Refresh and starts a one-second timer,
 * whose ticks advance the count and refresh again. Cancel, Escape and a close request meet in
 * OnCancel, which only hides the dialog: the timer runs on until DestroyWindow.
 */
#include "reports/ui/PrintingDlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "reports/ui/LabelPrintJob.h"

namespace reports::ui {

CPrintingDlg::CPrintingDlg(LabelPrintJob* job, const QString& device, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_pJob(job),
      m_strDevice(device) {
  setObjectName(QStringLiteral("printingDialog"));
  setModal(false);
  setWindowTitle(QString());

  auto* layout = new QVBoxLayout(this);
  auto* heading = new QLabel(tr("Printing Document"), this);
  heading->setAlignment(Qt::AlignCenter);
  layout->addWidget(heading);

  auto* grid = new QGridLayout;
  grid->setColumnStretch(1, 1);
  m_device = new QLabel(m_strDevice, this);
  m_device->setObjectName(QStringLiteral("device"));
  m_page = new QLabel(this);
  m_page->setObjectName(QStringLiteral("page"));
  m_time = new QLabel(this);
  m_time->setObjectName(QStringLiteral("time"));
  grid->addWidget(new QLabel(tr("Device"), this), 0, 0);
  grid->addWidget(m_device, 0, 1);
  grid->addWidget(new QLabel(tr("Page"), this), 1, 0);
  grid->addWidget(m_page, 1, 1);
  grid->addWidget(new QLabel(tr("Time"), this), 2, 0);
  grid->addWidget(m_time, 2, 1);
  layout->addLayout(grid);

  m_cancel = new QPushButton(tr("&Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("cancel"));
  m_cancel->setDefault(true);
  connect(m_cancel, &QPushButton::clicked, this, &CPrintingDlg::reject);
  layout->addWidget(m_cancel, 0, Qt::AlignHCenter);

  setMinimumWidth(260);
  adjustSize();
  // Frozen at the laid-out size, so later page and time texts cannot resize the window.
  setFixedSize(size());
  if (parent != nullptr) {
    const QRect owner = parent->window()->frameGeometry();
    // Needs the final size: with the owner's centre at (500, 400) and a 260 by 120 dialog, the
    // corner goes to (371, 341).
    move(owner.center() - rect().center());
  }
  Refresh();
  m_nTimer = startTimer(1000);
}

CPrintingDlg::~CPrintingDlg() {
  DestroyWindow();
}

void CPrintingDlg::DestroyWindow() {
  // Zero means no timer, so the destructor may call this again after an explicit call.
  if (m_nTimer != 0) killTimer(m_nTimer);
  m_nTimer = 0;
  hide();
}

void CPrintingDlg::Refresh() {
  // Minutes are not split into hours: 125 seconds show as 2:05, 3600 as 60:00.
  m_time->setText(
      QStringLiteral("%1:%2").arg(m_nSeconds / 60).arg(m_nSeconds % 60, 2, 10, QLatin1Char('0')));
  m_page->setText(QString::number(m_pJob != nullptr ? m_pJob->Page() : 1));
}

void CPrintingDlg::timerEvent(QTimerEvent* event) {
  if (event->timerId() != m_nTimer) {
    QDialog::timerEvent(event);
    return;
  }
  ++m_nSeconds;
  Refresh();
}

// QDialog::reject is not called, so neither rejected nor finished is emitted.
void CPrintingDlg::reject() {
  OnCancel();
}

void CPrintingDlg::closeEvent(QCloseEvent* event) {
  // The window has no close box; a close from elsewhere cancels as well.
  event->ignore();
  OnCancel();
}

void CPrintingDlg::OnCancel() {
  if (m_pJob != nullptr) m_pJob->Abort();
  hide();
}

}  // namespace reports::ui
