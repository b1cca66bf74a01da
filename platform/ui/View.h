#pragma once
// A view of a document: the widget inside a child frame.

#include <QWidget>

#include "platform/ui/CommandMap.h"

namespace platform::ui {

class ChildFrame;
class Document;

class View : public QWidget {
  Q_OBJECT
 public:
  explicit View(QWidget* parent = nullptr);
  ~View() override;

  Document* GetDocument() const { return document_; }
  // The child frame that holds this view, if any.
  ChildFrame* Frame() const;

  CommandMap& Commands() { return commands_; }

  // Once, before the view is first shown.
  virtual void OnInitialUpdate() {}
  // A document's UpdateAllViews; the base repaints.
  virtual void OnUpdate(View* sender, long hint);
  // The view's frame became (true) or stopped being (false) the active child.
  virtual void OnActivateView(bool /*activate*/) {}

  bool HadInitialUpdate() const { return initialUpdateDone_; }
  // Runs OnInitialUpdate unless it has run.
  void SendInitialUpdate();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  friend class Document;

  Document* document_ = nullptr;
  bool initialUpdateDone_ = false;
  CommandMap commands_;
};

}  // namespace platform::ui
