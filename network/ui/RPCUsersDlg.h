#pragma once
// The Users dialog: one row per account of the server document, in the order
// of the users' first sessions, with the records each has received and the
// days of its last delivery and first session. The list reads its texts from
// a model as it paints, and all its rows are selected in one step, so it
// opens at once however many accounts there are, and the server's requests,
// which the same thread serves, never wait for it.

#include <QDialog>

#include "resources/HelpContexts.h"

class QTreeView;
class ServerAccountsModel;

namespace network {
struct ServerData;
}

class CRPCUsersDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kIdList = 1262;
  static constexpr int kHelpTopic = HelpContext::kServerUsers;

  CRPCUsersDlg(const network::ServerData& data, QWidget* parent);

  QTreeView* List() const { return list_; }

 private:
  void OnInitDialog();

  ServerAccountsModel* model_;
  QTreeView* list_;
};
