/*
 * Ties an MDI child window to the document of its view. A frame goes away either through
 * closeEvent, which asks the document first, or through Destroy, which asks nothing. Both set
 * closing_ before they detach anything, so a repeated Destroy does nothing and a repeated close
 * event skips the questions.
 */
#include "platform/ui/ChildFrame.h"

#include <QCloseEvent>
#include <QMdiArea>

#include "platform/ui/Document.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/View.h"

namespace platform::ui {

ChildFrame::ChildFrame() {
  setAttribute(Qt::WA_DeleteOnClose);
}

ChildFrame::~ChildFrame() = default;

void ChildFrame::SetView(View* view) {
  setWidget(view);
  UpdateTitle();
}

View* ChildFrame::ActiveView() const {
  return qobject_cast<View*>(widget());
}

Document* ChildFrame::ActiveDocument() const {
  View* view = ActiveView();
  return view != nullptr ? view->GetDocument() : nullptr;
}

void ChildFrame::UpdateTitle() {
  Document* document = ActiveDocument();
  if (document == nullptr) return;
  const std::vector<ChildFrame*> frames = document->Frames();
  QString title = document->Title();
  if (frames.size() > 1) {
    for (size_t i = 0; i < frames.size(); ++i) {
      // Numbers start at 1: with two frames on "Plan", the second shows "Plan:2".
      if (frames[i] == this) title += QStringLiteral(":%1").arg(i + 1);
    }
  }
  setWindowTitle(title);
}

void ChildFrame::closeEvent(QCloseEvent* event) {
  if (closing_) {
    QMdiSubWindow::closeEvent(event);
    return;
  }
  Document* document = ActiveDocument();
  if (document != nullptr) {
    if (!document->CanCloseFrame(this)) {
      event->ignore();
      return;
    }
    bool others = false;
    for (ChildFrame* frame : document->Frames()) {
      // Frames already closing do not count, so when one of two is on its way out, the other is
      // treated as the last.
      if (frame != this && !frame->IsClosing()) others = true;
    }
    if (!others) {
      // The last frame of its document closes the document, which destroys
      // this frame.
      event->ignore();
      document->OnCloseDocument();
      return;
    }
  }
  closing_ = true;
  View* view = ActiveView();
  if (view != nullptr && document != nullptr) {
    document->RemoveView(view);
    // Frames still listed renew their titles, since the number depends on the count and position
    // of the frames.
    for (ChildFrame* frame : document->Frames()) frame->UpdateTitle();
  }
  QMdiSubWindow::closeEvent(event);
  if (QMdiArea* area = mdiArea()) {
    if (auto* main = qobject_cast<MainFrame*>(area->window())) main->ChildClosing(this);
  }
}

void ChildFrame::Destroy() {
  if (closing_) return;
  closing_ = true;
  // Looked up before removeSubWindow, after which mdiArea() would no longer find the area.
  QMdiArea* area = mdiArea();
  auto* main = area != nullptr ? qobject_cast<MainFrame*>(area->window()) : nullptr;
  hide();
  if (area != nullptr) area->removeSubWindow(this);
  if (main != nullptr) main->ChildClosing(this);
  // Deferred, because this can run inside the frame's own closeEvent by way of OnCloseDocument.
  deleteLater();
}

}  // namespace platform::ui
