#pragma once
// The floating record window ("Record"): a tool window owned by the main
// window whose whole client area is the record sheet. Closing it only hides
// it.

#include <QWidget>

namespace editor::ui {

class CRecordSheet;
class RecordWindowHost;

class CRecordFrame : public QWidget {
  Q_OBJECT
 public:
  CRecordFrame(RecordWindowHost& host, QWidget* owner);

  CRecordSheet* Sheet() const { return m_pSheet; }

  // The main frame's HideRecordWindow: while Tag Record View is on and the
  // notes editor is closed, Update and Delete are enabled, Add disabled, and
  // the window hidden. Otherwise nothing.
  void HideIfTransient();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  RecordWindowHost& m_host;
  CRecordSheet* m_pSheet;
};

}  // namespace editor::ui
