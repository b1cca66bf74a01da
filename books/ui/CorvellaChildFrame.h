#pragma once
// The child frame of every document template (phone book, schedule, server,
// OLE links).

#include "platform/ui/ChildFrame.h"

class CCorvellaChildFrame : public platform::ui::ChildFrame {
  Q_OBJECT
 public:
  CCorvellaChildFrame() = default;
  ~CCorvellaChildFrame() override;
};
