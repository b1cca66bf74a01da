#pragma once
// What the three item dialogs share: the "Font" box with the face name and
// Browse, the alignment buttons and OK. Each opens at the mouse pointer and
// reaches the layout and the slot fonts through the designer.

#include <QDialog>

class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace reports {
struct ReportItem;
}

namespace reports::ui {

class CAlignmentButtons;
class CPreviewDlg;

class CItemDialog : public QDialog {
  Q_OBJECT
 public:
  QLineEdit* FaceName() const { return m_faceName; }
  QPushButton* BrowseButton() const { return m_browse; }
  CAlignmentButtons* Alignment() const { return m_alignment; }
  QPushButton* OkButton() const { return m_ok; }

 protected:
  CItemDialog(CPreviewDlg& designer, const QString& caption);
  // Inserts the dialog's own controls between the font box and the buttons.
  QVBoxLayout* Body() const { return m_body; }
  // Places the finished dialog at the pointer.
  void Finish();
  // The font dialog from an item's font; on OK the font is stored, shown
  // and made again in the designer. False when cancelled.
  bool BrowseItemFont(int slot);
  ReportItem& Item(int slot) const;
  CPreviewDlg& Designer() const { return m_designer; }
  virtual void OnBrowse() = 0;

 private:
  CPreviewDlg& m_designer;
  QLineEdit* m_faceName;
  QPushButton* m_browse;
  QVBoxLayout* m_body;
  CAlignmentButtons* m_alignment;
  QPushButton* m_ok;
};

}  // namespace reports::ui
