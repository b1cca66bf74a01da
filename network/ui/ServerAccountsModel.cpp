#include "network/ui/ServerAccountsModel.h"

#include <cstdio>

#include "network/DayNumber.h"
#include "network/ServerData.h"
#include "platform/ui/WidgetText.h"

namespace {

struct ColumnLook {
  const char* title;
  int width;
  Qt::Alignment alignment;
};

constexpr ColumnLook kColumns[ServerAccountsModel::kColumnCount] = {
    {"Name", 175, Qt::AlignLeft},
    {"Retrieved", 60, Qt::AlignRight},
    {"Activity", 75, Qt::AlignRight},
    {"Initial", 75, Qt::AlignRight},
};

}  // namespace

ServerAccountsModel::ServerAccountsModel(const network::ServerData& data, QObject* parent)
    : QAbstractTableModel(parent), data_(data), rows_(static_cast<int>(data.accounts.size())) {}

const char* ServerAccountsModel::Title(int column) {
  return kColumns[column].title;
}

int ServerAccountsModel::Width(int column) {
  return kColumns[column].width;
}

Qt::Alignment ServerAccountsModel::Alignment(int column) {
  return kColumns[column].alignment | Qt::AlignVCenter;
}

int ServerAccountsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int ServerAccountsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ServerAccountsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_ ||
      static_cast<std::size_t>(index.row()) >= data_.accounts.size())
    return {};
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Alignment(index.column()));
  if (role != Qt::DisplayRole) return {};
  const network::ServerAccount& account = data_.accounts[static_cast<std::size_t>(index.row())];
  switch (index.column()) {
    case kName:
      return platform::ui::FromAnsi(account.name);
    case kRetrieved: {
      char text[16];
      std::snprintf(text, sizeof text, "%01i", account.retrieved);
      return QString::fromLatin1(text);
    }
    case kActivity:
      return QString::fromLatin1(network::DayNumberToText(account.lastDay));
    case kInitial:
      return QString::fromLatin1(network::DayNumberToText(account.initialDay));
    default:
      return {};
  }
}

QVariant ServerAccountsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(Title(section));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Alignment(section));
  return {};
}
