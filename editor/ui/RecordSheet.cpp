/*
 * Carries records between a book's store and the pages by way of a temporary record buffer:
 * LoadFrom reads the store and fills the pages, GetRecord collects the pages, and Add and Update
 * hand that buffer to the record editing functions. Beside the pages the sheet remembers which
 * stored record the form stands for (m_pBook, m_nRecordId) and the texts it had when last in step
 * with the store (m_storedTexts). Code that loads or stores the form calls MarkStored afterwards;
 * otherwise FollowRecord would take the new texts for typing and refuse to load.
 */
#include "editor/ui/RecordSheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "common/Settings.h"
#include "editor/RecordEditing.h"
#include "editor/ui/RecordLinksPage.h"
#include "editor/ui/RecordNotePage.h"
#include "editor/ui/RecordWindowHost.h"
#include "platform/MessageBox.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/WindowHandles.h"
#include "postal/AddressQuery.h"
#include "postal/PostalDatabase.h"
#include "postal/ui/FieldsMessageDlg.h"
#include "postal/ui/RecordVerifyDlg.h"
#include "resources/HelpContexts.h"
#include "resources/StringTable.h"

namespace editor::ui {
namespace {

using Kind = CRecordFieldPage::Kind;

constexpr const char* kNoCurrentRecord = "Error obtaining current record";
constexpr const char* kCannotStore = "The record could not be stored; it was left as it was.";
// The order is shared with m_fieldPages and with fieldPageTopics in the constructor: index 4,
// Miscellaneous, gets its tab after Notes. A new kind needs its place in all three.
constexpr Kind kFieldKinds[] = {Kind::Name, Kind::Location, Kind::Voice, Kind::Data,
                                Kind::Miscellaneous};

// The verification dialog's changes go to the book of the checked record.
class BookVerifyTarget : public postal::ui::RecordVerifyTarget {
 public:
  explicit BookVerifyTarget(RecordBook& book) : m_book(book) {}
  books::RecordStore& Store() override { return m_book.Store(); }
  int IndexColumnField() const override { return m_book.Fields().FieldOfColumn(1); }
  // Storing a changed record can give it another id, so the row found under oldId is replaced by
  // one that carries newId as well as the new text.
  void ReplaceIndexRow(books::RecordId oldId, books::RecordId newId,
                       const std::string& text) override {
    m_book.ReplaceRow(oldId, books::IndexRow{text, newId});
  }
  void SetBookModified() override { m_book.SetModified(); }

 private:
  RecordBook& m_book;
};

void ReportCannotStore(QWidget* owner) {
  platform::ShowMessageBox(platform::ui::HandleOf(owner), kCannotStore, platform::kApplicationTitle,
                           platform::MessageIcon::Error);
}

}  // namespace

CRecordSheet::CRecordSheet(RecordWindowHost& host, QWidget* parent)
    : QWidget(parent), m_host(host) {
  m_tabs = new platform::ui::PropertySheet(this);
  m_tabs->setObjectName(QStringLiteral("pages"));
  for (std::size_t i = 0; i < m_fieldPages.size(); ++i) {
    m_fieldPages[i] = new CRecordFieldPage(kFieldKinds[i], this);
    m_fieldPages[i]->SetPostalDatabase(m_host.PostalDatabase());
  }
  m_notePage = new CRecordNotePage(this);
  m_linksPage = new CRecordLinksPage(*this, this);
  // Tab order: Name, Location, Voice, Data, Notes, Miscellaneous, Links.
  for (CRecordFieldPage* page :
       {m_fieldPages[0], m_fieldPages[1], m_fieldPages[2], m_fieldPages[3]}) {
    m_tabs->addTab(page, page->Caption());
  }
  m_tabs->addTab(m_notePage, m_notePage->Caption());
  m_tabs->addTab(m_fieldPages[4], m_fieldPages[4]->Caption());
  m_tabs->addTab(m_linksPage, m_linksPage->Caption());
  // F1 on a page shows that page's topic; the Help button the window's.
  platform::ui::SetHelpContext(this, kHelpTopic);
  const int fieldPageTopics[] = {HelpContext::kRecordName, HelpContext::kRecordLocation,
                                 HelpContext::kRecordVoice, HelpContext::kRecordData,
                                 HelpContext::kRecordMiscellaneous};
  for (std::size_t i = 0; i < m_fieldPages.size(); ++i)
    platform::ui::SetHelpContext(m_fieldPages[i], fieldPageTopics[i]);
  platform::ui::SetHelpContext(m_notePage, HelpContext::kRecordNotes);
  platform::ui::SetHelpContext(m_linksPage, HelpContext::kRecordLinks);

  m_pin = new QToolButton(this);
  m_pin->setObjectName(QStringLiteral("pin"));
  m_pin->setText(QStringLiteral("UP"));
  m_pin->setCheckable(true);
  auto makeButton = [this](const char* text, const char* name) {
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    button->setObjectName(QString::fromLatin1(name));
    return button;
  };
  m_help = makeButton("Help", "help");
  m_update = makeButton("Update", "update");
  m_delete = makeButton("Delete", "delete");
  m_add = makeButton("Add", "add");

  auto* column = new QVBoxLayout;
  column->addWidget(m_pin, 0, Qt::AlignRight);
  column->addStretch(1);
  for (QPushButton* button : {m_add, m_delete, m_update, m_help}) column->addWidget(button);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_tabs, 1);
  layout->addLayout(column);

  connect(m_add, &QPushButton::clicked, this, &CRecordSheet::OnAdd);
  connect(m_update, &QPushButton::clicked, this, &CRecordSheet::OnUpdateRecord);
  connect(m_delete, &QPushButton::clicked, this, &CRecordSheet::OnDelete);
  connect(m_help, &QPushButton::clicked, this, &CRecordSheet::OnHelp);
  connect(m_pin, &QToolButton::clicked, this, &CRecordSheet::OnPin);

  // Without a stored setting the value is 1, so the window starts unpinned and hides after Add,
  // Update and Delete. It must be read before ShowPin, which draws the pin from it.
  m_bTagRecordView =
      CSettings().GetInt(StringId::kSettingsSection, StringId::kTagRecordView, 1) != 0;
  ShowPin();
  // Comes last because it reads the field pages, the notes and the links, which must all exist by
  // then.
  MarkStored();
}

CRecordSheet::~CRecordSheet() = default;

CRecordFieldPage* CRecordSheet::FieldPage(Kind kind) const {
  for (CRecordFieldPage* page : m_fieldPages) {
    if (page->PageKind() == kind) return page;
  }
  return nullptr;
}

// Compares addresses only and never dereferences the book, so a pointer kept from a book that has
// since closed can be tested here.
bool CRecordSheet::IsOpen(const RecordBook* book) const {
  if (book == nullptr) return false;
  const std::vector<RecordBook*> open = m_host.OpenBooks();
  return std::find(open.begin(), open.end(), book) != open.end();
}

RecordBook* CRecordSheet::CurrentBook() const {
  return IsOpen(m_pBook) ? m_pBook : nullptr;
}

// The pages must already show this record: MarkStored takes their present texts as the stored
// ones.
void CRecordSheet::SetCurrentRecord(RecordBook* book, books::RecordId id) {
  m_pBook = book;
  m_nRecordId = id;
  MarkStored();
}

// Goes through GetRecord so that the texts compared are those that would be stored. The result is
// indexed by field number up to the notes field; links are not in it, so a change in the links
// list alone does not count as unsaved.
std::vector<std::string> CRecordSheet::FormTexts() const {
  auto buffer = books::NewRecordBuffer();
  GetRecord(buffer.get());
  std::vector<std::string> texts;
  texts.reserve(books::kNotesField + 1);
  for (int field = 0; field <= books::kNotesField; ++field)
    texts.emplace_back(books::BufferFieldText(*buffer, field));
  return texts;
}

void CRecordSheet::MarkStored() {
  m_storedTexts = FormTexts();
  m_newRecordForm = false;
}

bool CRecordSheet::HoldsUnsavedRecord() const {
  // Compares texts rather than noting keystrokes: typing a letter and deleting it again leaves the
  // form saved.
  return m_newRecordForm || FormTexts() != m_storedTexts;
}

void CRecordSheet::ForgetBook(RecordBook* book) {
  // The record id stays, but CurrentBook() now gives nullptr, so Update reports that there is no
  // current record.
  if (m_pBook == book) m_pBook = nullptr;
}

bool CRecordSheet::NotesEditorOpen() const {
  return m_notePage->OpenNotesEditor() != nullptr;
}

void CRecordSheet::EnableRecordButtons(bool add, bool updateAndDelete) {
  m_add->setEnabled(add);
  m_update->setEnabled(updateAndDelete);
  m_delete->setEnabled(updateAndDelete);
}

void CRecordSheet::ReportNoCurrentRecord() {
  platform::ShowMessageBox(platform::ui::HandleOf(this), kNoCurrentRecord,
                           platform::kApplicationTitle, platform::MessageIcon::Error);
}

bool CRecordSheet::LoadFrom(RecordBook& book, books::RecordId id, bool keepWhenMissing) {
  auto buffer = books::NewRecordBuffer();
  bool exists = false;
  {
    // The shared lock covers only the read into the buffer. The pages are filled after it is
    // released, so no widget code runs while the store is locked.
    std::shared_lock lock(book.Store().Mutex());
    exists = book.Store().ReadRecord(id, buffer.get()) == 1;
  }
  // Set before the early return, so a missing record disables Update and Delete even when the
  // pages keep their old contents.
  EnableRecordButtons(true, exists);
  if (!exists && keepWhenMissing) return false;
  for (CRecordFieldPage* page : m_fieldPages) {
    // The book's names and masks go in before the values, so that Load shows the values with this
    // book's masks and not with those of the book shown before.
    page->ApplyFields(book.Fields());
    page->Load(*buffer);
  }
  m_notePage->SetNotes(std::string(books::BufferFieldText(*buffer, books::kNotesField)));
  m_linksPage->FillList(*buffer);
  return exists;
}

bool CRecordSheet::ShowsStoredRecord(RecordBook* book, books::RecordId id) const {
  // The cheap comparisons come first, so the store is locked only when the form already stands for
  // this id in this book. The lookup is still needed, because the record may have been deleted
  // since.
  if (book == nullptr || book != m_pBook || id != m_nRecordId) return false;
  std::shared_lock lock(book->Store().Mutex());
  return book->Store().RecordExists(id);
}

void CRecordSheet::LoadRecord(books::RecordId id) {
  RecordBook* book = m_host.ActiveBook();
  // A pinned window asked again for the record it shows (the index repaints
  // and asks for its selected row) keeps what the user is typing.
  if (!m_bTagRecordView && isVisible() && ShowsStoredRecord(book, id)) return;
  // Both are set even when the record turns out to be missing, so the form stops standing for the
  // earlier record.
  m_nRecordId = id;
  m_pBook = book;
  if (book == nullptr) return;
  book->SetRecordWindowFlag(true);
  const bool exists = LoadFrom(*book, id, false);
  MarkStored();
  // An empty form asked for is a new record until it is added.
  m_newRecordForm = !exists;
}

void CRecordSheet::FollowRecord(books::RecordId id) {
  // Only the user's own clicks and commands may replace unsaved typing.
  if (HoldsUnsavedRecord()) return;
  LoadRecord(id);
  // LoadRecord marks the form as a new record when the id is missing. Nobody asked for a new
  // record here, and leaving the flag set would make HoldsUnsavedRecord true and block every later
  // FollowRecord.
  m_newRecordForm = false;
}

void CRecordSheet::LoadViewRecord(RecordBook* book, books::RecordId id) {
  if (book == nullptr) return;
  // Set even when the record is missing: CRecordWindowControl passes on selection changes only for
  // books that have this flag.
  book->SetRecordWindowFlag(true);
  // The record shown is the one Update and the Links page act on.
  if (LoadFrom(*book, id, true)) SetCurrentRecord(book, id);
}

void CRecordSheet::RefreshFields() {
  // Asked before the masks change, since afterwards a mere difference in format would look like
  // typing.
  const bool unsaved = HoldsUnsavedRecord();
  const bool newRecord = m_newRecordForm;
  RecordBook* book = m_host.ActiveBook();
  auto buffer = books::NewRecordBuffer();
  for (CRecordFieldPage* page : m_fieldPages) {
    // The values travel through the buffer: saved under the old masks, then loaded again under the
    // new ones. The buffer is shared by the pages, and each page is saved and reloaded before the
    // next one is touched.
    page->Save(buffer.get());
    if (book != nullptr) {
      page->ApplyFields(book->Fields());
    } else {
      page->ClearMasks();
    }
    page->Load(*buffer);
  }
  // New masks may show the same texts differently; that is not typing.
  if (!unsaved) MarkStored();
  m_newRecordForm = newRecord;
}

void CRecordSheet::GetRecord(books::RecordBuffer* buffer) const {
  if (buffer == nullptr) return;
  // Clears what the caller's buffer held, so that nothing of an earlier record is mixed with what
  // the pages write.
  books::ClearRecordBuffer(buffer);
  for (CRecordFieldPage* page : m_fieldPages) page->Save(buffer);
  books::SetBufferField(buffer, books::kNotesField, m_notePage->Notes());
  m_linksPage->ReadList(buffer);
  books::RecordBufferLength(buffer);
}

void CRecordSheet::HideWhenTransient() {
  // Hides the top-level window that holds the sheet, not just the sheet itself.
  if (m_bTagRecordView) window()->hide();
}

void CRecordSheet::OnAdd() {
  // Add stores into the active book, whichever book the record shown came from; Update stores into
  // the current record's own book.
  RecordBook* book = m_host.ActiveBook();
  if (book == nullptr) return;
  auto buffer = books::NewRecordBuffer();
  GetRecord(buffer.get());
  const EditResult added = AddBookRecord(*book, buffer.get());
  // On failure the form is not marked as stored, so its texts still count as unsaved and
  // FollowRecord leaves them alone.
  if (!added.ok()) {
    ReportCannotStore(this);
    return;
  }
  MarkStored();
  m_host.UpdateRecordCount();
  HideWhenTransient();
  CheckPostalFields(*book, added.id);
}

void CRecordSheet::OnUpdateRecord() {
  if (m_host.ActiveBook() == nullptr) return;
  auto buffer = books::NewRecordBuffer();
  GetRecord(buffer.get());
  // Looked up through the list of open books, so a book closed in the meantime gives the message
  // and is not touched.
  RecordBook* book = CurrentBook();
  if (book == nullptr) {
    ReportNoCurrentRecord();
    return;
  }
  const EditResult stored = ReplaceBookRecord(*book, m_nRecordId, buffer.get());
  if (stored.status == EditStatus::NoRecord) {
    ReportNoCurrentRecord();
    return;
  }
  if (!stored.ok()) {
    ReportCannotStore(this);
    return;
  }
  // The replacement may have a new id: if record 40 is stored again as 57, a second Update must
  // replace 57, because 40 is gone. It has to be set before ShowStoredLinks, which reads the
  // current record.
  m_nRecordId = stored.id;
  // The stored record keeps only the links that had text: the list's rows
  // must name their positions in it, not in the record replaced.
  m_linksPage->ShowStoredLinks();
  MarkStored();
  m_host.UpdateRecordCount();
  HideWhenTransient();
  CheckPostalFields(*book, stored.id);
}

void CRecordSheet::OnDelete() {
  RecordBook* book = m_host.ActiveBook();
  if (book == nullptr) return;
  // Deletes the first record selected in the active book's index, which need not be the one on the
  // form. An id of 0 means that nothing is selected.
  const books::RecordId id = book->FirstSelectedRecord();
  if (id == 0) return;
  DeleteBookRecord(*book, id);
  m_host.UpdateRecordCount();
  HideWhenTransient();
  // If the form showed the deleted record, it stops standing for it; the pages keep their texts.
  if (book == m_pBook && id == m_nRecordId) m_nRecordId = kNewRecord;
}

void CRecordSheet::OnPin() {
  // The flag decides, not the button: a click has already toggled the checkable button, and
  // ShowPin sets it from the flag, so the two agree even when OnPin is called without a click.
  m_bTagRecordView = !m_bTagRecordView;
  CSettings().PutInt(StringId::kSettingsSection, StringId::kTagRecordView,
                     m_bTagRecordView ? 1 : 0);
  ShowPin();
}

void CRecordSheet::ShowPin() {
  // Checked: pinned (Tag Record View off).
  m_pin->setChecked(!m_bTagRecordView);
  m_pin->setToolTip(m_bTagRecordView ? QStringLiteral("Pin the record window")
                                     : QStringLiteral("Unpin the record window"));
  m_pin->update();
}

void CRecordSheet::OnHelp() {
  m_host.HidePopups();
  m_host.UpdateRecordCount();
  platform::ui::ShowHelp(kHelpTopic, window());
}

// Runs after a record is stored and goes on only while there is something to check: the setting
// must be on (it is off by default), the book's fields must cover all address roles, a postal
// database must exist and an address must be readable from the record. The verification dialog
// opens only when that address does not match.
void CRecordSheet::CheckPostalFields(RecordBook& book, books::RecordId id) {
  if (CSettings().GetInt(StringId::kSettingsSection, StringId::kCheckPostalFields, 0) == 0) return;
  postal::PostalQuery query;
  postal::FindAddressRoles(book.Fields(), query);
  query.recordId = id;
  // Roles are looked for in the book's field definitions, not in the record's values, so the
  // remedy is the field formats page, opened once the message is closed.
  if (!query.HasAllRoles()) {
    postal::ui::CFieldsMessageDlg dialog(query.roleFields, this);
    dialog.exec();
    m_host.ShowConfigPage(kFieldFormatsPage);
    return;
  }
  postal::CPostalDatabase* database = m_host.PostalDatabase();
  if (database == nullptr) return;
  if (!postal::FillAddressFromRecord(book.Store(), id, query, false)) return;
  query.matchResult = database->MatchAddress(query);
  if (query.matchResult == postal::kMatch) return;
  BookVerifyTarget target(book);
  postal::ui::CRecordVerifyDlg dialog(&query, *database, target, this);
  dialog.exec();
  // The dialog's Update stores the record anew: the window follows it.
  if (query.recordId != id && m_pBook == &book && m_nRecordId == id) {
    m_nRecordId = query.recordId;
    m_linksPage->ShowStoredLinks();
  }
}

}  // namespace editor::ui
