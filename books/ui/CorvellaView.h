#pragma once
// The main view of a phone book: the index list, one row per record and one
// column per index column. Rows hold the record id and the first column's
// text; every other cell is read from the store as the list draws it. The
// view starts the book's loading (or its defaults), sorts by any column,
// carries the record commands of the book menu and of the row menu, and is
// the window through which the book file's loader and saver reach the list,
// the progress strip, the child frame and the main window.
//
// User-interface thread only: workers reach it through posted commands.

#include <QFont>
#include <QItemSelection>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "books/BookWindow.h"
#include "books/IndexRows.h"
#include "platform/ui/View.h"
#include "postal/ui/RecordVerifyTarget.h"

class CCorvellaDoc;
class CProgressStrip;
class QMenu;

namespace books {
class CBookFile;
}
namespace books::ui {
class BookClipboard;
class BookFrameOperations;
class IndexList;
class IndexModel;
class RowSelectionModel;
}  // namespace books::ui

class CCorvellaView : public platform::ui::View,
                      public books::BookWindow,
                      public postal::ui::RecordVerifyTarget {
  Q_OBJECT
 public:
  CCorvellaView();
  ~CCorvellaView() override;

  CCorvellaDoc* GetDocument() const;
  books::CBookFile* BookFile() const;
  books::ui::IndexList* List() const { return m_list; }
  books::ui::IndexModel* Model() const { return m_model; }
  CProgressStrip* ProgressStrip() const { return m_progress; }
  const books::IndexRows& Rows() const;
  // The list font (the book header's, or the one chosen with Font).
  const QFont& ListQFont() const { return m_listFont; }
  // The file of the book failed to open: the view shows nothing and takes
  // no book commands.
  bool OpenFailed() const { return m_openFailed; }

  // The record window loaded a record of this book (set) or the pinned
  // record window closed (cleared).
  void SetRecordWindowFlag(bool on) { m_recordWindowFlag = on; }
  // The document is freeing its book: the index lets go of rows and cells.
  void DetachBook();
  bool RecordWindowFlag() const { return m_recordWindowFlag; }

  // --- Operations used by other parts.
  // The record id of the next row after *cursor (start at -1): flag 0x8000
  // the next selected row, flag 4 the next row; -1 when none.
  books::RecordId GetNextRecord(int* cursor, unsigned flags) const;
  // The ids of the first count selected rows, in row order; the sum of 38 +
  // data length of their images.
  std::uint32_t GetSelectedRecords(std::vector<books::RecordId>* ids, std::size_t count) const;
  // The record of the first selected row, or of the row under the cursor, in
  // the record window placed at the cursor; 1.
  int ShowRecordAtCursor();
  // The first selected row, else the row at (5, y) of the list point (which
  // becomes selected); -1 when none.
  int RowAtCursor(QPoint listPoint);
  // The record id of the row at (5, y) of the list point, selected; 0.
  books::RecordId RecordAtPoint(QPoint listPoint);
  // Makes row the only selected row and scrolls it into view.
  void SelectRow(int row);
  // Column click: sorts every row by the column's field, on a worker; a
  // later click replaces a sort still running.
  void SortByColumn(int column);
  // Every row inserted so far is in Rows() (see IndexModel::Settle).
  void SettleRows();

  // --- The index as the search, change and verify runs and the index
  // columns page change it (see books::IndexRows).
  void ClearRows();
  void RemoveRowsInOrder(const std::vector<books::RecordId>& ids);
  void ReplaceRowIds(const std::vector<books::IndexRow>& replacements,
                     const std::vector<books::RecordId>& oldIds);
  // ReplaceRowIds, and the replaced rows are selected as well.
  void ReplaceRowIdsSelected(const std::vector<books::IndexRow>& replacements,
                             const std::vector<books::RecordId>& oldIds);
  void DeleteColumn(int position);
  // Each column's heading takes the name its field has now.
  void RefreshColumnTitles();
  // After the field of index column 1 changed: every row takes that field's
  // text again (empty without a column 1) and the rows their order.
  void RefreshRowTexts();
  void ShowRowMenu(QPoint listPoint);

  // --- Commands.
  void OnAddRecord();
  void OnDeleteSelected();
  void OnUpdateRecord();
  void OnFont();
  void OnContact();
  void OnVerify();
  void OnCopyRecords();
  void OnCutRecords();
  void OnPasteRecords();
  void OnPrintPreview();
  // Runs a command of the view's command map when it is enabled.
  bool ExecuteCommand(int id);
  bool IsCommandEnabled(int id) const;

  // --- The list font and the book header's font fields.
  // The face decides; the pitch-and-family byte's family bits are only the
  // hint for a stand-in when the face is missing, its pitch bits the pitch.
  static QFont QFontFromListFont(const books::ListFont& font);
  // Height, weight, pitch and family and face name (cut to 19 characters).
  static books::ListFont ListFontFromQFont(const QFont& font);

  // Tests: how the row menu is run (default: at the cursor); returns the
  // chosen command id or 0.
  using MenuRunner = std::function<int(QMenu&)>;
  void SetMenuRunnerForTesting(MenuRunner runner) { m_menuRunner = std::move(runner); }

  // --- platform::ui::View.
  void OnInitialUpdate() override;
  void OnUpdate(platform::ui::View* sender, long hint) override;
  void OnActivateView(bool activate) override;

  // --- books::BookWindow.
  platform::WindowHandle ViewHandle() const override;
  platform::WindowHandle MainWindowHandle() const override;
  void InsertColumn(int position, const std::string& title, int width) override;
  std::vector<int> ColumnWidths() const override;
  void SetListFont(const books::ListFont& font) override;
  void ExpectRows(std::uint32_t rows) override;
  void ReserveRows(std::uint32_t rows) override;
  void SetRedraw(bool on) override;
  void InsertRows(std::vector<books::IndexRow> rows) override;
  std::uint32_t RowCount() const override;
  void RedrawNow() override;
  void ProgressStart(std::uint32_t range) override;
  void ProgressSetPosition(std::uint32_t position) override;
  void ProgressRedraw() override;
  void ProgressHide() override;
  std::string Caption() const override;
  void SetCaption(const std::string& caption) override;
  platform::Rect ChildScreenRect() const override;
  platform::Rect ClientAreaScreenRect() const override;
  void MoveChild(const platform::Rect& clientRect) override;
  void MaximiseChild() override;
  platform::Rect MainWindowRect() const override;
  void PlaceMainWindow(const platform::Rect& rect) override;
  void MaximiseMainWindow() override;
  bool StartupFinished() const override;
  void SetStartupFinished() override;
  // The book's last status text: in pane 0 while the book is active, and
  // again each time it becomes active.
  void SetStatusText(unsigned stringId, std::uint32_t number) override;
  void SetStatusString(unsigned stringId);

  // --- postal::ui::RecordVerifyTarget.
  books::RecordStore& Store() override;
  int IndexColumnField() const override;
  void ReplaceIndexRow(books::RecordId oldId, books::RecordId newId,
                       const std::string& text) override;
  void SetBookModified() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RegisterCommands();
  // The rows' selection changed apart from the list: it shows it.
  void ApplySelectionToList();
  void SelectRowQuietly(int row);
  int RowAtPoint(QPoint listPoint) const;
  void OnListClicked(QPoint listPoint);
  // The record window is pinned and shows a record of this book.
  bool PinnedRecordWindowShowsThisBook() const;
  // A click or selection change: the pinned window shows the selected row.
  void QueueShowForPinnedWindow();
  // A repaint: the pinned window follows the selected row unless it holds
  // unsaved typing or a new record.
  void QueueFollowForPinnedWindow();
  QPoint CursorInList() const;
  bool HasSelection() const;
  bool ShowsActiveBook() const;
  void ShowStatusMessage(books::ui::BookFrameOperations& frame) const;
  books::ui::BookClipboard* Clipboard() const { return m_clipboard.get(); }

  books::ui::IndexList* m_list = nullptr;
  books::ui::IndexModel* m_model = nullptr;
  books::ui::RowSelectionModel* m_selection = nullptr;
  CProgressStrip* m_progress = nullptr;
  std::unique_ptr<books::ui::BookClipboard> m_clipboard;
  QFont m_listFont;
  bool m_recordWindowFlag = false;
  bool m_openFailed = false;
  bool m_syncingSelection = false;
  bool m_showQueued = false;
  bool m_followQueued = false;
  books::RecordId m_sortRemembered = 0;  // scrolled into view when the sort is in
  MenuRunner m_menuRunner;
  struct StatusMessage {
    bool formatted = false;  // a string with its number, or the string alone
    unsigned stringId = 0;
    std::uint32_t number = 0;
  };
  std::optional<StatusMessage> m_statusMessage;
};
