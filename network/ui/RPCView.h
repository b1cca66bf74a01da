#pragma once
// The server view, the only view of a server document: an activity list that
// the server library writes into, Start and Stop of the library's thread,
// the list's font, the accounts dialog, and the answers to the library's
// requests about the books open in this copy and the document's accounts.
//
// Requests arrive through a link on this view's thread, one at a time. Each
// client's requests address books by their place in the list its own last
// ListFiles made, so one client listing again does not renumber another's.
// A book closed since then is never used.

#include <QFont>
#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "network/ServerRequests.h"
#include "platform/ui/CallQueue.h"
#include "platform/ui/View.h"

class CCorvellaDoc;
class CRPCDoc;
class QListWidget;

namespace network {
class ServerViewLink;
}

class CRPCView : public platform::ui::View, public network::ServerRequests {
  Q_OBJECT
 public:
  static constexpr int kIdActivityList = 1001;
  static constexpr int kIdStart = 32808;
  static constexpr int kIdStop = 32809;
  static constexpr int kIdFont = 32780;
  static constexpr int kIdViewAccounts = 32811;
  static constexpr int kIdExit = 32810;
  // The activity list keeps the newest lines.
  static constexpr int kMaxActivityLines = 2000;

  struct LogFont {
    int height = -11;
    int weight = 200;
    int pitchAndFamily = 18;
    std::string face = "Arial";
  };

  CRPCView();
  ~CRPCView() override;

  CRPCDoc* GetDocument() const;
  QListWidget* ActivityList() const { return activity_; }
  // Lines ever added to the activity list, those it has dropped included:
  // the list's first line is line ActivityLinesAdded() - count.
  std::uint64_t ActivityLinesAdded() const { return activityLinesAdded_; }
  const LogFont& DisplayLogFont() const { return logFont_; }

  void OnInitialUpdate() override;

  // Whether this process's server thread runs (for any server view).
  static bool ServerThreadRuns();
  // The link of the running server thread (tests play the library with it).
  static std::shared_ptr<network::ServerViewLink> ServerLinkForTesting();
  void OnStartListening();
  void OnStopListening();
  void OnFont();
  void OnViewAccounts();
  void AddActivityLine(const QString& line);

  // The requests of the server library.
  int ListFiles(std::int32_t clientNumber) override;
  bool GetFileInfo(std::int32_t clientNumber, std::int32_t fileNumber,
                   network::ServerBookInfo& info) override;
  bool GetFileFields(std::int32_t clientNumber, std::int32_t fileNumber,
                     network::ServerBookFields& fields) override;
  bool SearchRecords(const network::ServerSearchQuery& query, std::int32_t& matches) override;
  int RegisterClient(std::string_view user) override;
  bool RecordsSent(int accountIndex, std::int32_t count) override;
  void ForgetClient(std::int32_t clientNumber) override;

  static QFont MakeFont(const LogFont& font);
  static LogFont FromFont(const QFont& font);

  QSize sizeHint() const override { return QSize(480, 300); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void AddCommands();
  void SetDisplayFont(const LogFont& font);
  // The book at a place in the client's list, or nullptr when there is
  // none there or it has closed since.
  CCorvellaDoc* BookAt(std::int32_t clientNumber, std::int32_t fileNumber) const;
  // Stops the thread when it is this view's.
  void StopServerThread();

  QListWidget* activity_;
  std::uint64_t activityLinesAdded_ = 0;
  LogFont logFont_;
  QFont displayFont_;
  std::map<std::int32_t, std::vector<QPointer<CCorvellaDoc>>> openBooks_;
  platform::ui::CallQueue calls_{this};
};
