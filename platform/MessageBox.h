#pragma once
// How core code reports to the user. The Qt shell installs a service that shows
// real message boxes; tests install one that records each box and answers it.

#include <cstdint>
#include <string>

namespace platform {

// Opaque handle of the window that owns a box (0 = no owner). The Qt layer maps
// it to a widget; the core only passes it through.
using WindowHandle = std::uintptr_t;

enum class MessageIcon { None, Error, Warning, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// The values a box returns, numbered as the callers expect them.
enum MessageResult : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
};

struct MessageBoxRequest {
  WindowHandle owner = 0;
  std::string text;     // Windows-1252 bytes
  std::string caption;  // empty = the default caption
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
  int defaultButton = 0;    // 0-based index of the default button
  bool foreground = false;  // bring the box to the foreground
};

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // May be called from any thread; blocks until the user answers.
  virtual int Show(const MessageBoxRequest& request) = 0;
};

// The process-wide service. Without one installed, boxes answer as if the
// user had pressed the first button (IDOK/IDYES/IDRETRY/IDABORT).
void SetMessageBoxService(MessageBoxService* service);
MessageBoxService* GetMessageBoxService();

// The answer of the first button of a box (IDOK, IDYES, IDRETRY or IDABORT).
int FirstButtonResult(MessageButtons buttons);
// The answer of the box's default button (the first one when its index names
// none), what pressing Enter gives.
int DefaultButtonResult(const MessageBoxRequest& request);

// Installs a service for the life of this object and then restores the one
// installed before (tests).
class ScopedMessageBoxService {
 public:
  explicit ScopedMessageBoxService(MessageBoxService& service);
  ~ScopedMessageBoxService();
  ScopedMessageBoxService(const ScopedMessageBoxService&) = delete;
  ScopedMessageBoxService& operator=(const ScopedMessageBoxService&) = delete;

 private:
  MessageBoxService* previous_;
};

int ShowMessageBox(const MessageBoxRequest& request);
int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                   MessageIcon icon, MessageButtons buttons = MessageButtons::Ok);

// The caption of boxes that name the application's title.
inline constexpr const char* kApplicationTitle = "Corvella";

}  // namespace platform
