#pragma once
// The small window shown while labels print: the device, the page being
// printed and the time since the job began, with Cancel. Modeless; Cancel (or
// Escape) tells the job to stop after the current label and hides the window.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace reports::ui {

class LabelPrintJob;

class CPrintingDlg : public QDialog {
  Q_OBJECT
 public:
  CPrintingDlg(LabelPrintJob* job, const QString& device, QWidget* parent);
  ~CPrintingDlg() override;

  // Kills the timer, then the window.
  void DestroyWindow();

  // The job's page number and the elapsed time shown again (also each second).
  void Refresh();

  QLabel* DeviceLabel() const { return m_device; }
  QLabel* PageLabel() const { return m_page; }
  QLabel* TimeLabel() const { return m_time; }
  QPushButton* CancelButton() const { return m_cancel; }
  int Seconds() const { return m_nSeconds; }

 protected:
  void reject() override;  // Cancel and Escape
  void timerEvent(QTimerEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void OnCancel();

  LabelPrintJob* m_pJob;
  QString m_strDevice;
  int m_nSeconds = 0;
  int m_nTimer = 0;
  QLabel* m_device = nullptr;
  QLabel* m_page = nullptr;
  QLabel* m_time = nullptr;
  QPushButton* m_cancel = nullptr;
};

}  // namespace reports::ui
