#include "platform/MessageBox.h"

#include <atomic>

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
  return IDOK;
}

int ShowMessageBox(const MessageBoxRequest& request) {
  if (MessageBoxService* service = g_service.load()) return service->Show(request);
  return FirstButtonResult(request.buttons);
}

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

ScopedMessageBoxService::ScopedMessageBoxService(MessageBoxService& service)
    : previous_(g_service.exchange(&service)) {}

ScopedMessageBoxService::~ScopedMessageBoxService() {
  g_service.store(previous_);
}

}  // namespace platform
