// Label print jobs to PDF files, read back with pdftotext -bbox: which records
// print, where their labels stand, what their items say, and how a job ends
// when the user cancels it or it cannot print.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "books/IndexRows.h"
#include "books/RecordStore.h"
#include "platform/RecordingMessageBoxService.h"
#include "reports/LabelGrid.h"
#include "reports/ui/LabelPrintJob.h"
#include "reports/ui/PictureImage.h"
#include "reports/ui/PrintingDlg.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestBitmaps.h"

namespace reports::ui {
namespace {

// Runs real print jobs against a QPrinter that writes a PDF into a temporary folder, then judges
// the result from what the poppler tools report about that file. The fixture shares one layout,
// record store, row index, printer and message-box recorder. A test adds rows, adjusts the layout,
// queues any answer, prints, and only then reads the file. Jobs in one test write to the same
// path, so one result has to be read before the next print. The last test leaves the fixture aside
// and drives the progress dialog alone.
struct Word {
  int page = 0;
  double x = 0;  // points from the paper's corner
  double y = 0;
  QString text;
};

// Every word of the file with its page and top-left corner; empty when the
// file cannot be read.
std::vector<Word> PdfWords(const QString& path) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
  // A program that cannot start, a run over 30 seconds and a nonzero exit all give an empty list,
  // not a test failure here. Expected counts of one or more are what expose it.
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  const QString html = QString::fromUtf8(process.readAllStandardOutput());
  // One pattern finds both page tags and words, so matches come in file order and each word
  // belongs to the last page tag seen. The word's text is taken raw, without decoding HTML
  // entities.
  static const QRegularExpression tag(
      QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
  std::vector<Word> words;
  int page = 0;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0).startsWith(QStringLiteral("<page"))) {
      ++page;
      continue;
    }
    words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
  }
  return words;
}

using test_support::PutLittleEndian;

// A 2 x 2 picture with a 12-byte header and a four-colour table, no file
// header: rows from the bottom, blue and green below, red and white above.
std::string TinyBitmap() {
  std::string s;
  // Four bytes of header size, then width, height, planes and bits per pixel at two bytes each: 4
  // + 4 * 2 = 12.
  PutLittleEndian(s, 12, 4);
  PutLittleEndian(s, 2, 2);
  PutLittleEndian(s, 2, 2);
  PutLittleEndian(s, 1, 2);
  PutLittleEndian(s, 8, 2);
  // The colour count of 8 bits is 256: blue, green, red, white, then black.
  const std::uint32_t colors[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
  // All 256 entries must be written although the pixels use four, because the pixel data starts
  // after the whole table, at 12 + 256 * 3 = 780.
  for (int i = 0; i < 256; ++i)
    PutLittleEndian(s, i < 4 ? colors[i] : 0, 3);  // blue, green, red bytes
  // Each row of two pixels is padded to four bytes. The explicit length 8 is needed because the
  // literal starts with a zero byte, where a plain C string would end.
  s += std::string("\x00\x01\x00\x00\x02\x03\x00\x00", 8);
  return s;
}

// The names of the fonts the file uses.
QStringList PdfFonts(const QString& path) {
  QProcess process;
  process.start(QStringLiteral("pdffonts"), {path});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  QStringList names;
  const QStringList lines = QString::fromUtf8(process.readAllStandardOutput())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The first two lines are the headings and the rule below them; on each later line the name is
  // the first column.
  for (qsizetype i = 2; i < lines.size(); ++i)
    names.append(lines[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty));
  return names;
}

// The -1 defaults mean the list could not be read, so a failed run differs from a file with no
// pictures, which gives 0 and 0.
struct PdfImages {
  int shown = -1;    // pictures drawn on the pages
  int objects = -1;  // image objects the file holds
};

PdfImages PdfImageList(const QString& path) {
  QProcess process;
  process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  const QStringList lines = QString::fromUtf8(process.readAllStandardOutput())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QStringList objects;                            // the "object ID" column: number and generation
  for (qsizetype i = 2; i < lines.size(); ++i) {  // two heading lines
    const QStringList columns = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Counted from 0, columns 10 and 11 hold the object's number and generation; a shorter row is
    // left out of the objects but still counts as shown.
    if (columns.size() > 11) objects.append(columns[10] + QLatin1Char(' ') + columns[11]);
  }
  const int shown = static_cast<int>(lines.size()) - 2;
  // A picture drawn many times has one row per drawing, all with the same ID. Sixty rows of one
  // stored image thus give 60 shown and 1 object.
  objects.removeDuplicates();
  return {shown, static_cast<int>(objects.size())};
}

// GoogleTest builds a new fixture for each test, so rows, layout changes and queued answers carry
// over only between prints within one test.
class LabelPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here leaves SetUp at once and the test body does not run, so no test meets the
    // half-built fixture.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    pdf_ = QString::fromStdString(dir_.File("labels.pdf"));
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(pdf_);
    printer_.setPageSize(QPageSize(QPageSize::Letter));

    designer_.setWindowTitle(QStringLiteral("Preview"));
    auto* layout = new QVBoxLayout(&designer_);
    designerButton_ = new QPushButton(QStringLiteral("Options"), &designer_);
    layout->addWidget(designerButton_);
    // The click count shows whether input reached the designer while a job was running.
    QObject::connect(designerButton_, &QPushButton::clicked, [this] { ++designerClicks_; });
    designer_.resize(400, 300);
    designer_.show();

    layout_.Reset({});
    layout_.EnforceSlotPlan();
    layout_.orientation = 1;
    // The items are bands 20 high with 5 between them, so none overlaps another and a name's
    // position tells which label it is on.
    layout_.cell = {0, 0, 300, 100};
    Place(3, {10, 10, 290, 30});   // Last
    Place(8, {10, 35, 290, 55});   // City
    Place(11, {10, 60, 290, 80});  // Country
    layout_.items[8].SetText("City:");
    layout_.items[8].showPrefix = 1;
    layout_.items[11].SetText("Land:");
    layout_.items[11].showPrefix = 1;
  }

  void Place(int slot, platform::Rect rect) {
    layout_.items[static_cast<std::size_t>(slot)].placed = 1;
    layout_.items[static_cast<std::size_t>(slot)].rect = rect;
  }

  // The field numbers 3, 8 and 11 match the layout slots placed in SetUp, so each value appears in
  // the item of the same number. The row keeps what AddRecord returns, under the last name.
  void Add(const std::string& last, const std::string& city = {}, const std::string& country = {}) {
    auto buffer = books::NewRecordBuffer();
    books::SetBufferField(buffer.get(), 3, last);
    books::SetBufferField(buffer.get(), 8, city);
    books::SetBufferField(buffer.get(), 11, country);
    rows_.Insert({last, store_.AddRecord(buffer.get())});
  }

  // The request points at the fixture's layout and records, which must outlive the job. The first
  // label and the labels per row are copied here, so a test sets them before printing. The page is
  // Letter at 96 pixels per inch: 8.5 * 96 = 816 and 11 * 96 = 1056.
  LabelPrintRequest Request() const {
    LabelPrintRequest request;
    request.layout = &layout_;
    request.design = {6, 38, 700, 600};
    request.pageWidth = 816;
    request.pageHeight = 1056;
    request.firstLabel = firstLabel_;
    request.labelsPerRow = labelsPerRow_;
    request.records = &records_;
    request.bookPath = "/books/friends.ZQ";
    return request;
  }

  PrintOutcome Print() {
    // The job is stored before OnPrint starts, because timer callbacks that run during printing
    // reach the dialog through job_.
    job_ = std::make_unique<LabelPrintJob>(&designer_, printer_, Request());
    return job_->OnPrint();
  }

  // Each call runs pdftotext again on the current file. The texts are single words, so a phrase
  // with a space would never match in Count.
  std::vector<QString> Texts() const {
    std::vector<QString> texts;
    for (const Word& w : PdfWords(pdf_)) texts.push_back(w.text);
    return texts;
  }

  static int Count(const std::vector<QString>& texts, const QString& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }

  test_files::TempDir dir_;
  QString pdf_;
  QPrinter printer_;
  QDialog designer_;
  QPushButton* designerButton_ = nullptr;
  int designerClicks_ = 0;
  ReportLayout layout_;
  books::RecordStore store_;
  books::IndexRows rows_;
  // Members are initialised in the order declared, so this must stay below store_ and rows_.
  StoreLabelRecords records_{store_, rows_};
  int firstLabel_ = 1;
  int labelsPerRow_ = 2;
  platform::RecordingMessageBoxService boxes_;
  // Must stay below boxes_, which it takes in its constructor.
  platform::ScopedMessageBoxService scopedBoxes_{boxes_};
  // As the last member it is destroyed first, while the designer, printer and layout it was given
  // still exist.
  std::unique_ptr<LabelPrintJob> job_;
};

TEST_F(LabelPrintTest, ThreeSelectedRecordsPrintOnceEach) {
  for (const char* name : {"Adams", "Baker", "Clark", "Davis", "Evans"}) Add(name);
  // Rows count from 0, so 1 to 3 are Baker, Clark and Davis.
  rows_.Select(1, true);
  rows_.Select(2, true);
  rows_.Select(3, true);
  // The question comes up inside Print, so its answer has to be queued beforehand.
  boxes_.QueueAnswer(platform::IDYES);
  EXPECT_EQ(Print(), PrintOutcome::Printed);

  ASSERT_EQ(boxes_.Count(), 1u);
  const platform::MessageBoxRequest box = *boxes_.Last();
  EXPECT_EQ(box.text, "Records found selected\nDo you wish to print only selected records");
  EXPECT_EQ(box.caption, "Corvella");
  EXPECT_EQ(box.buttons, platform::MessageButtons::YesNo);
  const std::vector<QString> texts = Texts();
  EXPECT_EQ(Count(texts, QStringLiteral("Adams")), 0);
  EXPECT_EQ(Count(texts, QStringLiteral("Baker")), 1);
  EXPECT_EQ(Count(texts, QStringLiteral("Clark")), 1);
  EXPECT_EQ(Count(texts, QStringLiteral("Davis")), 1);
  EXPECT_EQ(Count(texts, QStringLiteral("Evans")), 0);
  EXPECT_FALSE(job_->PrintingDialog());  // gone with the job

  // The three rows are still selected, so the question comes again.
  boxes_.QueueAnswer(platform::IDNO);  // No prints every row
  EXPECT_EQ(Print(), PrintOutcome::Printed);
  for (const char* name : {"Adams", "Baker", "Clark", "Davis", "Evans"})
    EXPECT_EQ(Count(Texts(), QString::fromLatin1(name)), 1) << name;
}

TEST_F(LabelPrintTest, FirstLabelThreeTwoAcrossStartsAtRowTwoColumnOne) {
  Add("Adams");
  Add("Baker");
  Add("Clark");
  firstLabel_ = 3;
  EXPECT_EQ(Print(), PrintOutcome::Printed);

  // Label origins from the paper's corner: the printable area's corner plus
  // the printing offset once more.
  const double toPoints = 72.0 / printer_.resolution();
  const QRectF paper = printer_.paperRect(QPrinter::DevicePixel);
  const QRectF page = printer_.pageRect(QPrinter::DevicePixel);
  const double originX = 2 * (page.left() - paper.left());
  const double originY = 2 * (page.top() - paper.top());
  const ReportLayout& scaled = job_->ScaledLayout();
  const int cw = scaled.cell.Width();
  const int ch = scaled.cell.Height();
  const int width = printer_.width() - static_cast<int>(page.left() - paper.left()) * 2;
  int gap = 0;
  ColumnGap(width, cw, &gap);

  struct Expected {
    const char* name;
    int row, column;
  };
  // Rows and columns count from 0 here. Label 3 with two across is row (3 - 1) / 2 = 1 and column
  // (3 - 1) % 2 = 0; the next two follow at (1, 1) and (2, 0).
  const Expected expected[] = {{"Adams", 1, 0}, {"Baker", 1, 1}, {"Clark", 2, 0}};
  const std::vector<Word> words = PdfWords(pdf_);
  for (const Expected& e : expected) {
    const auto it = std::find_if(words.begin(), words.end(),
                                 [&](const Word& w) { return w.text == QLatin1String(e.name); });
    ASSERT_NE(it, words.end()) << e.name;
    EXPECT_EQ(it->page, 1);
    // Dividing by toPoints turns points back into printer pixels. One gap stands before the first
    // column, so it is taken off before dividing by the column step. With a cell of 900 and a gap
    // of 50, a word 30 into column 1 lies at 1030 from the origin; 1030 - 50 = 980, and 980 / 950
    // gives 1.
    const double x = it->x / toPoints - originX - gap;
    const double y = it->y / toPoints - originY;
    // The floor matters for words above or left of the grid: they give -1, where a bare cast would
    // round them to 0.
    EXPECT_EQ(static_cast<int>(std::floor(y / ch)), e.row) << e.name << " y " << y;
    EXPECT_EQ(static_cast<int>(std::floor(x / (cw + gap))), e.column) << e.name << " x " << x;
  }
}

TEST_F(LabelPrintTest, PrefixesStandOnlyBeforeFieldsThatHoldText) {
  Add("Adams", "Paris", "France");
  // None and Nonesuch both vanish together with their prefix, which leaves two of the four
  // countries.
  Add("Baker", "", "None");
  Add("Clark", "Lyon", "Nonesuch");
  Add("Davis", "Nice", "none");
  EXPECT_EQ(Print(), PrintOutcome::Printed);
  const std::vector<QString> texts = Texts();
  EXPECT_EQ(Count(texts, QStringLiteral("City:")), 3);  // not before Baker's empty city
  EXPECT_EQ(Count(texts, QStringLiteral("Paris")), 1);
  EXPECT_EQ(Count(texts, QStringLiteral("France")), 1);
  EXPECT_EQ(Count(texts, QStringLiteral("none")), 1);  // lower case prints
  EXPECT_EQ(Count(texts, QStringLiteral("None")), 0);
  EXPECT_EQ(Count(texts, QStringLiteral("Nonesuch")), 0);
  EXPECT_EQ(Count(texts, QStringLiteral("Land:")), 2);  // France and none
}

TEST_F(LabelPrintTest, HeadersNameThePageAndTheBookOnEveryPage) {
  // Thirty labels at ten a page fill exactly three pages, so a stray fourth page would show up
  // too.
  for (int i = 0; i < 30; ++i) Add("Name" + std::to_string(100 + i));
  layout_.standardHeaders = 1;
  layout_.cell = {0, 0, 300, 200};  // two across, five rows a page
  EXPECT_EQ(Print(), PrintOutcome::Printed);
  std::vector<int> pagesNamed;
  int bookNamed = 0;
  const std::vector<Word> words = PdfWords(pdf_);
  // The loop stops one word early because it looks at the word after Page. Writing the bound as i
  // + 1 also keeps an empty list from wrapping the unsigned size.
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i].text == QLatin1String("Page")) pagesNamed.push_back(words[i + 1].text.toInt());
    if (words[i].text == QLatin1String("/books/friends.ZQ")) ++bookNamed;
  }
  EXPECT_EQ(pagesNamed, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(bookNamed, 3);
  EXPECT_EQ(words.back().page, 3);
}

TEST_F(LabelPrintTest, CancelStopsTheJobAndHoldsBackTheDesigner) {
  // There must be far more labels than event rounds before the click, or the job would finish
  // before it is cancelled.
  for (int i = 0; i < 400; ++i) Add("Name" + std::to_string(1000 + i));
  bool dialogShown = false;
  QString device;
  // Each label lets waiting events run once: cancel after a few labels.
  int pumps = 0;
  std::function<void()> tick = [&] {
    // Runs one to four only arm the timer again; the fifth does the checks and cancels.
    if (++pumps < 5) {
      QTimer::singleShot(0, tick);
      return;
    }
    CPrintingDlg* dialog = job_->PrintingDialog();
    // A failed ASSERT leaves only this lambda; the job would then print to its end and the
    // Cancelled expectation would fail as well.
    ASSERT_NE(dialog, nullptr);
    dialogShown = dialog->isVisible();
    device = dialog->DeviceLabel()->text();
    // Holds only while the first five rounds fall within the job's first second.
    EXPECT_EQ(dialog->TimeLabel()->text(), QStringLiteral("0:00"));
    EXPECT_EQ(dialog->PageLabel()->text(), QStringLiteral("1"));
    // The designer takes no clicks or keys while its job runs.
    QTest::mouseClick(designerButton_, Qt::LeftButton);
    // Escape would normally close a QDialog, so the designer still being visible after the job
    // shows that the key was held back.
    QTest::keyClick(&designer_, Qt::Key_Escape);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(job_->Aborting());
    EXPECT_FALSE(dialog->isVisible());
  };
  // Armed before Print, which returns only when the job is over; the callback runs from inside it.
  QTimer::singleShot(0, tick);
  EXPECT_EQ(Print(), PrintOutcome::Cancelled);
  // The outcome only says that the designer should end. The job itself does not close it, as the
  // visibility check below shows.
  EXPECT_TRUE(EndsDesigner(PrintOutcome::Cancelled));
  EXPECT_TRUE(dialogShown);
  EXPECT_EQ(device, QStringLiteral("labels.pdf"));
  EXPECT_EQ(designerClicks_, 0);
  EXPECT_TRUE(designer_.isVisible());
  const std::vector<QString> texts = Texts();
  // A cancelled job still leaves a readable file with the labels printed so far.
  EXPECT_EQ(Count(texts, QStringLiteral("Name1000")), 1);  // printed before the click
  EXPECT_EQ(Count(texts, QStringLiteral("Name1100")), 0);
  EXPECT_EQ(Count(texts, QStringLiteral("Name1399")), 0);

  // Once the job is over the designer works again.
  QTest::mouseClick(designerButton_, Qt::LeftButton);
  EXPECT_EQ(designerClicks_, 1);
}

TEST_F(LabelPrintTest, EscapeCancelsToo) {
  for (int i = 0; i < 400; ++i) Add("Name" + std::to_string(1000 + i));
  QTimer::singleShot(0, [&] { QTest::keyClick(job_->PrintingDialog(), Qt::Key_Escape); });
  EXPECT_EQ(Print(), PrintOutcome::Cancelled);
}

TEST_F(LabelPrintTest, WithoutAPrinterOrAJobNothingPrintsAndTheDesignerStays) {
  Add("Adams");
  struct Case {
    const char* name;
    QString file;
    PrintOutcome outcome;
    const char* message;
    platform::MessageIcon icon;
  };
  const Case cases[] = {
      {"no printer", QString(), PrintOutcome::NoPrinter, "Error creating printer driver",
       platform::MessageIcon::Warning},
      {"job cannot start", QString::fromStdString(dir_.File("missing/labels.pdf")),
       PrintOutcome::Failed, "The print job could not be started.", platform::MessageIcon::Error},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that the count of one box below belongs to this print alone.
    boxes_.Clear();
    printer_.setOutputFileName(c.file);
    const PrintOutcome outcome = Print();
    EXPECT_EQ(outcome, c.outcome) << c.name;
    EXPECT_FALSE(EndsDesigner(outcome)) << c.name;
    ASSERT_EQ(boxes_.Count(), 1u) << c.name;
    EXPECT_EQ(boxes_.Last()->text, c.message) << c.name;
    EXPECT_EQ(boxes_.Last()->icon, c.icon) << c.name;
    EXPECT_FALSE(job_->PrintingDialog()) << c.name;
    // pdf_ still names the fixture's usual file, which neither case may write.
    EXPECT_FALSE(QFile::exists(pdf_)) << c.name;
  }
  // The designer's layout is left as it was.
  EXPECT_EQ(layout_.cell, (platform::Rect{0, 0, 300, 100}));
}

TEST_F(LabelPrintTest, LandscapeLayoutsTurnThePrinter) {
  Add("Adams");
  layout_.orientation = 0;
  EXPECT_EQ(Print(), PrintOutcome::Printed);
  EXPECT_EQ(printer_.pageLayout().orientation(), QPageLayout::Landscape);
  // Printing again on the same printer shows that a portrait layout turns it back, not merely that
  // portrait is the starting state.
  layout_.orientation = 1;
  EXPECT_EQ(Print(), PrintOutcome::Printed);
  EXPECT_EQ(printer_.pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(LabelPrintTest, ItemsWithAFontOfTheirOwnPrintInIt) {
  Add("Adams", "Paris");
  ReportFont& font = layout_.items[3].font;
  font.SetFaceName("DejaVu Serif");
  font.height = -16;
  font.weight = 700;
  EXPECT_EQ(Print(), PrintOutcome::Printed);
  const QStringList fonts = PdfFonts(pdf_);
  // The last name in its own face; the city in the print font.
  EXPECT_EQ(fonts.filter(QStringLiteral("Serif-Bold")).size(), 1) << fonts.join(' ').toStdString();
  // This also matches the bold name, so a count of one rules out a second serif face, such as the
  // city printed in the item's family. Matching part of the name is needed because embedded
  // subsets carry a prefix.
  EXPECT_EQ(fonts.filter(QStringLiteral("Serif")).size(), 1) << fonts.join(' ').toStdString();
  EXPECT_EQ(fonts.size(), 2) << fonts.join(' ').toStdString();
}

TEST_F(LabelPrintTest, PicturesPrintOnEveryLabel) {
  Add("Adams");
  Add("Baker");
  const PictureReadResult read = PictureBlock::Parse(TinyBitmap());
  ASSERT_EQ(read.error, PictureReadError::None);
  const QImage image = PictureImage(read.picture);
  ASSERT_EQ(image.size(), QSize(2, 2));
  // QImage counts rows from the top while the bitmap stores the bottom row first, so the first
  // stored row is y = 1.
  EXPECT_EQ(image.pixelColor(0, 1), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::white));

  Place(34, {200, 10, 290, 90});
  LabelPrintRequest request = Request();
  // The request holds a pointer, so read must live until the job has printed. Print cannot be used
  // here, as it builds its own request without pictures.
  request.pictures[34] = &read.picture;
  job_ = std::make_unique<LabelPrintJob>(&designer_, printer_, request);
  EXPECT_EQ(job_->OnPrint(), PrintOutcome::Printed);
  const PdfImages images = PdfImageList(pdf_);
  EXPECT_EQ(images.shown, 2);
  EXPECT_EQ(images.objects, 1);
  EXPECT_EQ(Count(Texts(), QStringLiteral("Baker")), 1);
}

TEST_F(LabelPrintTest, ALargePictureIsHeldOnceHoweverManyLabelsShowIt) {
  const PictureReadResult read = PictureBlock::Parse(test_support::NoisyBitmap(300, 300));
  ASSERT_EQ(read.error, PictureReadError::None);
  Place(34, {200, 10, 290, 90});
  LabelPrintRequest request = Request();
  request.pictures[34] = &read.picture;

  Add("Adams");
  job_ = std::make_unique<LabelPrintJob>(&designer_, printer_, request);
  ASSERT_EQ(job_->OnPrint(), PrintOutcome::Printed);
  // Taken now because the next job writes over the same file.
  const qint64 oneLabel = QFileInfo(pdf_).size();
  ASSERT_GT(oneLabel, 100000);  // the noise does not compress away

  // Sixty labels over three pages.
  for (int i = 1; i < 60; ++i) Add("Name" + std::to_string(i));
  // The same request serves again: it points at the fixture's records, so the 59 rows added since
  // are printed too.
  job_ = std::make_unique<LabelPrintJob>(&designer_, printer_, request);
  ASSERT_EQ(job_->OnPrint(), PrintOutcome::Printed);
  const PdfImages images = PdfImageList(pdf_);
  EXPECT_EQ(images.shown, 60);
  EXPECT_EQ(images.objects, 1);
  // If one label took 200,000 bytes, the limit would be 300,000; a second copy of the picture
  // alone would push the file well past that.
  EXPECT_LT(QFileInfo(pdf_).size(), oneLabel + oneLabel / 2);
  EXPECT_EQ(PdfWords(pdf_).back().page, 3);
}

TEST(PrintingDlgTest, CountsTheSecondsAndShowsThePage) {
  QPrinter printer;
  // This job never prints, so an empty request will do; it is there for the dialog's Cancel button
  // to abort.
  LabelPrintJob job(nullptr, printer, {});
  CPrintingDlg dialog(&job, QStringLiteral("Office"), nullptr);
  dialog.show();
  EXPECT_EQ(dialog.DeviceLabel()->text(), QStringLiteral("Office"));
  EXPECT_EQ(dialog.TimeLabel()->text(), QStringLiteral("0:00"));
  // The seconds advance only while events are processed. The wait ends once the count reaches one,
  // so the label is read before it can go on to 0:02.
  EXPECT_TRUE(test_qt::PumpUntil([&] { return dialog.Seconds() >= 1; }, 5000));
  EXPECT_EQ(dialog.TimeLabel()->text(), QStringLiteral("0:01"));
  EXPECT_EQ(dialog.PageLabel()->text(), QStringLiteral("1"));
  QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  EXPECT_TRUE(job.Aborting());
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace reports::ui
