/*
 * Turns the page's text, field selection and option buttons into one SearchOptions and starts a
 * search with it on the active book or on all open ones. The field table links one search to the
 * next: OnSearch records which rows were searched, with -1 for the rest, and SelectLastFields
 * selects them again on the next show. The field list itself is filled from outside, so it is
 * still empty when the page is built.
 */
#include "config/ui/ConfigMaskPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/Settings.h"
#include "config/ui/FieldLists.h"
#include "platform/MessageBox.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "resources/StringTable.h"

namespace config::ui {

CConfigMaskPage::CConfigMaskPage(ConfigBooks& books, QWidget* parent)
    : QWidget(parent), m_books(books) {
  m_edit = new QLineEdit(this);
  m_search = new QPushButton("&Search", this);
  m_search->setDefault(true);
  m_fields = new QListWidget(this);
  m_fields->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_allFiles = new QCheckBox("Search all open files", this);
  m_case = new QCheckBox("Perform case sensitive search", this);
  m_matchBlank = new QCheckBox("Match when field is blank", this);
  auto* onMatch = new QGroupBox("On Match", this);
  // Radio buttons exclude each other within one parent, so the two boxes make two independent
  // pairs.
  m_include = new QRadioButton("Include records", onMatch);
  m_exclude = new QRadioButton("Exclude records", onMatch);
  auto* matchLayout = new QVBoxLayout(onMatch);
  matchLayout->addWidget(m_include);
  matchLayout->addWidget(m_exclude);
  auto* index = new QGroupBox("Index", this);
  m_clear = new QRadioButton("Clear index", index);
  m_add = new QRadioButton("Add to index", index);
  auto* indexLayout = new QVBoxLayout(index);
  indexLayout->addWidget(m_clear);
  indexLayout->addWidget(m_add);

  auto* layout = new QGridLayout(this);
  layout->addWidget(m_edit, 0, 0);
  layout->addWidget(m_search, 0, 1);
  layout->addWidget(m_fields, 1, 0, 5, 1);
  layout->addWidget(m_allFiles, 1, 1);
  layout->addWidget(m_case, 2, 1);
  layout->addWidget(m_matchBlank, 3, 1);
  layout->addWidget(onMatch, 4, 1);
  layout->addWidget(index, 5, 1);

  connect(m_include, &QRadioButton::clicked, this, [this] { m_add->setText("Add to index"); });
  connect(m_exclude, &QRadioButton::clicked, this, [this] { m_add->setText("Remove from index"); });
  connect(m_search, &QPushButton::clicked, this, &CConfigMaskPage::OnSearch);
  // Enter in the text runs one search (the page is no dialog, so the
  // default button does not run it a second time).
  connect(m_edit, &QLineEdit::returnPressed, this, [this] {
    try {
      OnSearch();
    } catch (const std::exception&) {
      platform::ShowMessageBox(platform::ui::HandleOf(this), "Error searching for string.", "",
                               platform::MessageIcon::Error);
    }
  });

  m_fieldTable[1] = 1;
  m_fieldTable[3] = 3;
  m_fieldTable[5] = 5;
  m_edit->setText(platform::ui::FromAnsi(
      CSettings().GetText(StringId::kSettingsSection, StringId::kLastSearch)));
  ResetOptions();
}

// Runs at each show: only the two radio pairs go back to their defaults, while the check boxes and
// the text keep their state.
void CConfigMaskPage::ResetOptions() {
  m_clear->setChecked(true);
  m_include->setChecked(true);
  // setChecked emits no clicked signal, so the caption has to be set here too; otherwise it could
  // still read "Remove from index".
  m_add->setText("Add to index");
}

void CConfigMaskPage::SelectLastFields() {
  bool any = false;
  for (int row = 0; row < m_fields->count() && row < books::kFieldCount; ++row) {
    const bool selected = m_fieldTable[row] != -1;
    m_fields->item(row)->setSelected(selected);
    any = any || selected;
  }
  // Reached with an empty list or with no remembered row in range; the count test then keeps
  // absent rows out.
  if (!any) {
    for (int row : {1, 3, 5}) {
      if (row < m_fields->count()) m_fields->item(row)->setSelected(true);
    }
  }
}

void CConfigMaskPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ResetOptions();
  SelectLastFields();
}

void CConfigMaskPage::OnSearch() {
  SearchOptions options;
  options.text = platform::ui::ToAnsi(m_edit->text());
  options.matchBlank = m_matchBlank->isChecked();
  options.caseSensitive = m_case->isChecked();
  options.include = m_include->isChecked();
  // Stored before the field test, so a refused search still keeps its text.
  CSettings().PutString(StringId::kSettingsSection, StringId::kLastSearch, options.text);
  if (m_fields->selectedItems().isEmpty()) {
    platform::ShowMessageBox(platform::ui::HandleOf(this),
                             std::string(StringText(StringId::kNoFieldsSelected)), "",
                             platform::MessageIcon::Error);
    // Leaves before the field table is replaced, so the fields of the last search survive.
    return;
  }
  options.clearIndex = m_clear->isChecked();
  m_fieldTable = EmptyFieldTable();
  for (int row = 0; row < m_fields->count() && row < books::kFieldCount; ++row) {
    // Rows 1 and 4 selected set entries 1 and 4 to the field numbers 1 and 4; the others stay -1.
    if (m_fields->item(row)->isSelected()) m_fieldTable[row] = FieldOfItem(m_fields, row);
  }
  options.fields = m_fieldTable;
  // Without an active book, and with the box for all files off, the list stays empty and no search
  // starts, though text and fields are remembered.
  std::vector<ConfigBookView*> targets;
  if (m_allFiles->isChecked()) {
    targets = m_books.OpenBooks();
  } else if (ConfigBookView* active = m_books.ActiveBook()) {
    targets.push_back(active);
  }
  for (ConfigBookView* view : targets) StartSearch(view->Book(), view->RunLink(), options);
}

}  // namespace config::ui
