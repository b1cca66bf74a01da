/*
 * Holds the call log in memory and moves it to and from its file. Opening replaces both the calls
 * and the window settings, or neither; saving joins the two into one PhoneArchive again. In
 * between, the calls live in a std::list whose element addresses serve as positions, so a view can
 * name a call by pointer until it is removed or another file is opened.
 */
#include "telephony/ui/PhoneDoc.h"

#include <QFile>
#include <ctime>

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/RegularFile.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/StandardCommands.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowHandles.h"

namespace telephony::ui {
namespace {

constexpr const char* kReadError = "Error reading calls.";
constexpr const char* kWriteError = "Error writting calls archive.";

// A call log is small; anything far larger is not one.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

}  // namespace

CPhoneDoc::CPhoneDoc() {
  Commands().OnUpdate(platform::ui::kIdFileSave,
                      [this](platform::ui::CommandState& state) { state.enabled = IsModified(); });
}

CPhoneDoc::Position CPhoneDoc::AddCall(const std::string& number, const std::string& name,
                                       const std::string& book, int status) {
  CallEntry call;
  call.number = number;
  call.name = name;
  call.book = book;
  call.time = static_cast<std::uint32_t>(std::time(nullptr));
  call.status = status;
  m_calls.push_front(std::move(call));
  SetModified(true);
  return &m_calls.front();
}

// Addresses are compared and position is not read through, so a null one runs off the end of the
// loop. The return after erase matters too: the iterator is invalid by then.
void CPhoneDoc::RemoveCall(Position position) {
  for (auto it = m_calls.begin(); it != m_calls.end(); ++it) {
    if (&*it != position) continue;
    m_calls.erase(it);
    SetModified(true);
    return;
  }
}

bool CPhoneDoc::OnOpenDocument(const QString& path) {
  const platform::FileRead file =
      platform::ReadRegularFile(QFile::encodeName(path).toStdString(), kMaxFileSize);
  // Parsed into a local archive first, so a file that fails to read or parse leaves the calls, the
  // settings and the modified flag as they were.
  PhoneArchive read;
  bool ok = file.error == platform::FileReadError::None;
  if (ok) {
    ok = ReadPhoneArchive(std::span(reinterpret_cast<const std::uint8_t*>(file.bytes.data()),
                                    file.bytes.size()),
                          &read) == PhoneReadError::None;
  }
  if (!ok) {
    platform::ShowMessageBox(platform::ui::kMainWindowHandle, kReadError, "",
                             platform::MessageIcon::Error);
    return false;
  }
  m_calls.assign(read.calls.begin(), read.calls.end());
  // The list now owns the calls; a second copy left in m_settings would go stale.
  read.calls.clear();
  m_settings = std::move(read);
  SetModified(false);
  return true;
}

bool CPhoneDoc::OnSaveDocument(const QString& path) {
  if (platform::ui::View* view = FirstView()) {
    if (platform::ui::ChildFrame* frame = view->Frame()) {
      // On the screen, as the view places it back.
      QPoint at = frame->pos();
      if (QWidget* parent = frame->parentWidget()) at = parent->mapToGlobal(at);
      // Left, top, right, bottom: a 600 by 440 frame at (40, 30) gives {40, 30, 640, 470}. With no
      // view or frame the earlier rectangle is kept.
      m_settings.frameRect = {at.x(), at.y(), at.x() + frame->width(), at.y() + frame->height()};
    }
  }
  PhoneArchive archive = m_settings;
  archive.calls.assign(m_calls.begin(), m_calls.end());
  const std::vector<std::uint8_t> bytes = WritePhoneArchive(archive);
  if (!platform::WriteFileAtomically(
          QFile::encodeName(path).toStdString(),
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    platform::ShowMessageBox(platform::ui::kMainWindowHandle, kWriteError, "",
                             platform::MessageIcon::Error);
    return false;
  }
  SetModified(false);
  return true;
}

}  // namespace telephony::ui
