#pragma once
// The configuration window as the main frame has it: the frame's factory
// makes one, adopts its window as a tool window and drives it through
// ConfigToolWindow. It holds the open books the sheet works on and lives as
// long as its window.

#include <QObject>

#include "app/AppConfigBooks.h"
#include "app/ConfigToolWindow.h"

namespace config::ui {
class CConfigFrame;
}

class CAppConfigWindow : public QObject, public ConfigToolWindow {
  Q_OBJECT
 public:
  CAppConfigWindow(CCorvellaFrame& frame, postal::CPostalDatabase& database);

  config::ui::CConfigFrame* Frame() const { return m_frame; }
  CAppConfigBooks& Books() { return m_books; }

  // ConfigToolWindow
  QWidget* Window() override;
  void ShowPage(int page) override;
  void FocusFirstField() override;

 private:
  CAppConfigBooks m_books;
  config::ui::CConfigFrame* m_frame;
};
