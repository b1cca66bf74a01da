#pragma once
// The Users dialog: one row per account of the server document, in the order
// of the users' first sessions, with the records each has received and the
// days of its last delivery and first session.

#include <QDialog>

#include "resources/HelpContexts.h"

class QTreeWidget;

namespace network {
struct ServerData;
}

class CRPCUsersDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kIdList = 1262;
  static constexpr int kHelpTopic = HelpContext::kServerUsers;

  CRPCUsersDlg(const network::ServerData& data, QWidget* parent);

  QTreeWidget* List() const { return list_; }

 private:
  void OnInitDialog();

  const network::ServerData& data_;
  QTreeWidget* list_;
};
