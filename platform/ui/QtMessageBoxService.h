#pragma once
// Message boxes shown with QMessageBox. Boxes asked for on a worker thread are
// shown on the user-interface thread while the worker waits for the answer.

#include "platform/MessageBox.h"
#include "platform/ui/CallQueue.h"

#include <QString>

class QMessageBox;

namespace platform::ui {

// The caption of a box shown without one.
inline constexpr const char* kDefaultMessageCaption = "Error";

class QtMessageBoxService : public MessageBoxService {
 public:
  // Create on the user-interface thread: boxes asked for by workers are shown
  // on the thread the service was made on.
  int Show(const MessageBoxRequest& request) override;

 private:
  CallQueue calls_;
};

// Builds the box for a request (owner, caption, icon, buttons, default
// button); exposed so that tests can look at what would be shown.
QMessageBox* CreateMessageBox(const MessageBoxRequest& request);
// The IDOK/IDYES/... value of the button the user pressed in a box built by
// CreateMessageBox.
int MessageResultOf(const QMessageBox& box);

}  // namespace platform::ui
