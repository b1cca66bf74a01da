// Labels with a large picture printed to a PDF file: 1 and 1,000 records of
// a book, each label showing a 1500 x 1500 24-bit picture of noise (which
// compresses least), through the label print job with its progress window
// on the offscreen platform. Reports labels per second and the file's bytes
// per label; the 1,000-label file should stay under twice the one-label one.
// Left out: the designer's window and its reading of the layout and the
// picture file (done once before a job, whatever its size).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QWidget>
#include <cstdint>
#include <string>

#include "bench/support/ScratchFolder.h"
#include "books/IndexRows.h"
#include "books/RecordStore.h"
#include "platform/RecordingMessageBoxService.h"
#include "reports/LabelRecords.h"
#include "reports/PictureBlock.h"
#include "reports/ReportLayout.h"
#include "reports/ui/LabelPrintJob.h"
#include "tests/support/TestBitmaps.h"

namespace {

void BM_PrintLabelsWithALargePicture(benchmark::State& state) {
  const int labels = static_cast<int>(state.range(0));
  const reports::PictureReadResult read =
      reports::PictureBlock::Parse(test_support::NoisyBitmap(1500, 1500));
  if (read.error != reports::PictureReadError::None) {
    state.SkipWithError("picture not read");
    return;
  }
  reports::ReportLayout layout;
  layout.Reset({});
  layout.EnforceSlotPlan();
  layout.orientation = 1;
  layout.cell = {0, 0, 300, 100};
  layout.items[3].placed = 1;
  layout.items[3].rect = {10, 10, 190, 30};
  layout.items[34].placed = 1;
  layout.items[34].rect = {200, 10, 290, 90};

  books::RecordStore store;
  books::IndexRows rows;
  for (int i = 0; i < labels; ++i) {
    auto buffer = books::NewRecordBuffer();
    const std::string name = "Name " + std::to_string(i);
    books::SetBufferField(buffer.get(), 3, name);
    rows.Insert({name, store.AddRecord(buffer.get())});
  }
  const reports::StoreLabelRecords records(store, rows);

  reports::ui::LabelPrintRequest request;
  request.layout = &layout;
  request.pictures[34] = &read.picture;
  request.design = {6, 38, 700, 600};
  request.pageWidth = 816;
  request.pageHeight = 1056;
  request.labelsPerRow = 2;
  request.records = &records;

  const QString pdf =
      QString::fromStdString(bench_support::ScratchFolder("/tmp/bench_labels.") + "/labels.pdf");
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  QWidget designer;
  designer.show();
  platform::RecordingMessageBoxService boxes;
  platform::ScopedMessageBoxService scopedBoxes(boxes);
  for (auto _ : state) {
    reports::ui::LabelPrintJob job(&designer, printer, request);
    if (job.OnPrint() != reports::ui::PrintOutcome::Printed) state.SkipWithError("not printed");
  }
  const double bytes = static_cast<double>(QFileInfo(pdf).size());
  state.counters["pdf_bytes"] = bytes;
  state.counters["bytes_per_label"] = bytes / labels;
  state.counters["labels_per_second"] = benchmark::Counter(
      static_cast<double>(labels), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PrintLabelsWithALargePicture)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
