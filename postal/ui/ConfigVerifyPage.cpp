/*
 * Shows the postal database as a tree of countries and states beside a list of cities, lets the
 * user edit both, and starts the verification run over the active book. Showing the page reads the
 * current record's address, resolves it to country and state indexes, fills the tree and the list,
 * and then selects the record's city. Tree items pack country and state numbers, each plus one,
 * into one value; city rows pack the plain state and city indexes. The query follows the tree's
 * selection while two separate members remember which state the list shows, and these can differ.
 * Edits go to the database first, and the widgets are then refreshed from it.
 */
#include "postal/ui/ConfigVerifyPage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "common/Settings.h"
#include "platform/MessageBox.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "postal/AddressQuery.h"
#include "postal/CityRowSelection.h"
#include "postal/ui/FieldsMessageDlg.h"
#include "postal/ui/PostalAddDlg.h"
#include "postal/ui/PostalCityDlg.h"
#include "postal/ui/PostalStateDlg.h"
#include "resources/StringTable.h"

namespace postal::ui {
namespace {

constexpr int kModify = 135;
constexpr int kAdd = 1004;
constexpr int kDelete = 134;

// A city row's country; its state and city are in its item data.
constexpr int kCountryRole = Qt::UserRole + 1;

// A null item gives 0, which no tree item carries because its country number is stored plus one.
std::uint32_t DataOf(const QTreeWidgetItem* item) {
  return item == nullptr ? 0 : item->data(0, Qt::UserRole).toUInt();
}

// Menu 259: Modify, Add, Delete; the chosen command id, 0 for none. Without
// an item under the cursor only Add is offered.
int CityStateMenu(QWidget* owner, bool onItem) {
  QMenu menu;
  for (auto [text, id] : {std::pair{"Modify", kModify}, {"Add", kAdd}, {"Delete", kDelete}}) {
    QAction* action = menu.addAction(text);
    action->setData(id);
    action->setEnabled(onItem || id == kAdd);
  }
  return platform::ui::PopupMenuAtCursor(owner, menu);
}

// Scope guard, so that every early return takes the wait cursor off again. Qt stacks override
// cursors, and each one set needs its own restore.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

CConfigVerifyPage::CConfigVerifyPage(config::ui::ConfigBooks& books, QWidget* parent)
    : QWidget(parent), m_books(books) {
  // The link is what a verification job holds in place of the page itself; the destructor empties
  // it.
  m_link->window = this;
  m_autoCheck = new QCheckBox("Automatically check records.", this);
  m_autoCheck->setChecked(
      CSettings().GetInt(StringId::kSettingsSection, StringId::kCheckPostalFields, 0) != 0);
  m_verify = new QPushButton("Verify File", this);
  m_save = new QPushButton("Save", this);
  m_tree = new QTreeWidget(this);
  m_tree->setHeaderHidden(true);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  m_list = new QTreeWidget(this);
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setHeaderLabels({"City", "Postal"});
  m_list->setColumnWidth(0, 100);
  m_list->setColumnWidth(1, 45);
  // The header emits sectionClicked only for clickable sections, and SortCities depends on that
  // signal. The widget's own sorting stays off, so rows keep the order in which they are added.
  m_list->header()->setSectionsClickable(true);
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  // One dialog serves every run; OnVerifyFile clears it and gives it the book before each start.
  m_addDialog = new CPostalAddDlg(Database(), this);

  auto* layout = new QGridLayout(this);
  layout->addWidget(m_tree, 0, 0, 4, 1);
  layout->addWidget(m_list, 0, 1, 4, 1);
  layout->addWidget(m_autoCheck, 4, 0);
  layout->addWidget(m_verify, 4, 1);
  layout->addWidget(m_save, 5, 1);

  // Uses clicked, which setChecked does not emit, so loading the stored value above does not write
  // it back.
  connect(m_autoCheck, &QCheckBox::clicked, this, [](bool on) {
    CSettings().PutInt(StringId::kSettingsSection, StringId::kCheckPostalFields, on ? 1 : 0);
  });
  connect(m_verify, &QPushButton::clicked, this, &CConfigVerifyPage::OnVerifyFile);
  connect(m_save, &QPushButton::clicked, this, &CConfigVerifyPage::OnSave);
  // A click is read once the tree has moved its selection.
  connect(m_tree, &QTreeWidget::itemClicked, this,
          [this] { QTimer::singleShot(0, this, &CConfigVerifyPage::ReadTreeSelection); });
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &CConfigVerifyPage::ReadTreeSelection);
  connect(m_list->header(), &QHeaderView::sectionClicked, this, &CConfigVerifyPage::SortCities);
  connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The right button selects the item under it as a click would, so that
    // the menu acts on that state and the list shows its cities.
    QTreeWidgetItem* item = m_tree->itemAt(at);
    if (item != nullptr) {
      m_tree->setCurrentItem(item);
      ReadTreeSelection();
    }
    // The handlers work on the tree's current item or on the query, not on the item under the
    // cursor. That is why the selection is moved first, and why Add on empty space goes to the
    // country of the current item.
    switch (CityStateMenu(this, item != nullptr)) {
      case kModify:
        ModifyState();
        break;
      case kAdd:
        AddState();
        break;
      case kDelete:
        DeleteState();
        break;
      default:
        break;
    }
  });
  connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QTreeWidgetItem* item = m_list->itemAt(at);
    if (item != nullptr) {
      m_list->setCurrentItem(item);
      // SelectedCity reads the selection and not the current item, so the row needs both.
      item->setSelected(true);
    }
    switch (CityStateMenu(this, item != nullptr)) {
      case kModify:
        ModifyCity();
        break;
      case kAdd:
        AddCity();
        break;
      case kDelete:
        DeleteCity();
        break;
      default:
        break;
    }
  });
}

CConfigVerifyPage::~CConfigVerifyPage() {
  // A run keeps its own copy of the link, which can outlive the page; clearing it leaves no
  // pointer to a destroyed window behind.
  m_link->window = nullptr;
}

CPostalDatabase& CConfigVerifyPage::Database() {
  return m_books.PostalDatabase();
}

// Refills the page each time it is shown, since the active book or its selected record may have
// changed while it was hidden.
void CConfigVerifyPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  OnSetActive();
}

// Loads the address texts of the record to look up. ReadTreeSelection sets the country and state
// indexes before calling this and uses them afterwards, so they have to survive it.
void CConfigVerifyPage::ReadCurrentRecord() {
  config::ui::ConfigBookView* view = m_books.ActiveBook();
  if (view == nullptr) return;
  books::CBookFile& book = view->Book();
  // The roles of the book shown now: another book may name other fields.
  FindAddressRoles(book.Fields(), m_query);
  books::RecordId id = view->FirstSelectedRecord();
  // An id of 0 means that no record is selected; the head of the store is taken instead. The
  // shared lock covers only that read and is released before FillAddressFromRecord is called.
  if (id == 0) {
    std::shared_lock lock(book.Store().Mutex());
    id = book.Store().Head();
  }
  m_recordId = id;
  if (!FillAddressFromRecord(book.Store(), id, m_query, true)) {
    // Empties the texts so that the address of the record read before is not searched for in this
    // one's place.
    m_query.SetCountry({});
    m_query.SetState({});
    m_query.SetCity({});
    m_query.SetPostalText({});
  }
}

// The order matters: the state can be searched only within a found country, the tree and the list
// need both indexes, and the city is searched among the rows already in the list. Without an
// active book the page stays as it was.
void CConfigVerifyPage::OnSetActive() {
  if (m_books.ActiveBook() == nullptr) return;
  ReadCurrentRecord();
  CPostalDatabase& database = Database();
  m_query.countryIndex = database.FindCountry(m_query.Country());
  m_query.stateIndex =
      m_query.countryIndex >= 0 ? database.FindState(m_query.countryIndex, m_query.State()) : -1;
  FillTree();
  FillCities();
  if (!m_query.City().empty() || !m_query.PostalText().empty()) SelectRecordCity();
}

// Rebuilds the tree from the database's answer and finds the item to select by its packed data,
// which may name a country or a state.
void CConfigVerifyPage::FillTree() {
  m_tree->clear();
  const PostalTree tree = Database().GetCountryTree(m_query.countryIndex, m_query.stateIndex);
  QTreeWidgetItem* selected = nullptr;
  for (const PostalTreeCountry& country : tree.countries) {
    auto* item = new QTreeWidgetItem(QStringList{platform::ui::FromAnsi(country.country.name)});
    item->setData(0, Qt::UserRole, country.country.itemData);
    m_tree->addTopLevelItem(item);
    if (country.country.itemData == tree.selectedItemData) selected = item;
    for (const PostalTreeItem& state : country.states) {
      auto* child = new QTreeWidgetItem(item, QStringList{platform::ui::FromAnsi(state.name)});
      child->setData(0, Qt::UserRole, state.itemData);
      if (state.itemData == tree.selectedItemData) selected = child;
    }
  }
  if (selected != nullptr && tree.selectedItemData != 0) {
    // Selecting in code does not emit itemClicked, so ReadTreeSelection does not run and the
    // caller has to fill the city list itself.
    m_tree->setCurrentItem(selected);
    m_tree->scrollToItem(selected);
  }
}

void CConfigVerifyPage::FillCities() {
  FillCities(m_query.countryIndex, m_query.stateIndex);
}

void CConfigVerifyPage::FillCities(int country, int state) {
  m_list->clear();
  // Kept apart from the query because choosing a country changes the query's indexes but leaves
  // these rows on show. AddCity uses this pair.
  m_listCountry = country;
  m_listState = state;
  for (const PostalCityRow& row : Database().GetCityRows(country, state)) {
    auto* item = new QTreeWidgetItem(
        QStringList{platform::ui::FromAnsi(row.name), platform::ui::FromAnsi(row.code)});
    item->setData(0, Qt::UserRole, row.itemData);
    item->setData(0, kCountryRole, country);
    m_list->addTopLevelItem(item);
  }
}

// A row out of range yields no item and is ignored, so callers may pass row 0 for an empty list.
void CConfigVerifyPage::MakeVisible(int row) {
  QTreeWidgetItem* item = m_list->topLevelItem(row);
  if (item == nullptr) return;
  m_list->setCurrentItem(item);
  item->setSelected(true);
  m_list->scrollToItem(item);
}

void CConfigVerifyPage::SelectRecordCity() {
  std::vector<PostalCityRow> rows;
  // The rows are taken from the widget, not from the database, so the index found is the row on
  // display. The texts go back to ANSI because the query holds them in that form.
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = m_list->topLevelItem(i);
    rows.push_back(
        {platform::ui::ToAnsi(item->text(0)), platform::ui::ToAnsi(item->text(1)), DataOf(item)});
  }
  const int row = FindRecordCityRow(rows, m_query.City(), m_query.PostalText());
  if (row >= 0) MakeVisible(row);
}

void CConfigVerifyPage::ReadTreeSelection() {
  const WaitCursor wait;
  QTreeWidgetItem* item = m_tree->currentItem();
  // A click is handled through the event queue, so the tree may have lost its current item by the
  // time this runs.
  if (item == nullptr) return;
  const std::uint32_t data = DataOf(item);
  // Data 0x00030005 stands for country 4 and state 2. A country's own item has a zero high word,
  // which gives state -1.
  m_query.countryIndex = LowWord(data) - 1;
  m_query.stateIndex = HighWord(data) - 1;
  if (m_query.stateIndex < 0) return;  // a country leaves the list as it was
  // Reads the record again so that the new list is searched for the address of the record selected
  // now.
  ReadCurrentRecord();
  FillCities();
  SelectRecordCity();
}

QTreeWidgetItem* CConfigVerifyPage::SelectedCity() const {
  const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

void CConfigVerifyPage::SortCities(int column) {
  // Taking the items out of the list loses the selection, so the row is remembered by its data and
  // found again after the sort.
  const std::uint32_t remembered = DataOf(SelectedCity());
  std::vector<QTreeWidgetItem*> items;
  while (m_list->topLevelItemCount() > 0) items.push_back(m_list->takeTopLevelItem(0));
  CPostalDatabase& database = Database();
  const int country = m_query.countryIndex;
  // A stable sort keeps rows that compare equal in their former order: sorting by city and then by
  // code leaves cities with the same code in name order.
  std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    const int order = column == 0 ? database.CompareCityNames(country, DataOf(a), DataOf(b))
                                  : database.CompareCityCodes(country, DataOf(a), DataOf(b));
    return order < 0;
  });
  for (QTreeWidgetItem* item : items) m_list->addTopLevelItem(item);
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    if (DataOf(m_list->topLevelItem(i)) == remembered && remembered != 0) MakeVisible(i);
  }
}

void CConfigVerifyPage::DeleteCity() {
  QTreeWidgetItem* item = SelectedCity();
  if (item == nullptr) return;
  const int country = item->data(0, kCountryRole).toInt();
  const int state = LowWord(DataOf(item));
  // Everything needed from the item is read before FillCities, which clears the list and destroys
  // it.
  const int row = m_list->indexOfTopLevelItem(item);
  if (!Database().DeleteCity(country, state, HighWord(DataOf(item)))) return;
  FillCities(country, state);
  // Selects the row before the deleted one: after row 3 that is row 2, and after row 0 it is the
  // new row 0.
  MakeVisible(std::max(0, row - 1));
}

void CConfigVerifyPage::ModifyCity() {
  QTreeWidgetItem* item = SelectedCity();
  if (item == nullptr) return;
  const int country = item->data(0, kCountryRole).toInt();
  const int state = LowWord(DataOf(item));
  const int city = HighWord(DataOf(item));
  CPostalCityDlg dialog(Database(), country, state, city, this);
  // A result of -1 means there is nothing to refresh; the list then keeps its order and selection.
  if (dialog.exec() == -1) return;
  FillCities(country, state);
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    // Looks for the city index and not the old row number, because the refill drops any order set
    // by a header click.
    if (HighWord(DataOf(m_list->topLevelItem(i))) == city) MakeVisible(i);
  }
}

void CConfigVerifyPage::AddCity() {
  // To the state whose cities the list shows.
  const int country = m_listCountry;
  const int state = m_listState;
  if (country < 0 || state < 0) return;
  // A city index of -1 opens the dialog for a new entry. Its result is then used as a row number
  // in the refilled list.
  CPostalCityDlg dialog(Database(), country, state, -1, this);
  const int position = dialog.exec();
  if (position == -1) return;
  FillCities(country, state);
  MakeVisible(position);
}

void CConfigVerifyPage::DeleteState() {
  if (m_query.countryIndex < 0 || m_query.stateIndex < 0) return;
  CPostalDatabase& database = Database();
  // A state that still has cities is refused, so a deletion here cannot take cities along with it.
  if (database.GetCityCount(m_query.countryIndex, m_query.stateIndex) > 0) {
    platform::ShowMessageBox(platform::ui::HandleOf(this), "You must delete all cities first !",
                             "Delete", platform::MessageIcon::Error);
    return;
  }
  if (!database.DeleteState(m_query.countryIndex, m_query.stateIndex)) return;
  // Tree items carry state indexes, which a deletion can change, so the whole tree is rebuilt
  // instead of removing one item.
  FillTree();
}

void CConfigVerifyPage::ModifyState() {
  QTreeWidgetItem* item = m_tree->currentItem();
  const std::uint32_t data = DataOf(item);
  // A zero high word marks a country, which this command does not edit. DataOf accepts null, so
  // reading the data before this test does no harm.
  if (item == nullptr || HighWord(data) == 0) return;
  m_query.countryIndex = LowWord(data) - 1;
  m_query.stateIndex = HighWord(data) - 1;
  CPostalStateDlg dialog(Database(), m_query.countryIndex, m_query.stateIndex, this);
  if (dialog.exec() == -1) return;
  std::string name, abbreviation;
  if (Database().GetStateText(m_query.countryIndex, m_query.stateIndex, name, abbreviation)) {
    // The state keeps its index, so the item's data stays valid and only its text is replaced.
    item->setText(0, platform::ui::FromAnsi(name));
  }
}

void CConfigVerifyPage::AddState() {
  QTreeWidgetItem* item = m_tree->currentItem();
  if (item == nullptr) return;
  const std::uint32_t data = DataOf(item);
  // Country and state items both carry the country in the low word, so a new state can be added
  // from either.
  m_query.countryIndex = LowWord(data) - 1;
  // Found before the placeholder is deleted below: item may be that placeholder and must not be
  // used afterwards.
  QTreeWidgetItem* countryItem = item->parent() != nullptr ? item->parent() : item;
  CPostalStateDlg dialog(Database(), m_query.countryIndex, -1, this);
  const int state = dialog.exec();
  if (state < 0) return;
  m_query.stateIndex = state;
  if (state == 0) {
    // The placeholder "No States" was reused.
    QTreeWidgetItem* placeholder = item->parent() != nullptr ? item : countryItem->child(0);
    delete placeholder;
  }
  std::string name, abbreviation;
  Database().GetStateText(m_query.countryIndex, state, name, abbreviation);
  auto* child = new QTreeWidgetItem(countryItem, QStringList{platform::ui::FromAnsi(name)});
  // The data lets a later click resolve the new item. The city list is not refilled here, so
  // AddCity still works on the state shown there.
  child->setData(0, Qt::UserRole, MakeStateItemData(m_query.countryIndex, state));
  m_tree->scrollToItem(child);
}

void CConfigVerifyPage::OnSave() {
  const WaitCursor wait;
  Database().Save(PostalFilePath());
}

void CConfigVerifyPage::OnVerifyFile() {
  // Refuses a second start while a run is under way or while the add dialog is still open with
  // rows.
  if (m_running || m_addDialog->isVisible()) return;
  config::ui::ConfigBookView* view = m_books.ActiveBook();
  if (view == nullptr) return;
  config::RunLinkPtr index = view->RunLink();
  if (index->window == nullptr) return;
  books::CBookFile& book = view->Book();
  m_running = true;
  // The old rows are cleared and the dialog gets its book before the worker starts, so results of
  // the new run cannot mix with those of the last.
  index->window->ClearRows();
  m_addDialog->Clear();
  m_addDialog->SetBook(&book.Store(), book.Fields(), index);
  config::VerifyJob job;
  // The job holds plain pointers to the store and the database, so both must outlive the run.
  job.store = &book.Store();
  job.fields = book.Fields();
  job.database = &Database();
  job.index = index;
  job.page = m_link;
  job.boxOwner = platform::ui::HandleOf(this);
  // The job is moved into the closure and thus does not depend on this function's locals once it
  // returns.
  book.Workers().Start(
      [job = std::move(job)](std::stop_token stop) { config::VerifyRecordsThread(job, stop); });
}

void CConfigVerifyPage::ShowMissingRoles(const std::array<std::int32_t, kRoleCount>& roles) {
  CFieldsMessageDlg dialog(roles, this);
  // Blocks until the dialog is closed; the callback, if one is set, runs only after that.
  dialog.exec();
  if (m_showFieldFormats) m_showFieldFormats();
}

void CConfigVerifyPage::InsertAddRows(std::vector<config::AddressRow> rows) {
  m_addDialog->InsertRows(std::move(rows));
}

void CConfigVerifyPage::ShowAddDialog() {
  // Opens without blocking, so rows can still be inserted while the dialog is visible.
  m_addDialog->show();
}

void CConfigVerifyPage::EndAddDialog() {
  // Hiding the dialog also lifts one of the two conditions that keep OnVerifyFile from starting
  // again.
  m_addDialog->hide();
  m_addDialog->Clear();
}

void CConfigVerifyPage::RunEnded() {
  // Must be called at the end of each run, however it ends; until then the verify button does
  // nothing.
  m_running = false;
}

}  // namespace postal::ui
