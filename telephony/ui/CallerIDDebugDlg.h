#pragma once
// The caller-ID monitor's trace window: a list of lines, the newest at the
// top, filling the window. It floats over the log; a right click shows or
// hides its caption, and a drag with the left button anywhere moves it. Its
// place is kept in the call log.

#include <QDialog>
#include <QPoint>

class QListWidget;

namespace telephony::ui {

class CPhoneDoc;

class CCallerIDDebugDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kListMargin = 4;

  CCallerIDDebugDlg(CPhoneDoc& doc, QWidget* parent);

  void AddLine(const QString& text);
  QListWidget* List() const { return m_list; }
  bool ShowsCaption() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when the press or move was the window's (toggling or dragging).
  bool OnMouse(QMouseEvent* event);
  void ShowCaption(bool on);
  void StorePlace();

  CPhoneDoc& m_doc;
  QListWidget* m_list;
  QPoint m_dragOffset;
  bool m_dragging = false;
};

}  // namespace telephony::ui
