/*
 * Connects the file commands of the main window to templates and documents, and finds the open
 * document that belongs to a path. The handlers registered in the constructor lead to OnFileNew,
 * OnFileOpen or OpenRecentFile; the paths of the last two meet in OpenDocumentFile, which prefers
 * a document already open to making another. Open documents are not listed here but gathered from
 * the templates on each call, so one that leaves its template drops out by itself. Until a
 * template is added, nothing can be opened.
 */
#include "platform/ui/DocManager.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <algorithm>

#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/StandardCommands.h"
#include "platform/ui/WidgetText.h"

namespace platform::ui {

namespace {

// The number of recent-file commands the framework carries.
constexpr int kRecentFileCommands = 16;

// Compares the absolute paths as text: with /work as the current directory, "a.txt" equals
// "/work/a.txt". Letter case counts, and symbolic links are not followed.
bool SamePath(const QString& a, const QString& b) {
  return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

DocTemplate* ChooseByDialog(const std::vector<DocTemplate*>& templates) {
  QStringList names;
  for (DocTemplate* t : templates)
    names.append(t->GetDocString(DocTemplate::DocString::FileNewName));
  bool ok = false;
  const QString chosen = QInputDialog::getItem(nullptr, QStringLiteral("New"),
                                               QStringLiteral("New"), names, 0, false, &ok);
  if (!ok) return nullptr;
  // The dialog returns the text and not its position, so of two templates with the same name the
  // first is taken.
  const auto index = names.indexOf(chosen);
  return index >= 0 ? templates[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

DocManager::DocManager(MainFrame* frame) : QObject(frame), frame_(frame) {
  commands_.On(kIdFileNew, [this] { OnFileNew(); });
  commands_.On(kIdFileOpen, [this] { OnFileOpen(); });
  commands_.On(kIdAppExit, [this] {
    if (frame_ != nullptr) frame_->close();
  });
  // The loop index becomes both the command id and the list position: i = 3 ties kIdFileRecent1 +
  // 3 to entry 3. Each lambda captures its own copy of index, since it runs long after the loop
  // has ended.
  for (int i = 0; i < kRecentFileCommands; ++i) {
    const auto index = static_cast<std::size_t>(i);
    commands_.On(
        kIdFileRecent1 + i, [this, index] { OpenRecentFile(index); },
        [this, index](CommandState& state) {
          // MenuText is asked only for a position that exists; commands past the end of the list
          // are hidden as well as disabled.
          const bool listed = recentFiles_ != nullptr && index < recentFiles_->Entries().size();
          state.enabled = listed;
          state.visible = listed;
          if (listed) state.text = recentFiles_->MenuText(index);
        });
  }
  if (frame_ != nullptr) {
    frame_->SetDocManager(this);
    frame_->AddCommandTarget(&commands_);
  }
}

DocManager::~DocManager() {
  if (frame_ != nullptr && frame_->Documents() == this) frame_->SetDocManager(nullptr);
}

// The template must not be null. It lives on the heap, so the returned pointer stays valid when
// templates_ grows.
DocTemplate* DocManager::AddTemplate(std::unique_ptr<DocTemplate> docTemplate) {
  // Through this pointer the template finds the main frame; without it CreateNewFrame makes no
  // window.
  docTemplate->manager_ = this;
  templates_.push_back(std::move(docTemplate));
  return templates_.back().get();
}

std::vector<DocTemplate*> DocManager::Templates() const {
  std::vector<DocTemplate*> list;
  for (const auto& t : templates_) list.push_back(t.get());
  return list;
}

DocTemplate* DocManager::TemplateForPath(const QString& path) const {
  for (const auto& t : templates_) {
    // When two templates share an extension, the one added first wins.
    if (t->MatchesPath(path)) return t.get();
  }
  return nullptr;
}

std::vector<Document*> DocManager::Documents() const {
  std::vector<Document*> list;
  for (const auto& t : templates_) {
    for (Document* document : t->Documents()) {
      // OnCloseDocument marks the document as closing before it takes it off the template's list,
      // so a call made while its frames go down can still meet it there.
      if (!document->IsClosing()) list.push_back(document);
    }
  }
  return list;
}

Document* DocManager::OpenDocumentFile(const QString& path) {
  if (path.isEmpty() || templates_.empty()) return nullptr;
  // This search comes before any template is asked, because a template makes a new document each
  // time, and the file would then be open twice with two modified flags.
  for (Document* document : Documents()) {
    if (!document->PathName().isEmpty() && SamePath(document->PathName(), path)) {
      const std::vector<ChildFrame*> frames = document->Frames();
      if (!frames.empty() && frame_ != nullptr) frame_->ActivateChild(frames.front());
      return document;
    }
  }
  DocTemplate* docTemplate = TemplateForPath(path);
  if (docTemplate == nullptr) docTemplate = templates_.front().get();
  return docTemplate->OpenDocumentFile(path);
}

Document* DocManager::OnFileNew() {
  std::vector<DocTemplate*> offered;
  for (const auto& t : templates_) {
    if (t->OffersFileNew() && !t->GetDocString(DocTemplate::DocString::FileNewName).isEmpty())
      offered.push_back(t.get());
  }
  if (offered.empty()) return nullptr;
  DocTemplate* chosen = offered.front();
  if (offered.size() > 1) {
    chosen = templateChooser_ ? templateChooser_(offered) : ChooseByDialog(offered);
    if (chosen == nullptr) return nullptr;
  }
  // The empty path tells the template to make a new document instead of reading a file.
  return chosen->OpenDocumentFile(QString());
}

void DocManager::OnFileOpen() {
  FileDialogRequest request;
  request.title = QStringLiteral("Open");
  request.directory = QDir::currentPath();
  for (const auto& t : templates_) {
    const QString name = t->GetDocString(DocTemplate::DocString::FilterName);
    const QString extension = t->GetDocString(DocTemplate::DocString::FilterExt);
    // A template without a filter name or extension adds no filter; its files can still be picked
    // under All Files.
    if (name.isEmpty() || extension.isEmpty()) continue;
    // The filter text is built as name, bar, pattern, bar: "Memo" and ".txt" give "Memo|*.txt|".
    request.nameFilters.append(NameFiltersFromFilterText(
        ToAnsi(name + QLatin1Char('|') + QLatin1Char('*') + extension + QLatin1Char('|'))));
  }
  request.nameFilters.append(QStringLiteral("All Files (*)"));
  const QString path = GetOpenFileName(frame_, request);
  if (!path.isEmpty()) OpenDocumentFile(path);
}

QString DocManager::PromptSaveName(Document* document) {
  FileDialogRequest request;
  request.title = QStringLiteral("Save As");
  QString extension;
  if (DocTemplate* t = document->Template()) {
    extension = t->GetDocString(DocTemplate::DocString::FilterExt);
    const QString name = t->GetDocString(DocTemplate::DocString::FilterName);
    if (!name.isEmpty() && !extension.isEmpty()) {
      request.nameFilters = NameFiltersFromFilterText(
          ToAnsi(name + QLatin1Char('|') + QLatin1Char('*') + extension + QLatin1Char('|')));
    }
  }
  request.nameFilters.append(QStringLiteral("All Files (*)"));
  // The dialog's suffix is stored without the dot: ".txt" becomes "txt".
  if (extension.startsWith(QLatin1Char('.'))) request.defaultSuffix = extension.mid(1);
  if (!document->PathName().isEmpty()) {
    request.directory = QFileInfo(document->PathName()).absolutePath();
    request.suggestedName = document->PathName();
  } else {
    request.directory = QDir::currentPath();
    QString name = document->Title();
    // A title that is not a file name (it may hold ':') is cut there.
    name = name.left(name.indexOf(QLatin1Char(':')) < 0 ? name.size()
                                                        : name.indexOf(QLatin1Char(':')));
    // With the extension ".txt", the title "Memo1:2" is suggested as "Memo1.txt".
    request.suggestedName = name + extension;
  }
  return GetSaveFileName(frame_, request);
}

bool DocManager::Save(Document* document) {
  return document != nullptr && document->DoFileSave();
}

bool DocManager::SaveAs(Document* document) {
  // The empty path makes DoSave ask for a name even when the document already has one.
  return document != nullptr && document->DoSave(QString());
}

bool DocManager::Close(Document* document) {
  // SaveModified is false after Cancel and after a failed save; the document then stays open.
  // OnCloseDocument itself asks nothing, so the question has to come first.
  if (document == nullptr || !document->SaveModified()) return false;
  document->OnCloseDocument();
  return true;
}

// Closes nothing. Documents saved before a later one is cancelled stay saved.
bool DocManager::SaveAllModified() {
  for (Document* document : Documents()) {
    if (!document->SaveModified()) return false;
  }
  return true;
}

bool DocManager::SaveAll() {
  bool ok = true;
  for (Document* document : Documents()) {
    // DoFileSave stands to the left of && so that it still runs after an earlier failure; with the
    // operands swapped, the first failure would leave the remaining documents unsaved.
    if (document->IsModified()) ok = document->DoFileSave() && ok;
  }
  return ok;
}

void DocManager::CloseAllDocuments() {
  // Closing takes a document off its template's list, so the loop runs over the separate list that
  // Documents() returns. Changes are not asked about here; a caller that wants the prompt runs
  // SaveAllModified first.
  for (Document* document : Documents()) document->OnCloseDocument();
}

void DocManager::SetRecentFiles(std::unique_ptr<RecentFileList> list) {
  recentFiles_ = std::move(list);
}

void DocManager::AddToRecentFiles(const QString& path) {
  if (recentFiles_ != nullptr) recentFiles_->Add(path);
}

Document* DocManager::OpenRecentFile(std::size_t index) {
  if (recentFiles_ == nullptr || index >= recentFiles_->Entries().size()) return nullptr;
  // Copied, because a successful open reaches AddToRecentFiles through SetPathName and may change
  // the list during the call.
  const QString path = recentFiles_->Entries()[index];
  Document* document = OpenDocumentFile(path);
  if (document == nullptr) {
    // Listed still at the same place? Then it is the file that failed.
    const auto& entries = recentFiles_->Entries();
    // The path is searched for again instead of reusing index, since the entries may have moved
    // while the file was being opened.
    auto found = std::find(entries.begin(), entries.end(), path);
    if (found != entries.end())
      recentFiles_->Remove(static_cast<std::size_t>(found - entries.begin()));
  }
  return document;
}

}  // namespace platform::ui
