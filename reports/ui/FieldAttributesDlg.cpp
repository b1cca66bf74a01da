/*
 * Edits one field item, or the items inside the designer's group selection when the slot is
 * kGroupSlot. Alignment and font go straight into the designer's layout, while prefix text and the
 * show flag wait for accept(). Leaving the dialog without accepting therefore does not take back
 * the first two.
 */
#include "reports/ui/FieldAttributesDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

#include "common/RectGeometry.h"
#include "platform/ui/WidgetText.h"
#include "reports/DesignGeometry.h"
#include "reports/ui/AlignmentButtons.h"
#include "reports/ui/ItemFont.h"
#include "reports/ui/PreviewDlg.h"

namespace reports::ui {

using platform::ui::FromAnsi;
using platform::ui::ToAnsi;

CFieldAttributesDlg::CFieldAttributesDlg(int slot, CPreviewDlg& designer)
    : CItemDialog(designer, QStringLiteral("Field attributes")), m_slot(slot) {
  auto* prefixBox = new QGroupBox(QStringLiteral("Field prefix"), this);
  auto* row = new QHBoxLayout(prefixBox);
  m_prefix = new QLineEdit(prefixBox);
  m_prefix->setMaxLength(254);
  m_show = new QCheckBox(QStringLiteral("Show"), prefixBox);
  row->addWidget(m_prefix, 1);
  row->addWidget(m_show);
  Body()->addWidget(prefixBox);
  connect(Alignment(), &CAlignmentButtons::Clicked, this, &CFieldAttributesDlg::OnAlign);

  const int shown = ForGroup() ? FirstItemInGroup(designer.Layout(), designer.GroupRect()) : slot;
  const ReportItem& item = Item(shown);
  // Reduces the stored byte to a button number, with the low bit winning: 3 shows as centre, 4 as
  // left.
  const int alignment = (item.alignment & 1) ? 1 : (item.alignment & 2) ? 2 : 0;
  Alignment()->SetAlignment(alignment);
  if (ForGroup()) {
    m_prefix->setEnabled(false);
    m_show->setEnabled(false);
  } else {
    m_show->setChecked(item.showPrefix != 0);
    // An item without text shows its name, and accepting then stores that name as its text.
    m_prefix->setText(FromAnsi(item.Text().empty() ? item.Name() : item.Text()));
    FaceName()->setText(FromAnsi(item.font.FaceName()));
  }
  Finish();
}

bool CFieldAttributesDlg::ForGroup() const {
  return m_slot == kGroupSlot;
}

void CFieldAttributesDlg::OnAlign(int alignment) {
  ReportLayout& layout = Designer().Layout();
  if (!ForGroup()) {
    Item(m_slot).alignment = static_cast<std::uint8_t>(alignment);
    return;
  }
  // Unplaced items are passed over even if their rectangle lies in the group.
  for (ReportItem& item : layout.items) {
    if (item.placed != 0 && RectInRect(Designer().GroupRect(), item.rect))
      item.alignment = static_cast<std::uint8_t>(alignment);
  }
}

void CFieldAttributesDlg::OnBrowse() {
  if (!ForGroup()) {
    BrowseItemFont(m_slot);
    return;
  }
  QFont font;
  if (!ChooseItemFont(this, font)) return;
  // Converted once with this dialog's vertical resolution, so the items of the group get identical
  // fonts.
  const ReportFont chosen = ReportFontFromQFont(font, logicalDpiY());
  ReportLayout& layout = Designer().Layout();
  // Visits slots 0-29; the text, bitmap and duplicate slots keep their fonts.
  for (int k = 0; k <= kVacantSlot; ++k) {
    ReportItem& item = layout.items[static_cast<std::size_t>(k)];
    if (item.placed == 0 || !RectInRect(Designer().GroupRect(), item.rect)) continue;
    item.font = chosen;
    // Comes after the assignment because the designer is told only the slot number.
    Designer().CreateItemFont(k);
  }
}

void CFieldAttributesDlg::accept() {
  // A group has nothing left to store, as its prefix controls are disabled.
  if (!ForGroup()) {
    ReportItem& item = Item(m_slot);
    item.showPrefix = m_show->isChecked() ? 1 : 0;
    item.SetText(ToAnsi(m_prefix->text()));
  }
  QDialog::accept();
}

}  // namespace reports::ui
