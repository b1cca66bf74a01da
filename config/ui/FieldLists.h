#pragma once
// The book's field lists as the configuration pages show them: the 30 field
// names in field order with the field number as item data, and the names of
// the index columns in column order.

#include "books/FieldFormat.h"

class QListWidget;

namespace config::ui {

// Replaces the items by the 30 names and makes the first current.
void FillFieldList(QListWidget* list, const books::BookFields& fields);
// The file list as FillFieldList fills it; the column list with the fields
// of columns 1, 2, ... in column order.
void FillIndexLists(QListWidget* fileList, QListWidget* columnList,
                    const books::BookFields& fields);
// The field number of a list item.
int FieldOfItem(QListWidget* list, int row);

}  // namespace config::ui
