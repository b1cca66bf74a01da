/*
 * Builds the frame shared by the item dialogs and carries a font choice back into the layout. The
 * constructor creates the font box, an empty body and the bottom row; a derived class fills the
 * body and then calls Finish. No copy of the item is held here: Item looks the slot up in the
 * designer's layout on each call, so a change made through it is made in the layout itself.
 */
#include "reports/ui/ItemDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ui/DrawUtil.h"
#include "platform/ui/WidgetText.h"
#include "reports/ui/AlignmentButtons.h"
#include "reports/ui/ItemFont.h"
#include "reports/ui/PreviewDlg.h"

namespace reports::ui {

CItemDialog::CItemDialog(CPreviewDlg& designer, const QString& caption)
    : QDialog(&designer), m_designer(designer) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  auto* fontBox = new QGroupBox(QStringLiteral("Font"), this);
  auto* fontRow = new QHBoxLayout(fontBox);
  m_faceName = new QLineEdit(fontBox);
  m_faceName->setReadOnly(true);
  m_browse = new QPushButton(QStringLiteral("Browse"), fontBox);
  fontRow->addWidget(m_faceName, 1);
  fontRow->addWidget(m_browse);
  layout->addWidget(fontBox);
  m_body = new QVBoxLayout;
  layout->addLayout(m_body);
  auto* bottom = new QHBoxLayout;
  m_alignment = new CAlignmentButtons(this);
  bottom->addWidget(m_alignment);
  bottom->addStretch(1);
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_ok->setDefault(true);
  bottom->addWidget(m_ok, 0, Qt::AlignBottom);
  layout->addLayout(bottom);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  // The lambda calls OnBrowse at click time, when the derived object is complete; here in the base
  // constructor the function is still pure virtual.
  connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

// Sizing comes first so that the window is placed with its final size, after the derived class has
// added its controls.
void CItemDialog::Finish() {
  adjustSize();
  PlaceWindowAtCursor(this);
}

ReportItem& CItemDialog::Item(int slot) const {
  return m_designer.Layout().items[static_cast<std::size_t>(slot)];
}

// The dialog starts from the item's own font or, when it has none, from the designer's view font.
// The item is written only after OK, so cancelling changes nothing.
bool CItemDialog::BrowseItemFont(int slot) {
  ReportItem& item = Item(slot);
  QFont font = HasItemFont(item.font) ? QFontFromReportFont(item.font) : m_designer.ViewFont();
  if (!ChooseItemFont(this, font)) return false;
  item.font = ReportFontFromQFont(font, logicalDpiY());
  m_faceName->setText(platform::ui::FromAnsi(item.font.FaceName()));
  m_designer.CreateItemFont(slot);
  return true;
}

}  // namespace reports::ui
