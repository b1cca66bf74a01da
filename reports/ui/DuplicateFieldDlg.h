#pragma once
// The source field, font and alignment of the duplicate item.

#include "reports/ui/ItemDialog.h"

class QListWidget;

namespace reports::ui {

class CDuplicateFieldDlg : public CItemDialog {
  Q_OBJECT
 public:
  explicit CDuplicateFieldDlg(CPreviewDlg& designer);

  QListWidget* FieldList() const { return m_fields; }
  void accept() override;

 protected:
  void OnBrowse() override;

 private:
  QListWidget* m_fields;
};

}  // namespace reports::ui
