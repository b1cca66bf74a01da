#pragma once
// Tab 4 of the configuration sheet, the network import: finds a server by
// name ("local" for this computer), lists the books open there, shows the
// chosen book's fields, searches it and adds the matching records to the
// active book. Remote calls go through the page's client thread; the short
// workers that wait for them run on threads of their own and reach the page
// only through posted calls, so the page never waits for the network.

#include <QWidget>
#include <memory>

#include "books/BookWorkers.h"
#include "config/RunWindow.h"
#include "config/ui/ConfigBooks.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace network {
class RpcClientThread;
}

namespace config::ui {

class CConfigImportPage : public QWidget {
  Q_OBJECT
 public:
  explicit CConfigImportPage(ConfigBooks& books, QWidget* parent = nullptr);
  // Ends the workers (their waits cut short) before the page goes.
  ~CConfigImportPage() override;

  QLineEdit* ServerEdit() const { return m_server; }            // 1256
  QPushButton* FindButton() const { return m_find; }            // 1257
  QPushButton* ListFilesButton() const { return m_listFiles; }  // 1260
  QListWidget* FilesList() const { return m_files; }            // 1080
  QListWidget* FieldsList() const { return m_fields; }          // 1001
  QLineEdit* SearchEdit() const { return m_search; }            // 1012
  QPushButton* SearchButton() const { return m_searchButton; }  // 1259
  network::RpcClientThread& Client() { return *m_client; }

  void OnServerNameChange();
  void OnFindServer();
  void OnListFiles();
  void OnFileChosen();
  void OnFieldSelect();
  void OnSearch();

 private:
  class Link;
  void ShowFiles(const std::vector<std::string>& lines);
  void ShowFields(const std::vector<std::string>& names);

  ConfigBooks& m_books;
  QLineEdit* m_server;
  QPushButton* m_find;
  QPushButton* m_listFiles;
  QListWidget* m_files;
  QListWidget* m_fields;
  QLineEdit* m_search;
  QPushButton* m_searchButton;

  std::shared_ptr<network::RpcClientThread> m_client;
  std::shared_ptr<Link> m_link;
  books::BookWorkers m_workers;
};

}  // namespace config::ui
