/*
 * Opens a document through a template and gives it a window. Opening makes a document, lists it in
 * documents_, builds its frame and view, then runs the new or open hook, and only on success sends
 * the view its first update. Without a manager, a main frame or a view factory, the document opens
 * with no frame at all. AddDocument pairs the list entry with the document's template_ pointer.
 */
#include "platform/ui/DocTemplate.h"

#include <QFileInfo>
#include <QMdiArea>
#include <algorithm>

#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/Document.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/View.h"
#include "platform/ui/WidgetText.h"

namespace platform::ui {

DocTemplate::DocTemplate(int resourceId, std::string_view docString, DocumentFactory makeDocument,
                         ViewFactory makeView, FrameFactory makeFrame)
    : resourceId_(resourceId),
      makeDocument_(std::move(makeDocument)),
      makeView_(std::move(makeView)),
      makeFrame_(std::move(makeFrame)) {
  for (const QString& part : FromAnsi(docString).split(QLatin1Char('\n'))) strings_.push_back(part);
}

DocTemplate::~DocTemplate() {
  // Documents still open go with their template.
  const std::vector<Document*> documents = documents_;
  // Runs over a copy, so the loop does not depend on documents_ staying unchanged while documents
  // are deleted.
  for (Document* document : documents) {
    document->template_ = nullptr;
    delete document;
  }
}

QString DocTemplate::GetDocString(DocString which) const {
  const auto index = static_cast<size_t>(which);
  // Trailing parts may be left out: "A\nB" fills indexes 0 and 1, so FilterExt (4) comes back
  // empty and MatchesPath refuses every path.
  return index < strings_.size() ? strings_[index] : QString();
}

bool DocTemplate::MatchesPath(const QString& path) const {
  const QString extension = GetDocString(DocString::FilterExt);
  if (extension.isEmpty()) return false;
  const QString name = QFileInfo(path).fileName();
  // The name must be longer than the extension: with ".abc", "X.ABC" matches (5 > 4) but a file
  // named just ".abc" does not.
  return name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive);
}

Document* DocTemplate::OpenDocumentFile(const QString& path, bool makeVisible) {
  if (!makeDocument_) return nullptr;
  std::unique_ptr<Document> owned = makeDocument_();
  if (!owned) return nullptr;
  // From here the pointer is raw, so the failure path below has to delete the document itself.
  Document* document = owned.release();
  AddDocument(document);

  ChildFrame* frame = CreateNewFrame(document);
  const bool opened = path.isEmpty() ? (SetDefaultTitle(document), document->OnNewDocument())
                                     : document->OnOpenDocument(path);
  if (!opened) {
    // The frame goes first, while the document its view is attached to still exists.
    if (frame != nullptr) frame->Destroy();
    delete document;
    return nullptr;
  }
  if (path.isEmpty()) {
    if (frame != nullptr) InitialUpdateFrame(frame, document, makeVisible);
    return document;
  }
  // The recent-file list is written (and flushed) once the view has begun to
  // show the document, so that writing it does not hold up a book's load.
  document->SetPathName(path, false);
  const QString recent = document->PathName();
  if (frame != nullptr) InitialUpdateFrame(frame, document, makeVisible);
  if (manager_ != nullptr) manager_->AddToRecentFiles(recent);
  return document;
}

ChildFrame* DocTemplate::CreateNewFrame(Document* document) {
  if (manager_ == nullptr || manager_->Frame() == nullptr || !makeView_) return nullptr;
  ChildFrame* frame = makeFrame_ ? makeFrame_() : new ChildFrame;
  View* view = makeView_();
  if (document != nullptr) document->AddView(view);
  frame->SetView(view);
  manager_->Frame()->AddChild(frame);
  if (document != nullptr) {
    // Every frame on the document refreshes its title, not only the new one.
    for (ChildFrame* other : document->Frames()) other->UpdateTitle();
  }
  return frame;
}

void DocTemplate::InitialUpdateFrame(ChildFrame* frame, Document* /*document*/, bool makeVisible) {
  // The view gets its first update even when the frame is to stay hidden.
  if (View* view = frame->ActiveView()) view->SendInitialUpdate();
  if (!makeVisible) return;
  if (MainFrame* main = manager_ != nullptr ? manager_->Frame() : nullptr) {
    main->ActivateChild(frame);
  } else {
    frame->show();
  }
}

void DocTemplate::AddDocument(Document* document) {
  document->template_ = this;
  documents_.push_back(document);
}

void DocTemplate::RemoveDocument(Document* document) {
  documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
}

void DocTemplate::SetDefaultTitle(Document* document) {
  QString name = GetDocString(DocString::DocName);
  if (name.isEmpty()) name = QStringLiteral("Untitled");
  // Counts up before use, so the first title ends in 1. A new document its hook then refuses has
  // still used up its number.
  document->SetTitle(name + QString::number(++untitledCount_));
}

}  // namespace platform::ui
