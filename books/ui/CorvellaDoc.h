#pragma once
// The document of a phone book. It owns the book file object, which reads and
// writes the book; the framework's New, Open, Save and Close lead to it.
// Also the functions by which the rest of the program finds books.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string_view>
#include <vector>

#include "books/BookFile.h"
#include "platform/ui/Document.h"

class CCorvellaContainer;
class COleView;
class CCorvellaView;

class CCorvellaDoc : public platform::ui::Document {
  Q_OBJECT
 public:
  CCorvellaDoc();
  ~CCorvellaDoc() override;

  // None until the document is created or opened, and again once closed.
  books::CBookFile* BookFile() const { return m_bookFile.get(); }
  // The first view when it is a book view that shows the book (not one
  // whose file failed to open).
  CCorvellaView* GetBookView() const;

  bool OnNewDocument() override;
  // "File not found : %s" when the file cannot be opened for reading; the
  // file itself is read when the first view is first updated.
  bool OnOpenDocument(const QString& path) override;
  // Starts the book's save to path. False when nothing was started (the file
  // could not be created, which has been reported, or the book is still
  // loading); the document then stays modified.
  bool OnSaveDocument(const QString& path) override;
  // A book whose file could not be read to its end asks before it is saved
  // over that file: Yes writes, No asks for another name.
  SaveTarget ConfirmSaveTarget(const QString& target) override;
  // Waits for a running save and reports its outcome; false when it failed.
  bool AwaitSave() override;
  // Stops and joins every worker of the book (a running save is waited for),
  // then frees the records, then closes the frames.
  void OnCloseDocument() override;
  // A book view is going: the book file, its workers and the view's index
  // let go of each other.
  void ForgetView(CCorvellaView* view);

  // Shows the item (made with this book) in the first empty linked-files
  // window of the book, or in a new one, and brings that window forward;
  // the window, or nullptr when none could be opened.
  COleView* OpenLinkView(CCorvellaContainer* item);
  // The linked files made for the book's windows since it opened.
  QList<CCorvellaContainer*> Items() const;

  // The server's search: the images of the matching records appended to
  // images; their number.
  int SearchRecords(std::string_view text,
                    const std::array<std::uint32_t, books::kFieldCount>& fieldFlags,
                    std::vector<std::uint8_t>* images) const;

 protected:
  void OnRemoveView(platform::ui::View* view) override;

 private:
  void MakeBookFile(std::string path);
  void ForgetAllViews();

  std::unique_ptr<books::CBookFile> m_bookFile;
};

// The active phone book: the document of the main frame's active child when
// it is a book whose view shows it; nullptr otherwise.
CCorvellaDoc* GetActiveBook();
// Adds every open book at the head of the list, walking the templates in the
// order they were added and each template's documents in order (so the list
// runs in reverse); returns how many were added.
int GetOpenBooks(std::list<CCorvellaDoc*>& list);
