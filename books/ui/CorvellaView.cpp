/*
 * Shows a phone book as a sortable list of index rows and carries out the commands given on it.
 * The book file calls the view through its books::BookWindow methods to add columns and rows, show
 * progress and place windows, and those calls mostly end in the index model. The rows in the model
 * hold the selection; the row selection model passes it on to the list. User actions come in
 * through registered commands, header clicks, the row menu and an event filter on the list's
 * viewport, and reach the main frame or optional hooks, either of which may be absent. While
 * m_syncingSelection is set, selection changes count as the program's own and don't make a pinned
 * record window show another record.
 */
#include "books/ui/CorvellaView.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "books/BookFile.h"
#include "books/IndexCompare.h"
#include "books/ui/BookCommands.h"
#include "books/ui/BookFrameOperations.h"
#include "books/ui/BookViewHooks.h"
#include "books/ui/CorvellaDoc.h"
#include "books/ui/IndexList.h"
#include "books/ui/IndexModel.h"
#include "books/ui/RowSelection.h"
#include "common/ui/ProgressStrip.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/LogicalFont.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ScreenPlacement.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "postal/AddressQuery.h"
#include "resources/HelpContexts.h"
#include "resources/StringTable.h"

using books::RecordId;
using books::ui::GetBookFrameOperations;
using books::ui::GetBookViewHooks;
using platform::ui::CommandState;

namespace {

// Deleting more records than this walks the chain once instead of once each.
constexpr std::size_t kFewDeletions = 8;

// The right and bottom edges are computed from the size because QRect::right() and bottom() give
// the last pixel inside the rectangle. A QRect at (10, 20) sized 100 by 50 becomes {10, 20, 110,
// 70}, where right() would have given 109.
platform::Rect ToRect(const QRect& r) {
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect ToQRect(const platform::Rect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

// Takes the store's exclusive lock for the whole deletion, so the caller must not already hold
// that mutex. Up to eight ids are deleted one by one; from nine on, the record chain is walked
// once and the store is told each doomed record's predecessor.
void DeleteRecords(books::RecordStore& store, const std::vector<RecordId>& ids) {
  std::unique_lock lock(store.Mutex());
  if (ids.size() <= kFewDeletions) {
    for (RecordId id : ids) store.DeleteRecord(id);
    return;
  }
  const std::unordered_set<RecordId> doomed(ids.begin(), ids.end());
  // The last record that was kept, or 0 while none has been. In a chain 1, 2, 3, 4 with 2 and 3
  // doomed, both are deleted with 1 as predecessor, since previous doesn't advance past a deleted
  // record; it moves to 4 only when 4 is kept.
  RecordId previous = 0;
  for (RecordId id = store.Head(); const std::uint8_t* image = store.RecordData(id);) {
    // The link is read before the deletion, because the record's image can't be relied on
    // afterwards.
    const RecordId next = books::ImageNextId(image);
    if (doomed.contains(id))
      store.DeleteRecord(id, previous);
    else
      previous = id;
    id = next;
  }
}

}  // namespace

// Order matters here: the list needs its model before the row selection model goes in, since
// QAbstractItemView::setModel installs a selection model of its own and would replace one set
// earlier.
CCorvellaView::CCorvellaView() {
  platform::ui::SetHelpContext(this, HelpContext::kBookIndex);
  m_list = new books::ui::IndexList(this);
  m_list->setObjectName(QStringLiteral("index"));
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  m_list->header()->setSectionsClickable(true);
  m_list->header()->setStretchLastSection(false);
  m_list->header()->setSectionsMovable(false);

  m_model = new books::ui::IndexModel(this);
  m_list->setModel(m_model);
  connect(m_list->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { SortByColumn(column); });
  // The list's selection is the rows' own: Qt's ranges would make painting
  // and every change of the rows linear in the selection's runs.
  QItemSelectionModel* made = m_list->selectionModel();
  m_selection = new books::ui::RowSelectionModel(m_model, m_list);
  m_list->setSelectionModel(m_selection);
  // The view doesn't delete a selection model that is replaced, so the one setModel created is
  // freed here.
  delete made;
  // The predicate reads the flag at the moment it is asked, so it follows the brackets the methods
  // below put around their row changes.
  m_selection->SetHeld([this] { return m_syncingSelection; });
  connect(m_selection, &books::ui::RowSelectionModel::rowsSelectionChanged, this, [this] {
    m_list->viewport()->update();
    // The user moved the selection: a pinned record window shows it.
    if (!m_syncingSelection) QueueShowForPinnedWindow();
  });
  connect(m_model, &books::ui::IndexModel::rowsReset, this, [this] { ApplySelectionToList(); });
  connect(m_model, &books::ui::IndexModel::rowsRewritten, this,
          [this] { m_list->viewport()->update(); });
  // Brings the record that was selected before the sort back into sight. It is looked up by id
  // because its row number may have changed; exchange clears the memory, so a later sort without a
  // selection doesn't scroll to a stale record.
  connect(m_model, &books::ui::IndexModel::sorted, this, [this] {
    const RecordId remembered = std::exchange(m_sortRemembered, 0);
    if (remembered == 0) return;
    const std::ptrdiff_t row = Rows().FindById(remembered);
    if (row >= 0) m_list->scrollTo(m_model->index(static_cast<int>(row), 0));
  });
  connect(m_list, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowRowMenu(at); });
  // Mouse and paint events of an item view are delivered to its viewport, so a filter on the list
  // itself wouldn't see them.
  m_list->viewport()->installEventFilter(this);

  m_progress = new CProgressStrip(this, m_list);
  // The clipboard hook is optional. Without it m_clipboard stays unset, and the copy, cut and
  // paste commands are disabled by their own conditions.
  if (const auto& make = GetBookViewHooks().makeClipboard) m_clipboard = make(this);
  RegisterCommands();
}

CCorvellaView::~CCorvellaView() {
  // The book file and its workers may outlive this view (another window of
  // the book stays open): they let go of it while it is still whole.
  if (CCorvellaDoc* document = GetDocument()) document->ForgetView(this);
}

CCorvellaDoc* CCorvellaView::GetDocument() const {
  // Gives nullptr both when there is no document and when the document is of another type, so
  // callers test a single condition.
  return dynamic_cast<CCorvellaDoc*>(View::GetDocument());
}

books::CBookFile* CCorvellaView::BookFile() const {
  CCorvellaDoc* document = GetDocument();
  return document != nullptr ? document->BookFile() : nullptr;
}

const books::IndexRows& CCorvellaView::Rows() const {
  return m_model->Rows();
}

bool CCorvellaView::HasSelection() const {
  return Rows().SelectedCount() > 0;
}

// --- Commands ---------------------------------------------------------------

void CCorvellaView::RegisterCommands() {
  using namespace books::ui;
  // Registers a command whose enabled state is worked out anew at each query. The shared
  // conditions come first: after a failed open or without a book the command is off, and its own
  // condition isn't evaluated at all.
  auto on = [this](int id, std::function<void()> handler, std::function<bool()> enabled) {
    Commands().On(id, std::move(handler), [this, enabled](CommandState& state) {
      state.enabled = !m_openFailed && BookFile() != nullptr && enabled();
    });
  };
  auto selection = [this] { return HasSelection(); };
  on(
      kIdAddRecord, [this] { OnAddRecord(); }, [] { return GetBookFrameOperations() != nullptr; });
  on(
      kIdDeleteSelected, [this] { OnDeleteSelected(); }, selection);
  on(
      kIdUpdateRecord, [this] { OnUpdateRecord(); },
      [this] { return HasSelection() && GetBookFrameOperations() != nullptr; });
  on(
      kIdFont, [this] { OnFont(); }, [] { return true; });
  on(
      kIdContact, [this] { OnContact(); },
      [this] { return HasSelection() && GetBookViewHooks().dial != nullptr; });
  on(
      kIdVerify, [this] { OnVerify(); },
      [this] { return HasSelection() && GetBookViewHooks().matchAddress != nullptr; });
  on(
      kIdEditCopy, [this] { OnCopyRecords(); },
      [this] { return HasSelection() && Clipboard() != nullptr; });
  on(
      kIdEditCut, [this] { OnCutRecords(); },
      [this] { return HasSelection() && Clipboard() != nullptr; });
  on(
      kIdEditPaste, [this] { OnPasteRecords(); },
      [this] { return Clipboard() != nullptr && Clipboard()->CanPaste(); });
  on(
      kIdFilePrintPreview, [this] { OnPrintPreview(); },
      [] { return GetBookViewHooks().printPreview != nullptr && GetActiveBook() != nullptr; });
}

// An id without a handler counts as disabled. One with a handler but no updater gets whatever a
// fresh CommandState says.
bool CCorvellaView::IsCommandEnabled(int id) const {
  const auto& commands = const_cast<CCorvellaView*>(this)->Commands();
  if (commands.FindHandler(id) == nullptr) return false;
  CommandState state;
  if (const auto* update = commands.FindUpdater(id)) (*update)(state);
  return state.enabled;
}

// Checks the state again at the moment of execution, so a command that became disabled after its
// menu was built isn't run. The handler is known to exist once the check has passed.
bool CCorvellaView::ExecuteCommand(int id) {
  if (!IsCommandEnabled(id)) return false;
  (*Commands().FindHandler(id))();
  return true;
}

void CCorvellaView::OnAddRecord() {
  if (auto* frame = GetBookFrameOperations()) frame->ShowRecord(-1);
}

// Several rows may be selected, but just the first of them is opened.
void CCorvellaView::OnUpdateRecord() {
  const std::ptrdiff_t row = Rows().FirstSelected();
  if (row < 0) return;
  if (auto* frame = GetBookFrameOperations()) frame->ShowRecord(Rows().Id(row));
}

void CCorvellaView::OnDeleteSelected() {
  books::CBookFile* book = BookFile();
  if (book == nullptr) return;
  // The rows are settled before the selection is read, and the selection is then tested again
  // because settling may change it.
  SettleRows();
  if (!HasSelection()) return;
  // The store goes first, while the rows still know which ids are selected; RemoveSelectedRows
  // then drops the rows of that same selection. Reversed, there would be no ids left to delete
  // from the store.
  DeleteRecords(book->Store(), Rows().SelectedIds());
  m_syncingSelection = true;
  m_model->RemoveSelectedRows();
  m_syncingSelection = false;
  GetDocument()->SetModified(true);
  if (auto* frame = GetBookFrameOperations()) frame->UpdateRecordCount();
}

void CCorvellaView::OnFont() {
  books::CBookFile* book = BookFile();
  if (book == nullptr) return;
  QFont font = m_list->font();
  if (!platform::ui::ChooseFont(this, font)) return;
  const books::ListFont chosen = ListFontFromQFont(font);
  books::BookHeader& header = book->Header();
  header.fontHeight = chosen.height;
  header.fontWeight = chosen.weight;
  header.pitchAndFamily = chosen.pitchAndFamily;
  header.SetFaceName(chosen.faceName);
  // The font is read back from the book rather than taken from the dialog, so the list shows what
  // the header now holds, including a face name cut to fit.
  SetListFont(book->GetListFont());
  m_list->viewport()->update();
  GetDocument()->SetModified(true);
}

void CCorvellaView::OnContact() {
  const std::ptrdiff_t row = Rows().FirstSelected();
  if (row < 0) {
    SetStatusString(books::ui::kNoRecordSelectedString);
    QApplication::beep();
    return;
  }
  if (const auto& dial = GetBookViewHooks().dial) dial(Rows().Id(row), this);
}

// Checks the first selected record's address. The query first learns which fields play the address
// roles; if one is missing, the user is told and led to the field formats page, and nothing is
// matched. Otherwise the address is filled from the record and matched: a match just beeps, and
// another result goes to the verify hook, if there is one.
void CCorvellaView::OnVerify() {
  books::CBookFile* book = BookFile();
  const std::ptrdiff_t row = Rows().FirstSelected();
  const auto& hooks = GetBookViewHooks();
  if (book == nullptr || row < 0 || !hooks.matchAddress) return;
  postal::PostalQuery query;
  query.recordId = Rows().Id(row);
  postal::FindAddressRoles(book->Fields(), query);
  if (!query.HasAllRoles()) {
    if (hooks.showFieldsMessage) hooks.showFieldsMessage(query.roleFields, this);
    if (auto* frame = GetBookFrameOperations()) frame->ShowConfigPage(books::ui::kFieldFormatsPage);
    return;
  }
  if (!postal::FillAddressFromRecord(book->Store(), query.recordId, query, true)) return;
  query.matchResult = hooks.matchAddress(query);
  if (query.matchResult == postal::kMatch) {
    QApplication::beep();
  } else if (hooks.verifyRecord) {
    hooks.verifyRecord(query, this);
  }
}

void CCorvellaView::OnCopyRecords() {
  if (Clipboard() == nullptr) return;
  const int n = Clipboard()->Copy(books::ui::kClipboardCopy);
  if (n > 0) SetStatusText(StringId::kRecordsCopied, static_cast<std::uint32_t>(n));
}

// Differs from copying only in the mode handed to the clipboard object; the status line shows the
// same count message. A result of 0 or less leaves the status line as it was.
void CCorvellaView::OnCutRecords() {
  if (Clipboard() == nullptr) return;
  const int n = Clipboard()->Copy(books::ui::kClipboardCut);
  if (n > 0) SetStatusText(StringId::kRecordsCopied, static_cast<std::uint32_t>(n));
}

void CCorvellaView::OnPasteRecords() {
  if (Clipboard() == nullptr || !Clipboard()->Paste()) return;
  SetStatusString(StringId::kPastingInProgress);
}

void CCorvellaView::OnPrintPreview() {
  if (GetActiveBook() == nullptr) return;
  if (const auto& preview = GetBookViewHooks().printPreview) preview(this);
}

// --- Rows, selection and the cursor ------------------------------------------

books::RecordId CCorvellaView::GetNextRecord(int* cursor, unsigned flags) const {
  return Rows().GetNextRecord(cursor, flags);
}

// The result is the size books::SelectedImagesSize works out for the selected records, not their
// number; the ids go into the vector, replacing its contents. The shared lock lets other readers
// in while keeping writers out during the calculation.
std::uint32_t CCorvellaView::GetSelectedRecords(std::vector<RecordId>* ids,
                                                std::size_t count) const {
  *ids = Rows().SelectedIds(count);
  books::CBookFile* book = BookFile();
  if (book == nullptr) return 0;
  std::shared_lock lock(book->Store().Mutex());
  return books::SelectedImagesSize(book->Store(), *ids);
}

// The row must exist: it isn't checked here, and the callers test it first. The selection is
// changed in the rows and committed, then the list's selection model is brought to the same row
// with the flag set, so this step doesn't count as a move by the user.
void CCorvellaView::SelectRowQuietly(int row) {
  m_model->RowsForSelection().SelectOnly(static_cast<std::size_t>(row));
  m_selection->Commit();
  m_syncingSelection = true;
  const QModelIndex index = m_model->index(row, 0);
  m_list->selectionModel()->select(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // NoUpdate moves the current item, from which keyboard movement starts, without touching the
  // selection just made.
  m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  m_syncingSelection = false;
}

// Takes a row from outside, so one out of range is ignored. That covers the -1 of a failed
// FindById as well.
void CCorvellaView::SelectRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= Rows().size()) return;
  SelectRowQuietly(row);
  m_list->scrollTo(m_model->index(row, 0));
}

void CCorvellaView::ApplySelectionToList() {
  m_selection->Commit();
  m_list->viewport()->update();
}

// Only the height of the point counts. The x is fixed near the left edge, so a click to the right
// of the last column still finds its row; a point below the last row gives -1.
int CCorvellaView::RowAtPoint(QPoint listPoint) const {
  const QModelIndex index = m_list->indexAt(QPoint(5, listPoint.y()));
  return index.isValid() ? index.row() : -1;
}

// An existing selection wins over the point: with rows 3 and 7 selected, the result is 3 even when
// the mouse is over row 5. Only when nothing is selected is the row under the point selected and
// returned.
int CCorvellaView::RowAtCursor(QPoint listPoint) {
  const std::ptrdiff_t first = Rows().FirstSelected();
  if (first >= 0) return static_cast<int>(first);
  const int row = RowAtPoint(listPoint);
  if (row >= 0) SelectRowQuietly(row);
  return row;
}

// Selects the row as a side effect. The id 0 means there is no record at that point.
RecordId CCorvellaView::RecordAtPoint(QPoint listPoint) {
  const int row = RowAtPoint(listPoint);
  if (row < 0) return 0;
  SelectRowQuietly(row);
  return Rows().Id(static_cast<std::size_t>(row));
}

QPoint CCorvellaView::CursorInList() const {
  return m_list->viewport()->mapFromGlobal(QCursor::pos());
}

// Uses the first selected record, otherwise the one under the mouse, which becomes selected. With
// neither, the id is 0 and is still passed on to the frame.
int CCorvellaView::ShowRecordAtCursor() {
  const std::ptrdiff_t first = Rows().FirstSelected();
  const RecordId id =
      first >= 0 ? Rows().Id(static_cast<std::size_t>(first)) : RecordAtPoint(CursorInList());
  if (auto* frame = GetBookFrameOperations()) {
    const QPoint at = QCursor::pos();
    frame->ViewRecordAt(id, at.x(), at.y());
  }
  return 1;
}

// The second test isn't redundant: RowAtCursor may just have selected a row. A click on empty
// space with nothing selected ends without a show.
void CCorvellaView::OnListClicked(QPoint listPoint) {
  if (!HasSelection()) RowAtCursor(listPoint);
  if (HasSelection()) QueueShowForPinnedWindow();
}

bool CCorvellaView::PinnedRecordWindowShowsThisBook() const {
  const auto* frame = GetBookFrameOperations();
  return m_recordWindowFlag && frame != nullptr && !frame->TagRecordView();
}

// Folds several requests into one: five selection changes before the event loop runs lead to a
// single show. The condition is tested again when the timer fires, because the pinned window may
// have changed meanwhile. With this view as context object, the timer does nothing once the view
// is destroyed.
void CCorvellaView::QueueShowForPinnedWindow() {
  if (m_showQueued || !PinnedRecordWindowShowsThisBook()) return;
  m_showQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_showQueued = false;
    if (PinnedRecordWindowShowsThisBook()) ShowRecordAtCursor();
  });
}

void CCorvellaView::QueueFollowForPinnedWindow() {
  if (m_followQueued || !PinnedRecordWindowShowsThisBook()) return;
  m_followQueued = true;
  QTimer::singleShot(0, this, [this] {
    m_followQueued = false;
    // A repaint neither selects a row nor empties the window: it only lets
    // a window with nothing unsaved follow the selected row.
    const std::ptrdiff_t first = Rows().FirstSelected();
    if (first < 0 || !PinnedRecordWindowShowsThisBook()) return;
    // The frame needs no null test here, as PinnedRecordWindowShowsThisBook has just found it.
    GetBookFrameOperations()->FollowRecord(Rows().Id(static_cast<std::size_t>(first)));
  });
}

void CCorvellaView::ShowRowMenu(QPoint listPoint) {
  if (m_openFailed || RowAtCursor(listPoint) < 0) return;
  // These texts run parallel to kRowMenuCommands: same order, and at least as many entries, since
  // the loop takes its length from the commands. A command added there needs its text at the same
  // place here.
  static const char* const kTexts[] = {"&Edit", "&Verify", "&Delete", "Cu&t", "&Copy", "D&ial"};
  QMenu menu;
  for (std::size_t i = 0; i < std::size(books::ui::kRowMenuCommands); ++i) {
    const int id = books::ui::kRowMenuCommands[i];
    QAction* action = menu.addAction(QString::fromLatin1(kTexts[i]));
    action->setData(id);
    action->setEnabled(IsCommandEnabled(id));
  }
  const int chosen =
      m_menuRunner ? m_menuRunner(menu) : platform::ui::PopupMenuAtCursor(this, menu);
  if (chosen != 0) ExecuteCommand(chosen);
}

void CCorvellaView::SortByColumn(int column) {
  books::CBookFile* book = BookFile();
  if (book == nullptr) return;
  const std::ptrdiff_t first = Rows().FirstSelected();
  const RecordId remembered = first >= 0 ? Rows().Id(static_cast<std::size_t>(first)) : 0;
  const int field = m_model->FieldOfColumn(column);
  if (field < 0) return;
  // Set before the sort is asked for, because the sorted signal consumes it and could arrive
  // during the call. A column without a field returns earlier and leaves the memory untouched.
  m_sortRemembered = remembered;
  m_model->SortByField(field, books::IsDateStampField(book->Fields(), field));
}

// The same bracket surrounds the other row changes below that the program makes itself. The flag
// is a plain bool, not a counter: a bracketed method called inside another's bracket would clear
// it too early, so the brackets must not be nested.
void CCorvellaView::SettleRows() {
  m_syncingSelection = true;
  m_model->Settle();
  m_syncingSelection = false;
}

void CCorvellaView::ClearRows() {
  m_syncingSelection = true;
  m_model->ClearRows();
  m_syncingSelection = false;
}

void CCorvellaView::RemoveRowsInOrder(const std::vector<RecordId>& ids) {
  m_syncingSelection = true;
  m_model->RemoveRowsInOrder(ids);
  m_syncingSelection = false;
}

void CCorvellaView::RefreshColumnTitles() {
  books::CBookFile* book = BookFile();
  if (book == nullptr) return;
  for (int position = 0; position < m_model->ColumnCount(); ++position) {
    // The model counts columns from 0 and the book from 1, so position 0 asks for the book's
    // column 1. A negative field leaves the title as it is.
    const int field = book->FieldOfColumn(position + 1);
    if (field >= 0)
      m_model->SetColumnTitle(position, platform::ui::FromAnsi(book->GetFieldName(field)));
  }
}

void CCorvellaView::ReplaceRowIds(const std::vector<books::IndexRow>& replacements,
                                  const std::vector<RecordId>& oldIds) {
  m_syncingSelection = true;
  m_model->ReplaceRowIds(replacements, oldIds);
  m_syncingSelection = false;
}

// Selects the replaced rows after the exchange, finding them by their new ids because their places
// may have shifted. Ids without a row are skipped, and the list is brought up to date once at the
// end instead of per row.
void CCorvellaView::ReplaceRowIdsSelected(const std::vector<books::IndexRow>& replacements,
                                          const std::vector<RecordId>& oldIds) {
  ReplaceRowIds(replacements, oldIds);
  books::IndexRows& rows = m_model->RowsForSelection();
  for (const books::IndexRow& row : replacements) {
    const std::ptrdiff_t at = rows.FindById(row.id);
    if (at >= 0) rows.Select(static_cast<std::size_t>(at), true);
  }
  ApplySelectionToList();
}

void CCorvellaView::DeleteColumn(int position) {
  m_syncingSelection = true;
  m_model->RemoveColumn(position);
  m_syncingSelection = false;
}

void CCorvellaView::RefreshRowTexts() {
  books::CBookFile* book = BookFile();
  if (book == nullptr) return;
  m_syncingSelection = true;
  m_model->RefreshRowTexts(book->FieldOfColumn(1));
  m_syncingSelection = false;
}

// Watches without consuming: the events go on to the base class, so the list handles them as
// usual. Work that could select rows or open windows is put off with zero timers until the event
// has been handled.
bool CCorvellaView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
          const QPoint at = mouse->position().toPoint();
          // The position is copied into the lambda because the event object no longer exists when
          // the timer fires.
          QTimer::singleShot(0, this, [this, at] { OnListClicked(at); });
        }
        break;
      }
      case QEvent::MouseButtonDblClick:
        // Carried out once the list has handled the click, as a posted message
        // would be.
        QTimer::singleShot(0, this, [this] { ShowRecordAtCursor(); });
        break;
      case QEvent::Paint:
        QueueFollowForPinnedWindow();
        break;
      default:
        break;
    }
  }
  return View::eventFilter(watched, event);
}

// --- The view's life ---------------------------------------------------------

void CCorvellaView::OnInitialUpdate() {
  if (auto* frame = GetBookFrameOperations()) frame->HidePopups();
  books::CBookFile* book = BookFile();
  // The model gets its book before InitNewBook or Open runs, since both receive this view, whose
  // window methods put columns and rows into the model.
  m_model->SetBook(book);
  if (book == nullptr) return;
  if (book->IsNewBook()) {
    book->InitNewBook(this);
  } else if (!book->Open(this)) {
    // The failure has been reported (an empty file says nothing): the frame
    // stays with an empty index that takes no book commands, and closing it
    // closes the book.
    m_openFailed = true;
  }
}

void CCorvellaView::DetachBook() {
  m_syncingSelection = true;
  m_model->DetachBook();
  m_syncingSelection = false;
}

// Sets the shared main frame up for this view: toolbar, record count and the view's own last
// status message. Deactivation undoes nothing; the next view to become active makes its own
// settings.
void CCorvellaView::OnActivateView(bool activate) {
  if (!activate) return;
  if (auto* frame = GetBookFrameOperations()) {
    frame->SetToolbarButtons(books::ui::kBookToolbarButtons);
    frame->HidePopups();
    frame->UpdateRecordCount();
    ShowStatusMessage(*frame);
  }
}

void CCorvellaView::OnUpdate(platform::ui::View* sender, long hint) {
  View::OnUpdate(sender, hint);
  // An update also refreshes the frame as an activation would, whichever view sent it.
  OnActivateView(true);
}

void CCorvellaView::resizeEvent(QResizeEvent* event) {
  View::resizeEvent(event);
  m_list->setGeometry(rect());
  m_list->viewport()->update();
  m_progress->Place();
}

// --- Fonts -------------------------------------------------------------------

QFont CCorvellaView::QFontFromListFont(const books::ListFont& font) {
  return platform::ui::QFontFromLogicalFont(font.faceName, font.height, font.weight,
                                            font.pitchAndFamily);
}

books::ListFont CCorvellaView::ListFontFromQFont(const QFont& font) {
  books::ListFont chosen;
  // QFontInfo gives the pixel size really used; QFont::pixelSize() would be -1 for a font set in
  // points. Following the Windows logical font convention, a negative height means character
  // height without internal leading, so 16 pixels are stored as -16.
  chosen.height = -QFontInfo(font).pixelSize();
  chosen.weight = font.weight();
  chosen.pitchAndFamily = platform::ui::PitchAndFamilyOf(font);
  // Cut after the conversion to ANSI, because the limit counts bytes, not characters of the Qt
  // string. One byte of the header's field is left over for the terminating null.
  chosen.faceName =
      platform::ui::ToAnsi(font.family()).substr(0, books::BookHeader::kFaceNameSize - 1);
  return chosen;
}

// --- books::BookWindow -------------------------------------------------------

platform::WindowHandle CCorvellaView::ViewHandle() const {
  return platform::ui::HandleOf(const_cast<CCorvellaView*>(this));
}

platform::WindowHandle CCorvellaView::MainWindowHandle() const {
  return platform::ui::kMainWindowHandle;
}

void CCorvellaView::InsertColumn(int position, const std::string& title, int width) {
  m_model->InsertColumn(position, platform::ui::FromAnsi(title));
  // The clamp keeps the width on an existing section when the position lies beyond the ends: with
  // three columns after the insertion, position 7 sizes column 2 and position -1 sizes column 0.
  m_list->header()->resizeSection(std::clamp(position, 0, m_model->ColumnCount() - 1), width);
}

// Section numbers match the order on screen, since the constructor forbids moving sections.
std::vector<int> CCorvellaView::ColumnWidths() const {
  std::vector<int> widths;
  for (int c = 0; c < m_model->ColumnCount(); ++c)
    widths.push_back(m_list->header()->sectionSize(c));
  return widths;
}

void CCorvellaView::SetListFont(const books::ListFont& font) {
  m_listFont = QFontFromListFont(font);
  m_list->setFont(m_listFont);
  m_progress->Place();
}

// Does nothing in this view; the expected number of rows reaches the model through ReserveRows.
void CCorvellaView::ExpectRows(std::uint32_t /*rows*/) {}

void CCorvellaView::ReserveRows(std::uint32_t rows) {
  m_model->ExpectRows(rows);
}

// The model is switched first, so that when drawing comes back on, it has dealt with the change
// before the list may paint again. The flag covers only the model's part.
void CCorvellaView::SetRedraw(bool on) {
  m_syncingSelection = true;
  m_model->SetRedraw(on);
  m_syncingSelection = false;
  m_list->setUpdatesEnabled(on);
  if (on) m_list->viewport()->update();
}

void CCorvellaView::InsertRows(std::vector<books::IndexRow> rows) {
  m_model->InsertRows(std::move(rows));
}

std::uint32_t CCorvellaView::RowCount() const {
  return static_cast<std::uint32_t>(m_model->TotalRowCount());
}

void CCorvellaView::RedrawNow() {
  // Unlike update(), repaint() paints before it returns, so the view changes even if the caller
  // doesn't get back to the event loop for a while.
  repaint();
}

void CCorvellaView::ProgressStart(std::uint32_t range) {
  m_progress->Begin(range);
}

void CCorvellaView::ProgressSetPosition(std::uint32_t position) {
  m_progress->Step(position);
}

void CCorvellaView::ProgressRedraw() {
  m_progress->Redraw();
}

void CCorvellaView::ProgressHide() {
  m_progress->End();
}

std::string CCorvellaView::Caption() const {
  platform::ui::ChildFrame* frame = Frame();
  return frame != nullptr ? platform::ui::ToAnsi(frame->windowTitle()) : std::string();
}

void CCorvellaView::SetCaption(const std::string& caption) {
  if (platform::ui::ChildFrame* frame = Frame())
    frame->setWindowTitle(platform::ui::FromAnsi(caption));
}

// The frame's geometry is relative to its parent, so its corner is mapped to the screen and the
// size kept. With the parent's origin at (100, 80), a frame at (10, 20) starts at (110, 100).
// Without a frame the rectangle is empty.
platform::Rect CCorvellaView::ChildScreenRect() const {
  platform::ui::ChildFrame* frame = Frame();
  if (frame == nullptr) return {};
  QRect geometry = frame->geometry();
  if (QWidget* parent = frame->parentWidget())
    geometry.moveTopLeft(parent->mapToGlobal(geometry.topLeft()));
  return ToRect(geometry);
}

platform::Rect CCorvellaView::ClientAreaScreenRect() const {
  platform::ui::ChildFrame* frame = Frame();
  QMdiArea* area = frame != nullptr ? frame->mdiArea() : nullptr;
  if (area == nullptr) return {};
  QWidget* client = area->viewport();
  return ToRect(QRect(client->mapToGlobal(QPoint(0, 0)), client->size()));
}

// The rectangle is in the coordinates of the frame's parent, unlike the screen coordinates of
// ChildScreenRect. The frame is brought back to its normal state first, so the geometry isn't
// applied to a maximised window.
void CCorvellaView::MoveChild(const platform::Rect& clientRect) {
  if (platform::ui::ChildFrame* frame = Frame()) {
    frame->showNormal();
    frame->setGeometry(ToQRect(clientRect));
  }
}

void CCorvellaView::MaximiseChild() {
  if (platform::ui::ChildFrame* frame = Frame()) frame->showMaximized();
}

platform::Rect CCorvellaView::MainWindowRect() const {
  QWidget* main = platform::ui::MainWindow();
  return main != nullptr ? ToRect(main->geometry()) : platform::Rect{};
}

void CCorvellaView::PlaceMainWindow(const platform::Rect& rect) {
  QWidget* main = platform::ui::MainWindow();
  if (main == nullptr) return;
  // A rectangle stored on another desktop may lie off every screen.
  if (!platform::ui::OnScreenRect(rect)) {
    main->showMaximized();
    return;
  }
  main->showNormal();
  platform::ui::PlaceTopLevelWindow(*main, rect);
}

void CCorvellaView::MaximiseMainWindow() {
  if (QWidget* main = platform::ui::MainWindow()) main->showMaximized();
}

// Without a main frame there is no startup to wait for, so it counts as finished.
bool CCorvellaView::StartupFinished() const {
  auto* frame = GetBookFrameOperations();
  return frame == nullptr || frame->StartupFinished();
}

void CCorvellaView::SetStartupFinished() {
  if (auto* frame = GetBookFrameOperations()) frame->SetStartupFinished();
}

// The message is remembered even when another book is active and nothing is shown now;
// OnActivateView puts it on the status line once this view becomes active. Only the latest message
// is kept.
void CCorvellaView::SetStatusText(unsigned stringId, std::uint32_t number) {
  m_statusMessage = StatusMessage{true, stringId, number};
  auto* frame = GetBookFrameOperations();
  if (frame != nullptr && ShowsActiveBook()) ShowStatusMessage(*frame);
}

void CCorvellaView::SetStatusString(unsigned stringId) {
  m_statusMessage = StatusMessage{false, stringId, 0};
  auto* frame = GetBookFrameOperations();
  if (frame != nullptr && ShowsActiveBook()) ShowStatusMessage(*frame);
}

bool CCorvellaView::ShowsActiveBook() const {
  // Without a main window of books (the view alone) every text shows.
  const CCorvellaDoc* active = GetActiveBook();
  return active == nullptr || active == GetDocument();
}

void CCorvellaView::ShowStatusMessage(books::ui::BookFrameOperations& frame) const {
  if (!m_statusMessage) {
    frame.ClearStatusText();
  } else if (m_statusMessage->formatted) {
    frame.SetStatusText(m_statusMessage->stringId, m_statusMessage->number);
  } else {
    frame.SetStatusString(m_statusMessage->stringId);
  }
}

// --- postal::ui::RecordVerifyTarget -------------------------------------------

books::RecordStore& CCorvellaView::Store() {
  return BookFile()->Store();
}

int CCorvellaView::IndexColumnField() const {
  books::CBookFile* book = BookFile();
  return book != nullptr ? book->FieldOfColumn(1) : -1;
}

// When the model has no row to replace, the selection stays as it is. Otherwise the new id is
// looked up afresh, since the row may stand elsewhere under its new text, and is selected and
// scrolled into view.
void CCorvellaView::ReplaceIndexRow(RecordId oldId, RecordId newId, const std::string& text) {
  if (!m_model->ReplaceRow(oldId, newId, text)) return;
  SelectRow(static_cast<int>(Rows().FindById(newId)));
}

void CCorvellaView::SetBookModified() {
  if (CCorvellaDoc* document = GetDocument()) document->SetModified(true);
}
