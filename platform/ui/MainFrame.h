#pragma once
// The application's main window: an MDI area of child frames, the command
// router, and the floating tool windows it owns.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <vector>

#include "platform/ui/CommandMap.h"
#include "platform/ui/CommandRouter.h"

class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QTimer;

namespace platform::ui {

class ChildFrame;
class DocManager;
class Document;
class View;

class MainFrame : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainFrame(QWidget* parent = nullptr);
  ~MainFrame() override;

  QMdiArea* MdiArea() const { return mdiArea_; }
  CommandRouter& Router() { return router_; }
  CommandMap& Commands() { return commands_; }
  // A further command map after the frame's own (the application, the
  // document manager).
  void AddCommandTarget(const CommandMap* map);

  void SetDocManager(DocManager* manager) { docManager_ = manager; }
  DocManager* Documents() const { return docManager_; }

  // The active child frame: the last activated one, also while a floating
  // tool window or a dialog has the focus.
  ChildFrame* ActiveChild() const;
  Document* ActiveDocument() const;
  View* ActiveView() const;

  // A new child frame starts at a usable size inside the client area, a
  // step below and right of the last one.
  void AddChild(ChildFrame* frame);
  // Window > Cascade: every shown child restored and stepped down from the
  // top left, each as large as the steps leave room for (never less than two
  // thirds of the client area; the steps start over when they run out), the
  // active one on top.
  void CascadeChildren();
  // The client area's rectangle for child frames.
  QRect ClientArea() const;
  void ActivateChild(ChildFrame* frame);
  // A child frame is closing: the most recent other frame becomes active.
  void ChildClosing(ChildFrame* frame);

  // Makes the widget a floating tool window owned by this frame (hidden).
  void AdoptToolWindow(QWidget* window);

  // Fills a Window menu: the arrange commands, then one entry per child frame
  // (checked for the active one), refreshed each time the menu opens.
  void SetWindowMenu(QMenu* menu);

  // The title shown: the base title, " - " and the active document's title;
  // with the active child maximised, the base title and the child's caption
  // in brackets.
  void SetBaseTitle(const QString& title);
  const QString& BaseTitle() const { return baseTitle_; }
  void UpdateTitle();

 signals:
  void activeChildChanged(platform::ui::ChildFrame* frame);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Closing: whether the frame may close (the base asks to save each modified
  // document); then the documents are closed and OnClosing runs.
  virtual bool QueryClose();
  virtual void OnClosing() {}

 private:
  void OnSubWindowActivated(QMdiSubWindow* window);
  // How far each cascaded or new child lies from the one before.
  int CascadeStep() const;
  void FillWindowMenu(QMenu* menu);

  QMdiArea* mdiArea_;
  CommandRouter router_;
  CommandMap commands_;
  std::vector<const CommandMap*> targets_;
  DocManager* docManager_ = nullptr;
  QPointer<ChildFrame> activeChild_;
  QString baseTitle_;
  QTimer* updateTimer_;
};

}  // namespace platform::ui
