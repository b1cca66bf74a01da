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
  // every book window.
  static QIcon AppIcon() { return QIcon(QStringLiteral(":/icons/corvella.svg")); }
};
