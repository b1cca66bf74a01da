#pragma once
// The document manager: the templates, their open documents and the file
// commands (New, Open, Save, Save As, Close, Exit, the recent files).

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/CommandMap.h"

namespace platform::ui {

class DocTemplate;
class Document;
class MainFrame;
class RecentFileList;

class DocManager : public QObject {
  Q_OBJECT
 public:
  // Picks one of several templates for File New; nullptr means cancelled.
  using TemplateChooser = std::function<DocTemplate*(const std::vector<DocTemplate*>&)>;

  // The frame's command chain gets the manager's file commands.
  explicit DocManager(MainFrame* frame);
  ~DocManager() override;

  MainFrame* Frame() const { return frame_; }

  DocTemplate* AddTemplate(std::unique_ptr<DocTemplate> docTemplate);
  std::vector<DocTemplate*> Templates() const;
  // The template whose extension the path has (ignoring case), else nullptr.
  DocTemplate* TemplateForPath(const QString& path) const;

  // Every open document: templates in the order added, each template's
  // documents in its order.
  std::vector<Document*> Documents() const;

  // Opens path with the template of its extension (the first template for an
  // unknown one); an open document of that path is only activated. Nullptr
  // when the document refuses the file.
  Document* OpenDocumentFile(const QString& path);
  // File New: with several templates on offer (OffersFileNew and a new-file
  // name) the chooser decides; with one, it is made at once.
  Document* OnFileNew();
  bool Save(Document* document);
  bool SaveAs(Document* document);
  // File Close: the save prompt, then the close.
  bool Close(Document* document);
  // Asks about each modified document; false as soon as one is cancelled.
  bool SaveAllModified();
  // Saves every modified document without asking; false when one fails.
  bool SaveAll();
  void CloseAllDocuments();

  RecentFileList* RecentFiles() const { return recentFiles_.get(); }
  void SetRecentFiles(std::unique_ptr<RecentFileList> list);
  void AddToRecentFiles(const QString& path);
  // Opens a recent file; one that fails to open leaves the list.
  Document* OpenRecentFile(std::size_t index);

  void SetTemplateChooser(TemplateChooser chooser) { templateChooser_ = std::move(chooser); }
  // The save dialog for a document (Save As, or Save without a path): the
  // document's template's filter and extension; empty when cancelled.
  QString PromptSaveName(Document* document);
  // File Open without an application's own dialog: every template's filter.
  void OnFileOpen();

  CommandMap& Commands() { return commands_; }

 private:
  MainFrame* frame_;
  std::vector<std::unique_ptr<DocTemplate>> templates_;
  std::unique_ptr<RecentFileList> recentFiles_;
  TemplateChooser templateChooser_;
  CommandMap commands_;
};

}  // namespace platform::ui
