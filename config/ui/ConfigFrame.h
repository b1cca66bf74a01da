#pragma once
// The floating window titled "Config" that holds the configuration sheet.
// The main frame makes it on the first configuration command with a book
// open; closing it only hides it.

#include <QWidget>

#include "config/ui/ConfigBooks.h"

namespace config::ui {

class CConfigSheet;

class CConfigFrame : public QWidget {
  Q_OBJECT
 public:
  // A tool window of owner, sized to the sheet and centred over the owner.
  CConfigFrame(ConfigBooks& books, QWidget* owner);

  CConfigSheet* Sheet() const { return m_sheet; }
  // What the main frame's commands call.
  QWidget* Window() { return this; }
  void ShowPage(int page);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  CConfigSheet* m_sheet;
};

}  // namespace config::ui
