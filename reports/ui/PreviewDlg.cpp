/*
 * Shows one report layout on a scrollable page where items are placed, moved and resized with the
 * mouse, and opens, saves and prints that layout. LoadReport or ResetLayout fills m_pLayout, the
 * mouse handlers change its rects, paintEvent draws it and OnPrint passes it to a print job. Item
 * rects, the cell and the group frame are in page coordinates, which are widget coordinates plus
 * the scroll offsets. A left press picks a drag target, moves change it and the release finishes
 * it by kind. LayoutControls must set m_rcDesign before page size, scroll ranges or cell are
 * worked out.
 */
#include "reports/ui/PreviewDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "common/RectGeometry.h"
#include "common/Settings.h"
#include "common/ui/DrawUtil.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "reports/DesignGeometry.h"
#include "reports/ui/DuplicateFieldDlg.h"
#include "reports/ui/FieldAttributesDlg.h"
#include "reports/ui/FieldOptionsDlg.h"
#include "reports/ui/ItemFont.h"
#include "reports/ui/LabelPrintJob.h"
#include "reports/ui/PictureImage.h"
#include "reports/ui/ReportBook.h"
#include "reports/ui/TextItemDlg.h"
#include "resources/StringTable.h"

namespace reports::ui {
namespace {

using platform::Rect;
using platform::ui::FromAnsi;

// One runner is shared by all instances of the dialog. It starts empty, which RunDialog takes to
// mean a normal modal exec().
CPreviewDlg::DialogRunner& DialogRunnerSlot() {
  static CPreviewDlg::DialogRunner runner;
  return runner;
}

constexpr QRgb kCellEdgeColor = qRgb(128, 0, 0);
constexpr QRgb kDragFrameColor = qRgb(128, 0, 0);
constexpr QRgb kDragDotColor = qRgb(0, 0, 128);

// Passes width and height because QRect's own right() is left + width - 1, one less than the right
// edge kept in Rect.
QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

// Works on a copy, so the caller's rect stays as it was. A negative amount shrinks it, as
// DrawCellEdges does with -1.
Rect Inflated(Rect r, int by) {
  r.Inflate(by, by);
  return r;
}

QString Tip(unsigned id) {
  return FromAnsi(StringText(id));
}

}  // namespace

// The setting outlives the dialog that is open. Passing an empty runner brings back the normal
// exec().
void CPreviewDlg::SetDialogRunnerForTesting(DialogRunner runner) {
  DialogRunnerSlot() = std::move(runner);
}

// The item and option dialogs opened here go through this call, so a runner that is set can answer
// for them without a modal loop.
int CPreviewDlg::RunDialog(QDialog& dialog) {
  if (const DialogRunner& runner = DialogRunnerSlot()) return runner(dialog);
  return dialog.exec();
}

// The printer may be null: ComputePageSize then leaves it alone and OnPrint does nothing.
CPreviewDlg::CPreviewDlg(ReportBook& book, QPrinter* printer, QWidget* parent)
    : QDialog(parent),
      m_book(book),
      m_printer(printer),
      m_pLayout(std::make_unique<ReportLayout>()) {
  setWindowTitle(QStringLiteral("Preview"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(false);
  // Without tracking, Qt sends moves only while a button is down, and UpdateIdleCursor could not
  // show the resize cursors on hover.
  setMouseTracking(true);
  // With no row selected the preview starts at row 0.
  const int selected = m_book.FirstSelectedRow();
  m_nRow = selected >= 0 ? selected : 0;
  m_nRecordId = m_book.RecordAtRow(m_nRow);
  BuildControls();

  const platform::ui::DialogUnits units(font());
  resize(units.ToPixelsX(336), units.ToPixelsY(230));
  // Qt holds back the resize event of a widget that is not shown yet, so the layout is done by
  // hand here. ResetLayout below already measures against m_rcDesign.
  LayoutControls(width(), height());
  ResetLayout();
  m_pLayout->cell = m_rcDesign;
  ComputePageSize();
  m_vBar->setValue(0);
  LoadReport(false);
  FillReportList();
}

CPreviewDlg::~CPreviewDlg() = default;

// Creates the child widgets and connects them, but gives the main ones no position; LayoutControls
// does that, here and on each later resize.
void CPreviewDlg::BuildControls() {
  auto makeButton = [this](int id, QStyle::StandardPixmap icon, const char* name, unsigned tip) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(QString::fromLatin1(name));
    button->setIcon(style()->standardIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(32, 32);
    button->setToolTip(Tip(tip));
    // The same id that Button() turns back into the widget.
    button->setProperty("controlId", id);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
  };
  m_exit = makeButton(kIdExit, QStyle::SP_DialogCloseButton, "Exit", StringId::kExitPreviewTip);
  m_open = makeButton(kIdOpen, QStyle::SP_DialogOpenButton, "Open", StringId::kOpenReportTip);
  m_save = makeButton(kIdSave, QStyle::SP_DialogSaveButton, "Save", StringId::kSaveReportTip);
  m_print =
      makeButton(kIdPrint, QStyle::SP_FileDialogContentsView, "Print", StringId::kPrintReportTip);
  m_options =
      makeButton(kIdOptions, QStyle::SP_FileDialogDetailedView, "Options", StringId::kOptionsTip);
  m_prev = makeButton(kIdPrev, QStyle::SP_ArrowLeft, "Prev", StringId::kPreviousRecordTip);
  m_next = makeButton(kIdNext, QStyle::SP_ArrowRight, "Next", StringId::kNextRecordTip);
  connect(m_exit, &QToolButton::clicked, this, &QDialog::accept);
  // LoadReport may return early on a name it cannot store; the list is then still rebuilt from the
  // layout that stays.
  connect(m_open, &QToolButton::clicked, this, [this] {
    LoadReport(true);
    FillUnplacedList();
    update();
  });
  connect(m_save, &QToolButton::clicked, this, &CPreviewDlg::OnSave);
  connect(m_print, &QToolButton::clicked, this, &CPreviewDlg::OnPrint);
  connect(m_options, &QToolButton::clicked, this, &CPreviewDlg::OnOptions);
  connect(m_prev, &QToolButton::clicked, this, &CPreviewDlg::OnPrev);
  connect(m_next, &QToolButton::clicked, this, &CPreviewDlg::OnNext);

  const QFont viewFont = ViewFont();
  m_reportList = new QComboBox(this);
  m_reportList->setObjectName(QStringLiteral("ReportList"));
  // Editable so that a new name can be typed. LoadReport and OnSave read the text shown, not the
  // selected entry.
  m_reportList->setEditable(true);
  // Enter must not add the typed text as an entry; the list holds just what FillReportList reads
  // from the library.
  m_reportList->setInsertPolicy(QComboBox::NoInsert);
  m_reportList->setToolTip(Tip(StringId::kReportListTip));
  m_reportList->setFont(viewFont);
  m_unplacedList = new QComboBox(this);
  m_unplacedList->setObjectName(QStringLiteral("UnplacedList"));
  m_unplacedList->setToolTip(Tip(StringId::kUnplacedFieldsTip));
  m_unplacedList->setFont(viewFont);
  m_unplacedList->setMaxVisibleItems(20);
  // Qt emits activated for a choice by the user, not for setCurrentIndex, so refilling the list
  // does not arm placing. The next press on empty page space places the item, and the button
  // release clears the flag.
  connect(m_unplacedList, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) m_bPlacing = true;
  });

  m_vBar = new QScrollBar(Qt::Vertical, this);
  m_hBar = new QScrollBar(Qt::Horizontal, this);
  for (QScrollBar* bar : {m_vBar, m_hBar}) {
    bar->setSingleStep(10);
    // A dragged thumb scrolls when it is let go.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar] {
      if (!bar->isSliderDown()) OnScrolled();
    });
    // Letting go of the thumb need not change the value, so valueChanged alone would miss the
    // final position.
    connect(bar, &QScrollBar::sliderReleased, this, &CPreviewDlg::OnScrolled);
  }
  m_rowsLabel = new QLabel(QStringLiteral("Rows"), this);
  m_rowsEdit = new QLineEdit(this);
  m_rowsEdit->setReadOnly(true);
  m_rowsEdit->setToolTip(Tip(StringId::kRowsPrintedTip));
  m_colsLabel = new QLabel(QStringLiteral("Cols"), this);
  m_colsEdit = new QLineEdit(this);
  m_colsEdit->setReadOnly(true);
  for (QWidget* w :
       std::initializer_list<QWidget*>{m_rowsLabel, m_rowsEdit, m_colsLabel, m_colsEdit}) {
    w->setFont(viewFont);
  }
  for (QLineEdit* edit : {m_rowsEdit, m_colsEdit}) {
    // Room for four digits in the view font plus 12 pixels for the frame and margins.
    edit->setFixedWidth(QFontMetrics(viewFont).horizontalAdvance(QStringLiteral("0000")) + 12);
    edit->setFocusPolicy(Qt::ClickFocus);
  }
  // Set last: until then resizeEvent must not touch the widget pointers.
  m_bControlsBuilt = true;
}

// Lays the tool row out from the left and the bottom line up from the lower edge; what remains
// between them becomes the design area. Seven buttons 32 wide with gaps of 2 run from x = 6 to
// 244, so the report list starts at 250 and the unplaced list at 396.
void CPreviewDlg::LayoutControls(int w, int h) {
  int x = 6;
  for (QToolButton* button : {m_exit, m_open, m_save, m_print, m_options, m_prev, m_next}) {
    button->move(x, 2);
    x += button->width() + 2;
  }
  x += 6;
  const int comboY = 2 + (32 - m_reportList->sizeHint().height()) / 2;
  m_reportList->setGeometry(x, comboY, 140, m_reportList->sizeHint().height());
  x += 146;
  // The width follows the window between 120 and 200. With the list at 396, a window 560 wide
  // gives 560 - 396 - 8 = 156, one 720 wide gives 200 and one 480 wide gives 120.
  m_unplacedList->setGeometry(x, comboY, std::max(120, std::min(200, w - x - 8)),
                              m_unplacedList->sizeHint().height());

  const int bh = m_exit->height();
  const int vw = m_vBar->sizeHint().width();
  const int hh = m_hBar->sizeHint().height();
  m_rowsLabel->adjustSize();
  m_colsLabel->adjustSize();
  // The Rows and Cols line and the horizontal bar share the bottom edge.
  const int editH = m_rowsEdit->sizeHint().height();
  // The taller of edit box and bar sets the line height, and the other is centred in it. With h =
  // 500, an edit of 22 and a bar of 16, the line starts at 474 and the bar sits at 477.
  const int lineTop = h - 4 - std::max(editH, hh);
  const int editY = lineTop + (std::max(editH, hh) - editH) / 2;
  const int textY = lineTop + (std::max(editH, hh) - m_rowsLabel->height()) / 2;
  m_rowsLabel->move(4, textY);
  m_rowsEdit->setGeometry(m_rowsLabel->x() + m_rowsLabel->width() + 4, editY, m_rowsEdit->width(),
                          editH);
  m_colsLabel->move(m_rowsEdit->x() + m_rowsEdit->width() + 4, textY);
  m_colsEdit->setGeometry(m_colsLabel->x() + m_colsLabel->width() + 4, editY, m_colsEdit->width(),
                          editH);
  const int barLeft = m_colsEdit->x() + m_colsEdit->width() + 6;
  const int barY = lineTop + (std::max(editH, hh) - hh) / 2;
  m_hBar->setGeometry(barLeft, barY, std::max(10, (w - vw - 4) - barLeft), hh);
  const int top = m_exit->y() + bh + 4;
  m_vBar->setGeometry(w - vw - 4, top, vw, std::max(10, lineTop - 6 - top));
  // The area ends 6 pixels left of the vertical bar and 6 above the bottom line. Every change here
  // calls for new scroll ranges and label counts, which resizeEvent and the constructor see to.
  m_rcDesign = Rect{m_exit->x(), top, w - vw - 10, lineTop - 6};
  // A page step moves half the visible area; the lower bound of 1 keeps the step usable in a very
  // small window.
  m_hBar->setPageStep(std::max(1, m_rcDesign.Width() / 2));
  m_vBar->setPageStep(std::max(1, m_rcDesign.Height() / 2));
}

QFont CPreviewDlg::ViewFont() const {
  return m_book.ListFont();
}

// The design area in page coordinates. With its top at 38 and a vertical scroll of 100, the
// visible part of the page starts at 138.
Rect CPreviewDlg::VisiblePage() const {
  return m_rcDesign.Offsetted(m_pLayout->scrollX, m_pLayout->scrollY);
}

// Stores the size alone. The scroll ranges stay as they are, and the next ComputePageSize
// overwrites both values.
void CPreviewDlg::SetPageSize(int width, int height) {
  m_nPageWidth = width;
  m_nPageHeight = height;
}

// Null for a slot out of range or without a font of its own; DrawItemText then keeps the view
// font. The pointer refers to the entry in m_Fonts and must not be kept across FreeItemResources.
const QFont* CPreviewDlg::ItemFont(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(kReportSlotCount)) return nullptr;
  const auto& font = m_Fonts[static_cast<std::size_t>(slot)];
  return font ? &*font : nullptr;
}

// An unplaced item, or one whose stored font HasItemFont turns down, gets no new font and the
// entry is left unchanged.
void CPreviewDlg::CreateItemFont(int slot) {
  if (slot < 0 || slot >= static_cast<int>(kReportSlotCount)) return;
  const ReportItem& item = m_pLayout->items[static_cast<std::size_t>(slot)];
  if (item.placed == 0 || !HasItemFont(item.font)) return;
  m_Fonts[static_cast<std::size_t>(slot)] = QFontFromReportFont(item.font);
}

// Points into m_pictures, so it holds only until the slot's picture is freed or read again. Null
// means no picture is loaded.
const PictureBlock* CPreviewDlg::ItemPicture(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(kReportSlotCount)) return nullptr;
  const auto& picture = m_pictures[static_cast<std::size_t>(slot)];
  return picture ? &*picture : nullptr;
}

// Does not check the range, unlike ItemFont and ItemPicture: the caller must pass a valid slot. A
// slot without a picture gives a null image.
const QImage& CPreviewDlg::ItemImage(int slot) const {
  return m_images[static_cast<std::size_t>(slot)];
}

// Must run while m_pLayout still holds the layout the pictures belong to, because FreeItemPicture
// also clears the handle in the layout's item.
void CPreviewDlg::FreeItemResources() {
  for (int k = 0; k < static_cast<int>(kReportSlotCount); ++k) {
    m_Fonts[static_cast<std::size_t>(k)].reset();
    FreeItemPicture(k);
  }
}

std::string CPreviewDlg::FieldNameOf(int field) const {
  return m_book.FieldName(field);
}

void CPreviewDlg::ShowReportMessage(const std::string& text, bool errorIcon) {
  platform::ShowMessageBox(platform::ui::HandleOf(this), text, platform::kApplicationTitle,
                           errorIcon ? platform::MessageIcon::Error : platform::MessageIcon::None);
}

// --- The page ------------------------------------------------------------------

void CPreviewDlg::ComputePageSize() {
  // Any orientation other than 0 counts as portrait.
  const bool portrait = m_pLayout->orientation != 0;
  if (m_printer != nullptr)
    m_printer->setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
  // Taken at the screen's resolution, so page sizes and item rects are both in screen pixels.
  const PagePoint page = PageSizeAt(logicalDpiX(), logicalDpiY(), portrait);
  m_nPageWidth = page.x;
  m_nPageHeight = page.y;
  // setRange can pull the bar's value into the new range and emit valueChanged, which would run
  // OnScrolled in the middle of this update.
  const QSignalBlocker blockH(m_hBar);
  const QSignalBlocker blockV(m_vBar);
  // The range is page width minus visible width. A page of 816 in an area from 6 to 706 gives 816
  // + 6 - 706 = 116; a page that fits gives 0.
  m_hBar->setRange(0, std::max(0, m_nPageWidth + m_rcDesign.left - m_rcDesign.right));
  m_vBar->setRange(0, std::max(0, m_nPageHeight + m_rcDesign.top - m_rcDesign.bottom));
  update();
}

// Needed after each change of page size, design area or cell. The column count is more than
// display: OnPrint passes it on as the labels per row.
void CPreviewDlg::UpdateRowsCols() {
  const RowsCols counts = LabelsPerPage(m_nPageWidth, m_nPageHeight, m_rcDesign, m_pLayout->cell);
  m_nRows = counts.rows;
  m_nCols = counts.cols;
  m_rowsEdit->setText(QString::number(m_nRows));
  m_colsEdit->setText(QString::number(m_nCols));
}

void CPreviewDlg::FitCellToItems() {
  // The namespace is spelled out because the member function of the same name hides the free one.
  m_pLayout->cell = reports::FitCellToItems(*m_pLayout, m_nPageHeight, m_rcDesign);
  UpdateRowsCols();
  update();
}

// Reads both bars whichever one moved, and limits each value to the page before it is stored.
void CPreviewDlg::OnScrolled() {
  SetScrollOffsets(ClampScroll(m_hBar->value(), m_nPageWidth, m_rcDesign.left, m_rcDesign.right),
                   ClampScroll(m_vBar->value(), m_nPageHeight, m_rcDesign.top, m_rcDesign.bottom));
}

// The one path by which a scroll reaches the layout. The bars are set to match with their signals
// blocked, otherwise setValue would call back through OnScrolled.
void CPreviewDlg::SetScrollOffsets(int x, int y) {
  // Nothing is repainted when the clamped position is the one already shown.
  if (x == m_pLayout->scrollX && y == m_pLayout->scrollY) return;
  m_pLayout->scrollX = x;
  m_pLayout->scrollY = y;
  const QSignalBlocker blockH(m_hBar);
  const QSignalBlocker blockV(m_vBar);
  m_hBar->setValue(x);
  m_vBar->setValue(y);
  update(ToQRect(m_rcDesign));
}

void CPreviewDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!m_bControlsBuilt) return;
  // The order matters: this sets m_rcDesign, ComputePageSize derives the page and ranges from it,
  // and FitCellToItems uses both.
  LayoutControls(width(), height());
  ComputePageSize();
  FitCellToItems();
  update();
}

// --- The layout ----------------------------------------------------------------

void CPreviewDlg::ResetLayout() {
  // Entry k is the book's name for field k, so field numbers and the first slots of the layout are
  // the same.
  std::vector<std::string> names;
  for (int k = 0; k < kFieldSlotCount; ++k) names.push_back(FieldNameOf(k));
  // Comes before Reset so that fonts, pictures and handles of the old items are released together.
  FreeItemResources();
  m_pLayout->Reset(names);
  // A drag target or group left from the old layout would refer to items that have just been
  // replaced.
  m_nDragTarget = kDragNone;
  m_nHandle = 0;
  m_bPlacing = false;
  m_rcGroup = Rect{};
  ComputePageSize();
  FitCellToItems();
}

// With fromList the name comes from the combo box text, otherwise from the remembered last report,
// as when the dialog opens. Pictures, page size, scroll position, unplaced list and field names
// are then rebuilt from the layout that results.
void CPreviewDlg::LoadReport(bool fromList) {
  std::string name;
  if (fromList) {
    // A typed name the code page cannot hold opens nothing: the layout shown stays.
    const std::optional<std::string> typed =
        platform::ui::StoredTextOfChosenPath(this, m_reportList->currentText());
    if (!typed) return;
    // Done only once the name is accepted, so the early return above leaves the shown layout with
    // its fonts and pictures.
    FreeItemResources();
    name = *typed;
  } else {
    name = LastReport();
  }
  m_unplacedList->clear();
  const ReportOpenResult opened = m_library.Open(name);
  // Tested apart from loaded: a message does not by itself mean that the open failed.
  if (!opened.message.empty()) ShowReportMessage(opened.message, opened.errorIcon);
  if (opened.loaded) {
    *m_pLayout = opened.layout;
  } else {
    // A report that did not load leaves a fresh layout to edit, not the previous one.
    ResetLayout();
    m_pLayout->EnforceSlotPlan();
  }
  // Only the bitmap slots hold pictures. Passing false keeps the stored rect; a picture picked by
  // the user passes true and is fitted.
  for (int k = kFirstBitmapSlot; k < kDuplicateSlot; ++k) {
    if (m_pLayout->items[static_cast<std::size_t>(k)].placed != 0) LoadItemPicture(k, false);
  }
  {
    const QSignalBlocker blockH(m_hBar);
    const QSignalBlocker blockV(m_vBar);
    // Sets the ranges first, because a scroll bar cuts a value to its current range. With a range
    // of 0 to 116, a stored offset of 900 becomes 116.
    ComputePageSize();
    m_hBar->setValue(m_pLayout->scrollX);
    m_vBar->setValue(m_pLayout->scrollY);
    // The bars keep a stored offset on the page; one past its end would
    // leave every item out of reach.
    m_pLayout->scrollX = m_hBar->value();
    m_pLayout->scrollY = m_vBar->value();
  }
  // Also creates the fonts of the placed items, so it has to follow the change of layout.
  FillUnplacedList();
  SetRecordMode();
  m_rcGroup = Rect{};
  m_nDragTarget = kDragNone;
  m_nHandle = 0;
  FitCellToItems();
  update();
}

// Saves under the text in the report list, asking first if that file exists. A name that cannot be
// stored, an empty name or an answer other than Yes ends it with nothing written.
void CPreviewDlg::OnSave() {
  const std::optional<std::string> listText =
      platform::ui::StoredTextOfChosenPath(this, m_reportList->currentText());
  if (!listText) return;
  // Cuts the name to 254 bytes, counted in the stored form and not in typed characters.
  const std::string text = listText->substr(0, 254);
  if (text.empty()) return;
  const std::string fileName = m_library.SaveFileName(text);
  if (m_library.Find(fileName)) {
    QApplication::beep();
    const std::string question =
        FormatReportMessage(StringText(StringId::kFileExistsOverwrite), fileName);
    if (platform::ShowMessageBox(platform::ui::HandleOf(this), question, "Save",
                                 platform::MessageIcon::Question,
                                 platform::MessageButtons::YesNo) != platform::IDYES)
      return;
  }
  std::string error;
  if (!m_library.Save(fileName, *m_pLayout, &error)) {
    platform::ShowMessageBox(platform::ui::HandleOf(this), error, platform::kApplicationTitle,
                             platform::MessageIcon::Error);
    return;
  }
  // Reads the library again so that a new name appears in the list.
  FillReportList();
}

void CPreviewDlg::FillReportList() {
  const std::vector<std::string> names = m_library.List();
  m_reportList->clear();
  for (const std::string& name : names) m_reportList->addItem(FromAnsi(name));
  // A cleared "Last Report" (a refused layout forgotten) selects no entry.
  std::string last = LastReport(kNoLastReport);
  if (last.empty()) last = kNoLastReport;
  const std::optional<std::size_t> selected = ReportListSelection(names, last);
  // Index -1 leaves the box without a selected entry.
  m_reportList->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
}

// Does two jobs in one walk over the slots: placed items get their font, the others go into the
// list. Walking upward leaves the list in slot order. The vacant slot is never offered.
void CPreviewDlg::FillUnplacedList() {
  m_unplacedList->clear();
  for (int k = 0; k < static_cast<int>(kReportSlotCount); ++k) {
    const ReportItem& item = m_pLayout->items[static_cast<std::size_t>(k)];
    if (item.placed != 0) {
      CreateItemFont(k);
    } else if (k != kVacantSlot) {
      InsertUnplaced(k, m_unplacedList->count());
    }
  }
  // With nothing selected, PlaceFromList has no item to place until the user picks one.
  m_unplacedList->setCurrentIndex(-1);
}

// Finds the first entry with a higher slot number. In a list of slots 3, 7 and 40, slot 9 gets
// position 2, just before 40; a slot above them all gets the end.
int CPreviewDlg::SlotOrderPosition(int slot) const {
  for (int i = 0; i < m_unplacedList->count(); ++i) {
    if (m_unplacedList->itemData(i).toInt() > slot) return i;
  }
  return m_unplacedList->count();
}

// The slot number is stored as the entry's data and PlaceFromList reads it back, so the label is
// only for show and may repeat.
void CPreviewDlg::InsertUnplaced(int slot, int at) {
  QString label;
  // The slot ranges are tested in rising order: fields, text items, bitmaps, then the duplicate.
  // Each test relies on the ones before it having failed.
  if (slot < kFieldSlotCount)
    label = FromAnsi(FieldNameOf(slot));
  else if (slot < kFirstBitmapSlot)
    label = QString::fromLatin1(kTextItemName.data(), static_cast<int>(kTextItemName.size()));
  else if (slot < kDuplicateSlot)
    label = QString::fromLatin1(kBitmapItemName.data(), static_cast<int>(kBitmapItemName.size()));
  else
    label =
        QString::fromLatin1(kDuplicateItemName.data(), static_cast<int>(kDuplicateItemName.size()));
  // A position past the end, or before the start, appends.
  if (at < 0 || at > m_unplacedList->count()) at = m_unplacedList->count();
  const QSignalBlocker block(m_unplacedList);
  const int current = m_unplacedList->currentIndex();
  m_unplacedList->insertItem(at, label, slot);
  // Qt selects the first entry put into an empty combo box; this takes that selection back if
  // there was none before.
  if (current < 0) m_unplacedList->setCurrentIndex(-1);
}

// An item's name is what gets drawn, so switching between field names and record values means
// rewriting the names of the field slots. The Prev and Next buttons show only with values, as
// stepping through records changes nothing else.
void CPreviewDlg::SetRecordMode() {
  const bool values = m_pLayout->loadSelectedRecord != 0;
  m_prev->setVisible(values);
  m_next->setVisible(values);
  for (int k = 0; k < kFieldSlotCount; ++k) {
    ReportItem& item = m_pLayout->items[static_cast<std::size_t>(k)];
    if (values) {
      item.SetName(m_book.FieldText(m_nRecordId, k));
    } else {
      item.SetName(FieldNameOf(k));
      item.kind = kFieldItem;
    }
  }
  if (values) {
    ReportItem& duplicate = m_pLayout->items[kDuplicateSlot];
    // Read from the book by source field, in the same way as the field slots above.
    duplicate.SetName(m_book.FieldText(m_nRecordId, duplicate.duplicateSource));
  }
  update();
}

// The part of SetRecordMode needed when only the record changes: buttons and item kinds stay as
// they are.
void CPreviewDlg::ReloadRecordValues() {
  // Unplaced fields too: the duplicate shows its source field's item.
  for (int k = 0; k < kFieldSlotCount; ++k)
    m_pLayout->items[static_cast<std::size_t>(k)].SetName(m_book.FieldText(m_nRecordId, k));
  ReportItem& duplicate = m_pLayout->items[kDuplicateSlot];
  if (duplicate.placed != 0)
    duplicate.SetName(m_book.FieldText(m_nRecordId, duplicate.duplicateSource));
  update();
}

void CPreviewDlg::OnPrev() {
  m_nRow -= 1;
  m_nRecordId = m_book.RecordAtRow(m_nRow);
  ReloadRecordValues();
}

void CPreviewDlg::OnNext() {
  m_nRow += 1;
  m_nRecordId = m_book.RecordAtRow(m_nRow);
  ReloadRecordValues();
}

// The dialog works on this object and can change orientation and record mode, so page, names and
// counts are all refreshed whatever it returns. UpdateRowsCols comes last because it needs the new
// page size.
void CPreviewDlg::OnOptions() {
  CFieldOptionsDlg dialog(*this);
  RunDialog(dialog);
  update();
  ComputePageSize();
  SetRecordMode();
  UpdateRowsCols();
}

void CPreviewDlg::OnPrint() {
  if (m_printer == nullptr) return;
  LabelPrintRequest request;
  // The request holds pointers to the layout and to the pictures owned by this dialog, so neither
  // may be freed or replaced while the job runs.
  request.layout = m_pLayout.get();
  for (int k = 0; k < static_cast<int>(kReportSlotCount); ++k)
    request.pictures[static_cast<std::size_t>(k)] = ItemPicture(k);
  request.design = m_rcDesign;
  request.pageWidth = m_nPageWidth;
  request.pageHeight = m_nPageHeight;
  request.firstLabel = m_nFirstLabel;
  request.labelsPerRow = m_nCols;
  request.records = &m_book.Records();
  request.bookPath = m_book.Path();
  LabelPrintJob job(this, *m_printer, request);
  // The job's result decides whether the designer closes. If it stays open, fonts and pictures
  // must survive, so they are freed only after this test.
  if (!EndsDesigner(job.OnPrint())) return;
  FreeItemResources();
  accept();
}

// Qt sends Escape here, so leaving with the keyboard gives the same result as the Exit button.
void CPreviewDlg::reject() {
  accept();
}

// Enter is taken before QDialog sees it, since QDialog would look for a default button to press.
void CPreviewDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Returns null for an id that is not one of the seven buttons.
QToolButton* CPreviewDlg::Button(int id) const {
  switch (id) {
    case kIdExit:
      return m_exit;
    case kIdOpen:
      return m_open;
    case kIdSave:
      return m_save;
    case kIdPrint:
      return m_print;
    case kIdOptions:
      return m_options;
    case kIdPrev:
      return m_prev;
    case kIdNext:
      return m_next;
    default:
      return nullptr;
  }
}

// --- Pictures ------------------------------------------------------------------

bool CPreviewDlg::LoadItemPicture(int slot, bool fit) {
  const ReportItem& item = m_pLayout->items[static_cast<std::size_t>(slot)];
  // An item whose name calls for no picture counts as a success, with no message.
  if (!ItemNeedsPicture(item.Name())) return true;
  if (ReadItemPicture(slot, fit)) return true;
  // ReadItemPicture has already reported the file it could not open; this second message comes
  // from the load as a whole.
  ShowReportMessage(FormatReportMessage(kErrorLoadingPicture, item.Name()), true);
  return false;
}

// A failed read returns before anything is stored, so rect, handle, image and picture keep their
// earlier values.
bool CPreviewDlg::ReadItemPicture(int slot, bool fit) {
  ReportItem& item = m_pLayout->items[static_cast<std::size_t>(slot)];
  const std::string path(item.Name());
  PictureReadResult read = ReadPictureFile(platform::FileNameOfStoredText(path));
  if (read.error != PictureReadError::None) {
    // A missing file and a file that is no bitmap are reported alike.
    ShowReportMessage(FormatReportMessage(kErrorOpeningPicture, path), true);
    return false;
  }
  // The height in a bitmap header is negative when rows run from the top down, so its absolute
  // value is used for the size.
  if (fit)
    item.rect = FitRectToPicture(item.rect, read.picture.Header().width,
                                 std::abs(read.picture.Header().height));
  // One more than the slot, so that 0 is free to mean no picture: slot 0 gets handle 1.
  // FreeItemPicture writes the 0.
  item.pictureHandle = static_cast<std::uint32_t>(slot + 1);
  item.bitsOffset = static_cast<std::uint32_t>(read.picture.BitsOffset());
  // The image has to be built before the next line moves the picture out of read.
  m_images[static_cast<std::size_t>(slot)] = PictureImage(read.picture);
  m_pictures[static_cast<std::size_t>(slot)] = std::move(read.picture);
  return true;
}

// Leaves the item's name in place, which lets ReloadItemPicture read the same file again.
void CPreviewDlg::FreeItemPicture(int slot) {
  m_pictures[static_cast<std::size_t>(slot)].reset();
  m_images[static_cast<std::size_t>(slot)] = QImage();
  m_pLayout->items[static_cast<std::size_t>(slot)].pictureHandle = 0;
}

// True means that a file was chosen and its name stored, even if the picture then failed to load.
// False means a cancelled choice or a name that cannot be stored, and the item is untouched.
bool CPreviewDlg::ChooseItemPicture(int slot) {
  ReportItem& item = m_pLayout->items[static_cast<std::size_t>(slot)];
  platform::ui::FileDialogRequest request;
  request.nameFilters = platform::ui::NameFiltersFromFilterText("Bitmap (*.bmp)|*.bmp|");
  const std::string folder =
      CSettings().GetText(StringId::kSettingsSection, StringId::kBitmapFolder);
  request.directory = platform::ui::PathOfStoredText(folder);
  // Offers the current file as the starting choice when the item already names one.
  if (ItemNeedsPicture(item.Name()))
    request.suggestedName = platform::ui::PathOfStoredText(item.Name());
  const QString chosen = platform::ui::GetOpenFileName(this, request);
  if (chosen.isEmpty()) return false;
  // A name the layout cannot hold is refused as if the choice was cancelled.
  const std::optional<std::string> stored = platform::ui::StoredTextOfChosenPath(this, chosen);
  if (!stored) return false;
  // Waits until the choice is final, so cancelling keeps the old picture.
  FreeItemPicture(slot);
  item.SetName(*stored);
  LoadItemPicture(slot, true);
  const std::string path(item.Name());
  // Remembers the folder for the next choice: "pics/logo.bmp" stores "pics". A name without a
  // slash leaves the setting alone.
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos)
    CSettings().PutString(StringId::kSettingsSection, StringId::kBitmapFolder,
                          path.substr(0, slash));
  return true;
}

// Picks up a file changed on disk and fits the rect to its size again.
void CPreviewDlg::ReloadItemPicture(int slot) {
  FreeItemPicture(slot);
  LoadItemPicture(slot, true);
}

// Stretches the image to the rect. Without an image nothing is drawn and only the outline from
// paintEvent shows.
void CPreviewDlg::DrawItemPicture(QPainter& painter, const Rect& rect, int slot) const {
  const QImage& image = m_images[static_cast<std::size_t>(slot)];
  if (image.isNull()) return;
  painter.drawImage(ToQRect(rect), image);
}

// --- Painting ------------------------------------------------------------------

std::string CPreviewDlg::ItemDisplayText(int slot) const {
  const ReportItem& item = m_pLayout->items[static_cast<std::size_t>(slot)];
  // A prefix needs both the item's own flag and record mode; beside a mere field name it is left
  // out.
  const bool prefix = item.showPrefix != 0 && m_pLayout->loadSelectedRecord != 0;
  switch (item.kind) {
    case kFieldItem:
      // For a field, Text() is the prefix and Name() the value: "Tel" and "555" give "Tel 555", or
      // just "555" without the prefix.
      return prefix ? std::string(item.Text()) + " " + std::string(item.Name())
                    : std::string(item.Name());
    case kTextItem: {
      std::string text(item.Text());
      std::erase(text, '\r');  // lines break at the line feed
      return text;
    }
    case kDuplicateItem: {
      // Caps the source number so that a large one in the layout cannot index past the last
      // permitted item.
      const int source = std::min<int>(item.duplicateSource, kMaxDuplicateSource);
      const std::string value(m_pLayout->items[static_cast<std::size_t>(source)].Name());
      return prefix ? std::string(item.Text()) + " " + value : value;
    }
    // Bitmaps and unknown kinds have no text; DrawItemText stops after the outline for an empty
    // string.
    default:
      return {};
  }
}

void CPreviewDlg::DrawItemText(QPainter& painter, int slot) const {
  const ReportItem& item = m_pLayout->items[static_cast<std::size_t>(slot)];
  const Rect rect = item.rect.Offsetted(-m_pLayout->scrollX, -m_pLayout->scrollY);
  DrawOutlineRect(painter, rect);
  const std::string text = ItemDisplayText(slot);
  if (text.empty()) return;
  // paintEvent uses one painter for all items, so font and pen have to be put back for the next
  // one.
  painter.save();
  if (const QFont* font = ItemFont(slot)) painter.setFont(*font);
  // Red is in the lowest byte of the stored colour: 0x00FF8000 gives red 0, green 128 and blue
  // 255.
  const QRgb color = qRgb(item.color & 0xFF, (item.color >> 8) & 0xFF, (item.color >> 16) & 0xFF);
  painter.setPen(QColor(color));
  unsigned format = kTextNoPrefix | kTextExpandTabs | kTextWordBreak;
  // 1 centres, 2 aligns right, and other values align left.
  format |= item.alignment == 1 ? kTextCenter : item.alignment == 2 ? kTextRight : kTextLeft;
  // Fields other than the last one are drawn on one line, centred vertically. The last field, the
  // text items and the duplicate may wrap over several lines.
  if (slot < kFieldSlotCount - 1) format |= kTextSingleLine | kTextVCenter;
  DrawTextInRect(painter, text, rect, format);
  painter.restore();
}

// The outline runs just outside the rect. For left 10 and right 20 it is drawn at x = 9 and x =
// 20, since a one-pixel pen draws a QRect one pixel wider than its width.
void CPreviewDlg::DrawDragFrame(QPainter& painter, const Rect& r) const {
  const QRect outline(r.left - 1, r.top - 1, r.Width() + 1, r.Height() + 1);
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(kDragFrameColor), 1, Qt::SolidLine));
  painter.drawRect(outline);
  // Dots over the solid line leave the first colour in the gaps, so the frame shows two colours.
  painter.setPen(QPen(QColor(kDragDotColor), 1, Qt::DotLine));
  painter.drawRect(outline);
  painter.restore();
}

// Draws just the right and bottom edges of the cell, the two that dragging its corner moves.
void CPreviewDlg::DrawCellEdges(QPainter& painter) const {
  painter.save();
  painter.setClipRect(ToQRect(Inflated(m_rcDesign, -1)));
  painter.setPen(QPen(QColor(kCellEdgeColor), 1));
  const Rect& cell = m_pLayout->cell;
  const int y = cell.bottom - m_pLayout->scrollY;
  const int x = cell.right - m_pLayout->scrollX;
  painter.drawLine(m_rcDesign.left + 2, y, m_rcDesign.right - 3, y);
  painter.drawLine(x, m_rcDesign.top + 2, x, m_rcDesign.bottom - 3);
  painter.restore();
}

// Paints back to front: white page, items by slot number, the drag frames, then the cell edges on
// top. A higher slot therefore covers a lower one.
void CPreviewDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(ViewFont());
  painter.fillRect(ToQRect(m_rcDesign), Qt::white);
  // The frame lies 2 pixels outside the design area, so it is drawn before clipping to that area
  // starts.
  Draw3dFrameDC(painter, Inflated(m_rcDesign, 2), 0);
  painter.setClipRect(ToQRect(m_rcDesign));
  painter.setBackgroundMode(Qt::TransparentMode);
  const Rect design = m_rcDesign;
  for (int k = 0; k < static_cast<int>(kReportSlotCount); ++k) {
    const ReportItem& item = m_pLayout->items[static_cast<std::size_t>(k)];
    // The item being dragged is left out here and shown as a bare frame below.
    if (item.placed == 0 || k == m_nDragTarget) continue;
    const Rect shifted = item.rect.Offsetted(-m_pLayout->scrollX, -m_pLayout->scrollY);
    if (!Inflated(shifted, 1).Intersects(design)) continue;
    if (item.kind == kBitmapItem) {
      DrawOutlineRect(painter, shifted);
      DrawItemPicture(painter, shifted, k);
    } else {
      DrawItemText(painter, k);
    }
  }
  // The frame being dragged and the group or band being drawn.
  if (m_nDragTarget >= 0 && m_nDragTarget < static_cast<int>(kReportSlotCount)) {
    const ReportItem& item = m_pLayout->items[static_cast<std::size_t>(m_nDragTarget)];
    Rect shown = item.rect.Offsetted(-m_pLayout->scrollX, -m_pLayout->scrollY);
    // Resizing past the opposite edge can turn the rect inside out. Only this copy is put right;
    // the stored rect waits for the drop.
    shown.Normalize();
    DrawDragFrame(painter, shown);
  }
  Rect group = m_rcGroup;
  group.Normalize();
  // Either dimension is enough, so a band pulled straight across or straight down is visible too.
  if (group.Width() > 0 || group.Height() > 0)
    DrawDragFrame(painter, group.Offsetted(-m_pLayout->scrollX, -m_pLayout->scrollY));
  painter.setClipping(false);
  DrawCellEdges(painter);
}

// --- Mouse editing -------------------------------------------------------------

QPoint CPreviewDlg::Confined(QPoint point) const {
  // Confined while drawing a band, resizing, placing or dragging the cell corner. A plain move is
  // left free, because dragging an item out of the visible page is how it is taken off the layout.
  if (!m_bConfined) return point;
  // Keeps the point inside the border: an area from 6 to 706 allows x from 7 to 704.
  return QPoint(std::clamp(point.x(), m_rcDesign.left + 1, m_rcDesign.right - 2),
                std::clamp(point.y(), m_rcDesign.top + 1, m_rcDesign.bottom - 2));
}

void CPreviewDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    OnLButtonDown(event->position().toPoint());
    event->accept();
    return;
  }
  QDialog::mousePressEvent(event);
}

void CPreviewDlg::mouseMoveEvent(QMouseEvent* event) {
  OnMouseMove(Confined(event->position().toPoint()));
  event->accept();
}

void CPreviewDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    OnLButtonUp();
  } else if (event->button() == Qt::RightButton) {
    // For a release, Qt's buttons() no longer includes the released button, so the left flag here
    // tells whether the left button is still held during the right click.
    OpenItemDialog(event->buttons(), event->position().toPoint());
  }
  event->accept();
}

void CPreviewDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // The second press of a double click began a drag the double click replaces.
    CancelDrag();
    // The left flag marks a double click for OpenItemDialog, which then reloads a bitmap and opens
    // no dialog for fields or text items.
    OpenItemDialog(event->buttons() | Qt::LeftButton, event->position().toPoint());
  }
  event->accept();
}

// Puts the item back where the press found it. An empty m_rcDragStart means no rect was saved, and
// then none is restored.
void CPreviewDlg::CancelDrag() {
  if (m_nDragTarget >= 0 && m_nDragTarget < static_cast<int>(kReportSlotCount) &&
      m_nDragTarget != kVacantSlot && !m_rcDragStart.IsEmpty())
    m_pLayout->items[static_cast<std::size_t>(m_nDragTarget)].rect = m_rcDragStart;
  m_nDragTarget = kDragNone;
  m_nHandle = 0;
  m_nFreeResize = 0;
  m_bConfined = false;
  m_rcDragStart = Rect{};
  setCursor(Qt::ArrowCursor);
}

// Tries an existing group first, then the cell corner, empty space and finally an item. What it
// picks goes into m_nDragTarget, which steers OnMouseMove, OnLButtonUp and paintEvent until the
// release.
void CPreviewDlg::OnLButtonDown(QPoint point) {
  m_bIgnoreButtonUp = false;
  m_ptLast = point;
  const Rect shiftedGroup = m_rcGroup.Offsetted(-m_pLayout->scrollX, -m_pLayout->scrollY);
  if (!m_rcGroup.IsEmpty() && shiftedGroup.Contains(point.x(), point.y())) {
    setCursor(Qt::BlankCursor);
    // Keeps the starting place of the frame; FinishGroupMove takes the distance moved from it.
    m_rcDragStart = m_rcGroup;
    m_nDragTarget = kDragGroup;
    update();
    return;
  }
  if (!m_rcGroup.IsEmpty()) {
    // A press outside the group gives the selection up, and then goes on as an ordinary press.
    m_rcGroup = Rect{};
    update();
  }
  // The hit result is stored directly as the drag target, so kHitCellCorner and kDragCellCorner
  // must stay the same value.
  m_nDragTarget = HitTest(*m_pLayout, point.x(), point.y());
  if (m_nDragTarget == kHitCellCorner) {
    m_bConfined = true;
    setCursor(Qt::SizeAllCursor);
    return;
  }
  if (m_nDragTarget == kHitNothing) {
    if (!m_rcDesign.Contains(point.x(), point.y())) return;
    m_bConfined = true;
    if (m_bPlacing) {
      PlaceFromList(point);
      return;
    }
    const int px = point.x() + m_pLayout->scrollX;
    const int py = point.y() + m_pLayout->scrollY;
    // The band starts with no size at the press point, in page coordinates, and OnMouseMove pulls
    // its right and bottom edges.
    m_rcGroup = Rect{px, py, px, py};
    m_nDragTarget = kDragRubberBand;
    return;
  }
  ReportItem& item = m_pLayout->items[static_cast<std::size_t>(m_nDragTarget)];
  setCursor(Qt::BlankCursor);
  m_nHandle = HandleHit(point.x(), point.y(), item.rect, m_pLayout->scrollX, m_pLayout->scrollY);
  m_rcDragStart = item.rect;
  if (m_nHandle != 0) m_bConfined = true;
  // Fields and text items resize freely. The flag stays 0 for the duplicate as well, and
  // DropDuplicate depends on that.
  if (m_nDragTarget < kFirstBitmapSlot) m_nFreeResize = 1;
  update();
}

// Turns the press into the start of a resize: the chosen item appears 2 by 2 pixels large at the
// point and grows until the button is let go.
void CPreviewDlg::PlaceFromList(QPoint point) {
  const int index = m_unplacedList->currentIndex();
  if (index < 0) return;
  const int slot = m_unplacedList->itemData(index).toInt();
  if (slot < 0 || slot >= static_cast<int>(kReportSlotCount) || slot == kVacantSlot) return;
  ReportItem& item = m_pLayout->items[static_cast<std::size_t>(slot)];
  if (item.placed != 0) return;
  {
    // Removing an entry can move the selection to a neighbour, so it is cleared afterwards;
    // blocked signals keep both steps quiet.
    const QSignalBlocker block(m_unplacedList);
    m_unplacedList->removeItem(index);
    m_unplacedList->setCurrentIndex(-1);
  }
  setCursor(Qt::SizeFDiagCursor);
  m_nHandle = 5;
  const int px = point.x() + m_pLayout->scrollX;
  const int py = point.y() + m_pLayout->scrollY;
  item.rect = Rect{px, py, px + 2, py + 2};
  item.placed = 1;
  m_nDragTarget = slot;
  // Never 0, even for slot 0, so it allows free resizing and also tells DropDuplicate that the
  // item is new.
  m_nFreeResize = slot + 1;
  update();
}

// Opposite handles share a cursor, as 1 and 5 do. An item hit away from its handles gets the
// arrow.
void CPreviewDlg::UpdateIdleCursor(QPoint point) {
  const int hit = HitTest(*m_pLayout, point.x(), point.y());
  if (hit == kHitCellCorner) {
    setCursor(Qt::SizeAllCursor);
    return;
  }
  if (hit >= 0) {
    const Rect& rect = m_pLayout->items[static_cast<std::size_t>(hit)].rect;
    switch (HandleHit(point.x(), point.y(), rect, m_pLayout->scrollX, m_pLayout->scrollY)) {
      case 1:
      case 5:
        setCursor(Qt::SizeFDiagCursor);
        return;
      case 3:
      case 7:
        setCursor(Qt::SizeBDiagCursor);
        return;
      case 2:
      case 6:
        setCursor(Qt::SizeVerCursor);
        return;
      case 4:
      case 8:
        setCursor(Qt::SizeHorCursor);
        return;
      default:
        break;
    }
  }
  setCursor(Qt::ArrowCursor);
}

// Changes the target in the layout at once, so the repaint shows it in its new place. The cell
// corner and the band follow the pointer itself, while moves of a group or an item add up the
// steps since m_ptLast.
void CPreviewDlg::OnMouseMove(QPoint point) {
  const int sx = m_pLayout->scrollX;
  const int sy = m_pLayout->scrollY;
  switch (m_nDragTarget) {
    case kDragNone:
      UpdateIdleCursor(point);
      return;
    case kDragCellCorner:
      m_pLayout->cell.right = point.x() + sx;
      m_pLayout->cell.bottom = point.y() + sy;
      UpdateRowsCols();
      break;
    case kDragRubberBand:
      m_rcGroup.right = point.x() + sx;
      m_rcGroup.bottom = point.y() + sy;
      break;
    case kDragGroup:
      // Only the frame moves during the drag; the items in it follow in FinishGroupMove.
      m_rcGroup.Offset(point.x() - m_ptLast.x(), point.y() - m_ptLast.y());
      m_ptLast = point;
      break;
    default: {
      if (m_nDragTarget < 0 || m_nDragTarget >= static_cast<int>(kReportSlotCount)) return;
      Rect& rect = m_pLayout->items[static_cast<std::size_t>(m_nDragTarget)].rect;
      if (m_nHandle != 0) {
        // The pointer is in widget coordinates, so the rect is shifted to match and shifted back
        // only if ResizeRect reports a change.
        Rect client = rect.Offsetted(-sx, -sy);
        if (ResizeRect(client, m_nHandle, point.x(), point.y(), m_nFreeResize != 0))
          rect = client.Offsetted(sx, sy);
      } else {
        rect.Offset(point.x() - m_ptLast.x(), point.y() - m_ptLast.y());
        // Without this, each move would add the whole distance since the press again.
        m_ptLast = point;
      }
      break;
    }
  }
  update(ToQRect(m_rcDesign));
}

void CPreviewDlg::OnLButtonUp() {
  // Set by OpenItemDialog: the release that ends a double click must not be taken as the end of a
  // drag.
  if (m_bIgnoreButtonUp) return;
  m_bConfined = false;
  const int target = m_nDragTarget;
  if (target == kDragCellCorner) {
    FitCellToItems();
  } else if (target == kDragRubberBand) {
    FinishRubberBand();
  } else if (target == kDragGroup) {
    FinishGroupMove();
  } else if (target >= 0 && target < static_cast<int>(kReportSlotCount)) {
    switch (m_pLayout->items[static_cast<std::size_t>(target)].kind) {
      case kFieldItem:
        DropField(target);
        break;
      case kBitmapItem:
        DropBitmap(target);
        break;
      case kTextItem:
        DropText(target);
        break;
      case kDuplicateItem:
        DropDuplicate(target);
        break;
      default:
        break;
    }
  }
  // Cleared only after the drop handlers have run, since they read m_nFreeResize and m_bPlacing to
  // tell a new item from a moved one.
  m_nFreeResize = 0;
  m_nDragTarget = kDragNone;
  m_nHandle = 0;
  m_bPlacing = false;
  m_ptLast = QPoint(0, 0);
  setCursor(Qt::ArrowCursor);
  UpdateRowsCols();
  update();
}

// Columns are snapped before the clamp and rows after it, and neighbours are pushed last, when the
// item has its final place. The grid comes from the view font: average character width across and
// line height down.
void CPreviewDlg::SnapClampPush(int slot) {
  ReportItem& item = m_pLayout->items[static_cast<std::size_t>(slot)];
  const QFontMetrics metrics(ViewFont());
  const int cw = metrics.averageCharWidth();
  const int th = metrics.height();
  if (m_pLayout->snap != 0) SnapRectToColumns(item.rect, cw);
  ClampToPage(item.rect, VisiblePage(), m_pLayout->scrollX, m_pLayout->scrollY, m_nPageWidth,
              m_nPageHeight);
  if (m_pLayout->snap != 0) SnapRectToRows(item.rect, th, th, m_rcDesign.top + 3, 3);
  if (m_pLayout->allowOverlap == 0) PushAside(*m_pLayout, slot, th, m_rcDesign);
}

// Serves fields and the duplicate. Dropped on the visible page, the item is snapped and kept;
// dropped outside, it loses its rect and returns to the unplaced list.
void CPreviewDlg::DropField(int slot) {
  ReportItem& item = m_pLayout->items[static_cast<std::size_t>(slot)];
  item.rect.Normalize();
  if (item.rect.Intersects(VisiblePage())) {
    SnapClampPush(slot);
  } else {
    item.placed = 0;
    item.rect = Rect{};
    // A field goes back at the position of its number; the duplicate last.
    InsertUnplaced(slot, slot == kDuplicateSlot ? m_unplacedList->count() : slot);
  }
  m_nDragTarget = kDragNone;
  FitCellToItems();
  m_rcDragStart = Rect{};
}

void CPreviewDlg::DropText(int slot) {
  ReportItem& item = m_pLayout->items[static_cast<std::size_t>(slot)];
  item.rect.Normalize();
  if (item.rect.Intersects(VisiblePage())) {
    // A new text item asks for its text at once; one that is moved or resized does not.
    if (m_bPlacing) {
      // Ends the drag before the modal dialog opens, so that the item is painted as usual behind
      // it and not as a drag frame.
      m_nDragTarget = kDragNone;
      update();
      CTextItemDlg dialog(slot, *this);
      RunDialog(dialog);
    }
  } else {
    item.placed = 0;
    item.rect = Rect{};
    InsertUnplaced(slot, SlotOrderPosition(slot));
  }
  m_nDragTarget = kDragNone;
  FitCellToItems();
  m_rcDragStart = Rect{};
}

void CPreviewDlg::DropBitmap(int slot) {
  ReportItem& item = m_pLayout->items[static_cast<std::size_t>(slot)];
  if (item.rect.Intersects(VisiblePage())) {
    ClampToPage(item.rect, VisiblePage(), m_pLayout->scrollX, m_pLayout->scrollY, m_nPageWidth,
                m_nPageHeight);
    item.rect.Normalize();
    m_nDragTarget = kDragNone;
    update();
    // A bitmap that was only moved or resized keeps its picture; a new one has to choose a file
    // first.
    if (!m_bPlacing || ChooseItemPicture(slot)) {
      item.placed = 1;
      FitCellToItems();
    }
  } else {
    item.placed = 0;
    item.rect = Rect{};
    FreeItemPicture(slot);
    // In a short list this goes in front of the last entry: with five entries, slot 30 gives
    // min(29, 4) = 4. An empty list gives -1, which InsertUnplaced turns into an append.
    InsertUnplaced(slot, std::min(slot - 1, m_unplacedList->count() - 1));
    UpdateRowsCols();
  }
  m_nDragTarget = kDragNone;
  m_rcDragStart = Rect{};
}

void CPreviewDlg::DropDuplicate(int slot) {
  // For the duplicate this is nonzero only when it has just come from the list, because a press on
  // a placed one leaves it at 0. The source field is therefore asked for once, on placing.
  if (m_nFreeResize != 0) {
    m_nDragTarget = kDragNone;
    update();
    CDuplicateFieldDlg dialog(*this);
    RunDialog(dialog);
    if (m_pLayout->loadSelectedRecord != 0) SetRecordMode();
  }
  DropField(slot);
}

void CPreviewDlg::FinishRubberBand() {
  // The result replaces the band as the selection. If it is empty there is no group, which is how
  // OnLButtonDown and OpenItemDialog test for one.
  m_rcGroup = RubberBandGroup(*m_pLayout, m_rcGroup);
}

// Moves the grouped items by the distance the frame travelled: from left 50 to left 80 shifts them
// by 30. If the RectInRect test fails they stay put, as nothing but the frame has moved so far.
// The selection ends either way.
void CPreviewDlg::FinishGroupMove() {
  if (RectInRect(VisiblePage(), m_rcGroup)) {
    MoveGroup(*m_pLayout, m_rcDragStart, m_rcGroup.left - m_rcDragStart.left,
              m_rcGroup.top - m_rcDragStart.top);
    FitCellToItems();
  }
  m_rcGroup = Rect{};
  m_rcDragStart = Rect{};
}

// Reached by a right click or a left double click. A group takes precedence over the item under
// the pointer, and otherwise the slot range picks the dialog.
void CPreviewDlg::OpenItemDialog(Qt::MouseButtons buttons, QPoint point) {
  // Stays set until the next left press, so the release still to come runs no drop handler.
  m_bIgnoreButtonUp = true;
  const bool leftDown = (buttons & Qt::LeftButton) != 0;
  const int slot = HitTest(*m_pLayout, point.x(), point.y());
  const bool group = !m_rcGroup.IsEmpty();
  // Empty space (slot -1) names no item: only a group selection opens the
  // attributes dialog there.
  if ((slot >= 0 && slot < kFirstTextSlot) || group) {
    if (leftDown) return;
    CFieldAttributesDlg dialog(group ? kGroupSlot : slot, *this);
    RunDialog(dialog);
    m_nDragTarget = kDragNone;
  } else if (slot >= kFirstTextSlot && slot < kFirstBitmapSlot) {
    if (leftDown) return;
    CTextItemDlg dialog(slot, *this);
    RunDialog(dialog);
  } else if (slot >= kFirstBitmapSlot && slot < kDuplicateSlot) {
    // A double click reads the same file again; a right click asks for another one.
    if (leftDown)
      ReloadItemPicture(slot);
    else
      ChooseItemPicture(slot);
    m_pLayout->items[static_cast<std::size_t>(slot)].placed = 1;
    m_nDragTarget = kDragNone;
    FitCellToItems();
  } else if (slot == kDuplicateSlot) {
    CDuplicateFieldDlg dialog(*this);
    RunDialog(dialog);
    // The source field may have changed, so the names are filled again from the record.
    if (m_pLayout->loadSelectedRecord != 0) SetRecordMode();
    m_nDragTarget = kDragNone;
  } else {
    return;
  }
  update();
}

}  // namespace reports::ui
