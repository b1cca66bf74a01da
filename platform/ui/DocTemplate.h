#pragma once
// A document template: which document, view and child frame make up one kind
// of file, and the strings that describe it (title, file-type filter,
// extension). The template owns its open documents' list, not the documents.

#include <QString>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::ui {

class ChildFrame;
class DocManager;
class Document;
class View;

class DocTemplate {
 public:
  using DocumentFactory = std::function<std::unique_ptr<Document>()>;
  using ViewFactory = std::function<View*()>;
  using FrameFactory = std::function<ChildFrame*()>;

  // The parts of the document string "\n"-separated in this order.
  enum class DocString {
    WindowTitle,
    DocName,
    FileNewName,
    FilterName,
    FilterExt,
    RegFileTypeId,
    RegFileTypeName
  };

  // docString holds Windows-1252 text; without a frame factory the plain
  // ChildFrame is used.
  DocTemplate(int resourceId, std::string_view docString, DocumentFactory makeDocument,
              ViewFactory makeView, FrameFactory makeFrame = {});
  ~DocTemplate();
  DocTemplate(const DocTemplate&) = delete;
  DocTemplate& operator=(const DocTemplate&) = delete;

  int ResourceId() const { return resourceId_; }
  QString GetDocString(DocString which) const;
  DocManager* Manager() const { return manager_; }

  // Whether File New offers this template (it also needs a new-file name in
  // its document string). A template that only opens further windows on
  // documents of another kind is not offered.
  bool OffersFileNew() const { return offersFileNew_; }
  void SetOffersFileNew(bool offers) { offersFileNew_ = offers; }

  // Whether the path's extension is this template's, ignoring case.
  bool MatchesPath(const QString& path) const;

  // File New (empty path) or File Open through this template: a document, a
  // frame with its view, the document's hook, then the first update and the
  // frame shown. Nullptr when the hook refuses.
  Document* OpenDocumentFile(const QString& path, bool makeVisible = true);
  // A new frame with a new view of this template on an existing document;
  // hidden until InitialUpdateFrame.
  ChildFrame* CreateNewFrame(Document* document);
  void InitialUpdateFrame(ChildFrame* frame, Document* document, bool makeVisible = true);

  const std::vector<Document*>& Documents() const { return documents_; }

 private:
  friend class DocManager;
  friend class Document;

  void AddDocument(Document* document);
  void RemoveDocument(Document* document);
  void SetDefaultTitle(Document* document);

  int resourceId_;
  std::vector<QString> strings_;
  DocumentFactory makeDocument_;
  ViewFactory makeView_;
  FrameFactory makeFrame_;
  DocManager* manager_ = nullptr;
  std::vector<Document*> documents_;
  int untitledCount_ = 0;
  bool offersFileNew_ = true;
};

}  // namespace platform::ui
