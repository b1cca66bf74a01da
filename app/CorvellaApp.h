#pragma once
// The application object: registers the document templates, creates and
// places the main frame, opens the postal codes and the books of the command
// line, offers File Open with the program's filter, and takes part in
// shutdown. One instance per process.

#include <QObject>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BookTemplateParts.h"

namespace platform::ui {
class DocManager;
class DocTemplate;
class Document;
}  // namespace platform::ui

class CCorvellaFrame;
class QPrinter;

namespace postal {
class CPostalDatabase;
class PostalFileBrowser;
}  // namespace postal

class CCorvellaApp : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRecentFileCount = 6;
  static constexpr int ID_APP_ABOUT = 57664;
  static constexpr int ID_FILE_PRINT_SETUP = 57606;
  // The File Open filter.
  static constexpr const char* kOpenFilter =
      "ZQ (*.ZQ)|*.ZQ|ZQS (*.ZQS)|*.ZQS|Net (*.Net)|*.Net|All (*.*)|*.*|";

  struct Options {
    // The profile file with the recent files; empty: the settings file.
    std::string recentFileProfile;
  };

  explicit CCorvellaApp(Options options = {});
  ~CCorvellaApp() override;

  static CCorvellaApp* Instance();

  // The document and views of the phone-book templates (PhoneBookParts
  // unless set); before InitInstance.
  void SetBookParts(BookTemplateParts parts) { bookParts_ = std::move(parts); }
  // The postal-codes database (a later subsystem): opened at start-up with
  // the file's path, offered for saving when the main frame closes.
  void SetPostalHooks(std::function<void(const std::string& path)> open,
                      std::function<void()> saveIfModified);
  // The program's postal-codes database, before InitInstance: start-up opens
  // it (asking for the file when it is missing), the main frame's close
  // offers to save it, and the index views' Verify matches against it.
  void SetPostalDatabase(postal::CPostalDatabase* database);
  postal::CPostalDatabase* PostalDatabase() const { return postalDatabase_; }
  // Runs once the main frame is made, before anything is shown (the
  // subsystems give the frame its tool windows there).
  void SetFrameSetup(std::function<void(CCorvellaFrame&)> setup) { frameSetup_ = std::move(setup); }

  // Start-up with the program's arguments (without the program name); false
  // ends the process.
  bool InitInstance(const QStringList& arguments);
  int ExitInstance();

  void FileOpen();
  void OnAppAbout();
  // Print Setup: the page set-up of the application's printer.
  void OnFilePrintSetup();
  // The printer that printing and Print Setup share.
  QPrinter& Printer();
  // Asks to save each modified document; false refuses the close.
  bool SaveAllModified();
  // Hides the floating tool windows, then shows the help topic.
  void WinHelp(int context);

  // Adds every open book at the head of list (so it runs in the reverse of
  // the templates' order); returns how many.
  int GetOpenBooks(std::vector<platform::ui::Document*>& list) const;
  // The document of the active child frame when it is a book.
  platform::ui::Document* ActiveBook() const;
  bool IsBook(const platform::ui::Document* document) const;
  std::optional<std::uint32_t> RecordCountOf(platform::ui::Document& book) const;
  books::RecordId FirstSelectedRecord(platform::ui::Document& book) const;

  bool StartupFinished() const { return startupFinished_; }
  void SetStartupFinished() { startupFinished_ = true; }
  bool IsServerStart() const { return serverStart_; }

  CCorvellaFrame* Frame() const { return frame_.get(); }
  platform::ui::DocManager* Documents() const;
  platform::ui::DocTemplate* OleLinksTemplate() const { return oleLinksTemplate_; }
  // Whether the OLE-links template shows the linked-files view.
  bool HasLinksView() const { return bookParts_.hasLinksView; }
  const std::string& PostalFilePath() const { return postalFilePath_; }
  void SavePostalIfModified();

  // The start-up steps as they ran, by name.
  const std::vector<std::string>& StartupTrace() const { return trace_; }

 private:
  // The hand-overs of each book's index view: its record clipboard and,
  // with a postal database, the address check's dialogs and match.
  void InstallBookViewHooks();
  static void ClearPostalViewHooks();
  void RegisterTemplates();
  void PlaceMainWindow();
  void OpenCommandLineBooks(const std::string& raw, const std::string& startDirectory);
  // Settings that cannot be written: the user is told once per run.
  void ReportSettingsNotSaved(const std::string& path, const std::string& error);

  Options options_;
  BookTemplateParts bookParts_;
  std::function<void(const std::string&)> openPostal_;
  std::function<void()> savePostal_;
  postal::CPostalDatabase* postalDatabase_ = nullptr;
  std::unique_ptr<postal::PostalFileBrowser> postalBrowser_;
  std::function<void(CCorvellaFrame&)> frameSetup_;
  std::unique_ptr<CCorvellaFrame> frame_;
  std::unique_ptr<QPrinter> printer_;
  platform::ui::DocTemplate* bookTemplate_ = nullptr;
  platform::ui::DocTemplate* oleLinksTemplate_ = nullptr;
  std::string postalFilePath_;
  bool startupFinished_ = false;
  bool serverStart_ = false;
  std::atomic<bool> settingsNotSavedTold_{false};
  std::vector<std::string> trace_;
};
