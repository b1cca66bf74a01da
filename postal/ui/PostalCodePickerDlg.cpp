/*
 * Lets the user walk from country to state to city and writes the outcome into the caller's query.
 * The constructor opens the tree at the record's own place and selects its city; after that, a
 * tree selection updates the query's indices and refills the list. The city name and code are
 * written only in done. Tree and list items carry packed numbers from the database, which the
 * handlers and the row sort decode or compare instead of the visible text.
 */
#include "postal/ui/PostalCodePickerDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

#include "platform/ui/HelpContext.h"
#include "platform/ui/WidgetText.h"
#include "postal/CityRowSelection.h"
#include "resources/HelpContexts.h"

namespace postal::ui {
namespace {

using platform::ui::FromAnsi;
using platform::ui::ToAnsi;

constexpr int kItemDataRole = Qt::UserRole;

// A missing item gives 0, the value that unpacks to country -1 and state -1.
std::uint32_t ItemData(const QTreeWidgetItem* item) {
  return item ? item->data(0, kItemDataRole).toUInt() : 0;
}

// A list row that sorts with the database's city compares.
class CityRowItem : public QTreeWidgetItem {
 public:
  // Keeps a reference to the country, not a copy. FillCityList therefore hands over the member
  // m_listCountry, which still exists when a header click sorts the rows; its own parameter would
  // be gone by then.
  CityRowItem(const CPostalDatabase& database, const int& country)
      : m_database(database), m_country(country) {}
  bool operator<(const QTreeWidgetItem& other) const override {
    const std::uint32_t a = ItemData(this), b = ItemData(&other);
    // Column 1 compares postal codes; any other column compares names.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return (column == 1 ? m_database.CompareCityCodes(m_country, a, b)
                        : m_database.CompareCityNames(m_country, a, b)) < 0;
  }

 private:
  const CPostalDatabase& m_database;
  const int& m_country;
};

}  // namespace

CPostalCodePickerDlg::CPostalCodePickerDlg(PostalQuery* query, CPostalDatabase& database,
                                           const std::string& recordCountry,
                                           const std::string& recordState, QWidget* parent)
    : QDialog(parent), m_query(query), m_database(database) {
  setWindowTitle(QStringLiteral("Postal Codes"));
  platform::ui::SetHelpContext(this, HelpContext::kPostalCodePicker);
  auto* layout = new QHBoxLayout(this);
  m_tree = new QTreeWidget(this);
  m_tree->setObjectName(QStringLiteral("tree"));
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(true);
  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("cities"));
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setHeaderLabels({QStringLiteral("City"), QStringLiteral("Postal Code")});
  m_list->header()->resizeSection(0, 128);
  m_list->header()->resizeSection(1, 69);
  m_list->header()->setSectionsClickable(true);
  layout->addWidget(m_tree);
  layout->addWidget(m_list);

  int country = m_database.FindCountry(recordCountry);
  // Looks the state up under the country as found, before the fallback replaces a result of 0 or
  // less.
  const int state = m_database.FindState(country, recordState);
  if (country <= 0) country = kFallbackCountry;
  // The query is changed as soon as the picker opens, even if no city is chosen later.
  m_query->countryIndex = country;
  m_query->stateIndex = state;

  const PostalTree tree = m_database.GetCountryTree(country, state);
  QTreeWidgetItem* selected = nullptr;
  for (const PostalTreeCountry& node : tree.countries) {
    auto* countryItem = new QTreeWidgetItem(m_tree, {FromAnsi(node.country.name)});
    countryItem->setData(0, kItemDataRole, node.country.itemData);
    // The number to select may belong to a country or to a state, so both levels are tested.
    if (node.country.itemData == tree.selectedItemData) selected = countryItem;
    for (const PostalTreeItem& stateNode : node.states) {
      auto* stateItem = new QTreeWidgetItem(countryItem, {FromAnsi(stateNode.name)});
      stateItem->setData(0, kItemDataRole, stateNode.itemData);
      if (stateNode.itemData == tree.selectedItemData) selected = stateItem;
    }
  }
  int row = -1;
  FillCityList(country, m_database.GetCityRowsSelect(country, state, m_query->City(),
                                                     m_query->postalNumber, row));
  if (selected) {
    // Puts the country at the top first; the second scroll then moves the view only if the state
    // is still out of sight.
    if (selected->parent())
      m_tree->scrollToItem(selected->parent(), QAbstractItemView::PositionAtTop);
    m_tree->setCurrentItem(selected);
    m_tree->scrollToItem(selected);
  }
  // Then the record's own city row, as the verification page finds it.
  std::vector<PostalCityRow> rows;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = m_list->topLevelItem(i);
    rows.push_back({ToAnsi(item->text(0)), ToAnsi(item->text(1)), ItemData(item)});
  }
  const int recordRow = FindRecordCityRow(rows, m_query->City(), m_query->PostalText());
  // An exact find of the record's city overrides the row suggested by GetCityRowsSelect; if
  // neither gives a row, none is made current here.
  if (recordRow >= 0) row = recordRow;
  if (row >= 0 && row < m_list->topLevelItemCount()) {
    m_list->setCurrentItem(m_list->topLevelItem(row));
    m_list->scrollToItem(m_list->topLevelItem(row));
  }

  // Connected only now: had setCurrentItem above fired the handler, it would have refilled the
  // list and lost the selected row.
  connect(m_tree, &QTreeWidget::itemSelectionChanged, this,
          &CPostalCodePickerDlg::OnTreeSelectionChanged);
  connect(m_list->header(), &QHeaderView::sectionClicked, this,
          &CPostalCodePickerDlg::OnColumnClicked);
}

void CPostalCodePickerDlg::FillCityList(int country, const std::vector<PostalCityRow>& rows) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_list->setUpdatesEnabled(false);
  // Sorting stays off so that the rows keep the order the database gave them until a header is
  // clicked.
  m_list->setSortingEnabled(false);
  m_list->clear();
  // Set once the old rows are gone, because every row compares through this one member.
  m_listCountry = country;
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const PostalCityRow& row : rows) {
    auto* item = new CityRowItem(m_database, m_listCountry);
    item->setText(0, FromAnsi(row.name));
    item->setText(1, FromAnsi(row.code));
    item->setData(0, kItemDataRole, row.itemData);
    items.push_back(item);
  }
  m_list->addTopLevelItems(items);
  m_list->setUpdatesEnabled(true);
  QApplication::restoreOverrideCursor();
}

void CPostalCodePickerDlg::OnTreeSelectionChanged() {
  const QList<QTreeWidgetItem*> items = m_tree->selectedItems();
  if (items.isEmpty()) return;
  const std::uint32_t data = ItemData(items.front());
  // The low word holds the country plus one and the high word the state plus one. 0x000300CD gives
  // country 204 and state 2; a country's own item has a high word of 0 and so gives state -1.
  m_query->countryIndex = LowWord(data) - 1;
  m_query->stateIndex = HighWord(data) - 1;
  // Selecting a country alone leaves the previous state's cities in the list, while the query
  // already names the new country.
  if (m_query->stateIndex >= 0) {
    FillCityList(m_query->countryIndex,
                 m_database.GetCityRows(m_query->countryIndex, m_query->stateIndex));
  }
}

void CPostalCodePickerDlg::OnColumnClicked(int column) {
  // The rows are sorted by the country they were filled for, whatever
  // country the tree shows selected now.
  m_list->sortItems(column, Qt::AscendingOrder);
}

// Esc and the window's close button also end here, so the selected row is taken whichever way the
// picker closes.
void CPostalCodePickerDlg::done(int result) {
  if (QTreeWidgetItem* item = m_list->currentItem(); item && item->isSelected()) {
    // The texts are cut to 69 and 19 bytes before they go into the query. With no selected row,
    // its city and code stay as they were.
    m_query->SetCity(ToAnsi(item->text(0)).substr(0, 69));
    m_query->SetPostalText(ToAnsi(item->text(1)).substr(0, 19));
  }
  QDialog::done(result);
}

}  // namespace postal::ui
