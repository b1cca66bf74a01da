/*
 * Fills field lists so that each item carries its field number, which FieldOfItem reads back.
 */
#include "config/ui/FieldLists.h"

#include <QListWidget>

#include "config/FieldDefEdits.h"
#include "platform/ui/WidgetText.h"

namespace config::ui {
namespace {

void AddField(QListWidget* list, const books::BookFields& fields, int f) {
  auto* item = new QListWidgetItem(platform::ui::FromAnsi(fields.GetFieldName(f)));
  item->setData(Qt::UserRole, f);
  list->addItem(item);
}

}  // namespace

void FillFieldList(QListWidget* list, const books::BookFields& fields) {
  // Clearing and filling could otherwise run a page's selection handlers on a half filled list.
  const QSignalBlocker quiet(list);
  list->clear();
  for (int f = 0; f < books::kBookFieldCount; ++f) AddField(list, fields, f);
  // Row 0 becomes current without being selected.
  list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void FillIndexLists(QListWidget* fileList, QListWidget* columnList,
                    const books::BookFields& fields) {
  FillFieldList(fileList, fields);
  const QSignalBlocker quiet(columnList);
  columnList->clear();
  for (int f : IndexColumnFields(fields)) AddField(columnList, fields, f);
  // Unlike in FillFieldList, row 0 is selected here as well as current.
  fileList->setCurrentRow(0);
}

int FieldOfItem(QListWidget* list, int row) {
  QListWidgetItem* item = list->item(row);
  // A row without an item, such as -1 for no current row, gives -1.
  return item == nullptr ? -1 : item->data(Qt::UserRole).toInt();
}

}  // namespace config::ui
