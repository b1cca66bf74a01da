/*
 * Shows the name and format of one field of the active book and writes edits straight into the
 * book's field definitions. Selecting a row leads through OnFieldSelect to ShowField, which loads
 * both controls; typing or clicking a format goes the other way, and the book is marked modified
 * only when the edit was accepted. No book is remembered between calls: each handler asks for the
 * active one again and does nothing when there is none.
 */
#include "config/ui/ConfigFieldsPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "config/FieldDefEdits.h"
#include "config/ui/FieldLists.h"
#include "platform/MessageBox.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"

namespace config::ui {
namespace {

constexpr const char* kNoStampOnNotes =
    "The Notes field cannot take a date-stamp format: its stamps would replace the notes.";

}  // namespace

CConfigFieldsPage::CConfigFieldsPage(ConfigBooks& books, QWidget* parent)
    : QWidget(parent), m_books(books) {
  m_name = new QLineEdit(this);
  // A field name holds 19 characters; the edit takes no more.
  m_name->setMaxLength(static_cast<int>(books::kFieldNameSize - 1));
  m_fields = new QListWidget(this);
  m_formats = new QListWidget(this);
  // List row n is format row n. ShowField and OnFormatSelect use the row number directly, so the
  // list must not be sorted or filtered.
  for (int row = 0; row < books::kFieldFormatCount; ++row) {
    auto* item = new QListWidgetItem(platform::ui::FromAnsi(books::FieldFormatName(row)));
    item->setData(Qt::UserRole, row);
    m_formats->addItem(item);
  }
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Fields in File", this), 0, 0);
  layout->addWidget(m_name, 1, 0);
  layout->addWidget(m_fields, 2, 0);
  layout->addWidget(new QLabel("Available Formats", this), 0, 1);
  layout->addWidget(m_formats, 1, 1, 2, 1);

  connect(m_fields, &QListWidget::currentRowChanged, this, &CConfigFieldsPage::OnFieldSelect);
  // Only the user's typing renames: text set by the page never does.
  connect(m_name, &QLineEdit::textEdited, this, &CConfigFieldsPage::OnNameEdited);
  // Tied to the click, not to the current row, so moving through the formats with the keys changes
  // no field.
  connect(m_formats, &QListWidget::itemClicked, this, &CConfigFieldsPage::OnFormatSelect);
  Refill();
}

void CConfigFieldsPage::Refill() {
  ConfigBookView* view = m_books.ActiveBook();
  if (view == nullptr) return;
  FillFieldList(m_fields, view->Book().Fields());
  // Each refill goes back to the first field, whichever one was shown before.
  ShowField(0);
}

void CConfigFieldsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Refill();
}

void CConfigFieldsPage::ShowField(int row) {
  ConfigBookView* view = m_books.ActiveBook();
  if (view == nullptr) return;
  const books::BookFields& fields = view->Book().Fields();
  const int f = FieldOfItem(m_fields, row);
  {
    // Without the blocker, a change of the current row would emit currentRowChanged and enter
    // ShowField a second time through OnFieldSelect.
    const QSignalBlocker quiet(m_fields);
    m_fields->setCurrentRow(row);
  }
  m_name->setText(platform::ui::FromAnsi(fields.GetFieldName(f)));
  const QSignalBlocker quiet(m_formats);
  const int format = fields.FieldFormatRow(f);
  m_formats->setCurrentRow(format);
  // A negative format row means no entry to point at; the highlight is dropped so that the
  // previous field's format does not seem to apply.
  if (format < 0) m_formats->clearSelection();
}

void CConfigFieldsPage::OnFieldSelect() {
  // The current row is -1 while the list has no current item, and there is no field to show then.
  if (m_fields->currentRow() >= 0) ShowField(m_fields->currentRow());
}

void CConfigFieldsPage::OnNameEdited(const QString& text) {
  ConfigBookView* view = m_books.ActiveBook();
  const int row = m_fields->currentRow();
  if (view == nullptr || row < 0) return;
  const int f = FieldOfItem(m_fields, row);
  // Runs at each keystroke. A refused name leaves the list, the headings and the modified mark as
  // they were.
  if (!RenameField(view->Book().Fields(), f, platform::ui::ToAnsi(text))) return;
  // Read back from the book rather than taken from the edit, so the list shows the name as it was
  // stored.
  m_fields->item(row)->setText(platform::ui::FromAnsi(view->Book().GetFieldName(f)));
  view->RefreshColumnTitles();
  view->MarkModified();
}

void CConfigFieldsPage::OnFormatSelect() {
  ConfigBookView* view = m_books.ActiveBook();
  const int row = m_fields->currentRow();
  if (view == nullptr || row < 0 || m_formats->currentRow() < 0) return;
  const int f = FieldOfItem(m_fields, row);
  const int format = m_formats->currentRow();
  // Asked before anything is written, so a refusal has nothing to undo in the book. The click has
  // already moved the highlight, though, which is why the field is shown again below.
  if (!books::FieldTakesFormat(f, books::FieldFormatCode(format))) {
    platform::ShowMessageBox(platform::ui::HandleOf(this), kNoStampOnNotes,
                             platform::kApplicationTitle, platform::MessageIcon::Warning);
    ShowField(row);  // the field's own format again
    return;
  }
  // When the format is not set, the book stays unmarked and no record window is asked for.
  if (!SetFieldFormatRow(view->Book().Fields(), f, format)) return;
  view->MarkModified();
  m_books.CreateRecordWindow();
}

}  // namespace config::ui
