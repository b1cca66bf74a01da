#pragma once
// The modal sheet through which the user reaches one contact: seven pages in
// tab order (Voice, FAX, EMail, RAS, Phone Access, Phone Location, Phone
// Hardware) and the buttons Save, Dial/Send/Hang Up, End and Help. It owns
// the dialing location, voice-dials through the modem thread (which it owns
// and joins), and logs calls in the record's notes.
//
// User-interface thread only; the modem thread reaches it through calls
// posted on the command bus, and only until the call is hung up.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "books/StoredRecord.h"
#include "telephony/ModemDialThread.h"
#include "telephony/PhoneLocation.h"
#include "telephony/TapiLine.h"

class QPushButton;
class QTabWidget;

namespace postal {
class CPostalDatabase;
}

namespace telephony {
class CallLogBook;
}

namespace telephony::ui {

class CChainCombo;
class CDialPage;
class CDialPhonePage;
class CDialRasPage;

// The private commands the line service and the modem thread send.
enum DialSheetCommand : int {
  ID_CALL_DIALTONE = 1025,
  ID_CALL_DIALING = 1026,
  ID_CALL_PROCEEDING = 1027,
  ID_CALL_RINGBACK = 1028,
  ID_CALL_BUSY = 1029,
  ID_CALL_IDLE = 1030,
  ID_CALL_SPECIALINFO = 1031,
  ID_CALL_DISCONNECTED = 1032,
  ID_CALL_CONNECTED = 1033,
  ID_CALL_TEXT = 1034,
  ID_MODEM_DIAL_DONE = 32819,
};

// The text a disconnected call shows and logs, by its disconnect mode.
const char* DisconnectText(std::uintptr_t mode);

class CDialSheet : public QDialog, public ModemCallSink, public TapiCallSink {
  Q_OBJECT
 public:
  enum Tab { kVoice, kFax, kEMail, kRas, kAccess, kLocation, kHardware, kTabCount };
  static constexpr int kSaveButton = 12321;
  static constexpr int kDialButton = 1;
  static constexpr int kEndButton = 2;

  // The sheet for record id of book (which must outlive it). The database
  // gives the countries' dialing codes (may be null).
  CDialSheet(QWidget* parent, books::RecordId id, CallLogBook& book,
             const postal::CPostalDatabase* database);
  // Stops a voice call still running (telephony or modem) and joins every
  // dialing thread.
  ~CDialSheet() override;

  // --- Commands.
  void OnDial();
  void OnEnd();
  int SaveLocationFile();
  void OnHelp();
  // The private commands (DialSheetCommand); false for any other.
  bool OnCommand(int id, std::uintptr_t parameter);
  void LogPhoneCall(int commandId, const std::string& status);

  // A page edited the location: it counts as modified and Save is enabled.
  void LocationChanged();
  // Another location file was opened: every page shows it.
  void LocationOpened();
  // The chain's items in the combo, sorted, each with its handle.
  void FillChainCombo(CChainCombo* combo, int chain);
  // The combo's text into the chain: empty deletes the entry at the chain's
  // selected index, a text the chain lacks becomes its head. True when the
  // chain changed.
  bool CommitChainCombo(CChainCombo* combo, int chain);
  // The combo's text and its selected entry into the location; it counts as
  // modified only when either changed.
  void CommitChainSelection(CChainCombo* combo);
  // Button 1 and End as the shown tab and what runs call for.
  void RefreshButtons();
  CallLogBook& Book() { return m_book; }
  // The countries' dialing codes, zones and names (may be null).
  const postal::CPostalDatabase* Database() const { return m_database; }

  CPhoneLocation& Location() { return *m_location; }
  CallLogBook& Book() const { return m_book; }
  // A logged mail or fax replaced a record by a new one: the sheet's own
  // record follows when it was that one.
  void RecordReplaced(books::RecordId oldId, books::RecordId newId);
  books::RecordId RecordId() const { return m_recordId; }
  const books::RecordBuffer& Record() const { return *m_record; }
  QTabWidget* Tabs() const { return m_tabs; }
  CDialPage* Page(int tab) const;
  CDialPhonePage* PhonePage() const { return m_phone; }
  QPushButton* Button(int id) const;
  // A voice call runs (button 1 reads "Hang Up", End is disabled).
  bool Calling() const { return m_modemCalling || m_tapiCall; }
  // The FAX or EMail page is sending; its end comes to MailSendEnded.
  bool Sending() const;
  void MailSendEnded();

  // --- ModemCallSink.
  void SetCallStatus(const std::string& text) override;
  void ModemDialDone(int resultCode) override;
  // --- TapiCallSink: the call states of a telephony call.
  void TapiCommand(int id, std::uintptr_t parameter) override;
  CTapiLine& TapiLine() { return *m_tapi; }

 protected:
  void reject() override;

 private:
  void OnPageShown(int tab);
  void SetIdle();
  void SetCalling();
  void DialVoice();
  void StartTapiDial();
  void ModemDialOrHangUp();
  void StartModemDial(const std::string& dialCommand);
  void HangUpModem();
  void OnCallFinished(int id);
  void StopTapiCall();
  void JoinTapiThread();
  // The selected number, translated for a voice call; false when the list
  // has no selection.
  bool TakeVoiceNumber();
  void ReapModemThreads();

  CallLogBook& m_book;
  const postal::CPostalDatabase* m_database;
  class Chooser;
  std::unique_ptr<Chooser> m_chooser;
  std::unique_ptr<CPhoneLocation> m_location;
  books::RecordId m_recordId;
  std::unique_ptr<books::RecordBuffer> m_record;
  QTabWidget* m_tabs;
  std::vector<CDialPage*> m_pages;
  CDialPhonePage* m_phone;
  CDialRasPage* m_ras;
  QPushButton* m_save;
  QPushButton* m_dial;
  QPushButton* m_end;
  QPushButton* m_help;

  bool m_endWhenSent = false;     // End was pressed during a send
  bool m_tapiCall = false;        // the telephony call flag
  unsigned m_tapiCallNumber = 0;  // counts the telephony calls begun and ended
  std::unique_ptr<CTapiLine> m_tapi;
  std::thread m_tapiThread;     // the telephony dialing worker
  bool m_modemCalling = false;  // the Voice tab's modem call, from Dial to its end
  int m_modemResult = 0;
  std::unique_ptr<ModemDialThread> m_modem;
  // Threads hung up and still sending their hang-up; joined when done.
  std::vector<std::unique_ptr<ModemDialThread>> m_finishing;
};

// The Contact command: the sheet, modal, owned by the main window, for the
// record of a book.
void RunDialSheet(books::RecordId id, CallLogBook& book, const postal::CPostalDatabase* database);

}  // namespace telephony::ui
