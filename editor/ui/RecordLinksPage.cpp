/*
 * Lists a record's links and changes them in the store directly. The sheet supplies the book and
 * record id for every operation; the page remembers neither. An insertion rewrites the whole
 * record: the form is gathered into a buffer, the link is checked and appended there, and the
 * buffer replaces the stored record. A deletion addresses one link by the position kept in its
 * row, so rows and store have to change together.
 */
#include "editor/ui/RecordLinksPage.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <mutex>
#include <shared_mutex>

#include "editor/RecordEditing.h"
#include "editor/ui/RecordSheet.h"
#include "platform/MessageBox.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"

namespace editor::ui {
namespace {

using platform::ui::FromAnsi;
using platform::ui::ToAnsi;

constexpr int kNameColumnWidth = 325;
constexpr const char* kLinkTooLong =
    "The file's path is longer than 364 characters; it cannot be linked.";
constexpr const char* kTooManyLinks = "The record holds 255 links; no further link can be added.";
constexpr const char* kNoRoomForLink =
    "The record has no room left for this link; shorten its notes first.";
constexpr const char* kCannotStore = "The record could not be stored; it was left as it was.";

int Position(const QTreeWidgetItem* item) {
  return item->data(0, Qt::UserRole).toInt();
}

}  // namespace

CRecordLinksPage::CRecordLinksPage(CRecordSheet& sheet, QWidget* parent)
    : QWidget(parent), m_sheet(sheet) {
  auto* layout = new QGridLayout(this);
  m_list = new QTreeWidget(this);
  m_list->setObjectName(QStringLiteral("links"));
  m_list->setColumnCount(1);
  m_list->setHeaderLabels({QStringLiteral("Name")});
  m_list->header()->resizeSection(0, kNameColumnWidth);
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(m_list, 0, 0);
  auto* buttons = new QHBoxLayout;
  struct Button {
    const char* text;
    const char* name;
    void (CRecordLinksPage::*handler)();
  };
  for (const Button& b : {Button{"Insert", "linkInsert", &CRecordLinksPage::OnLinkInsert},
                          Button{"Edit", "linkEdit", &CRecordLinksPage::OnLinkEdit},
                          Button{"Delete", "linkDelete", &CRecordLinksPage::OnLinkDelete}}) {
    auto* button = new QPushButton(QString::fromLatin1(b.text), this);
    button->setObjectName(QString::fromLatin1(b.name));
    connect(button, &QPushButton::clicked, this, b.handler);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons, 1, 0);
  connect(m_list, &QTreeWidget::customContextMenuRequested, this, &CRecordLinksPage::OnContextMenu);
}

void CRecordLinksPage::FillList(const books::RecordBuffer& buffer) {
  m_list->clear();
  // The count in the buffer is not relied on alone; kMaxLinks bounds the loop as well.
  for (std::size_t i = 0; i < buffer.linkCount && i < books::kMaxLinks; ++i) {
    const std::string_view link = books::BufferLinkText(buffer, i);
    // A link without text gets no row but still uses up its position. With links "a", "" and "b"
    // the rows are "b" (2) above "a" (0), so a row's number in the list can't stand in for its
    // stored position.
    if (link.empty()) continue;
    auto* item = new QTreeWidgetItem({FromAnsi(link)});
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    m_list->insertTopLevelItem(0, item);
  }
}

void CRecordLinksPage::ReadList(books::RecordBuffer* buffer) const {
  books::EnsureRecordBuffer(buffer);
  // The rows replace the buffer's links instead of being added to them.
  buffer->linkCount = 0;
  // The bottom row holds the first link: reading upward keeps the stored order.
  for (int row = m_list->topLevelItemCount() - 1; row >= 0; --row) {
    books::AddBufferLink(buffer, ToAnsi(m_list->topLevelItem(row)->text(0)));
  }
}

void CRecordLinksPage::ShowStoredLinks() {
  RecordBook* book = m_sheet.CurrentBook();
  auto buffer = books::NewRecordBuffer();
  if (book != nullptr) {
    // The lock covers only the copy into the buffer; the rows are built from that copy after it is
    // released.
    std::shared_lock lock(book->Store().Mutex());
    book->Store().ReadRecord(m_sheet.CurrentRecordId(), buffer.get());
  }
  FillList(*buffer);
}

void CRecordLinksPage::OnLinkInsert() {
  platform::ui::FileDialogRequest request;
  request.title = QStringLiteral("Insert Link");
  request.nameFilters = {QStringLiteral("All Files (*)")};
  const QString path = platform::ui::GetOpenFileName(this, request);
  if (path.isEmpty()) return;
  const std::optional<std::string> link = platform::ui::StoredTextOfChosenPath(this, path);
  // Without a stored form of the path the insertion ends here, before the book or the record is
  // touched.
  if (!link) return;

  RecordBook* book = m_sheet.CurrentBook();
  const books::RecordId id = m_sheet.CurrentRecordId();
  // The file shows in its window whether or not the link can be stored.
  if (book != nullptr) book->ShowLinkedFile(*link);
  bool exists = false;
  if (book != nullptr) {
    // The shared lock ends with this block, so the answer can be out of date by the time the
    // record is replaced. That is why NoRecord is handled again after ReplaceBookRecord. A true
    // result also implies that book is not null, which the later dereference depends on.
    std::shared_lock lock(book->Store().Mutex());
    exists = book->Store().RecordExists(id);
  }
  if (!exists) {
    m_sheet.ReportNoCurrentRecord();
    return;
  }

  auto buffer = books::NewRecordBuffer();
  // The buffer comes from the pages, not from the store, so typing not yet saved on the other
  // pages is stored together with the link.
  m_sheet.GetRecord(buffer.get());
  const char* refusal = nullptr;
  // The check has to precede AddBufferLink; a refusal leaves the stored record and the list as
  // they were.
  switch (CheckNewLink(buffer.get(), *link)) {
    case LinkCheck::Ok:
      break;
    case LinkCheck::TooLong:
      refusal = kLinkTooLong;
      break;
    case LinkCheck::TooMany:
      refusal = kTooManyLinks;
      break;
    case LinkCheck::NoRoom:
      refusal = kNoRoomForLink;
      break;
  }
  if (refusal != nullptr) {
    platform::ShowMessageBox(platform::ui::HandleOf(this), refusal, platform::kApplicationTitle,
                             platform::MessageIcon::Error);
    return;
  }
  books::AddBufferLink(buffer.get(), *link);
  const EditResult stored = ReplaceBookRecord(*book, id, buffer.get());
  if (stored.status == EditStatus::NoRecord) {
    m_sheet.ReportNoCurrentRecord();
    return;
  }
  if (!stored.ok()) {
    platform::ShowMessageBox(platform::ui::HandleOf(this), kCannotStore,
                             platform::kApplicationTitle, platform::MessageIcon::Error);
    return;
  }
  // The replacement reports the id the record now has. The sheet must take it over first, because
  // ShowStoredLinks reads whatever record the sheet calls current.
  m_sheet.SetCurrentRecord(book, stored.id);
  ShowStoredLinks();
}

void CRecordLinksPage::OnLinkEdit() {
  const QTreeWidgetItem* item = m_list->currentItem();
  // In Qt the current item need not be selected, so both are tested before the row counts as
  // chosen.
  if (item == nullptr || !item->isSelected()) return;
  if (RecordBook* book = m_sheet.CurrentBook()) book->ShowLinkedFile(ToAnsi(item->text(0)));
}

void CRecordLinksPage::OnLinkDelete() {
  QTreeWidgetItem* item = m_list->currentItem();
  if (item == nullptr || !item->isSelected()) return;
  RecordBook* book = m_sheet.CurrentBook();
  if (book == nullptr) return;
  const int removed = Position(item);
  // The store goes first: when it refuses, the row stays and the list still matches the record.
  if (!RemoveBookLink(*book, m_sheet.CurrentRecordId(), static_cast<std::size_t>(removed))) return;
  delete item;
  for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
    QTreeWidgetItem* other = m_list->topLevelItem(row);
    // Links behind the removed one move down by one in the record. Deleting position 1 from rows
    // 3, 2, 1, 0 leaves 3, 2, 0, which become 2, 1, 0; without this the next deletion would hit
    // the wrong link.
    if (Position(other) > removed) other->setData(0, Qt::UserRole, Position(other) - 1);
  }
}

void CRecordLinksPage::OnContextMenu(const QPoint& position) {
  if (QTreeWidgetItem* clicked = m_list->itemAt(position)) {
    // The commands work on the current, selected row, so a right click on a row makes it that row
    // first. A click beside the rows keeps the earlier selection.
    m_list->setCurrentItem(clicked);
    clicked->setSelected(true);
  }
  const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
  // With no row selected, Insert is the only command that could act, so it runs without a menu.
  if (selected.isEmpty()) {
    OnLinkInsert();
    return;
  }
  QMenu menu;
  for (const auto& [text, command] :
       {std::pair{"Insert", kInsertCommand}, std::pair{"Delete", kDeleteCommand},
        std::pair{"Edit", kEditCommand}}) {
    menu.addAction(QString::fromLatin1(text))->setData(command);
  }
  switch (platform::ui::PopupMenuAtCursor(this, menu)) {
    case kInsertCommand:
      OnLinkInsert();
      break;
    case kDeleteCommand:
      OnLinkDelete();
      break;
    case kEditCommand:
      OnLinkEdit();
      break;
    default:
      break;
  }
}

}  // namespace editor::ui
