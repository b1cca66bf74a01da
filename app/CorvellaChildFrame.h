#pragma once
// The child frame of every document template.

#include <QIcon>

#include "platform/ui/ChildFrame.h"

class CCorvellaChildFrame : public platform::ui::ChildFrame {
  Q_OBJECT
 public:
  CCorvellaChildFrame() { setWindowIcon(AppIcon()); }
  ~CCorvellaChildFrame() override = default;

  // The application's icon (resources/icons), shared by the main window and
  // every book window. Read once (parsing it was a part of every book's
  // opening) and kept to the end of the process: an icon is not to be freed
  // after the application has gone.
  static QIcon AppIcon() {
    static const QIcon* icon = new QIcon(QStringLiteral(":/icons/corvella.svg"));
    return *icon;
  }
};
