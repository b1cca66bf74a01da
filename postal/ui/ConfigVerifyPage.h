#pragma once
// Tab 5 of the configuration sheet: the postal-codes database as a tree of
// countries and states beside the selected state's cities, its editing and
// saving, the option that checks addresses after every store, and the
// verification run over the active book.

#include <QWidget>
#include <functional>

#include "config/VerifyRun.h"
#include "config/ui/ConfigBooks.h"
#include "postal/PostalQuery.h"

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace postal::ui {

class CPostalAddDlg;

class CConfigVerifyPage : public QWidget, public config::VerifyWindow {
  Q_OBJECT
 public:
  CConfigVerifyPage(config::ui::ConfigBooks& books, QWidget* parent = nullptr);
  ~CConfigVerifyPage() override;

  // What the sheet does to show its field-formats page.
  void SetShowFieldFormats(std::function<void()> show) { m_showFieldFormats = std::move(show); }

  QTreeWidget* Tree() const { return m_tree; }
  QTreeWidget* CityList() const { return m_list; }
  QCheckBox* AutoCheckBox() const { return m_autoCheck; }
  QPushButton* VerifyButton() const { return m_verify; }
  CPostalAddDlg* AddDialog() const { return m_addDialog; }
  const PostalQuery& Query() const { return m_query; }
  bool RunInProgress() const { return m_running; }

  // What the tab's showing does (every time).
  void OnSetActive();
  // The tree's selection read (clicks and double-clicks).
  void ReadTreeSelection();
  void OnVerifyFile();
  void OnSave();
  void SortCities(int column);
  // The city and state menus' commands. The city commands act on the
  // selected row's own country and state, Add on the state the list shows.
  void DeleteCity();
  void ModifyCity();
  void AddCity();
  void DeleteState();
  void ModifyState();
  void AddState();

  // The verification run's calls.
  void ShowMissingRoles(const std::array<std::int32_t, kRoleCount>& roles) override;
  void InsertAddRows(std::vector<config::AddressRow> rows) override;
  void ShowAddDialog() override;
  void EndAddDialog() override;
  void RunEnded() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  CPostalDatabase& Database();
  void FillTree();
  void FillCities();
  void FillCities(int country, int state);
  void SelectRecordCity();
  void ReadCurrentRecord();
  void MakeVisible(int row);
  QTreeWidgetItem* SelectedCity() const;

  config::ui::ConfigBooks& m_books;
  PostalQuery m_query;
  books::RecordId m_recordId = 0;
  QTreeWidget* m_tree;
  QTreeWidget* m_list;
  // The country and state whose cities the list shows.
  int m_listCountry = -1;
  int m_listState = -1;
  QCheckBox* m_autoCheck;
  QPushButton* m_verify;
  QPushButton* m_save;
  CPostalAddDlg* m_addDialog;
  bool m_running = false;
  config::VerifyLinkPtr m_link = std::make_shared<config::VerifyLink>();
  std::function<void()> m_showFieldFormats;
};

}  // namespace postal::ui
