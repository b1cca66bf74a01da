/*
 * Detaches a view from its document on destruction, finds its frame by climbing the parents, and
 * runs the initial update once.
 */
#include "platform/ui/View.h"

#include "platform/ui/ChildFrame.h"
#include "platform/ui/Document.h"

namespace platform::ui {

View::View(QWidget* parent) : QWidget(parent) {}

View::~View() {
  if (document_ != nullptr) document_->RemoveView(this);
}

ChildFrame* View::Frame() const {
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* frame = qobject_cast<ChildFrame*>(w)) return frame;
  }
  return nullptr;
}

void View::OnUpdate(View* /*sender*/, long /*hint*/) {
  update();
}

void View::SendInitialUpdate() {
  if (initialUpdateDone_) return;
  // Set before the call, so that a show event raised inside OnInitialUpdate does not run it again.
  initialUpdateDone_ = true;
  OnInitialUpdate();
}

void View::showEvent(QShowEvent* event) {
  SendInitialUpdate();
  QWidget::showEvent(event);
}

}  // namespace platform::ui
