/*
 * Keeps the state common to all documents (path, title, modified flag, views) and runs the steps
 * of saving and closing. File Save and File Save As both end in DoSave, which settles a target,
 * calls the OnSaveDocument hook and then may take over the new path. Closing by command asks
 * SaveModified first, which can save by the same route, and then calls OnCloseDocument. Views and
 * document point at each other, so both sides are always changed together.
 */
#include "platform/ui/Document.h"

#include <QFileInfo>
#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/StandardCommands.h"
#include "platform/ui/View.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"

namespace platform::ui {

Document::Document() {
  commands_.On(kIdFileSave, [this] { DoFileSave(); });
  commands_.On(kIdFileSaveAs, [this] { DoSave(QString()); });
  commands_.On(kIdFileClose, [this] {
    if (DocManager* manager = Manager()) manager->Close(this);
  });
}

Document::~Document() {
  // Views can outlive the document, so their pointers back to it are cleared. OnRemoveView is not
  // called on this way.
  DetachViews();
  if (template_ != nullptr) template_->RemoveDocument(this);
}

DocManager* Document::Manager() const {
  return template_ != nullptr ? template_->Manager() : nullptr;
}

void Document::SetPathName(const QString& path, bool addToRecentFiles) {
  // Stored as an absolute path, so a later change of the current directory does not make it mean
  // another file.
  path_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path_).fileName());
  if (addToRecentFiles) {
    if (DocManager* manager = Manager()) manager->AddToRecentFiles(path_);
  }
}

void Document::SetTitle(const QString& title) {
  title_ = title;
  for (ChildFrame* frame : Frames()) frame->UpdateTitle();
  emit titleChanged(title_);
}

void Document::SetModified(bool modified) {
  // Setting the same value again emits no signal.
  if (modified_ == modified) return;
  modified_ = modified;
  emit modifiedChanged(modified_);
}

std::vector<ChildFrame*> Document::Frames() const {
  std::vector<ChildFrame*> frames;
  for (View* view : views_) {
    ChildFrame* frame = view->Frame();
    // A frame that holds several of the views is listed once; a view without a frame is passed
    // over.
    if (frame != nullptr && std::find(frames.begin(), frames.end(), frame) == frames.end())
      frames.push_back(frame);
  }
  return frames;
}

void Document::UpdateAllViews(View* sender, long hint) {
  // Runs over a copy, so an OnUpdate that adds or removes a view does not disturb the loop. A null
  // sender updates every view.
  const std::vector<View*> views = views_;
  for (View* view : views) {
    if (view != sender) view->OnUpdate(sender, hint);
  }
}

bool Document::OnNewDocument() {
  SetModified(false);
  return true;
}

bool Document::OnOpenDocument(const QString& /*path*/) {
  SetModified(false);
  return true;
}

bool Document::OnSaveDocument(const QString& /*path*/) {
  SetModified(false);
  return true;
}

void Document::OnCloseDocument() {
  if (closing_) return;
  closing_ = true;
  // Has to come before DetachViews: the frames are found through views_, which that call empties.
  const std::vector<ChildFrame*> frames = Frames();
  DetachViews();
  for (ChildFrame* frame : frames) frame->Destroy();
  if (template_ != nullptr) template_->RemoveDocument(this);
  // Cleared so that the destructor does not remove the document a second time. From here on
  // Manager() returns nullptr.
  template_ = nullptr;
  deleteLater();
}

bool Document::CanCloseFrame(ChildFrame* frame) {
  for (ChildFrame* other : Frames()) {
    // Frames already closing do not count: if two frames close together, the first does not rely
    // on the second, and the prompt still appears.
    if (other != frame && !other->IsClosing()) return true;
  }
  return SaveModified();
}

bool Document::SaveModified() {
  // Waits before looking at the flag, because a save that fails on a worker marks the document
  // modified again.
  if (!AwaitSave()) return false;
  if (!IsModified()) return true;
  const QString name = path_.isEmpty() ? title_ : path_;
  const std::string text = "Save changes to " + ToAnsi(name) + "?";
  const int answer = platform::ShowMessageBox(kMainWindowHandle, text, kApplicationTitle,
                                              MessageIcon::Question, MessageButtons::YesNoCancel);
  if (answer == IDCANCEL) return false;
  // DoFileSave may only have started the save, so its outcome is awaited before the document
  // counts as saved.
  if (answer == IDYES) return DoFileSave() && AwaitSave();
  // After No the modified flag stays set, so another call would ask again.
  return true;
}

Document::SaveTarget Document::ConfirmSaveTarget(const QString& /*target*/) {
  return SaveTarget::Write;
}

bool Document::DoFileSave() {
  return DoSave(path_);
}

// Each round settles one target. If "a.txt" is answered with OtherName, the target is cleared, the
// next round asks for a name, and "b.txt" goes through the same check. Only Write leaves the loop
// towards the save.
bool Document::DoSave(const QString& path, bool replace) {
  QString target = path;
  for (;;) {
    if (target.isEmpty()) {
      DocManager* manager = Manager();
      if (manager == nullptr) return false;
      target = manager->PromptSaveName(this);
      if (target.isEmpty()) return false;
    }
    const SaveTarget answer = ConfirmSaveTarget(target);
    if (answer == SaveTarget::Cancel) return false;
    if (answer == SaveTarget::Write) break;
    target.clear();
  }
  if (!OnSaveDocument(target)) return false;
  // Follows the successful save, so a failed one keeps the old path and title. Without replace,
  // the document keeps its path after writing elsewhere.
  if (replace) SetPathName(target);
  return true;
}

void Document::AddView(View* view) {
  if (std::find(views_.begin(), views_.end(), view) != views_.end()) return;
  views_.push_back(view);
  view->document_ = this;
}

void Document::RemoveView(View* view) {
  // Called while the view is still listed, and only if it belongs to this document.
  if (std::find(views_.begin(), views_.end(), view) != views_.end()) OnRemoveView(view);
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
  if (view->document_ == this) view->document_ = nullptr;
}

void Document::DetachViews() {
  for (View* view : views_) view->document_ = nullptr;
  views_.clear();
}

}  // namespace platform::ui
