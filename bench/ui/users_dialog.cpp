// The server's Users dialog opened over 100,000 accounts, as View > View
// Accounts opens it: made, shown and painted once on the offscreen platform,
// with every row selected. It leaves out reading the server file (the
// document holds the accounts already when the user opens the dialog).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTreeView>
#include <string>

#include "network/ServerData.h"
#include "network/ui/RPCUsersDlg.h"

namespace {

network::ServerData Accounts(std::size_t count) {
  network::ServerData data;
  data.accounts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    data.accounts.push_back(network::ServerAccount{"user" + std::to_string(i), 766,
                                                   i % 10 == 9 ? 11351 : 0,
                                                   static_cast<std::int32_t>(i % 50)});
  }
  return data;
}

void BM_OpenUsersDialog(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const network::ServerData data = Accounts(count);
  for (auto _ : state) {
    CRPCUsersDlg dialog(data, nullptr);
    dialog.show();
    dialog.repaint();
    QApplication::processEvents();
    const int last = static_cast<int>(count) - 1;
    if (!dialog.List()->selectionModel()->isRowSelected(last, {}))
      state.SkipWithError("rows not selected");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_OpenUsersDialog)->Arg(22273)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
