// The network server under load: a client of the import page binds, opens a
// session, counts the server's books, searches the last names of a 1,000,000-record book (1,000 of them
// match) and fetches the matching records, each time through a new
// connection, while 100 idle connections from 100 addresses are held open
// (topped up before each run, so that the server's table is full and the
// client's connection has to make room).
//
// What it leaves out: the server view's hop to the user interface thread for
// each request and the book's lock there (the library answers here from a
// store of its own through the same search the view runs), the import page
// adding the records to a book, and any network beyond loopback.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/SampleRecords.h"
#include "books/FieldFormat.h"
#include "books/RecordSearch.h"
#include "books/RecordStore.h"
#include "network/RpcClientThread.h"
#include "network/ServerHost.h"
#include "network/ServerLibrary.h"
#include "network/ServerRpcDispatch.h"
#include "network/ServerRpcTypes.h"
#include "platform/services/RpcServer.h"

namespace {

constexpr int kRecords = 1'000'000;
constexpr int kMatchEvery = 1000;
constexpr int kIdleConnections = 100;

// One open book, answered as the server view answers.
class BookHost : public network::ServerHost {
 public:
  BookHost() : store_(&fields_) {
    fields_.SetDefaults();
    std::mt19937 random(11);
    auto buffer = books::NewRecordBuffer();
    for (int i = 0; i < kRecords; ++i) {
      bench_support::FillSampleContact(buffer.get(), random, i);
      if (i % kMatchEvery == 0) books::SetBufferField(buffer.get(), 3, "Benchmarkson");
      store_.AddRecord(buffer.get());
    }
  }
  std::int32_t ListFiles() override { return 1; }
  bool GetFileInfo(std::int32_t n, network::ServerFileInfo* info) override {
    if (n != 0) return false;
    info->SetTitle("Everyone");
    info->number = static_cast<std::int32_t>(store_.RecordCount());
    return true;
  }
  bool GetFileFields(std::int32_t n, network::ServerFieldList* fields) override {
    if (n != 0) return false;
    for (int k = 0; k < network::kServerFieldCount; ++k) {
      fields->fields[static_cast<std::size_t>(k)].flags = fields_.defs[k].flags;
      fields->SetName(k, fields_.defs[k].name);
    }
    return true;
  }
  std::int32_t SearchRecords(const network::ServerSearchRequest& request,
                             std::vector<std::uint8_t>* stream) override {
    std::array<std::uint32_t, books::kFieldCount> selection{};
    for (int k = 0; k < books::kFieldCount; ++k)
      selection[static_cast<std::size_t>(k)] = request.selection[static_cast<std::size_t>(k)];
    return books::SearchRecords(store_, request.Text(), selection, stream);
  }
  std::int32_t RegisterClient(const std::string&) override { return 0; }
  void RecordsSent(std::int32_t, std::int32_t) override {}

 private:
  books::BookFields fields_;
  books::RecordStore store_;
};

// Connections that say nothing, each from an address of its own.
class IdleConnections {
 public:
  explicit IdleConnections(std::uint16_t port) : port_(port), fds_(kIdleConnections, -1) {}
  ~IdleConnections() {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  // Reopens every one that the server has closed.
  void TopUp() {
    for (std::size_t i = 0; i < fds_.size(); ++i) {
      if (fds_[i] >= 0) {
        pollfd p{fds_[i], POLLIN, 0};
        if (::poll(&p, 1, 0) == 0) continue;
        ::close(fds_[i]);
      }
      fds_[i] = Open(i);
    }
  }

 private:
  int Open(std::size_t i) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7f000100u + 2u + static_cast<std::uint32_t>(i));
    ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  std::uint16_t port_;
  std::vector<int> fds_;
};

void BM_SearchAndFetchBesideIdleConnections(benchmark::State& state) {
  static BookHost host;
  network::ServerLibrary library(host);
  network::ServerRpcDispatch dispatch(library);
  platform::rpc::RpcServer server(network::ServerInterface(), dispatch);
  const std::uint16_t port = server.ListenTcp(0, true);
  server.Start();
  IdleConnections idle(port);

  std::int64_t records = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    idle.TopUp();
    state.ResumeTiming();
    network::RpcClientThread client({"bench", "pc"}, 0);
    client.SetServer("127.0.0.1", port);
    if (client.CallRpcThread(network::WM_RPC_CONNECT, 10000).status == 0) {
      state.SkipWithError("connect failed");
      break;
    }
    // The page lists the books before it searches one.
    if (client.CallRpcThread(network::WM_RPC_FILE_COUNT, 20000).fileCount != 1) {
      state.SkipWithError("listing failed");
      break;
    }
    network::RpcCall search;
    search.request = network::WM_RPC_SEARCH;
    search.search.fileNumber = 0;
    search.search.selection[3] = 1;
    search.search.SetText("benchmarkson");
    search = client.CallRpcThreadWithData(std::move(search));
    if (search.status != kRecords / kMatchEvery) {
      state.SkipWithError("search failed");
      break;
    }
    network::RpcCall retrieve;
    retrieve.request = network::WM_RPC_RETRIEVE;
    retrieve.byteTotal = search.search.byteTotal;
    retrieve = client.CallRpcThreadWithData(std::move(retrieve));
    if (retrieve.status == 0 ||
        retrieve.stream.size() != static_cast<std::size_t>(search.search.byteTotal)) {
      state.SkipWithError("retrieve failed");
      break;
    }
    records += search.recordCount;
    bytes += static_cast<std::int64_t>(retrieve.stream.size());
  }
  state.counters["records_fetched"] =
      benchmark::Counter(static_cast<double>(records), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(bytes);
  state.counters["server_connections"] = static_cast<double>(server.ConnectionCount());
}
BENCHMARK(BM_SearchAndFetchBesideIdleConnections)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
