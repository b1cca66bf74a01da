#pragma once
// An MDI child window that holds one view of a document.

#include <QMdiSubWindow>

#include "platform/ui/CommandMap.h"

namespace platform::ui {

class Document;
class View;

class ChildFrame : public QMdiSubWindow {
  Q_OBJECT
 public:
  ChildFrame();
  ~ChildFrame() override;

  void SetView(View* view);
  View* ActiveView() const;
  Document* ActiveDocument() const;

  CommandMap& Commands() { return commands_; }

  // The document's title, with ":n" when the document has several frames.
  void UpdateTitle();
  bool IsClosing() const { return closing_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class Document;
  friend class DocTemplate;
  // Hides the frame and deletes it later, without asking its document.
  void Destroy();

  bool closing_ = false;
  CommandMap commands_;
};

}  // namespace platform::ui
