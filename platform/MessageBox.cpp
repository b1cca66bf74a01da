/*
 * Routes message box requests from core code to one process-wide service, held in an atomic
 * pointer so that threads may read it while another replaces it. ShowMessageBox passes the request
 * to that service, or answers with the first button when none is installed. The pointer is not
 * owned: a service must stay alive while it is installed and while a Show call is running.
 */
#include "platform/MessageBox.h"

#include <atomic>
#include <vector>

namespace platform {
namespace {

std::atomic<MessageBoxService*> g_service{nullptr};

}  // namespace

void SetMessageBoxService(MessageBoxService* service) {
  g_service.store(service);
}

MessageBoxService* GetMessageBoxService() {
  return g_service.load();
}

int FirstButtonResult(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok:
    case MessageButtons::OkCancel:
      return IDOK;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
      return IDYES;
    case MessageButtons::RetryCancel:
      return IDRETRY;
    case MessageButtons::AbortRetryIgnore:
      return IDABORT;
  }
  // Reached only when the value matches no enumerator.
  return IDOK;
}

// Each list follows the order of the buttons in the box, so the index picks directly: YesNoCancel
// with index 1 gives IDNO. OkCancel with index 2 is out of range and falls back to IDOK.
int DefaultButtonResult(const MessageBoxRequest& request) {
  std::vector<int> results;
  switch (request.buttons) {
    case MessageButtons::Ok:
      results = {IDOK};
      break;
    case MessageButtons::OkCancel:
      results = {IDOK, IDCANCEL};
      break;
    case MessageButtons::YesNo:
      results = {IDYES, IDNO};
      break;
    case MessageButtons::YesNoCancel:
      results = {IDYES, IDNO, IDCANCEL};
      break;
    case MessageButtons::RetryCancel:
      results = {IDRETRY, IDCANCEL};
      break;
    case MessageButtons::AbortRetryIgnore:
      results = {IDABORT, IDRETRY, IDIGNORE};
      break;
  }
  if (request.defaultButton < 0 ||
      static_cast<std::size_t>(request.defaultButton) >= results.size())
    return FirstButtonResult(request.buttons);
  return results[static_cast<std::size_t>(request.defaultButton)];
}

int ShowMessageBox(const MessageBoxRequest& request) {
  if (MessageBoxService* service = g_service.load()) return service->Show(request);
  return FirstButtonResult(request.buttons);
}

// The request's defaultButton and foreground keep their initial values, the first button and
// false.
int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                   MessageIcon icon, MessageButtons buttons) {
  MessageBoxRequest request;
  request.owner = owner;
  request.text = text;
  request.caption = caption;
  request.icon = icon;
  request.buttons = buttons;
  return ShowMessageBox(request);
}

// Swapping in one atomic step saves exactly the service that was replaced. Nested scopes must end
// in reverse order, or an older pointer is put back over a newer one.
ScopedMessageBoxService::ScopedMessageBoxService(MessageBoxService& service)
    : previous_(g_service.exchange(&service)) {}

ScopedMessageBoxService::~ScopedMessageBoxService() {
  g_service.store(previous_);
}

}  // namespace platform
