/*
 * Edits one text item of the designer, addressed by its slot. The constructor copies the item's
 * text, font and alignment into the widgets, and only accept writes text and alignment back, so
 * cancelling leaves both as they were. Font changes go through BrowseItemFont instead.
 */
#include "reports/ui/TextItemDlg.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/ui/WidgetText.h"
#include "reports/ui/AlignmentButtons.h"
#include "reports/ui/PreviewDlg.h"

namespace reports::ui {
namespace {

// The stored text breaks lines with CR LF, as a multi-line edit gives them.
QString ShownText(std::string_view stored) {
  QString text = platform::ui::FromAnsi(stored);
  text.remove(QLatin1Char('\r'));
  return text;
}

// Adds the CR that ShownText removed, so "a", line break, "b" is stored as four bytes. The
// 254-byte limit applies after this, which makes a line break count twice.
std::string StoredText(const QString& shown) {
  std::string text;
  for (const char c : platform::ui::ToAnsi(shown)) {
    if (c == '\n') text += '\r';
    text += c;
  }
  // A line break is never cut in half.
  if (text.size() > 254) text.resize(text.back() == '\r' ? 253 : 254);
  return text;
}

}  // namespace

CTextItemDlg::CTextItemDlg(int slot, CPreviewDlg& designer)
    : CItemDialog(designer, QString()), m_slot(slot) {
  m_text = new QPlainTextEdit(this);
  m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_text->setTabChangesFocus(true);
  Body()->addWidget(m_text);
  const ReportItem& item = Item(slot);
  m_text->setPlainText(ShownText(item.Text()));
  // Without a font for the slot the edit keeps its default one.
  if (const QFont* font = designer.ItemFont(slot)) m_text->setFont(*font);
  FaceName()->setText(platform::ui::FromAnsi(item.font.FaceName()));
  Alignment()->SetAlignment(item.alignment);
  m_text->setFocus();
  Finish();
}

void CTextItemDlg::OnBrowse() {
  if (BrowseItemFont(m_slot)) {
    if (const QFont* font = Designer().ItemFont(m_slot)) m_text->setFont(*font);
  }
}

void CTextItemDlg::accept() {
  ReportItem& item = Item(m_slot);
  item.SetText(StoredText(m_text->toPlainText()));
  item.alignment = static_cast<std::uint8_t>(Alignment()->Alignment());
  QDialog::accept();
}

}  // namespace reports::ui
