#pragma once
// Font, prefix and alignment of a field item, or of every item inside the
// group selection (slot kGroupSlot). Alignment buttons act at once.

#include "reports/ui/ItemDialog.h"

class QCheckBox;

namespace reports::ui {

class CFieldAttributesDlg : public CItemDialog {
  Q_OBJECT
 public:
  CFieldAttributesDlg(int slot, CPreviewDlg& designer);

  QLineEdit* PrefixEdit() const { return m_prefix; }
  QCheckBox* ShowCheck() const { return m_show; }
  void accept() override;

 protected:
  void OnBrowse() override;

 private:
  void OnAlign(int alignment);
  bool ForGroup() const;

  int m_slot;
  QLineEdit* m_prefix;
  QCheckBox* m_show;
};

}  // namespace reports::ui
