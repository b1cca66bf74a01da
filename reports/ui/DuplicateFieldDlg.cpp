/*
 * Lets the user pick which field the duplicate item repeats, with its alignment and font. The
 * constructor fills the controls from the item, and accept() writes source and alignment back.
 */
#include "reports/ui/DuplicateFieldDlg.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/ui/WidgetText.h"
#include "reports/ui/AlignmentButtons.h"
#include "reports/ui/PreviewDlg.h"
#include "reports/ui/ReportBook.h"

namespace reports::ui {

CDuplicateFieldDlg::CDuplicateFieldDlg(CPreviewDlg& designer)
    : CItemDialog(designer, QStringLiteral("Duplicate field")) {
  m_fields = new QListWidget(this);
  Body()->addWidget(m_fields);
  // Row numbers are the stored source values, so the order must not change: row 28 is the notes
  // and row 29 the last.
  for (int k = 0; k <= kMaxDuplicateSource; ++k) {
    const std::string name = k == kFieldSlotCount - 1 ? "Notes" : designer.Book().FieldName(k);
    m_fields->addItem(platform::ui::FromAnsi(name));
  }
  const ReportItem& item = Item(kDuplicateSlot);
  m_fields->setCurrentRow(std::min<int>(item.duplicateSource, kMaxDuplicateSource));
  FaceName()->setText(platform::ui::FromAnsi(item.font.FaceName()));
  Alignment()->SetAlignment(item.alignment);
  Finish();
}

void CDuplicateFieldDlg::OnBrowse() {
  BrowseItemFont(kDuplicateSlot);
}

void CDuplicateFieldDlg::accept() {
  ReportItem& item = Item(kDuplicateSlot);
  const int row = m_fields->currentRow();
  // With no current row the value is -1 and the old source stays.
  if (row >= 0 && row <= kMaxDuplicateSource) item.duplicateSource = static_cast<std::uint8_t>(row);
  item.alignment = static_cast<std::uint8_t>(Alignment()->Alignment());
  QDialog::accept();
}

}  // namespace reports::ui
