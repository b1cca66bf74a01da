#pragma once
// The Caller ID options, modeless over the call log: the port to listen on,
// the open books, whether matched calls pop their record up and unmatched
// ones open a new record, the debug window, and Start/Stop for the monitor.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;

namespace telephony::ui {

class CPhoneView;

class CCallerIDDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kPortCount = 255;

  CCallerIDDlg(CPhoneView& view, QWidget* parent);

  // "Stop" while the view's monitor runs, else "Start".
  void ShowMonitorState();

  QComboBox* Ports() const { return m_ports; }
  QTreeWidget* Books() const { return m_books; }
  QCheckBox* PopupMatched() const { return m_popup; }
  QCheckBox* BuildUnmatched() const { return m_build; }
  QCheckBox* Debug() const { return m_debug; }
  QPushButton* StartButton() const { return m_start; }
  QPushButton* OkButton() const { return m_ok; }

 private:
  void StoreOptions();

  CPhoneView& m_view;
  QComboBox* m_ports;
  QTreeWidget* m_books;
  QCheckBox* m_popup;
  QCheckBox* m_build;
  QCheckBox* m_debug;
  QPushButton* m_start;
  QPushButton* m_ok;
};

}  // namespace telephony::ui
