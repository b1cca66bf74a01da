#pragma once
// One label print job of the report designer: the layout is scaled from the
// designer's screen page to the printer, every record of the book's index
// (or only its selected rows) fills one cell of a grid of labels, and a small
// window shows the device, the page and the elapsed time with Cancel.
//
// The job runs on the user-interface thread; after each label the waiting
// events run (the progress window's timer and Cancel, other windows), while
// the designer's own input and its closing are held back so that no second
// job starts and its layout is not edited. The designer's layout is not
// touched: the job scales a copy of it, so a job that fails to start or
// loses a page leaves the designer as it was.
//
// The designer calls OnPrint from its Print button and ends when the
// outcome EndsDesigner().

#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Rect.h"
#include "reports/LabelCanvas.h"
#include "reports/LabelRecords.h"
#include "reports/PictureBlock.h"
#include "reports/ReportLayout.h"

class QPainter;
class QPrinter;
class QWidget;

namespace reports::ui {

class CPrintingDlg;

// Messages of a job that could not be printed.
inline constexpr std::string_view kPrintJobNotStarted = "The print job could not be started.";
inline constexpr std::string_view kPrintPageFailed =
    "Page %i could not be started; the print job was stopped.";
inline constexpr std::string_view kPrintJobNotFinished = "The print job could not be finished.";
// The question asked when rows are selected.
inline constexpr std::string_view kPrintSelectedQuestion =
    "Records found selected\nDo you wish to print only selected records";

enum class PrintOutcome {
  NoPrinter,  // "Error creating printer driver" was shown; nothing printed
  Failed,     // the job did not start or lost a page; reported
  Printed,
  Cancelled,  // the user cancelled; what was printed before stays
};

// Printed and cancelled jobs end the designer; the others leave it open.
constexpr bool EndsDesigner(PrintOutcome outcome) {
  return outcome == PrintOutcome::Printed || outcome == PrintOutcome::Cancelled;
}

struct LabelPrintRequest {
  const ReportLayout* layout = nullptr;  // the designer's, read only
  // The pictures of placed bitmap items by slot (nullptr: none).
  std::array<const PictureBlock*, kReportSlotCount> pictures{};
  platform::Rect design;  // the designer's drawing area
  int pageWidth = 0;      // the designer's page in screen pixels
  int pageHeight = 0;
  int firstLabel = 1;                     // the cell of the first label on the first page, 1-100
  int labelsPerRow = 1;                   // the designer's column count
  const LabelRecords* records = nullptr;  // the book's index rows and records
  std::string bookPath;                   // the book file's path, empty for a book never saved
};

class LabelPrintJob : public QObject, private LabelCanvas {
  Q_OBJECT
 public:
  // printer: the application's printer settings; their orientation becomes
  // the layout's. designer owns the boxes and the progress window.
  LabelPrintJob(QWidget* designer, QPrinter& printer, LabelPrintRequest request);
  ~LabelPrintJob() override;

  // The whole job.
  PrintOutcome OnPrint();

  // The page being printed, from 1.
  int Page() const { return m_nPage; }
  // Stops the job after the current label.
  void Abort() { m_bAbort = true; }
  bool Aborting() const { return m_bAbort; }
  bool Printing() const { return m_bPrinting; }
  // The progress window while the job runs.
  CPrintingDlg* PrintingDialog() const { return m_pPrintingDlg.get(); }
  // The layout in printer pixels (after OnPrint has scaled it).
  const ReportLayout& ScaledLayout() const { return m_layout; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool OpenPrinterDC();
  void ScaleLayoutToPrinter();
  PrintOutcome PrintLabels();
  void PrintHeaders(int textHeight, int averageWidth, int y);
  QFont CreatePrintFont() const;
  void CreateItemFonts();
  void ConvertItemPictures();
  QString DeviceName() const;
  void Report(const std::string& text) const;

  // LabelCanvas.
  void PrintHeaders(int page) override;
  bool NewPage() override;
  void PrintItemText(int slot, const platform::Rect& rect, const std::string& text) override;
  void PrintItemPicture(int slot, const platform::Rect& rect) override;
  bool Aborted() override;  // the abort procedure

  QPointer<QWidget> m_pDesigner;
  QPrinter& m_printer;
  LabelPrintRequest m_request;
  ReportLayout m_layout;
  platform::Rect m_rcDesign;
  std::unique_ptr<QPainter> m_pPrinterDC;
  std::unique_ptr<CPrintingDlg> m_pPrintingDlg;
  std::array<std::unique_ptr<QFont>, kReportSlotCount> m_Fonts;
  // Each picture converted once per job: every label draws the same image,
  // so the output holds one copy of it however many labels show it.
  std::array<QImage, kReportSlotCount> m_images;
  QFont m_printFont;
  int m_nPage = 1;
  bool m_bAbort = false;
  bool m_bPrinting = false;
  int m_nOffsetX = 0;
  int m_nOffsetY = 0;
  int m_nPageWidth = 0;
  int m_nPageHeight = 0;
  int m_nTextHeight = 0;
  int m_nAverageWidth = 0;
};

}  // namespace reports::ui
