/*
 * Keeps two lists, the index columns and all fields of the active book, in step with the book and
 * its view. A click in either list moves the other to the matching row and sets the buttons. Add
 * and Remove change the book's field definitions first, and a position that is not negative then
 * drives the same change in the list and the view, after which the book is marked modified. Rows
 * of the column list are column positions from 0, while the definitions count columns from 1.
 */
#include "config/ui/ConfigIndexPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "config/FieldDefEdits.h"
#include "config/ui/FieldLists.h"
#include "platform/ui/WidgetText.h"

namespace config::ui {

namespace {
constexpr int kNewColumnWidth = 100;
}

CConfigIndexPage::CConfigIndexPage(ConfigBooks& books, QWidget* parent)
    : QWidget(parent), m_books(books) {
  m_indexed = new QListWidget(this);
  m_file = new QListWidget(this);
  m_add = new QPushButton("<-- Add", this);
  m_remove = new QPushButton("Remove -->", this);
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Indexed Fields", this), 0, 0);
  layout->addWidget(m_indexed, 1, 0, 3, 1);
  layout->addWidget(m_add, 1, 1);
  layout->addWidget(m_remove, 2, 1);
  layout->addWidget(new QLabel("Fields in File", this), 0, 2);
  layout->addWidget(m_file, 1, 2, 3, 1);
  layout->addWidget(
      new QLabel("Adding or removeing fields modifies what is showing in main window.", this), 4, 0,
      1, 3);
  connect(m_indexed, &QListWidget::itemClicked, this, &CConfigIndexPage::OnIndexedSelect);
  connect(m_file, &QListWidget::itemClicked, this, &CConfigIndexPage::OnFileSelect);
  connect(m_add, &QPushButton::clicked, this, &CConfigIndexPage::OnAdd);
  connect(m_remove, &QPushButton::clicked, this, &CConfigIndexPage::OnRemove);
  Refill();
}

void CConfigIndexPage::Refill() {
  ConfigBookView* view = m_books.ActiveBook();
  if (view == nullptr) return;
  FillIndexLists(m_file, m_indexed, view->Book().Fields());
  m_add->setEnabled(true);
  // Filling the lists emits no itemClicked, so the buttons and the column row for field 0 are set
  // by calling the handler.
  OnFileSelect();
}

void CConfigIndexPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Field names may have changed on another page while this one was hidden.
  Refill();
}

void CConfigIndexPage::OnIndexedSelect() {
  const int f = FieldOfItem(m_indexed, m_indexed->currentRow());
  if (f < 0) return;
  // A field number works as a row here because the file list holds the fields in order from 0.
  m_file->setCurrentRow(f);
  m_add->setEnabled(false);
  m_remove->setEnabled(true);
}

void CConfigIndexPage::OnFileSelect() {
  ConfigBookView* view = m_books.ActiveBook();
  const int f = FieldOfItem(m_file, m_file->currentRow());
  if (view == nullptr || f < 0) return;
  // Column 0 means not in the index; column 3 is row 2 of the column list.
  const int column = view->Book().Fields().defs[f].indexColumn;
  m_add->setEnabled(column == 0);
  m_remove->setEnabled(column != 0);
  if (column != 0) {
    m_indexed->setCurrentRow(column - 1);
  } else {
    // OnRemove takes a selected column before the file list's field, so an old selection must not
    // remain.
    m_indexed->setCurrentRow(-1);
    m_indexed->clearSelection();
  }
}

void CConfigIndexPage::OnAdd() {
  ConfigBookView* view = m_books.ActiveBook();
  const int f = FieldOfItem(m_file, m_file->currentRow());
  if (view == nullptr || f < 0) return;
  // Asked before the addition, which may itself create column 1; the row texts are refreshed only
  // in that case.
  const bool hadColumnOne = view->Book().FieldOfColumn(1) >= 0;
  const int position = AddIndexColumn(view->Book(), f);
  if (position < 0) return;
  const std::string name = view->Book().GetFieldName(f);
  auto* item = new QListWidgetItem(platform::ui::FromAnsi(name));
  item->setData(Qt::UserRole, f);
  m_indexed->addItem(item);
  view->InsertIndexColumn(position, name, kNewColumnWidth, f);
  if (!hadColumnOne) view->RefreshRowTexts();
  m_add->setEnabled(false);
  m_remove->setEnabled(true);
  view->MarkModified();
}

// With no column selected, the column of the field current in the file list
// goes, so that the lists, the columns and the book stay in step.
void CConfigIndexPage::OnRemove() {
  ConfigBookView* view = m_books.ActiveBook();
  if (view == nullptr) return;
  int f = FieldOfItem(m_indexed, m_indexed->currentRow());
  if (f < 0 || !m_indexed->currentItem()->isSelected())
    f = FieldOfItem(m_file, m_file->currentRow());
  const int position = RemoveIndexColumn(view->Book(), f);
  if (position < 0) return;
  // takeItem gives up ownership, so the item is deleted here. With fields 1, 3 and 5 as columns,
  // removing 3 gives position 1 and takes row 1.
  delete m_indexed->takeItem(position);
  m_add->setEnabled(true);
  m_remove->setEnabled(true);
  view->DeleteIndexColumn(position);
  if (position == 0) view->RefreshRowTexts();
  view->MarkModified();
}

}  // namespace config::ui
