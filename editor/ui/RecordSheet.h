#pragma once
// The record sheet: the seven pages of a record in tab order (Name,
// Location, Voice, Data, Notes, Miscellaneous, Links) and the button column
// (the pin at the top; Add, Delete, Update and Help at the bottom). It moves a
// record between a book's store and the pages and keeps the book's index in
// step with every change.
//
// The current record is m_nRecordId in its own book: Update and a link
// insertion replace exactly that record, and are refused with a message when
// it is gone.

#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "books/StoredRecord.h"
#include "editor/RecordBook.h"
#include "editor/ui/RecordFieldPage.h"
#include "resources/HelpContexts.h"

class QPushButton;
class QToolButton;

namespace platform::ui {
class PropertySheet;
}

namespace editor::ui {

class CRecordLinksPage;
class CRecordNotePage;
class RecordWindowHost;

class CRecordSheet : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAddCommand = 103;
  static constexpr int kUpdateCommand = 104;
  static constexpr int kDeleteCommand = 105;
  static constexpr int kPinCommand = 189;
  static constexpr int kHelpCommand = 57670;
  static constexpr int kHelpTopic = HelpContext::kRecordWindow;
  static constexpr int kFieldFormatsPage = 2;
  static constexpr int kNewRecord = -1;

  CRecordSheet(RecordWindowHost& host, QWidget* parent);
  ~CRecordSheet() override;

  // A record of the active book; an id that names no record (-1 for a new
  // one) gives an empty form with Update and Delete disabled. A pinned window
  // that already shows that stored record is left as it is, so the index's
  // repaints do not throw away what is being typed.
  void LoadRecord(books::RecordId id);
  // What the index asks of a pinned window when it repaints: the record, but
  // only when the window holds nothing unsaved.
  void FollowRecord(books::RecordId id);
  // The form holds what no store has: typing since the last load or store,
  // or a new record asked for and not yet added.
  bool HoldsUnsavedRecord() const;
  // A record of the given book (the book of the view that asked). When it
  // exists it becomes the current record; when it does not, Update and
  // Delete are disabled and the pages keep what they show.
  void LoadViewRecord(RecordBook* book, books::RecordId id);
  // The active book's field names and masks, keeping the values shown.
  void RefreshFields();
  // The record as the pages show it.
  void GetRecord(books::RecordBuffer* buffer) const;

  books::RecordId CurrentRecordId() const { return m_nRecordId; }
  // The book of the current record while it is still open, else nullptr.
  RecordBook* CurrentBook() const;
  // The form now stands for that stored record (a link insertion stored it).
  void SetCurrentRecord(RecordBook* book, books::RecordId id);
  // The book is closing: the sheet forgets it.
  void ForgetBook(RecordBook* book);

  void OnAdd();
  void OnUpdateRecord();
  void OnDelete();
  void OnPin();
  void OnHelp();

  bool TagRecordView() const { return m_bTagRecordView; }
  bool NotesEditorOpen() const;
  // What the main frame sets before it hides a transient window.
  void EnableRecordButtons(bool add, bool updateAndDelete);
  // "Error obtaining current record", owned by the sheet.
  void ReportNoCurrentRecord();

  RecordWindowHost& Host() const { return m_host; }
  platform::ui::PropertySheet* Tabs() const { return m_tabs; }
  CRecordFieldPage* FieldPage(CRecordFieldPage::Kind kind) const;
  CRecordNotePage* NotePage() const { return m_notePage; }
  CRecordLinksPage* LinksPage() const { return m_linksPage; }
  QPushButton* AddButton() const { return m_add; }
  QPushButton* UpdateButton() const { return m_update; }
  QPushButton* DeleteButton() const { return m_delete; }
  QPushButton* HelpButton() const { return m_help; }
  QToolButton* PinButton() const { return m_pin; }

 private:
  // Fills the pages from the book's record; false (pages untouched when
  // keepWhenMissing) when the record is not there.
  bool LoadFrom(RecordBook& book, books::RecordId id, bool keepWhenMissing);
  void ShowPin();
  void HideWhenTransient();
  void CheckPostalFields(RecordBook& book, books::RecordId id);
  bool IsOpen(const RecordBook* book) const;
  bool ShowsStoredRecord(RecordBook* book, books::RecordId id) const;
  // Fields 0-28 as the pages show them.
  std::vector<std::string> FormTexts() const;
  // What the form shows now is what the store holds.
  void MarkStored();

  RecordWindowHost& m_host;
  books::RecordId m_nRecordId = kNewRecord;
  RecordBook* m_pBook = nullptr;  // the current record's book
  platform::ui::PropertySheet* m_tabs;
  std::array<CRecordFieldPage*, 5> m_fieldPages{};
  CRecordNotePage* m_notePage;
  CRecordLinksPage* m_linksPage;
  QToolButton* m_pin;
  QPushButton* m_help;
  QPushButton* m_add;
  QPushButton* m_delete;
  QPushButton* m_update;
  bool m_bTagRecordView = true;
  // The form's texts when it last matched the store, and whether it holds a
  // new record that was asked for and not yet added.
  std::vector<std::string> m_storedTexts;
  bool m_newRecordForm = false;
};

}  // namespace editor::ui
