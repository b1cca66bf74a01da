/*
 * Keeps a list of addresses, each row tied to a book record by the id stored in it, and adds the
 * selected ones to the postal database. The caller names the book first with SetBook, then feeds
 * rows through InsertRows. The texts shown are only for display: adding and sorting go back to the
 * record through the store. Both therefore check the book's link before touching the store
 * pointer.
 */
#include "postal/ui/PostalAddDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <shared_mutex>

#include "platform/ui/HelpContext.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "postal/AddressQuery.h"
#include "resources/HelpContexts.h"

namespace postal::ui {
namespace {

// Shared by the window's help context and the Help button, so both open the same topic.
constexpr int kHelpContext = HelpContext::kPostalAdd;

}  // namespace

CPostalAddDlg::CPostalAddDlg(CPostalDatabase& database, QWidget* owner)
    : QDialog(owner), m_database(database) {
  setWindowTitle("Postal Codes that can be added to the database");
  platform::ui::SetHelpContext(this, kHelpContext);
  setModal(false);
  m_list = new QTreeWidget(this);
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setHeaderLabels({"City", "State", "Postal Code", "Country"});
  m_list->setColumnWidth(0, 115);
  m_list->setColumnWidth(1, 80);
  m_list->setColumnWidth(2, 70);
  m_list->setColumnWidth(3, 70);
  m_list->header()->setSectionsClickable(true);
  auto* add = new QPushButton("Add", this);
  auto* end = new QPushButton("End", this);
  auto* exclude = new QPushButton("Exclude", this);
  auto* help = new QPushButton("Help", this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {add, end, exclude, help}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list);
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, &CPostalAddDlg::OnAdd);
  // Hides without clearing: the rows, the selection and the book are still there when the dialog
  // is shown again.
  connect(end, &QPushButton::clicked, this, &CPostalAddDlg::hide);
  connect(exclude, &QPushButton::clicked, this, &CPostalAddDlg::OnExclude);
  connect(help, &QPushButton::clicked, this,
          [this] { platform::ui::ShowHelp(kHelpContext, this); });
  connect(m_list->header(), &QHeaderView::sectionClicked, this, &CPostalAddDlg::SortByColumn);
}

// Keeps the store as a plain pointer, so it is usable only while the link's window is set. Rows
// already listed are left in place, yet their ids will be looked up in the new store; call Clear
// when the book changes.
void CPostalAddDlg::SetBook(books::RecordStore* store, const books::BookFields& fields,
                            config::RunLinkPtr alive) {
  m_store = store;
  m_fields = fields;
  m_alive = std::move(alive);
}

void CPostalAddDlg::Clear() {
  m_list->clear();
}

void CPostalAddDlg::InsertRows(std::vector<config::AddressRow> rows) {
  // With no rows, the range below would end at row -1, which is no valid index.
  if (rows.empty()) return;
  // Each row goes on top of the ones before it: the batch is inserted in
  // reverse, at once, and selected with one selection.
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  // A batch A, B, C ends up as C, B, A above the older rows.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    auto* item = new QTreeWidgetItem(
        QStringList{platform::ui::FromAnsi(row->city), platform::ui::FromAnsi(row->state),
                    platform::ui::FromAnsi(row->postalCode), platform::ui::FromAnsi(row->country)});
    // The only tie between a row and its record; OnAdd, RowIds and SortByColumn read it back.
    item->setData(0, Qt::UserRole, row->id);
    items.append(item);
  }
  m_list->insertTopLevelItems(0, items);
  QAbstractItemModel* model = m_list->model();
  // One range from row 0 to the last new row. Select without Clear adds it to the selection, so
  // older selected rows stay selected.
  const QItemSelection inserted(model->index(0, 0),
                                model->index(static_cast<int>(items.size()) - 1, 0));
  m_list->selectionModel()->select(inserted,
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Ids come in display order, so a sort changes the sequence.
std::vector<books::RecordId> CPostalAddDlg::RowIds() const {
  std::vector<books::RecordId> ids;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    ids.push_back(m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
  }
  return ids;
}

void CPostalAddDlg::OnExclude() {
  // selectedItems returns a list of its own, so deleting items while looping is fine; a deleted
  // item takes itself out of the tree.
  for (QTreeWidgetItem* item : m_list->selectedItems()) delete item;
}

void CPostalAddDlg::OnAdd() {
  // The rows stand for records of the book the run checked; once it is
  // closed there is nothing to add from.
  if (m_store == nullptr || m_alive == nullptr || m_alive->window == nullptr) {
    Clear();
    return;
  }
  PostalQuery roles;
  FindAddressRoles(m_fields, roles);
  // Rows are taken out of the list and put back in one step each way.
  QList<bool> selected;
  // Selection belongs to the view and is lost once the items are taken out, so it is noted first,
  // by position.
  selected.reserve(m_list->topLevelItemCount());
  for (int i = 0; i < m_list->topLevelItemCount(); ++i)
    selected.append(m_list->topLevelItem(i)->isSelected());
  QList<QTreeWidgetItem*> items = m_list->invisibleRootItem()->takeChildren();
  qsizetype stoppedAt = -1;
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (!selected[i]) continue;
    // Starts each row from a fresh copy of the roles, so nothing of the previous row's address
    // carries over.
    PostalQuery query = roles;
    // A record that yields no address skips the database call, and its row is dropped like a
    // handled one.
    if (FillAddressFromRecord(*m_store, items[i]->data(0, Qt::UserRole).toInt(), query, false)) {
      const int result = m_database.AddAddress(query, platform::ui::HandleOf(this));
      // Already in the database (an earlier row of the same city added it)
      // counts as done; a missing country or a failed check stops here.
      if (result == kMatchNoCountry || result == kMatchFailed) {
        stoppedAt = i;
        break;
      }
    }
    // The null marks the row as done: the pass below skips it, and qDeleteAll accepts null
    // pointers.
    delete items[i];
    items[i] = nullptr;
  }
  // When nothing stopped the loop, the rows that were not selected are deleted too, and the list
  // ends empty.
  if (stoppedAt < 0) {
    qDeleteAll(items);
    return;
  }
  // The rows not handled stay as they were, the one that stopped the work first.
  QList<QTreeWidgetItem*> kept;
  QList<bool> keptSelected;
  for (qsizetype i = 0; i < items.size(); ++i) {
    if (items[i] == nullptr) continue;
    kept.append(items[i]);
    keptSelected.append(selected[i]);
  }
  m_list->addTopLevelItems(kept);
  // Joins neighbouring selected rows into ranges so that one select call restores them all. Flags
  // 1, 1, 0, 1 give the ranges 0-1 and 3-3.
  QItemSelection selection;
  for (qsizetype i = 0; i < kept.size(); ++i) {
    if (!keptSelected[i]) continue;
    qsizetype last = i;
    while (last + 1 < kept.size() && keptSelected[last + 1]) ++last;
    selection.select(m_list->model()->index(static_cast<int>(i), 0),
                     m_list->model()->index(static_cast<int>(last), 0));
    i = last;
  }
  m_list->selectionModel()->select(selection,
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Orders the rows by the record's current field for that column, not by the text shown. When the
// book is closed or has no field for the role, the order stays as it is.
void CPostalAddDlg::SortByColumn(int column) {
  if (m_store == nullptr || m_alive == nullptr || m_alive->window == nullptr) return;
  int field = -1;
  switch (column) {
    case 0:
      field = m_fields.FindFieldByRole(books::kCodeCity);
      break;
    case 1:
      field = m_fields.FindFieldByRole(books::kCodeState);
      break;
    case 2:
      field = m_fields.FindFieldByRole(books::kCodePostalCode);
      break;
    case 3:
      field = m_fields.FindFieldByRole(books::kCodeCountry);
      break;
    default:
      break;
  }
  if (field < 0) return;
  struct Keyed {
    std::string key;
    QTreeWidgetItem* item;
    bool selected;
  };
  std::vector<Keyed> keyed;
  {
    // Held only while the fields are read. Each key is a string of its own, so the sort can run
    // after the lock is released.
    std::shared_lock lock(m_store->Mutex());
    while (m_list->topLevelItemCount() > 0) {
      // Read before the item is taken out, since an item outside a tree has no selection.
      const bool selected = m_list->topLevelItem(0)->isSelected();
      QTreeWidgetItem* item = m_list->takeTopLevelItem(0);
      const books::RecordId id = item->data(0, Qt::UserRole).toInt();
      keyed.push_back({std::string(m_store->FieldText(id, field)), item, selected});
    }
  }
  // A non-empty field before an empty one; two texts by their bytes over
  // the shorter length, then the shorter first.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    // The keys "", "Yorktown", "York" come out as "York", "Yorktown", "". The sort is stable, so
    // equal keys keep their order: sorting by city and then by state leaves the cities ordered
    // within each state.
    if (a.key.empty() != b.key.empty()) return !a.key.empty();
    const std::size_t n = std::min(a.key.size(), b.key.size());
    // Zero length is reached only when both keys are empty, which makes them equal.
    const int order = n == 0 ? 0 : std::memcmp(a.key.data(), b.key.data(), n);
    if (order != 0) return order < 0;
    return a.key.size() < b.key.size();
  });
  for (const Keyed& entry : keyed) {
    m_list->addTopLevelItem(entry.item);
    // Must follow addTopLevelItem, because setSelected does nothing on an item outside a tree.
    entry.item->setSelected(entry.selected);
  }
}

}  // namespace postal::ui
