#pragma once
// Browses the postal database for a city and its postal code: a tree of
// countries and states beside the chosen state's cities. It has no buttons:
// the row selected when it closes is the choice, written into the query.

#include <QDialog>
#include <string>

#include "postal/PostalDatabase.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace postal::ui {

class CPostalCodePickerDlg : public QDialog {
  Q_OBJECT
 public:
  // The country the picker opens at when the record names none of the table.
  static constexpr int kFallbackCountry = 204;

  // recordCountry and recordState: the stored record's Country and State
  // fields, which choose where the tree opens.
  CPostalCodePickerDlg(PostalQuery* query, CPostalDatabase& database,
                       const std::string& recordCountry, const std::string& recordState,
                       QWidget* parent);

  QTreeWidget* Tree() const { return m_tree; }
  QTreeWidget* CityList() const { return m_list; }
  void done(int result) override;

 private:
  void FillCityList(int country, const std::vector<PostalCityRow>& rows);
  void OnTreeSelectionChanged();
  void OnColumnClicked(int column);

  PostalQuery* m_query;
  CPostalDatabase& m_database;
  QTreeWidget* m_tree;
  QTreeWidget* m_list;
  int m_listCountry = -1;  // the country whose cities the list shows
};

}  // namespace postal::ui
