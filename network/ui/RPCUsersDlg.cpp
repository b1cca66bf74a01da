/*
 * Builds a modal list of the server accounts from data it only reads. The constructor makes the
 * widgets and then fills the list once through OnInitDialog, so accounts changed while the dialog
 * is open do not show. The data are held by reference and must outlive the dialog.
 */
#include "network/ui/RPCUsersDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "network/DayNumber.h"
#include "network/ServerData.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/WidgetText.h"

CRPCUsersDlg::CRPCUsersDlg(const network::ServerData& data, QWidget* parent)
    : QDialog(parent), data_(data), list_(new QTreeWidget(this)) {
  setWindowTitle(QStringLiteral("Users"));
  platform::ui::SetHelpContext(this, kHelpTopic);
  list_->setObjectName(QStringLiteral("list%1").arg(kIdList));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setAllColumnsShowFocus(true);

  auto* end = new QPushButton(QStringLiteral("End"), this);
  // Enter presses End. Help gives up auto-default below, or it would take over Enter whenever it
  // has the focus.
  end->setDefault(true);
  connect(end, &QPushButton::clicked, this, &QDialog::accept);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setAutoDefault(false);
  connect(help, &QPushButton::clicked, this, [this] { platform::ui::ShowHelp(kHelpTopic, this); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(end);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  OnInitDialog();
  resize(420, 260);
}

void CRPCUsersDlg::OnInitDialog() {
  struct Column {
    const char* title;
    int width;
    Qt::Alignment alignment;
  };
  // One table serves header and cells, so their alignments agree. The widths add up to 385 pixels,
  // within the dialog's initial width of 420.
  const Column columns[] = {{"Name", 175, Qt::AlignLeft},
                            {"Retrieved", 60, Qt::AlignRight},
                            {"Activity", 75, Qt::AlignRight},
                            {"Initial", 75, Qt::AlignRight}};
  list_->setColumnCount(4);
  auto* header = new QTreeWidgetItem;
  for (int c = 0; c < 4; ++c) {
    header->setText(c, QString::fromLatin1(columns[c].title));
    header->setTextAlignment(c, columns[c].alignment | Qt::AlignVCenter);
  }
  list_->setHeaderItem(header);
  for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, columns[c].width);

  for (std::size_t i = 0; i < data_.accounts.size(); ++i) {
    const network::ServerAccount& account = data_.accounts[i];
    auto* item = new QTreeWidgetItem(list_);
    // Keeps the account's index with its row, so the row can be traced back to data_.accounts
    // without relying on its text.
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    // A 32-bit count needs at most 11 characters and the terminator, so 16 bytes hold it; zero
    // prints as "0".
    char retrieved[16];
    std::snprintf(retrieved, sizeof retrieved, "%01i", account.retrieved);
    item->setText(0, platform::ui::FromAnsi(account.name));
    item->setText(1, QString::fromLatin1(retrieved));
    item->setText(2, QString::fromLatin1(network::DayNumberToText(account.lastDay)));
    item->setText(3, QString::fromLatin1(network::DayNumberToText(account.initialDay)));
    for (int c = 0; c < 4; ++c) item->setTextAlignment(c, columns[c].alignment | Qt::AlignVCenter);
    // All rows start out selected. This relies on the extended selection mode set in the
    // constructor; with single selection each row would replace the one before.
    item->setSelected(true);
  }
}
