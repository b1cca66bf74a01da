/*
 * Builds the accounts dialog in code: a flat list over a ServerAccountsModel, with End and Help
 * buttons below. The constructor lays out the widgets, has OnInitDialog attach the model and
 * select the rows, then sizes the dialog from the model's column widths. The model works from the
 * caller's data, which must outlive the dialog.
 */
#include "network/ui/RPCUsersDlg.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "network/ui/ServerAccountsModel.h"
#include "platform/ui/HelpContext.h"

CRPCUsersDlg::CRPCUsersDlg(const network::ServerData& data, QWidget* parent)
    : QDialog(parent), model_(new ServerAccountsModel(data, this)), list_(new QTreeView(this)) {
  setWindowTitle(QStringLiteral("Users"));
  platform::ui::SetHelpContext(this, kHelpTopic);
  list_->setObjectName(QStringLiteral("list%1").arg(kIdList));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setAllColumnsShowFocus(true);
  // Every row is as high as the first, so the list never measures them all.
  list_->setUniformRowHeights(true);
  list_->setItemsExpandable(false);

  auto* end = new QPushButton(QStringLiteral("End"), this);
  end->setDefault(true);
  connect(end, &QPushButton::clicked, this, &QDialog::accept);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  // Push buttons in a QDialog are auto-default, so without this Help would take over Enter from
  // End whenever it had the focus.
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
  // Wide enough for the four columns beside the scroll bar.
  int columns = 0;
  for (int c = 0; c < ServerAccountsModel::kColumnCount; ++c)
    columns += ServerAccountsModel::Width(c);
  const QMargins margins = layout->contentsMargins();
  // The height is fixed; the width adds the scroll bar, the list's frame on both sides and the
  // layout margins to the columns.
  resize(columns + list_->verticalScrollBar()->sizeHint().width() + 2 * list_->frameWidth() +
             margins.left() + margins.right(),
         260);
}

// The model goes in first: the header has no columns to size before that, and setModel also
// replaces the selection model used below.
void CRPCUsersDlg::OnInitDialog() {
  list_->setModel(model_);
  for (int c = 0; c < ServerAccountsModel::kColumnCount; ++c)
    list_->setColumnWidth(c, ServerAccountsModel::Width(c));
  // All rows selected, as one range rather than row by row.
  const int rows = model_->rowCount();
  // An empty list has no last row to end the range at. With 3 accounts the range runs from row 0
  // to row 2.
  if (rows > 0) {
    const QItemSelection all(model_->index(0, 0),
                             model_->index(rows - 1, ServerAccountsModel::kColumnCount - 1));
    list_->selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}
