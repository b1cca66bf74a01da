/*
 * Gathers the controls of the page into one ChangeOptions value and starts a change run with it
 * for the active book or for all open books. The field list comes from the active book, at
 * construction and again whenever the page is shown, and a row's position in it is also its place
 * in the options. Nothing is started until at least one field is selected.
 */
#include "config/ui/ConfigChangePage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "config/ui/FieldLists.h"
#include "platform/MessageBox.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "resources/StringTable.h"

namespace config::ui {

CConfigChangePage::CConfigChangePage(ConfigBooks& books, QWidget* parent)
    : QWidget(parent), m_books(books) {
  m_change = new QPushButton("&Change", this);
  m_change->setDefault(true);
  m_allFiles = new QCheckBox("Search All Open Files", this);
  m_confirm = new QCheckBox("Confirm All Changes", this);
  m_confirm->setChecked(true);
  m_find = new QLineEdit("<information to search for>", this);
  m_replacement = new QLineEdit("<what to chage that information to>", this);
  m_allRecords = new QRadioButton("Search All Records", this);
  m_indexed = new QRadioButton("Search All Indexed Records", this);
  m_selected = new QRadioButton("Search All Selected Records", this);
  m_fields = new QListWidget(this);
  m_fields->setSelectionMode(QAbstractItemView::ExtendedSelection);

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Characters to Change", this), 0, 0);
  layout->addWidget(m_find, 1, 0);
  layout->addWidget(new QLabel("Characters to Change to", this), 2, 0);
  layout->addWidget(m_replacement, 3, 0);
  layout->addWidget(m_allRecords, 4, 0);
  layout->addWidget(m_indexed, 5, 0);
  layout->addWidget(m_selected, 6, 0);
  layout->addWidget(m_allFiles, 7, 0);
  layout->addWidget(m_confirm, 8, 0);
  layout->addWidget(m_fields, 0, 1, 8, 1);
  layout->addWidget(m_change, 8, 1);

  connect(m_change, &QPushButton::clicked, this, &CConfigChangePage::OnOK);
  // Radio buttons under the same parent exclude each other, so this also unchecks the other two
  // scopes.
  m_allRecords->setChecked(true);
  if (ConfigBookView* active = m_books.ActiveBook()) {
    FillFieldList(m_fields, active->Book().Fields());
    // Nothing is preselected, so a change touches no field that the user did not pick.
    m_fields->clearSelection();
  }
}

void CConfigChangePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The scope and the field selection start afresh at each showing, while the two texts and the
  // check boxes keep what the user left there. Without an active book the list stays as it was.
  m_allRecords->setChecked(true);
  if (ConfigBookView* active = m_books.ActiveBook()) {
    FillFieldList(m_fields, active->Book().Fields());
    m_fields->clearSelection();
  }
}

void CConfigChangePage::OnOK() {
  ChangeOptions options;
  options.findText = platform::ui::ToAnsi(m_find->text());
  options.replacement = platform::ui::ToAnsi(m_replacement->text());
  options.confirm = m_confirm->isChecked();
  // The indexed scope is the fallback and needs no test of its own, since one of the three buttons
  // is checked from the constructor on.
  options.scope = m_allRecords->isChecked() ? ChangeScope::AllRecords
                  : m_selected->isChecked() ? ChangeScope::SelectedRows
                                            : ChangeScope::IndexRows;
  // Tested before any target is collected, so a refused request leaves every book alone. A page
  // opened without a book has an empty list and ends here too.
  if (m_fields->selectedItems().isEmpty()) {
    platform::ShowMessageBox(platform::ui::HandleOf(this),
                             std::string(StringText(StringId::kNoFieldsSelected)), "",
                             platform::MessageIcon::Error);
    return;
  }
  // Bounded by the list and by the field count, as row also indexes options.fields. With rows 0
  // and 2 selected, entries 0 and 2 are set and entry 1 keeps its default.
  for (int row = 0; row < m_fields->count() && row < books::kFieldCount; ++row) {
    if (m_fields->item(row)->isSelected()) options.fields[row] = FieldOfItem(m_fields, row);
  }
  std::vector<ConfigBookView*> targets;
  if (m_allFiles->isChecked()) {
    targets = m_books.OpenBooks();
  } else if (ConfigBookView* active = m_books.ActiveBook()) {
    // With no active book and the box unchecked, targets stays empty and the click starts nothing.
    targets.push_back(active);
  }
  // Every target gets the same options, but each run reports through its own view's link.
  for (ConfigBookView* view : targets) StartChange(view->Book(), view->RunLink(), options);
}

}  // namespace config::ui
