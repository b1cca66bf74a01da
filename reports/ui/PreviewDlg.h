#pragma once
// The report designer: one label cell of a letter-size page at screen
// resolution with the items of the current layout drawn on it. Items are
// placed from the list of unplaced items and moved and sized with the mouse;
// the layout shows field names or the values of a record of the book's
// index, stepped through with Prev and Next. Layouts are opened and saved in
// the data directory; Print hands the designer to the label printer.
//
// Rectangles of the layout are page coordinates: this window's coordinates
// plus the layout's scroll offsets. A drag keeps its state in members and is
// painted by paintEvent like everything else.

#include <QDialog>
#include <QFont>
#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "books/StoredRecord.h"
#include "platform/Rect.h"
#include "reports/PictureBlock.h"
#include "reports/ReportLayout.h"
#include "reports/ReportLibrary.h"

class QComboBox;
class QLineEdit;
class QLabel;
class QPainter;
class QPrinter;
class QScrollBar;
class QToolButton;

namespace reports::ui {

class ReportBook;

// Control ids of the designer's buttons.
inline constexpr int kIdExit = 1072;
inline constexpr int kIdOpen = 1401;
inline constexpr int kIdSave = 1402;
inline constexpr int kIdPrint = 1075;
inline constexpr int kIdOptions = 1095;
inline constexpr int kIdPrev = 1096;
inline constexpr int kIdNext = 1097;

// m_nDragTarget beyond the slots.
inline constexpr int kDragNone = -1;
inline constexpr int kDragCellCorner = 40;
inline constexpr int kDragRubberBand = 41;
inline constexpr int kDragGroup = 42;
// The item dialog's slot for the group selection.
inline constexpr int kGroupSlot = 41;

class CPreviewDlg : public QDialog {
  Q_OBJECT
 public:
  // How modal dialogs opened by the designer are run (default exec()).
  using DialogRunner = std::function<int(QDialog&)>;
  static void SetDialogRunnerForTesting(DialogRunner runner);
  static int RunDialog(QDialog& dialog);

  // printer: the application's default printer settings (may be null).
  CPreviewDlg(ReportBook& book, QPrinter* printer, QWidget* parent = nullptr);
  ~CPreviewDlg() override;

  ReportLayout& Layout() { return *m_pLayout; }
  const ReportLayout& Layout() const { return *m_pLayout; }
  ReportBook& Book() { return m_book; }
  QPrinter* Printer() const { return m_printer; }
  const ReportLibrary& Library() const { return m_library; }
  QFont ViewFont() const;

  // The drawing area, window coordinates.
  const platform::Rect& DesignRect() const { return m_rcDesign; }
  // The visible part of the page, page coordinates.
  platform::Rect VisiblePage() const;
  int PageWidth() const { return m_nPageWidth; }
  int PageHeight() const { return m_nPageHeight; }
  void SetPageSize(int width, int height);
  void SetDesignRect(const platform::Rect& rect) { m_rcDesign = rect; }
  int Rows() const { return m_nRows; }
  int Cols() const { return m_nCols; }
  int FirstLabel() const { return m_nFirstLabel; }
  void SetFirstLabel(int label) { m_nFirstLabel = label; }
  int CurrentRow() const { return m_nRow; }
  books::RecordId CurrentRecordId() const { return m_nRecordId; }
  const platform::Rect& GroupRect() const { return m_rcGroup; }
  int DragTarget() const { return m_nDragTarget; }
  int DragHandle() const { return m_nHandle; }
  bool Placing() const { return m_bPlacing; }

  // The slot's font object, nullptr when it has none.
  const QFont* ItemFont(int slot) const;
  // A placed slot whose stored font has a face gets a new font object.
  void CreateItemFont(int slot);
  // The slot's picture, nullptr when none was read.
  const PictureBlock* ItemPicture(int slot) const;
  const QImage& ItemImage(int slot) const;
  void FreeItemResources();

  // The designer's operations on its layout.
  void ComputePageSize();
  void ResetLayout();
  void LoadReport(bool fromList);
  void OnSave();
  void FillReportList();
  void FillUnplacedList();
  void SetRecordMode();
  void ReloadRecordValues();
  void UpdateRowsCols();
  void FitCellToItems();
  bool LoadItemPicture(int slot, bool fit);
  bool ReadItemPicture(int slot, bool fit);
  void FreeItemPicture(int slot);
  bool ChooseItemPicture(int slot);
  void ReloadItemPicture(int slot);
  void DrawItemPicture(QPainter& painter, const platform::Rect& rect, int slot) const;
  // The text an item shows: its name, text or prefix and value.
  std::string ItemDisplayText(int slot) const;

  // Commands.
  void OnPrev();
  void OnNext();
  void OnOptions();
  void OnPrint();

  QToolButton* Button(int id) const;
  QComboBox* ReportList() const { return m_reportList; }
  QComboBox* UnplacedList() const { return m_unplacedList; }
  QScrollBar* HorizontalBar() const { return m_hBar; }
  QScrollBar* VerticalBar() const { return m_vBar; }
  QLineEdit* RowsEdit() const { return m_rowsEdit; }
  QLineEdit* ColsEdit() const { return m_colsEdit; }

  // Enter, Escape and the close box end the designer like Exit.
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  void LayoutControls(int width, int height);
  void SetScrollOffsets(int x, int y);
  void OnScrolled();
  void DrawItemText(QPainter& painter, int slot) const;
  void DrawDragFrame(QPainter& painter, const platform::Rect& clientRect) const;
  void DrawCellEdges(QPainter& painter) const;
  void ShowReportMessage(const std::string& text, bool errorIcon);
  std::string FieldNameOf(int field) const;
  QPoint Confined(QPoint point) const;

  // Mouse editing.
  void OnLButtonDown(QPoint point);
  void OnMouseMove(QPoint point);
  void OnLButtonUp();
  void OpenItemDialog(Qt::MouseButtons buttons, QPoint point);
  void PlaceFromList(QPoint point);
  void DropField(int slot);
  void DropText(int slot);
  void DropBitmap(int slot);
  void DropDuplicate(int slot);
  void FinishRubberBand();
  void FinishGroupMove();
  void SnapClampPush(int slot);
  // The slot's entry in the unplaced list at that position (appended when
  // it lies outside the list).
  void InsertUnplaced(int slot, int at);
  // Before the first entry of a higher slot, or at the end.
  int SlotOrderPosition(int slot) const;
  void UpdateIdleCursor(QPoint point);
  void CancelDrag();

  ReportBook& m_book;
  QPrinter* m_printer;
  ReportLibrary m_library;
  std::unique_ptr<ReportLayout> m_pLayout;
  std::array<std::optional<QFont>, kReportSlotCount> m_Fonts;
  std::array<std::optional<PictureBlock>, kReportSlotCount> m_pictures;
  std::array<QImage, kReportSlotCount> m_images;

  platform::Rect m_rcDesign;
  int m_nRow = 0;
  books::RecordId m_nRecordId = 0;
  bool m_bIgnoreButtonUp = false;
  int m_nPage = 1;
  int m_nFirstLabel = 1;
  int m_nHandle = 0;
  bool m_bPlacing = false;
  int m_nDragTarget = kDragNone;
  int m_nFreeResize = 0;
  QPoint m_ptLast;
  int m_nPageWidth = 0;
  int m_nPageHeight = 0;
  int m_nRows = 1;
  int m_nCols = 1;
  platform::Rect m_rcGroup;
  platform::Rect m_rcDragStart;
  bool m_bConfined = false;
  bool m_bControlsBuilt = false;

  QToolButton* m_exit = nullptr;
  QToolButton* m_open = nullptr;
  QToolButton* m_save = nullptr;
  QToolButton* m_print = nullptr;
  QToolButton* m_options = nullptr;
  QToolButton* m_prev = nullptr;
  QToolButton* m_next = nullptr;
  QComboBox* m_reportList = nullptr;
  QComboBox* m_unplacedList = nullptr;
  QScrollBar* m_vBar = nullptr;
  QScrollBar* m_hBar = nullptr;
  QLabel* m_rowsLabel = nullptr;
  QLineEdit* m_rowsEdit = nullptr;
  QLabel* m_colsLabel = nullptr;
  QLineEdit* m_colsEdit = nullptr;
};

}  // namespace reports::ui
