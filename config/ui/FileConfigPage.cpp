/*
 * Builds a field order, the list of text columns with their book fields and delimiters, by hand or
 * from a file. The data is order_, and row k of entryList_ shows order_[k], so code that changes
 * one must bring the other into step. Selecting a field looks up its entry, selecting an entry
 * drops the field selection, and each handler blocks the other list's signals so that the two do
 * not answer each other. The Add and Delete buttons, the entry list and the delimiter buttons are
 * switched to fit the selection. The order's length is read from order_ itself whenever it is
 * needed.
 */
#include "config/ui/FileConfigPage.h"

#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <optional>

#include "common/Settings.h"
#include "config/FieldOrderFile.h"
#include "config/ui/SheetFiles.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "resources/StringTable.h"

namespace config::ui {
namespace {

// The delimiter buttons in the order the page shows them.
constexpr Delimiter kButtonOrder[] = {kComma,           kCrLf,           kSingleSpace,
                                      kNonAlphaNumeric, kMultipleSpaces, kTab};
// An id without a case of its own gets the Tab label, so a new delimiter needs a case here as well
// as a place in kButtonOrder.
const char* ButtonLabel(Delimiter id) {
  switch (id) {
    case kComma:
      return "Comma";
    case kCrLf:
      return "CRLF";
    case kSingleSpace:
      return "Single Space";
    case kNonAlphaNumeric:
      return "Non Alpha Numeric";
    case kMultipleSpaces:
      return "Multiple Spaces";
    default:
      return "Tab";
  }
}

void ShowError(QWidget* owner, const char* text) {
  platform::ShowMessageBox(platform::ui::HandleOf(owner), text, {}, platform::MessageIcon::Error);
}

}  // namespace

CFileConfigPage::CFileConfigPage(const books::BookFields* fields, QWidget* parent)
    : QWidget(parent),
      fieldList_(new QListWidget(this)),
      entryList_(new QListWidget(this)),
      addButton_(new QPushButton(QStringLiteral("Add ->"), this)),
      deleteButton_(new QPushButton(QStringLiteral("<- Delete"), this)),
      fileNameEdit_(new QLineEdit(this)) {
  auto* fieldsGroup = new QGroupBox(QStringLiteral("Fields"), this);
  (new QVBoxLayout(fieldsGroup))->addWidget(fieldList_);
  auto* fileInGroup = new QGroupBox(QStringLiteral("File In"), this);
  (new QVBoxLayout(fileInGroup))->addWidget(entryList_);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(addButton_);
  buttons->addWidget(deleteButton_);
  buttons->addStretch();
  auto* delimiters = new QVBoxLayout;
  for (std::size_t i = 0; i < std::size(kButtonOrder); ++i) {
    auto* button = new QRadioButton(QString::fromLatin1(ButtonLabel(kButtonOrder[i])), this);
    // Checked by hand: the page also shows no delimiter at all.
    button->setAutoExclusive(false);
    // The slot is the id's distance from kMultipleSpaces, so that must be the lowest of the six
    // ids and they must follow each other without gaps to fill slots 0 to 5. DelimiterButton
    // counts the same way.
    delimiterButtons_[static_cast<std::size_t>(kButtonOrder[i] - kMultipleSpaces)] = button;
    delimiters->addWidget(button);
    const Delimiter id = kButtonOrder[i];
    // setChecked does not emit clicked, so CheckDelimiter can set the buttons without leading back
    // into SetDelimiter.
    connect(button, &QRadioButton::clicked, this, [this, id] { SetDelimiter(id); });
  }
  delimiters->addStretch();
  auto* fileGroup = new QGroupBox(QStringLiteral("Configuration File"), this);
  auto* fileLayout = new QGridLayout(fileGroup);
  auto* browse = new QPushButton(QStringLiteral("Browse"), fileGroup);
  auto* save = new QPushButton(QStringLiteral("Save"), fileGroup);
  fileNameEdit_->setMaxLength(static_cast<int>(kMaxPathLength));
  fileLayout->addWidget(fileNameEdit_, 0, 0, 1, 2);
  fileLayout->addWidget(browse, 1, 0);
  fileLayout->addWidget(save, 1, 1);

  auto* layout = new QGridLayout(this);
  layout->addWidget(fieldsGroup, 0, 0);
  layout->addLayout(buttons, 0, 1);
  layout->addWidget(fileInGroup, 0, 2);
  layout->addLayout(delimiters, 0, 3);
  layout->addWidget(fileGroup, 1, 0, 1, 4);

  // The book's fields 0-28 (the links are no text column), then Discard.
  for (int field = 0; field < books::kLinksField; ++field) {
    // Without a book the items are still added, blank and hidden, so that row and field number
    // stay equal.
    auto* item = new QListWidgetItem(
        fields ? platform::ui::FromAnsi(fields->GetFieldName(field)) : QString(), fieldList_);
    item->setData(Qt::UserRole, field);
    if (!fields) item->setHidden(true);
  }
  new QListWidgetItem(QStringLiteral("Discard"), fieldList_);
  // The handlers are connected further down, so this first selection runs none of them and the
  // states of Delete, the entry list and the delimiters are set by hand.
  fieldList_->setCurrentRow(fields ? 0 : DiscardRow());
  deleteButton_->setEnabled(false);
  EnableOrder(false);

  connect(addButton_, &QPushButton::clicked, this, &CFileConfigPage::OnAdd);
  connect(deleteButton_, &QPushButton::clicked, this, &CFileConfigPage::OnDelete);
  connect(browse, &QPushButton::clicked, this, &CFileConfigPage::OnOpen);
  connect(save, &QPushButton::clicked, this, &CFileConfigPage::OnSave);
  connect(fieldList_, &QListWidget::currentRowChanged, this, &CFileConfigPage::OnFieldSelect);
  connect(entryList_, &QListWidget::currentRowChanged, this, &CFileConfigPage::OnEntrySelect);
  // textEdited follows typing but not setText, so OnOpen can show the chosen name without running
  // this. A name that cannot be stored leaves fileName_ empty.
  connect(fileNameEdit_, &QLineEdit::textEdited, this,
          [this](const QString& text) {
            fileName_ = platform::ui::StoredTextOfPath(text).value_or(std::string());
          });
}

QRadioButton* CFileConfigPage::DelimiterButton(Delimiter id) const {
  return IsKnownDelimiter(id) ? delimiterButtons_[static_cast<std::size_t>(id - kMultipleSpaces)]
                              : nullptr;
}

// The constructor adds Discard after the field rows 0 to 28, which puts it at row 29, the last
// one.
int CFileConfigPage::DiscardRow() const {
  return fieldList_->count() - 1;
}

// BookField counts from 0 and so serves as the row in the field list. A number without a row there
// gives an empty name.
QString CFileConfigPage::EntryName(const FieldOrderEntry& entry) const {
  if (entry.IsDiscard()) return QStringLiteral("Discard");
  QListWidgetItem* item = fieldList_->item(entry.BookField());
  return item ? item->text() : QString();
}

// An item can stay current after its selection is cleared, so both are asked for; -1 means that no
// entry is selected.
int CFileConfigPage::SelectedEntry() const {
  QListWidgetItem* item = entryList_->currentItem();
  return item && item->isSelected() ? entryList_->row(item) : -1;
}

void CFileConfigPage::EnableOrder(bool on) {
  entryList_->setEnabled(on);
  for (QRadioButton* button : delimiterButtons_) button->setEnabled(on);
}

// Clears the other buttons itself, since they are not exclusive. kEndOfOrder belongs to no button
// and so clears all six.
void CFileConfigPage::CheckDelimiter(std::int32_t id) {
  for (Delimiter d : kButtonOrder) DelimiterButton(d)->setChecked(d == id);
}

void CFileConfigPage::FillEntryList() {
  const QSignalBlocker blocker(entryList_);
  entryList_->clear();
  for (int k = 0; k < EntryCount(); ++k) entryList_->addItem(EntryName(order_[k]));
}

// A cancelled dialog or a name that cannot be stored ends this with nothing changed. After that
// the name is kept in fileName_, the edit and the settings, even if reading the file then fails.
void CFileConfigPage::OnOpen() {
  platform::ui::FileDialogRequest request;
  request.nameFilters =
      platform::ui::NameFiltersFromFilterText("Format (*.Format)|*.Format|All (*.*)|*.*|");
  request.directory = QFile::decodeName(QByteArray::fromStdString(platform::CurrentDirectory()));
  const QString chosen = platform::ui::GetOpenFileName(DialogOwner(this), request);
  if (chosen.isEmpty()) return;
  const std::optional<std::string> stored =
      platform::ui::StoredTextOfChosenPath(DialogOwner(this), chosen);
  if (!stored) return;
  const std::string& path = *stored;
  MoveCurrentDirectoryTo(path);
  fileName_ = path;
  fileNameEdit_->setText(chosen);
  CSettings().PutString(StringId::kSettingsSection, StringId::kLastExternalConfigurationFile, path);
  // A file that cannot be read leaves the order and its list as they were.
  FieldOrder read{};
  if (!ReadFieldOrderFile(OsPath(path), read)) return;
  // The order must be in place first, because FillEntryList takes both the count and the names
  // from order_.
  order_ = read;
  FillEntryList();
  EnableOrder(true);
}

// Appends the selected field with a comma as its first delimiter. With no field selected p is -1,
// which brings the same message as a full order.
void CFileConfigPage::OnAdd() {
  const int p = fieldList_->currentItem() && fieldList_->currentItem()->isSelected()
                    ? fieldList_->currentRow()
                    : -1;
  const int n = EntryCount();
  if (p < 0 || n >= kFieldOrderEntries) {
    ShowError(this, "Exceeded maximum field order capabilities.");
    return;
  }
  EnableOrder(true);
  // n was counted before this write and so is the first free slot. Stored field numbers start at
  // 1: row 4 added to an order of two entries gives order_[2] = {5, kComma}.
  order_[n] = {p == DiscardRow() ? kDiscardFieldNumber : p + 1, kComma};
  {
    // With OnEntrySelect held off the field keeps its selection, while the new entry becomes the
    // selected one, so the next click on a delimiter goes to it.
    const QSignalBlocker blocker(entryList_);
    entryList_->addItem(EntryName(order_[n]));
    entryList_->setCurrentRow(n);
  }
  CheckDelimiter(kComma);
}

// Shows where the selected field stands in the order. A field that occurs twice is shown at its
// first entry, because the search stops there.
void CFileConfigPage::OnFieldSelect() {
  const int p = fieldList_->currentRow();
  if (p < 0) return;
  int found = -1;
  for (int k = 0; k < EntryCount() && found < 0; ++k) {
    const bool discard = p == DiscardRow();
    // Discard is matched by kind, since it stands for no book field; BookField is asked only of
    // the other entries.
    if (discard ? order_[k].IsDiscard() : (!order_[k].IsDiscard() && order_[k].BookField() == p)) {
      found = k;
    }
  }
  deleteButton_->setEnabled(found >= 0);
  addButton_->setEnabled(found < 0);
  EnableOrder(found >= 0);
  // OnEntrySelect would clear the very field selection that led here.
  const QSignalBlocker blocker(entryList_);
  if (found >= 0) {
    CheckDelimiter(order_[found].delimiter);
    entryList_->setCurrentRow(found);
  } else {
    CheckDelimiter(kEndOfOrder);
    entryList_->setCurrentRow(-1);
    entryList_->clearSelection();
  }
}

// The reverse of OnFieldSelect: an entry's delimiter is shown and the field list gives up its
// selection. When the entry list loses its selection, SelectedEntry gives -1 and nothing changes.
void CFileConfigPage::OnEntrySelect() {
  const int i = SelectedEntry();
  if (i < 0) return;
  CheckDelimiter(order_[i].delimiter);
  deleteButton_->setEnabled(true);
  addButton_->setEnabled(false);
  const QSignalBlocker blocker(fieldList_);
  fieldList_->setCurrentRow(-1);
  fieldList_->clearSelection();
}

// A second click on the checked button would switch it off, as the buttons are not exclusive;
// CheckDelimiter puts the mark back. With no entry selected the click leaves all of them clear.
void CFileConfigPage::SetDelimiter(Delimiter id) {
  const int i = SelectedEntry();
  if (i >= 0) order_[i].delimiter = id;
  // A click on an unchecked button checks it; the others show the entry's choice.
  CheckDelimiter(i >= 0 ? order_[i].delimiter : kEndOfOrder);
}

// Removes the selected entry and then selects the one above it, or none if it was the first.
void CFileConfigPage::OnDelete() {
  const int i = SelectedEntry();
  const int n = EntryCount();
  if (i < 0 || i >= n) return;
  // Taking an item out can move the current row at once, while order_ still holds the removed
  // entry, so OnEntrySelect must not run in between.
  const QSignalBlocker blocker(entryList_);
  // takeItem gives the item up to its caller, who has to delete it.
  delete entryList_->takeItem(i);
  if (n == 1) {
    order_ = FieldOrder{};
    EnableOrder(false);
    deleteButton_->setEnabled(false);
    CheckDelimiter(kEndOfOrder);
    return;
  }
  // With n = 3 and i = 0, entries 1 and 2 move to 0 and 1, and slot 2 is then emptied. Without
  // that the last entry would stand in the order twice.
  for (int k = i; k + 1 < n; ++k) order_[k] = order_[k + 1];
  order_[n - 1] = FieldOrderEntry{};
  if (i > 0) {
    entryList_->setCurrentRow(i - 1);
    CheckDelimiter(order_[i - 1].delimiter);
  } else {
    entryList_->setCurrentRow(-1);
    entryList_->clearSelection();
    CheckDelimiter(kEndOfOrder);
  }
}

// An empty name, or one that cannot be stored, ends this before any file is written.
void CFileConfigPage::OnSave() {
  // The name as the edit shows it now, typed or chosen with Browse.
  const QString typed = fileNameEdit_->text();
  if (typed.isEmpty()) {
    ShowError(this, "No file name found...");
    return;
  }
  const std::optional<std::string> stored =
      platform::ui::StoredTextOfChosenPath(DialogOwner(this), typed);
  if (!stored) return;
  fileName_ = *stored;
  // fileName_ keeps the name as given; the file written, and named in the error, is what
  // FieldOrderFileName makes of it.
  const std::string path = FieldOrderFileName(fileName_);
  if (!WriteFieldOrderFile(OsPath(path), order_)) {
    ShowFileError(this, "Error writing file %s", path);
  }
}

}  // namespace config::ui
