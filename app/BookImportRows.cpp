#include "app/BookImportRows.h"

#include <string>
#include <vector>

#include "books/ui/CorvellaView.h"

void CBookImportRows::InsertRow(std::string_view text, books::RecordId id, bool selected) {
  view_.InsertRows(std::vector<books::IndexRow>{books::IndexRow{std::string(text), id, selected}});
}
