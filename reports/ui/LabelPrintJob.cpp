/*
 * Runs one print job from the designer's request to the finished, cancelled or failed outcome.
 * OnPrint opens the printer, scales a copy of the layout, converts the pictures, shows the
 * progress window and starts the painter; PrintLabels then sets up fonts and hands over to
 * PrintLabelPages, which calls back through the LabelCanvas methods to draw. Those callbacks share
 * the painter, the scaled layout, the fonts and the images, which exist only between OnPrint's
 * set-up and its clean-up. Cancel works through m_bAbort, which Aborted reads after running the
 * waiting events.
 */
#include "reports/ui/LabelPrintJob.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "common/Settings.h"
#include "platform/LocalTime.h"
#include "platform/MessageBox.h"
#include "platform/ui/LogicalFont.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/WindowHandles.h"
#include "reports/LabelGrid.h"
#include "reports/LabelPages.h"
#include "reports/ReportLibrary.h"
#include "reports/ui/ItemFont.h"
#include "reports/ui/PictureImage.h"
#include "reports/ui/PrintingDlg.h"
#include "resources/StringTable.h"

namespace reports::ui {

using platform::ui::FromAnsi;

namespace {

// The right bit is tested first, so a value with both bits set, such as 3, is right-aligned.
int AlignmentFlags(int alignment) {
  if ((alignment & 2) != 0) return Qt::AlignRight;
  if ((alignment & 1) != 0) return Qt::AlignHCenter;
  return Qt::AlignLeft;
}

// Red is in the lowest byte, then green, then blue: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor ColorOf(std::uint32_t colorRef) {
  return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                static_cast<int>((colorRef >> 16) & 0xFF));
}

// Built from corner and size because QRect's own right and bottom lie one pixel inside left +
// width and top + height.
QRect ToQRect(const platform::Rect& rect) {
  return QRect(QPoint(rect.left, rect.top), QSize(rect.Width(), rect.Height()));
}

// Close is listed with the mouse and key events so that the designer's window cannot be closed
// under a running job. Paint and timer events are not listed and go through.
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

}  // namespace

LabelPrintJob::LabelPrintJob(QWidget* designer, QPrinter& printer, LabelPrintRequest request)
    : m_pDesigner(designer), m_printer(printer), m_request(std::move(request)) {}

// OnPrint removes the filter itself; this covers a job destroyed while it is still printing.
LabelPrintJob::~LabelPrintJob() {
  if (m_bPrinting) qApp->removeEventFilter(this);
}

// PDF output has no printer to name, so the progress window shows the file's name without its
// folder.
QString LabelPrintJob::DeviceName() const {
  if (m_printer.outputFormat() == QPrinter::PdfFormat)
    return QFileInfo(m_printer.outputFileName()).fileName();
  return m_printer.printerName();
}

void LabelPrintJob::Report(const std::string& text) const {
  platform::ShowMessageBox(platform::ui::HandleOf(m_pDesigner), text, platform::kApplicationTitle,
                           platform::MessageIcon::Error, platform::MessageButtons::Ok);
}

PrintOutcome LabelPrintJob::OnPrint() {
  if (m_request.layout == nullptr || m_request.records == nullptr) return PrintOutcome::Failed;
  const std::string docName =
      FormatReportMessage(StringText(StringId::kPrintJobTitle), m_request.bookPath);
  if (!OpenPrinterDC()) {
    platform::ShowMessageBox(platform::ui::HandleOf(m_pDesigner),
                             std::string(StringText(StringId::kErrorCreatingPrinterDriver)),
                             platform::kApplicationTitle, platform::MessageIcon::Warning,
                             platform::MessageButtons::Ok);
    return PrintOutcome::NoPrinter;
  }
  // Scaling must follow OpenPrinterDC, which sets the orientation: turning the page swaps the
  // width and height measured here.
  ScaleLayoutToPrinter();
  ConvertItemPictures();

  // The page and the abort flag are reset here, so a cancel from an earlier run does not stop this
  // one at its first check.
  m_nPage = 1;
  m_bAbort = false;
  m_bPrinting = true;
  qApp->installEventFilter(this);
  m_pPrintingDlg = std::make_unique<CPrintingDlg>(this, DeviceName(), m_pDesigner);
  m_pPrintingDlg->show();

  m_printer.setDocName(FromAnsi(docName));
  m_pPrinterDC = std::make_unique<QPainter>();
  PrintOutcome outcome = PrintOutcome::Failed;
  if (!m_pPrinterDC->begin(&m_printer)) {
    // The progress window goes away before the message box appears, so that the two are not on
    // screen together.
    m_pPrintingDlg->DestroyWindow();
    Report(std::string(kPrintJobNotStarted));
  } else {
    outcome = PrintLabels();
  }

  // The painter is released first, while the printer it draws on is still in use by this job. The
  // clean-up runs for each outcome that gets past the printer check, and the input filter is
  // lifted near the end, after the progress window is gone.
  m_pPrinterDC.reset();
  if (m_pPrintingDlg) m_pPrintingDlg->DestroyWindow();
  m_pPrintingDlg.reset();
  for (auto& font : m_Fonts) font.reset();
  for (auto& image : m_images) image = QImage();
  qApp->removeEventFilter(this);
  m_bPrinting = false;
  return outcome;
}

// The orientation is set even when the result is false. PDF output needs only a file name; any
// other output needs a valid printer with a name.
bool LabelPrintJob::OpenPrinterDC() {
  m_printer.setPageOrientation(m_request.layout->orientation != 0 ? QPageLayout::Portrait
                                                                  : QPageLayout::Landscape);
  if (m_printer.outputFormat() == QPrinter::PdfFormat) return !m_printer.outputFileName().isEmpty();
  return m_printer.isValid() && !m_printer.printerName().isEmpty();
}

void LabelPrintJob::ScaleLayoutToPrinter() {
  const QRectF paper = m_printer.paperRect(QPrinter::DevicePixel);
  const QRectF page = m_printer.pageRect(QPrinter::DevicePixel);
  PrintArea area;
  // The offsets are the unprintable margins: the distance from the paper's edge to the printable
  // area, in printer pixels and never negative.
  area.offsetX = std::max(0, qRound(page.left() - paper.left()));
  area.offsetY = std::max(0, qRound(page.top() - paper.top()));
  area.horzRes = m_printer.width();
  area.vertRes = m_printer.height();
  m_nOffsetX = area.offsetX;
  m_nOffsetY = area.offsetY;
  m_nPageWidth = area.Width();
  m_nPageHeight = area.Height();
  // Scaling changes the layout in place, so it works on copies and the request's originals keep
  // their screen pixels. The designer's page size is raised to at least 1, so a size of 0 does not
  // reach the scaling.
  m_layout = *m_request.layout;
  m_rcDesign = m_request.design;
  // The namespace is spelled out because the plain name would find this method instead of the free
  // function.
  reports::ScaleLayoutToPrinter(m_layout, m_rcDesign, std::max(1, m_request.pageWidth),
                                std::max(1, m_request.pageHeight), m_nPageWidth, m_nPageHeight);
}

QFont LabelPrintJob::CreatePrintFont() const {
  const int dpi = std::max(1, m_printer.logicalDpiY());
  // The default height follows from the resolution and the page: at 600 dpi and 6600 pixels high
  // it is 600 * 600 / 6600 = 54 pixels in whole numbers.
  const int defaultHeight = std::max(1, dpi * dpi / std::max(1, m_printer.height()));
  CSettings settings;
  const unsigned section = StringId::kSettingsSection;
  const std::string face = settings.GetText(section, StringId::kLabelFontFace);
  const int height = settings.GetInt(section, StringId::kLabelFontHeight, defaultHeight);
  const int weight = settings.GetInt(section, StringId::kLabelFontWeight, 100);
  const int pitch = settings.GetInt(section, StringId::kLabelFontPitchAndFamily, 34);
  // A stored height of 0 takes the default as well, and a negative one counts by its size, so -40
  // gives 40 pixels.
  return platform::ui::QFontFromLogicalFont(
      face, std::max(1, std::abs(height != 0 ? height : defaultHeight)), weight, pitch);
}

// An empty entry in m_Fonts means the print font. Bitmap slots 34-37 are skipped, since they hold
// no text, while slot 38, the duplicate, gets a font like the text slots. m_printFont must be set
// before this runs, because fonts without a height borrow its size.
void LabelPrintJob::CreateItemFonts() {
  for (int slot = 0; slot < static_cast<int>(kReportSlotCount); ++slot) {
    auto& font = m_Fonts[static_cast<std::size_t>(slot)];
    font.reset();
    if (slot >= kFirstBitmapSlot && slot != kDuplicateSlot) continue;
    const ReportItem& item = m_layout.items[static_cast<std::size_t>(slot)];
    if (item.placed == 0 || !HasItemFont(item.font)) continue;
    font = std::make_unique<QFont>(QFontFromReportFont(item.font));
    // A font of no height of its own takes the print font's.
    if (item.font.height == 0) font->setPixelSize(std::max(1, m_printFont.pixelSize()));
  }
}

PrintOutcome LabelPrintJob::PrintLabels() {
  QPainter& dc = *m_pPrinterDC;
  bool selectedOnly = false;
  // The question comes up only when rows are selected; answering No prints all the records.
  if (m_request.records->HasSelection()) {
    selectedOnly = platform::ShowMessageBox(
                       platform::ui::HandleOf(m_pDesigner), std::string(kPrintSelectedQuestion),
                       platform::kApplicationTitle, platform::MessageIcon::Question,
                       platform::MessageButtons::YesNo) == platform::IDYES;
  }
  const std::vector<books::RecordId> ids = LabelRecordIds(*m_request.records, selectedOnly);

  m_printFont = CreatePrintFont();
  dc.translate(m_nOffsetX, m_nOffsetY);
  dc.setFont(m_printFont);
  dc.setBackground(Qt::white);
  dc.setBackgroundMode(Qt::TransparentMode);
  dc.setPen(Qt::black);
  // Measured against the printer, not the screen, so that the heights and widths are in the pixels
  // the pages are laid out in.
  const QFontMetrics metrics(m_printFont, &m_printer);
  m_nTextHeight = metrics.height();
  m_nAverageWidth = metrics.averageCharWidth();
  CreateItemFonts();

  LabelPagesRequest request;
  request.width = m_nPageWidth;
  request.height = m_nPageHeight;
  request.labelsPerRow = std::max(1, m_request.labelsPerRow);
  // The first label is held to cells 1-100, so 0 starts at cell 1 and 250 at cell 100.
  request.firstLabel = std::clamp(m_request.firstLabel, 1, 100);
  request.headerHeight = m_nTextHeight;
  LabelCanvas& canvas = *this;
  const LabelPagesResult result =
      PrintLabelPages(m_layout, request, ids, *m_request.records, canvas);

  switch (result.end) {
    case LabelPagesEnd::Done:
      // Ending the painter completes the job, so a failure at this point still counts as a failed
      // print although the pages were drawn.
      if (!dc.end()) {
        Report(std::string(kPrintJobNotFinished));
        return PrintOutcome::Failed;
      }
      return PrintOutcome::Printed;
    case LabelPagesEnd::Aborted:
      // The printer is told to abort before the painter ends, since ending it first would complete
      // the job normally.
      m_printer.abort();
      dc.end();
      return PrintOutcome::Cancelled;
    case LabelPagesEnd::PageFailed:
      break;
  }
  m_printer.abort();
  dc.end();
  if (m_pPrintingDlg) m_pPrintingDlg->DestroyWindow();
  std::string text(kPrintPageFailed);
  // NewPage counts on even when it fails, so m_nPage is the page that could not start: a failure
  // after page 2 reports "Page 3". The replacement relies on kPrintPageFailed containing "%i".
  text.replace(text.find("%i"), 2, std::to_string(m_nPage));
  Report(text);
  return PrintOutcome::Failed;
}

void LabelPrintJob::PrintHeaders(int page) {
  m_nPage = page;
  PrintHeaders(m_nTextHeight, m_nAverageWidth, 1);
}

// Draws three texts on one line: the time from x = 200, the book's path centred and the page
// number near the right edge. The saved painter state is restored, so the header's font does not
// leak into the labels.
void LabelPrintJob::PrintHeaders(int textHeight, int averageWidth, int y) {
  QPainter& dc = *m_pPrinterDC;
  dc.save();
  dc.setFont(m_printFont);
  const int lineHeight = std::max(1, textHeight);
  const QString stamp = FromAnsi(platform::FormatAsctime(platform::LocalTimeNow()));
  dc.drawText(QRect(200, y, std::max(1, m_nPageWidth - 200), lineHeight),
              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, stamp);
  const QString page = QStringLiteral("Page %1").arg(m_nPage);
  // Leaves room for the text and ten more average characters: with a width of 4800 and an average
  // of 40, "Page 3" starts at 4800 - 40 * 16 = 4160.
  const int pageX = m_nPageWidth - averageWidth * (static_cast<int>(page.size()) + 10);
  dc.drawText(QRect(pageX, y, std::max(1, m_nPageWidth - pageX), lineHeight),
              Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, page);
  dc.drawText(QRect(0, y, m_nPageWidth, lineHeight),
              Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
              FromAnsi(m_request.bookPath));
  dc.restore();
}

bool LabelPrintJob::NewPage() {
  const bool started = m_printer.newPage();
  ++m_nPage;
  // The print font is set again for the new page, as items without a font of their own draw in
  // whatever font the painter holds.
  if (started) m_pPrinterDC->setFont(m_printFont);
  if (m_pPrintingDlg) m_pPrintingDlg->Refresh();
  return started;
}

void LabelPrintJob::PrintItemText(int slot, const platform::Rect& rect, const std::string& text) {
  QPainter& dc = *m_pPrinterDC;
  const ReportItem& item = m_layout.items[static_cast<std::size_t>(slot)];
  dc.save();
  // The item's colour applies only along with its own font; without one the text is drawn in the
  // print font and the black pen from PrintLabels.
  if (const auto& font = m_Fonts[static_cast<std::size_t>(slot)]) {
    dc.setFont(*font);
    dc.setPen(ColorOf(item.color));
  }
  const QFontMetrics metrics(dc.font(), &m_printer);
  int flags = Qt::AlignTop | Qt::TextExpandTabs | AlignmentFlags(item.alignment);
  // Text wraps only where two lines fit: with a line height of 50, a rectangle 100 high wraps and
  // one 99 high stays on a single line.
  flags |= rect.Height() >= 2 * metrics.height() ? Qt::TextWordWrap : Qt::TextSingleLine;
  dc.drawText(ToQRect(rect), flags, FromAnsi(text));
  dc.restore();
}

// m_images is indexed by slot like the request's pictures. A slot without a picture gets a null
// image, which PrintItemPicture skips.
void LabelPrintJob::ConvertItemPictures() {
  for (std::size_t k = 0; k < m_images.size(); ++k) {
    const PictureBlock* picture = m_request.pictures[k];
    m_images[k] = picture != nullptr ? PictureImage(*picture) : QImage();
  }
}

void LabelPrintJob::PrintItemPicture(int slot, const platform::Rect& rect) {
  const QImage& image = m_images[static_cast<std::size_t>(slot)];
  if (image.isNull()) return;
  QPainter& dc = *m_pPrinterDC;
  dc.save();
  dc.setRenderHint(QPainter::SmoothPixmapTransform);
  // The image is stretched to fill the rectangle, so its proportions follow the item's and not the
  // picture's.
  dc.drawImage(ToQRect(rect), image);
  dc.restore();
}

// The events run before the flag is read, so a Cancel clicked while a label was being drawn counts
// at this check and not one label later.
bool LabelPrintJob::Aborted() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return m_bAbort;
}

// The filter sees the events of the whole application and swallows input only for widgets whose
// top-level window is the designer's. The progress window and message boxes are windows of their
// own, so their buttons keep working.
bool LabelPrintJob::eventFilter(QObject* watched, QEvent* event) {
  if (m_bPrinting && m_pDesigner && IsInput(event->type()) && watched->isWidgetType()) {
    QWidget* window = static_cast<QWidget*>(watched)->window();
    if (window == m_pDesigner->window() && window != m_pPrintingDlg.get()) {
      // Qt creates a close event as accepted, so swallowing it is not enough: without ignore() the
      // window would still close.
      event->ignore();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace reports::ui
