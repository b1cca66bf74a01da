#pragma once
// The accounts of a server document as the Users dialog's list shows them:
// one row per account in account order, four columns (name, records
// received, day of the last delivery, day of the first session), each text
// made only when the list asks for it, so a list of 100,000 accounts opens
// at once. The rows are the accounts there when the model was made; the
// texts are read from the accounts as they are when painted.

#include <QAbstractTableModel>

namespace network {
struct ServerData;
}

class ServerAccountsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kName, kRetrieved, kActivity, kInitial, kColumnCount };

  ServerAccountsModel(const network::ServerData& data, QObject* parent);

  static const char* Title(int column);
  static int Width(int column);
  static Qt::Alignment Alignment(int column);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const network::ServerData& data_;
  int rows_;
};
