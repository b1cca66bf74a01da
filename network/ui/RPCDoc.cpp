/*
 * Holds one ServerData in memory and moves it whole between the document and its server file. New,
 * open and save replace or write that data, while RegisterClient and RecordsSent change it as
 * clients are served. Those changes set the modified flag, which enables the Save command; a
 * successful open or save clears it.
 */
#include "network/ui/RPCDoc.h"

#include <QFile>
#include <QFileInfo>

#include "network/DayNumber.h"
#include "network/ServerFile.h"
#include "network/ui/RPCView.h"
#include "platform/MessageBox.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/StandardCommands.h"
#include "platform/ui/WindowHandles.h"

namespace {

std::string FileSystemPath(const QString& path) {
  return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

void ReportFileError() {
  platform::ShowMessageBox(platform::ui::kMainWindowHandle, network::kServerFileError, "",
                           platform::MessageIcon::Error);
}

}  // namespace

CRPCDoc::CRPCDoc() {
  Commands().OnUpdate(platform::ui::kIdFileSave,
                      [this](platform::ui::CommandState& state) { state.enabled = IsModified(); });
}

CRPCDoc::~CRPCDoc() = default;

CRPCView* CRPCDoc::GetServerView() const {
  return dynamic_cast<CRPCView*>(FirstView());
}

bool CRPCDoc::OnNewDocument() {
  if (!Document::OnNewDocument()) return false;
  data_ = network::ServerData{};
  return true;
}

// The file is read into a separate result first, so a failed read leaves the data and the modified
// flag as they were.
bool CRPCDoc::OnOpenDocument(const QString& path) {
  network::ServerFileResult read = network::LoadServerFile(FileSystemPath(path));
  if (!read.ok) {
    ReportFileError();
    return false;
  }
  data_ = std::move(read.data);
  SetModified(false);
  return true;
}

bool CRPCDoc::OnSaveDocument(const QString& path) {
  if (platform::ui::View* view = FirstView()) {
    if (platform::ui::ChildFrame* frame = view->Frame()) {
      QRect geometry = frame->geometry();
      // A child's geometry is relative to its parent, but the file keeps screen coordinates: a
      // frame at (10, 20) in a parent whose origin is at (300, 200) is stored at (310, 220).
      if (QWidget* parent = frame->parentWidget())
        geometry.moveTopLeft(parent->mapToGlobal(geometry.topLeft()));
      // Right and bottom are exclusive: left 310 and width 400 give 710, where QRect::right()
      // would give 709.
      data_.frameRect = platform::Rect{geometry.x(), geometry.y(), geometry.x() + geometry.width(),
                                       geometry.y() + geometry.height()};
    }
  }
  if (!network::SaveServerFile(FileSystemPath(path), data_)) {
    ReportFileError();
    return false;
  }
  SetModified(false);
  return true;
}

int CRPCDoc::RegisterClient(std::string_view user) {
  const int index = data_.RegisterClient(user, network::GetDayNumber());
  // A user refused an account changed nothing.
  if (index >= 0) SetModified(true);
  return index;
}

bool CRPCDoc::RecordsSent(int index, std::int32_t count) {
  if (!data_.RecordsSent(index, count, network::GetDayNumber())) return false;
  SetModified(true);
  return true;
}
