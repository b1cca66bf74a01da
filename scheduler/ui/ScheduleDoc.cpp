/*
 * Ties a schedule file object to the life of a document: a new one is made for New and Open, its
 * header is brought up to date on Save, and it is given up on Close. The rest of the scheduler's
 * windows reach the current schedule through GetActiveScheduleDoc().
 */
#include "scheduler/ui/ScheduleDoc.h"

#include <QFile>
#include <QFileInfo>

#include "platform/MessageBox.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/StandardCommands.h"
#include "platform/ui/WindowHandles.h"
#include "scheduler/ui/ScheduleView.h"

namespace {

std::string FileSystemPath(const QString& path) {
  return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

// Right and bottom are one past the last pixel, unlike QRect::right(): x 10 with width 100 gives
// 110, not 109.
platform::Rect RectOf(const QRect& r) {
  return platform::Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

}  // namespace

CScheduleDoc::CScheduleDoc() {
  // Save is offered only while there are unsaved changes.
  Commands().OnUpdate(platform::ui::kIdFileSave,
                      [this](platform::ui::CommandState& state) { state.enabled = IsModified(); });
}

CScheduleDoc::~CScheduleDoc() = default;

CScheduleView* CScheduleDoc::GetScheduleView() const {
  return dynamic_cast<CScheduleView*>(FirstView());
}

bool CScheduleDoc::OnNewDocument() {
  file_ = std::make_shared<scheduler::CScheduleFile>();
  if (!Document::OnNewDocument()) return false;
  file_->SetNewSchedule(true);
  return true;
}

bool CScheduleDoc::OnOpenDocument(const QString& path) {
  // Loading goes into a local object, so a failed load leaves file_ as it was.
  auto file = std::make_shared<scheduler::CScheduleFile>();
  file->SetPath(FileSystemPath(path));
  const scheduler::LoadResult result = file->Load();
  if (!result.Ok()) {
    platform::ShowMessageBox(platform::ui::kMainWindowHandle, result.message, "",
                             platform::MessageIcon::Error);
    return false;
  }
  file_ = std::move(file);
  SetModified(false);
  return true;
}

bool CScheduleDoc::OnSaveDocument(const QString& path) {
  if (!file_) return false;
  if (platform::ui::View* view = FirstView()) {
    file_->Header().viewRect = platform::Rect{0, 0, view->width(), view->height()};
    if (platform::ui::ChildFrame* frame = view->Frame()) {
      QRect geometry = frame->geometry();
      // A child's geometry is relative to its parent, so the corner is mapped to screen
      // coordinates before it is stored; the size stays.
      if (QWidget* parent = frame->parentWidget())
        geometry.moveTopLeft(parent->mapToGlobal(geometry.topLeft()));
      file_->Header().frameRect = RectOf(geometry);
    }
  }
  file_->SetPath(FileSystemPath(path));
  if (!file_->Save()) return false;
  SetModified(false);
  return true;
}

void CScheduleDoc::OnCloseDocument() {
  if (IsClosing()) return;
  // Others may hold the file through SharedFile(), so dropping this pointer need not destroy it;
  // the explicit Reset() does not wait for them.
  if (file_) file_->Reset();
  file_.reset();
  Document::OnCloseDocument();
}

CScheduleDoc* GetActiveScheduleDoc() {
  auto* frame = qobject_cast<platform::ui::MainFrame*>(platform::ui::MainWindow());
  if (frame == nullptr) return nullptr;
  auto* doc = dynamic_cast<CScheduleDoc*>(frame->ActiveDocument());
  // A schedule that is closing or has no file counts as none, so callers may dereference
  // ScheduleFile() of the result unchecked.
  if (doc == nullptr || doc->IsClosing() || doc->ScheduleFile() == nullptr) return nullptr;
  return doc;
}
