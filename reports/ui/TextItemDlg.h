#pragma once
// The text, font and alignment of a free text item.

#include "reports/ui/ItemDialog.h"

class QPlainTextEdit;

namespace reports::ui {

class CTextItemDlg : public CItemDialog {
  Q_OBJECT
 public:
  CTextItemDlg(int slot, CPreviewDlg& designer);

  QPlainTextEdit* TextEdit() const { return m_text; }
  void accept() override;

 protected:
  void OnBrowse() override;

 private:
  int m_slot;
  QPlainTextEdit* m_text;
};

}  // namespace reports::ui
