/*
 * Runs the modal sheet that contacts one record: it builds the tab pages around a shared location
 * and a private copy of the record, and routes the Dial button to the shown page. A voice call
 * goes to a telephony worker or a modem thread, depending on the location, and their reports come
 * back through OnCommand, which shows the status, logs the call and ends it. Two flags, m_tapiCall
 * and m_modemCalling, say whether a voice call runs, and OnPageShown derives the buttons from them
 * and from the pages' own state. So a flag has to change before the buttons are refreshed. Workers
 * hold pointers into the sheet, so they are stopped before what they use is destroyed.
 */
#include "telephony/ui/DialSheet.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "books/RecordStore.h"
#include "platform/LocalTime.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "postal/PostalDatabase.h"
#include "resources/StringTable.h"
#include "telephony/CallLog.h"
#include "telephony/CallLogBook.h"
#include "telephony/ComPortDevice.h"
#include "telephony/DialString.h"
#include "telephony/ModemCommand.h"
#include "telephony/ui/ChainCombo.h"
#include "telephony/ui/DialAccessPage.h"
#include "telephony/ui/DialEMailPage.h"
#include "telephony/ui/DialFaxPage.h"
#include "telephony/ui/DialHardwarePage.h"
#include "telephony/ui/DialLocationPage.h"
#include "telephony/ui/DialPhonePage.h"
#include "telephony/ui/DialRasPage.h"

namespace telephony::ui {

using platform::ui::FromAnsi;

namespace {

constexpr const char* kLocationFilter = "Local (*.location)|*.location|All (*.*)|*.*|";
// The dial command's field holds 100 characters with its terminator.
constexpr std::size_t kMaxDialCommand = DialThreadBlock::kCommandSize - 1;

// "%s" of a string-table format filled with text, the text copied as it is.
std::string FillFormat(std::string_view format, std::string_view text) {
  // Only the first "%s" is replaced, and a format without one comes back unchanged. "Dialing
  // %s..." with 555 gives "Dialing 555...". The text is never read as a format itself, so a
  // percent sign in it does no harm.
  std::string out(format);
  const std::size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, text);
  return out;
}

}  // namespace

// The location's file dialogs, owned by the main window, starting in the
// data directory.
class CDialSheet::Chooser : public LocationFileChooser {
 public:
  // Returns nothing both when the user cancels and when the chosen path has no stored text form;
  // the caller can't tell the two apart.
  std::optional<std::string> ChooseLocationFile(bool save,
                                                const std::string& startDirectory) override {
    platform::ui::FileDialogRequest request;
    request.save = save;
    request.title = save ? QStringLiteral("Save Location") : QStringLiteral("Open Location");
    request.nameFilters = platform::ui::NameFiltersFromFilterText(kLocationFilter);
    request.directory = QFile::decodeName(QByteArray::fromStdString(startDirectory));
    request.defaultSuffix = QStringLiteral("location");
    QWidget* owner = platform::ui::MainWindow();
    const QString path = save ? platform::ui::GetSaveFileName(owner, request)
                              : platform::ui::GetOpenFileName(owner, request);
    if (path.isEmpty() || !platform::ui::StoredTextOfChosenPath(owner, path)) return std::nullopt;
    // The path goes back to the file system's byte encoding, the reverse of the decodeName applied
    // to the start directory.
    return QFile::encodeName(path).toStdString();
  }
};

// The modes are single bits but are matched as whole values: 32 gives the busy text, while 96 (32
// and 64 together) falls to the default. The returned strings are literals, so the pointer stays
// valid.
const char* DisconnectText(std::uintptr_t mode) {
  switch (mode) {
    case 1:
      return " Remote Party Disconnected";
    case 2:
      return " Disconnected: Unknown reason";
    case 4:
      return " Remote Party rejected call";
    case 8:
      return " Disconnected: Local phone picked up";
    case 16:
      return " Disconnected: Forwarded";
    case 32:
      return " Disconnected: Busy";
    case 64:
      return " Disconnected: No Answer";
    case 128:
      return " Disconnected: Bad Address";
    case 256:
      return " Disconnected: Unreachable";
    case 512:
      return " Disconnected: Congestion";
    case 1024:
      return " Disconnected: Incompatible";
    case 2048:
      return " Disconnected: Unavailable";
    case 4096:
      return " Disconnected: No Dial Tone";
    default:
      return " Disconnected: LINECALLSTATE; Bad Reason";
  }
}

// The order in the body matters: the location, the telephony line and the record must exist before
// the pages, which get a reference to this sheet while it is still being built.
CDialSheet::CDialSheet(QWidget* parent, books::RecordId id, CallLogBook& book,
                       const postal::CPostalDatabase* database)
    : QDialog(parent),
      m_book(book),
      m_database(database),
      m_chooser(std::make_unique<Chooser>()),
      m_recordId(id),
      m_record(books::NewRecordBuffer()),
      m_tabs(new QTabWidget),
      m_save(new QPushButton(QStringLiteral("Save"))),
      m_dial(new QPushButton(QStringLiteral("Dial"))),
      m_end(new QPushButton(QStringLiteral("End"))),
      m_help(new QPushButton(QStringLiteral("Help"))) {
  setWindowTitle(FromAnsi(StringText(StringId::kApplicationTitle)));
  setObjectName(QStringLiteral("dialSheet"));
  // The location may ask for its file before the sheet is shown.
  m_location = std::make_unique<CPhoneLocation>(platform::ui::HandleOf(parent), m_chooser.get());
  // The location was created with the parent as its owner, because this sheet wasn't there to own
  // a dialog yet; from here on the sheet takes over.
  m_location->SetOwner(platform::ui::HandleOf(this));
  if (database != nullptr) {
    // The lambda keeps the raw pointer, so the database has to outlive the location and with it
    // the sheet.
    m_location->SetCountryCodes(
        [database](std::string_view name) { return database->GetCountryCode(name); });
  }
  m_tapi = std::make_unique<CTapiLine>(this, platform::ui::HandleOf(this));
  m_tapi->TapiInitialize(" ");
  {
    // The shared lock covers just the copy into m_record. The sheet then works from that copy
    // without the lock, and has to read it again whenever the record is replaced.
    std::shared_lock lock(m_book.Store().Mutex());
    m_book.Store().ReadRecord(m_recordId, m_record.get());
  }

  m_phone = new CDialPhonePage(*this);
  m_ras = new CDialRasPage(*this);
  // The order must match the Tab enum, since Page() indexes this vector with it: kRas is 3, so the
  // RAS page is the fourth entry. Code that casts Page(kFax) and Page(kEMail) to CDialMailPage
  // relies on it too.
  m_pages = {m_phone,
             new CDialFaxPage(*this),
             new CDialEMailPage(*this),
             m_ras,
             new CDialAccessPage(*this),
             new CDialLocationPage(*this),
             new CDialHardwarePage(*this)};
  for (CDialPage* page : m_pages) m_tabs->addTab(page, page->Caption());
  m_phone->FillNumbers(m_book.Fields(), *m_record);

  m_save->setObjectName(QStringLiteral("save"));
  m_dial->setObjectName(QStringLiteral("dial"));
  m_end->setObjectName(QStringLiteral("end"));
  m_help->setObjectName(QStringLiteral("help"));
  m_save->setEnabled(false);
  // Push buttons in a QDialog are auto-default, so Enter would press whichever has the focus. With
  // that off for these three, Enter in the sheet goes to Dial.
  for (QPushButton* b : {m_save, m_end, m_help}) b->setAutoDefault(false);
  m_dial->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {m_dial, m_end, m_save, m_help}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tabs, 1);
  layout->addLayout(buttons);
  // Room for every tab's caption.
  resize(std::max(480, m_tabs->tabBar()->sizeHint().width() + 40), 360);

  connect(m_dial, &QPushButton::clicked, this, &CDialSheet::OnDial);
  connect(m_end, &QPushButton::clicked, this, &CDialSheet::OnEnd);
  connect(m_save, &QPushButton::clicked, this, &CDialSheet::SaveLocationFile);
  connect(m_help, &QPushButton::clicked, this, &CDialSheet::OnHelp);
  auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
  connect(f1, &QShortcut::activated, this, &CDialSheet::OnHelp);
  connect(m_tabs, &QTabWidget::currentChanged, this, &CDialSheet::OnPageShown);

  // A location the user had to look for is shown on its page.
  m_tabs->setCurrentIndex(m_location->AskedForFile() ? kLocation : kVoice);
  // Called directly because currentChanged isn't emitted when the index stays the same, and the
  // first tab is already current after the pages are added.
  OnPageShown(m_tabs->currentIndex());
}

CDialSheet::~CDialSheet() {
  // Everything that runs in the background ends here, while the pages still exist; as child
  // widgets they are destroyed only later, by the base class. The telephony worker uses m_tapi
  // through a raw pointer, so it is stopped and joined before m_tapi is reset. Clearing
  // m_finishing last disposes of the modem threads hung up earlier.
  for (int tab : {kFax, kEMail}) static_cast<CDialMailPage*>(Page(tab))->FinishSending();
  StopTapiCall();
  m_tapi.reset();
  if (m_modem) m_modem->HangUp();
  m_modem.reset();
  m_finishing.clear();
}

CDialPage* CDialSheet::Page(int tab) const {
  // An index out of range, such as the -1 of a tab widget without a current tab, gives null.
  return tab >= 0 && tab < static_cast<int>(m_pages.size()) ? m_pages[static_cast<std::size_t>(tab)]
                                                            : nullptr;
}

QPushButton* CDialSheet::Button(int id) const {
  switch (id) {
    case kSaveButton:
      return m_save;
    case kDialButton:
      return m_dial;
    case kEndButton:
      return m_end;
    default:
      return nullptr;
  }
}

// --- Buttons ------------------------------------------------------------------

void CDialSheet::OnPageShown(int tab) {
  // Recomputes both buttons from the current state instead of tracking changes, so it can be
  // called at any time and as often as needed.
  const CDialPage* page = Page(tab);
  if (page == nullptr) return;
  const bool rasActive = m_ras->Dialing() || m_ras->Connected();
  if ((tab == kVoice && Calling()) || (tab == kRas && rasActive)) {
    m_dial->setText(QStringLiteral("Hang Up"));
    m_dial->setEnabled(true);
  } else {
    m_dial->setText(page->DialButtonText());
    m_dial->setEnabled(page->DialButtonEnabled());
  }
  // One thing that logs in the records at a time: a voice call or a send.
  const bool sendingHere =
      (tab == kFax || tab == kEMail) && static_cast<const CDialMailPage*>(page)->Sending();
  // Voice is blocked while a send runs, and a mail page is blocked while a call or the other
  // page's send runs. The page that is itself sending keeps the state it asked for: with a fax on
  // its way, the FAX tab's button is left alone but those of EMail and Voice are disabled.
  if ((tab == kVoice && !Calling() && Sending()) ||
      ((tab == kFax || tab == kEMail) && !sendingHere && (Sending() || Calling())))
    m_dial->setEnabled(false);
  // End stays disabled while a voice call or a remote-access dial runs,
  // whichever tab is shown, and on the RAS tab while its connection is open.
  m_end->setEnabled(!Calling() && !m_ras->Dialing() && !(tab == kRas && m_ras->Connected()));
}

void CDialSheet::RefreshButtons() {
  OnPageShown(m_tabs->currentIndex());
}

void CDialSheet::SetIdle() {
  // The caller clears its call flag first; with the flag still set, the Voice tab would read "Hang
  // Up" again.
  OnPageShown(m_tabs->currentIndex());
}

void CDialSheet::SetCalling() {
  // Sets the buttons directly rather than through OnPageShown, so it doesn't depend on whether the
  // caller has set its call flag yet.
  m_end->setEnabled(false);
  m_dial->setText(QStringLiteral("Hang Up"));
}

void CDialSheet::LocationChanged() {
  // Both steps belong together: the flag marks the location as changed, and the button lets the
  // user write it. SaveLocationFile disables the button again.
  m_location->SetModified(true);
  m_save->setEnabled(true);
}

void CDialSheet::LocationOpened() {
  for (CDialPage* page : m_pages) page->LocationOpened();
}

void CDialSheet::FillChainCombo(CChainCombo* combo, int chain) {
  // Blocked signals keep the clearing and refilling from reaching slots as if the user had changed
  // the selection.
  const QSignalBlocker blocker(combo);
  combo->clear();
  // The chain is a linked list of handles in which 0 marks the end. An item that can't be found
  // also ends the walk. The combo sorts the entries, so their rows don't follow the order of the
  // chain.
  for (ItemHandle h = m_location->ChainHead(chain); h != 0;) {
    combo->AddSorted(FromAnsi(m_location->GetItemText(h)), h);
    const LocationItem* item = m_location->GetItem(h);
    h = item != nullptr ? item->next : 0;
  }
}

bool CDialSheet::CommitChainCombo(CChainCombo* combo, int chain) {
  const QSignalBlocker blocker(combo);
  const std::string text = platform::ui::ToAnsi(combo->currentText());
  if (text.empty()) {
    // The stored index is a row of the sorted combo, not a position in the chain, so the handle is
    // taken from the combo's item data.
    const int at = m_location->Header().Selected(chain);
    if (at < 0 || at >= combo->count()) return false;
    // Never another chain's item, whatever the entry holds.
    const ItemHandle h = combo->itemData(at).toInt();
    const LocationItem* item = m_location->GetItem(h);
    if (item == nullptr || item->chain != chain) return false;
    m_location->FreeItem(h);
    combo->removeItem(at);
    // The entry that moved up into the gap is selected, or the new last one. Deleting row 2 of
    // three entries selects row 1; deleting the only entry gives -1, no selection.
    combo->setCurrentIndex(at < combo->count() ? at : combo->count() - 1);
    return true;
  }
  // A text the chain already has adds no duplicate; its row is selected instead. That returns
  // false although the selection may have moved, which CommitChainSelection finds by comparing the
  // indexes.
  for (const std::string& existing : m_location->ChainTexts(chain)) {
    if (existing == text) {
      const int at = combo->findText(FromAnsi(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
      if (at >= 0) combo->setCurrentIndex(at);
      return false;
    }
  }
  const ItemHandle h = m_location->PrependItem(chain, text);
  if (h == 0) return false;
  // AddSorted gives the row the entry landed in, which needn't be the first even though the item
  // is now the head of the chain.
  combo->setCurrentIndex(combo->AddSorted(FromAnsi(text), h));
  return true;
}

void CDialSheet::CommitChainSelection(CChainCombo* combo) {
  // The text is committed first because that can add, remove or select rows; the index compared
  // below has to be the one that results.
  bool changed = CommitChainCombo(combo, combo->Chain());
  LocationFileHeader& header = m_location->Header();
  // An empty combo has the index -1, which is stored as 0.
  const int selected = std::max(0, combo->currentIndex());
  if (selected != header.Selected(combo->Chain())) {
    header.SetSelected(combo->Chain(), selected);
    changed = true;
  }
  if (changed) LocationChanged();
}

void CDialSheet::OnDial() {
  // Dial and Hang Up are the same button, so the voice and RAS handlers decide for themselves
  // which is meant. The catch keeps an exception from leaving the slot and passing through Qt's
  // event loop.
  try {
    switch (m_tabs->currentIndex()) {
      case kVoice:
        DialVoice();
        break;
      case kFax:
      case kEMail:
        static_cast<CDialMailPage*>(Page(m_tabs->currentIndex()))->Send();
        break;
      case kRas:
        m_ras->OnDial();
        break;
      default:
        // The location pages have nothing to dial.
        break;
    }
  } catch (...) {
    platform::ShowMessageBox(platform::ui::HandleOf(this), "Error performing requested function.",
                             "", platform::MessageIcon::Error);
  }
}

bool CDialSheet::Sending() const {
  return static_cast<const CDialMailPage*>(Page(kFax))->Sending() ||
         static_cast<const CDialMailPage*>(Page(kEMail))->Sending();
}

void CDialSheet::MailSendEnded() {
  // The end is reported for one page, but the sheet closes only once neither page is sending.
  if (m_endWhenSent && !Sending()) {
    OnEnd();
    return;
  }
  RefreshButtons();
}

void CDialSheet::OnEnd() {
  // Escape and the window's close button arrive here through reject() without touching the button,
  // so its state is checked to keep the sheet open during a call.
  if (!m_end->isEnabled()) return;
  // A send stops after the message on its way; the sheet closes then.
  if (Sending()) {
    // OnEnd returns without closing; MailSendEnded calls it again when the sends are over.
    m_endWhenSent = true;
    for (int tab : {kFax, kEMail}) static_cast<CDialMailPage*>(Page(tab))->StopSending();
    return;
  }
  // Each page's Cancel asks about a modified location; the first answer
  // clears the flag, so the question comes once.
  for (CDialPage* page : m_pages) page->OnCancel();
  // The base version is named explicitly, since the sheet's own reject() would call OnEnd again
  // without end.
  QDialog::reject();
}

void CDialSheet::reject() {
  OnEnd();
}

int CDialSheet::SaveLocationFile() {
  const int result = m_location->Save();
  // Any result other than 1 leaves Save enabled, so the user can try again.
  if (result == 1) m_save->setEnabled(false);
  return result;
}

void CDialSheet::OnHelp() {
  if (const CDialPage* page = Page(m_tabs->currentIndex()))
    platform::ui::HelpWindow::ShowTopic(this, page->HelpTopic());
}

// --- Voice calls --------------------------------------------------------------

void CDialSheet::DialVoice() {
  if (m_location->Header().UseTelephony() == 1) {
    StartTapiDial();
  } else {
    ModemDialOrHangUp();
  }
}

bool CDialSheet::TakeVoiceNumber() {
  // Cleared first, so that without a selection no number of an earlier call is left behind to be
  // dialed or logged.
  m_location->Number().clear();
  const int field = m_phone->SelectedField();
  if (field < 0) return false;
  std::string number(books::BufferFieldText(*m_record, field));
  // Each step works on the result of the one before: translation with the text of the country
  // chain's head, then letters, then the reduction to dialing characters. The stored number is
  // what is dialed and what the status texts and the log show.
  m_location->TranslateNumber(number,
                              m_location->GetItemText(m_location->ChainHead(kChainCountry)));
  LettersToDigits(number);
  m_location->Number() = DialCharactersOnly(number);
  return true;
}

void CDialSheet::StartTapiDial() {
  // A second press while the flag is set is the hang-up.
  if (m_tapiCall) {
    StopTapiCall();
    m_tapiCall = false;
    SetIdle();
    return;
  }
  SetCalling();
  // Set also when there is nothing to dial, so that Hang Up resets the tab.
  m_tapiCall = true;
  // A new number makes a timer left from an earlier call recognise that its call is over.
  ++m_tapiCallNumber;
  if (!TakeVoiceNumber() || m_location->Number().empty()) return;
  const std::string number = m_location->Number();
  // Checked before a worker exists, so a refused number only needs the flag and the buttons put
  // back.
  if (number.size() >= CTapiLine::kDialStringSize || number.size() > kMaxDialCommand) {
    m_phone->SetStatusText(QStringLiteral("Number too long to dial."));
    m_tapiCall = false;
    SetIdle();
    return;
  }
  // Assigning to a std::thread that is still joinable terminates the program, so the previous
  // worker is joined first, even when it has already run to its end.
  JoinTapiThread();
  // The ticket is taken here, on the interface thread, so it belongs to the moment of dialing and
  // not to whenever the worker first runs.
  const std::uint64_t ticket = m_tapi->StopTicket();
  m_tapiThread =
      std::thread([line = m_tapi.get(), number, ticket] { TapiDialThread(*line, number, ticket); });
}

void CDialSheet::StopTapiCall() {
  // Ending a call counts as well as beginning one, so a pending one-second timer no longer
  // matches. The call has to be stopped before the join, or the window would wait for as long as
  // the worker does.
  ++m_tapiCallNumber;
  if (m_tapi) m_tapi->StopCall();
  JoinTapiThread();
}

void CDialSheet::JoinTapiThread() {
  // A stopped worker leaves its wait at once.
  if (m_tapiThread.joinable()) m_tapiThread.join();
}

void CDialSheet::TapiCommand(int id, std::uintptr_t parameter) {
  // States still on their way when the call was hung up are not this call's.
  if (!m_tapiCall) return;
  OnCommand(id, parameter);
}

void CDialSheet::ModemDialOrHangUp() {
  // As with telephony, a second press hangs up; the flag, not the button's text, decides.
  if (m_modemCalling) {
    HangUpModem();
    return;
  }
  m_modemCalling = true;
  SetCalling();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (TakeVoiceNumber() && !m_location->Number().empty()) {
    const unsigned format = m_location->Header().ToneDialing() == 1 ? StringId::kToneDialCommand
                                                                    : StringId::kPulseDialCommand;
    const std::string dial = FillFormat(StringText(format), m_location->Number()) + "\r";
    // The length counts the whole command with its carriage return, not the number alone. At 100
    // characters with the terminator, 99 pass and 100 are refused.
    if (dial.size() > kMaxDialCommand) {
      m_phone->SetStatusText(QStringLiteral("Number too long to dial."));
      m_modemCalling = false;
      SetIdle();
    } else {
      StartModemDial(dial);
    }
  }
  // With no number the sheet stays in the calling state; Hang Up resets it.
  QApplication::restoreOverrideCursor();
}

void CDialSheet::StartModemDial(const std::string& dialCommand) {
  m_phone->SetStatusText(QStringLiteral("Initializing..."));
  const LocationFileHeader& header = m_location->Header();
  DialThreadBlock block;
  block.initCommand = ModemInitCommand(header.FastDialing() == 1, header.WaitSeconds());
  block.portName = ComPortName(header.ComPort());
  block.dialCommand = dialCommand;
  block.waitSeconds = header.WaitSeconds();
  m_phone->SetStatusText(QStringLiteral("Dialing..."));
  // Threads that have finished are dropped before a new one starts. One left in m_modem is set
  // aside rather than destroyed, which could make the window wait for it.
  ReapModemThreads();
  if (m_modem) m_finishing.push_back(std::move(m_modem));
  // The sheet is passed as the sink for the thread's status and result, so it must outlive the
  // thread.
  m_modem = std::make_unique<ModemDialThread>(std::move(block), this, DeviceSerialPortOpener());
  m_modem->Start();
}

void CDialSheet::HangUpModem() {
  // The worker hangs the modem up and closes the port on its way out; the
  // window never waits for it.
  if (m_modem) {
    // The hang-up comes before the thread is set aside, while m_modem still points to it; after
    // the move m_modem is empty and ready for the next call.
    m_modem->HangUp();
    m_finishing.push_back(std::move(m_modem));
  }
  m_modemCalling = false;
  SetIdle();
}

void CDialSheet::ReapModemThreads() {
  // Threads still hanging up stay in the list until the next modem dial or the sheet's
  // destruction.
  std::erase_if(m_finishing,
                [](const std::unique_ptr<ModemDialThread>& t) { return t->Finished(); });
}

void CDialSheet::SetCallStatus(const std::string& text) {
  m_phone->SetStatusText(FromAnsi(text));
}

void CDialSheet::ModemDialDone(int resultCode) {
  // The result is kept in a member because the command's parameter is passed as 0; OnCallFinished
  // reads it from there.
  m_modemResult = resultCode;
  OnCommand(ID_MODEM_DIAL_DONE, 0);
}

bool CDialSheet::OnCommand(int id, std::uintptr_t parameter) {
  // A reference to the number set by the last TakeVoiceNumber, so the texts name the call being
  // made. ID_CALL_IDLE has no case below and returns false.
  const std::string& number = m_location->Number();
  switch (id) {
    case ID_CALL_DIALTONE:
      m_phone->SetStatusText(QStringLiteral("Tone..."));
      return true;
    case ID_CALL_DIALING:
      m_phone->SetStatusText(FromAnsi(FillFormat("Dialing %s...", number)));
      return true;
    case ID_CALL_PROCEEDING:
      m_phone->SetStatusText(QStringLiteral("Proceeding..."));
      return true;
    case ID_CALL_RINGBACK:
      m_phone->SetStatusText(QStringLiteral("Ringback..."));
      return true;
    case ID_CALL_SPECIALINFO:
      m_phone->SetStatusText(QStringLiteral("Special info..."));
      return true;
    case ID_CALL_BUSY:
    case ID_CALL_DISCONNECTED: {
      // Only a disconnect uses the parameter, as its mode. Busy names the number instead: 5551234
      // gives "5551234 - busy".
      const std::string text =
          id == ID_CALL_BUSY ? FillFormat("%s - busy", number) : DisconnectText(parameter);
      m_phone->SetStatusText(FromAnsi(text));
      LogPhoneCall(id, text);
      // The flag is cleared after the stop and before SetIdle, which would otherwise find the call
      // still running.
      StopTapiCall();
      m_tapiCall = false;
      SetIdle();
      return true;
    }
    case ID_CALL_CONNECTED:
    case ID_MODEM_DIAL_DONE:
      OnCallFinished(id);
      return true;
    case ID_CALL_TEXT:
      // Here the parameter carries a pointer to a terminated string, which must stay valid for the
      // duration of this call; 0 leaves the status as it is.
      if (parameter != 0)
        m_phone->SetStatusText(FromAnsi(reinterpret_cast<const char*>(parameter)));
      return true;
    default:
      return false;
  }
}

void CDialSheet::OnCallFinished(int id) {
  if (id == ID_MODEM_DIAL_DONE) {
    // A completion that was already on its way when the call was hung up
    // never reaches here: the thread's link to the sheet is cut first.
    if (!m_modemCalling) return;
    LogPhoneCall(id, std::string(ModemCallStatus(m_modemResult)));
    if (m_modem) {
      // The thread has reported its result, so it is joined and dropped here instead of going to
      // m_finishing.
      m_modem->Join();
      m_modem.reset();
    }
    m_modemCalling = false;
  } else {
    LogPhoneCall(id, " Connected");
    m_phone->SetStatusText(QStringLiteral("Connected..."));
    // The call stays up for a second, without holding up the window.
    QTimer::singleShot(1000, this, [this, call = m_tapiCallNumber] {
      // The timer acts only on the call that started it. If call 1 connects, is hung up (2) and
      // another is dialed (3) within the second, the captured 1 no longer matches and the new call
      // is left alone. With the sheet as the timer's context, nothing fires after it is destroyed.
      if (!m_tapiCall || call != m_tapiCallNumber) return;
      StopTapiCall();
      m_tapiCall = false;
      SetIdle();
    });
    // Leaves before SetIdle, as the call is still up and the button has to keep reading "Hang Up".
    return;
  }
  SetIdle();
}

// --- The call log ---------------------------------------------------------------

void CDialSheet::LogPhoneCall(int /*commandId*/, const std::string& status) {
  // With logging switched off nothing is written and the record keeps its id.
  if (m_location->Header().LogCalls() == 0) return;
  const std::string line = CallLogLine(platform::LocalTimeNow(), m_location->Number(), status);
  const CallLogResult result = LogCallInBook(
      m_book, m_recordId, StringText(StringId::kPhoneCallsSection), line, books::kCodeLastCall);
  switch (result.status) {
    case CallLogStatus::Logged: {
      // Logging puts a new record in place of the old one, so the sheet moves to the new id before
      // it reads its copy again. Keeping the old id would make the next call's log miss the
      // record.
      m_recordId = result.newId;
      std::shared_lock lock(m_book.Store().Mutex());
      m_book.Store().ReadRecord(m_recordId, m_record.get());
      break;
    }
    case CallLogStatus::NoRecord:
      platform::ShowMessageBox(platform::ui::HandleOf(this),
                               "The call could not be logged: the record no longer exists.", "",
                               platform::MessageIcon::Error);
      break;
    case CallLogStatus::NoRoom:
    case CallLogStatus::NoMemory:
      platform::ShowMessageBox(platform::ui::HandleOf(this),
                               "The call could not be logged: there is no room in the record.", "",
                               platform::MessageIcon::Error);
      break;
  }
}

void CDialSheet::RecordReplaced(books::RecordId oldId, books::RecordId newId) {
  // Ignores a replacement of some other record, and one that kept its id.
  if (oldId != m_recordId || newId == oldId) return;
  m_recordId = newId;
  std::shared_lock lock(m_book.Store().Mutex());
  m_book.Store().ReadRecord(m_recordId, m_record.get());
}

void RunDialSheet(books::RecordId id, CallLogBook& book, const postal::CPostalDatabase* database) {
  // The sheet lives on the stack: exec() returns when it closes, and its destructor then ends what
  // still runs before this function returns.
  CDialSheet sheet(platform::ui::MainWindow(), id, book, database);
  sheet.exec();
}

}  // namespace telephony::ui
