// The postal add dialog taking the rows of a verification run: 8,192
// addresses arriving in the run's batches, each batch inserted on top of the
// rows before it and selected, on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "config/VerifyRun.h"
#include "postal/PostalDatabase.h"
#include "postal/ui/PostalAddDlg.h"

namespace {

constexpr int kRows = 8192;
constexpr int kBatch = 1024;

std::vector<config::AddressRow> Batch(int first) {
  std::vector<config::AddressRow> rows;
  for (int i = first; i < first + kBatch; ++i) {
    rows.push_back({"City " + std::to_string(i), "State", std::to_string(10000 + i), "USA", i + 1});
  }
  return rows;
}

void BM_InsertAndSelectRows(benchmark::State& state) {
  postal::CPostalDatabase database;
  postal::ui::CPostalAddDlg dialog(database, nullptr);
  dialog.show();
  for (auto _ : state) {
    dialog.Clear();
    for (int first = 0; first < kRows; first += kBatch) dialog.InsertRows(Batch(first));
    QApplication::processEvents();
    if (dialog.List()->selectedItems().size() != kRows) state.SkipWithError("rows not selected");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertAndSelectRows)->Unit(benchmark::kMillisecond);

}  // namespace
