#pragma once
// A document of the framework: the data behind one or more views, with its
// path, title and modified flag. Derived documents override the On... hooks;
// the framework calls them for File New, Open, Save and Close.

#include <QObject>
#include <QString>
#include <vector>

#include "platform/ui/CommandMap.h"

namespace platform::ui {

class ChildFrame;
class DocManager;
class DocTemplate;
class View;

class Document : public QObject {
  Q_OBJECT
 public:
  Document();
  ~Document() override;

  DocTemplate* Template() const { return template_; }
  DocManager* Manager() const;

  const QString& PathName() const { return path_; }
  // Also makes the file's name the title; a named document joins the recent
  // files when asked to.
  void SetPathName(const QString& path, bool addToRecentFiles = true);
  const QString& Title() const { return title_; }
  void SetTitle(const QString& title);

  bool IsModified() const { return modified_; }
  void SetModified(bool modified = true);

  const std::vector<View*>& Views() const { return views_; }
  View* FirstView() const { return views_.empty() ? nullptr : views_.front(); }
  // The frames that show this document's views, in the views' order.
  std::vector<ChildFrame*> Frames() const;
  void UpdateAllViews(View* sender, long hint = 0);

  CommandMap& Commands() { return commands_; }

  // File New on this document; false gives the document up.
  virtual bool OnNewDocument();
  // File Open of path; false gives the document up (the hook reports why).
  virtual bool OnOpenDocument(const QString& path);
  // Writes the document to path; the base only clears the modified flag.
  virtual bool OnSaveDocument(const QString& path);
  // Closes every frame of the document and the document itself, which is
  // deleted once control returns to the event loop.
  virtual void OnCloseDocument();
  // Whether the frame may close: yes while another frame shows the document,
  // else the save prompt decides.
  virtual bool CanCloseFrame(ChildFrame* frame);
  // "Save changes to %s?": Yes saves (false when the save fails), No
  // discards, Cancel keeps the document open (false). A save still running
  // is waited for first, and one that failed keeps the document open.
  virtual bool SaveModified();
  // For documents whose save ends on a worker: waits for a save still
  // running and reports its outcome; false when it failed (the failure has
  // been shown and the document is modified again). The base saves at once.
  virtual bool AwaitSave() { return true; }

  // File Save: to the document's path, or, without one, to a name asked for.
  bool DoFileSave();
  // Saves to path; an empty path asks for a name first. With replace the
  // document takes the new path.
  bool DoSave(const QString& path, bool replace = true);

  // Asked before every save whether to write to target, ask for another
  // name, or give the save up. The base always writes.
  enum class SaveTarget { Write, OtherName, Cancel };
  virtual SaveTarget ConfirmSaveTarget(const QString& target);

  bool IsClosing() const { return closing_; }

 protected:
  // A view is leaving the document (its frame closes, or it is destroyed);
  // it is still listed. Called from a view's destructor only after the
  // derived view's own destructor has run.
  virtual void OnRemoveView(View* /*view*/) {}

 signals:
  void modifiedChanged(bool modified);
  void titleChanged(const QString& title);

 private:
  friend class ChildFrame;
  friend class DocTemplate;
  friend class View;

  void AddView(View* view);
  void RemoveView(View* view);
  void DetachViews();

  DocTemplate* template_ = nullptr;
  QString path_;
  QString title_;
  bool modified_ = false;
  bool closing_ = false;
  std::vector<View*> views_;
  CommandMap commands_;
};

}  // namespace platform::ui
