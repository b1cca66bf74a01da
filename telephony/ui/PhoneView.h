#pragma once
// The call-log window: one row per logged call (number, name, time, status,
// book), newest at the top, and the caller-ID monitor that listens on a
// modem for incoming calls, looks each caller up in the first open book and
// logs the call. The options dialog starts and stops the monitor; the debug
// window shows its trace lines.
//
// User-interface thread only; the monitor's threads reach the view through
// posted calls, and not at all once the view has gone.

#include <QPointer>
#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "telephony/CallerIdMonitor.h"
#include "telephony/ModemDialThread.h"
#include "telephony/ui/PhoneDoc.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace telephony::ui {

class CCallerIDDlg;
class CCallerIDDebugDlg;

class CPhoneView : public platform::ui::View, public CallerIdSink {
  Q_OBJECT
 public:
  static constexpr int kIdCallerId = 32802;
  static constexpr int kIdOptions = 32803;
  static constexpr int kIdDebugWindow = 32804;
  static constexpr int kIdDelete = 32774;
  static constexpr std::size_t kMaxDebugLine = 499;

  explicit CPhoneView(QWidget* parent = nullptr);
  ~CPhoneView() override;

  CPhoneDoc* GetDocument() const;
  QTreeWidget* List() const { return m_list; }

  void OnInitialUpdate() override;

  // Adds the call to the log and a row at the top with the current time.
  void LogCall(const std::string& number, const std::string& name, int status,
               const std::string& book);
  // Starts the monitor, or stops the running one.
  void OnCallerID();
  bool MonitorRunning() const { return m_monitor != nullptr; }
  // Closes the debug window, or opens it.
  void OnDebugWindow();
  CCallerIDDebugDlg* DebugWindow() const;
  void OnOptions();
  CCallerIDDlg* OptionsDialog() const;
  void OnDelete();
  // Listening ends (the modem is about to dial); it is not resumed.
  void SuspendListening();

  // A line (at most kMaxDebugLine characters of it) at the top of the debug
  // window; nothing without one.
  void DebugLine(const std::string& text) override;

  // Where the monitor's port is opened; tests give their own.
  void SetPortOpener(SerialPortOpener opener) { m_opener = std::move(opener); }

  void CallerNumber(const std::string& number) override;
  void MonitorEnded() override;

 private:
  // Looks the number up in the first open book; true when the call is to be
  // logged, with the caller's name and the book's name.
  bool MatchCallerInBooks(const std::string& number, std::string* name, std::string* book);
  void InsertCallRow(const CallEntry& call, bool atTop);

  QTreeWidget* m_list;
  QPointer<CCallerIDDlg> m_options;
  QPointer<CCallerIDDebugDlg> m_debug;
  std::unique_ptr<CallerIdMonitor> m_monitor;
  std::string m_portName;
  SerialPortOpener m_opener;
};

}  // namespace telephony::ui
