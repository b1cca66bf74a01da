// Loading the shipped postal-codes database and matching addresses against it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "postal/PostalDatabase.h"
#include "postal/PostalFile.h"

namespace {

// The copy the build puts beside the program, or $CORVELLA_POSTAL_CODES.
std::string ShippedDatabasePath() {
  if (const char* path = std::getenv("CORVELLA_POSTAL_CODES")) return path;
  // Taking the folder of the program's directory steps up one level, so app/ is looked for as a
  // sibling of the benchmark's own folder.
  return platform::JoinPath(platform::FolderOfPath(platform::ProgramDirectory()),
                            "app/Postal.Codes");
}

std::vector<std::uint8_t> ReadShipped() {
  std::ifstream in(ShippedDatabasePath(), std::ios::binary);
  // A file that cannot be opened yields an empty vector, because the stream iterator then equals
  // the end iterator at once; the caller tests for that.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_ReadShippedDatabase(benchmark::State& state) {
  // Read once outside the timed loop, so the figure covers parsing and building the lookups but no
  // disk access.
  const std::vector<std::uint8_t> bytes = ReadShipped();
  if (bytes.empty()) return state.SkipWithError("shipped Postal.Codes not found");
  for (auto _ : state) {
    postal::PostalTable table;
    std::string error;
    if (!postal::ReadPostalFile(bytes, table, error)) return state.SkipWithError(error.c_str());
    postal::RebuildAllLookups(table);
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadShippedDatabase)->Unit(benchmark::kMillisecond);

// The whole start-up load: file read, parse and publication by the loader.
void BM_OpenShippedDatabase(benchmark::State& state) {
  for (auto _ : state) {
    postal::CPostalDatabase database;
    database.Open(ShippedDatabasePath());
    // Open leaves the load to finish separately, so the state is checked only after this wait.
    database.WaitForLoad();
    if (database.GetLoadState() != postal::PostalLoadState::Loaded) {
      return state.SkipWithError("shipped Postal.Codes did not load");
    }
  }
}
// Wall-clock time is used because this thread spends part of the load waiting, which its CPU time
// would not show.
BENCHMARK(BM_OpenShippedDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100,000 addresses drawn from the US cities: most match, the rest have a
// wrong code, an unknown city, an unknown state or an unknown country.
void BM_MatchAddress(benchmark::State& state) {
  postal::CPostalDatabase database;
  database.Open(ShippedDatabasePath());
  database.WaitForLoad();
  if (database.GetLoadState() != postal::PostalLoadState::Loaded) {
    return state.SkipWithError("shipped Postal.Codes did not load");
  }
  constexpr int kUsa = 204;
  struct City {
    std::string state, name;
    std::int32_t code;
  };
  std::vector<City> cities;
  std::string stateName, abbreviation;
  for (int s = 0; database.GetStateText(kUsa, s, stateName, abbreviation); ++s) {
    for (const postal::PostalCityRow& row : database.GetCityRows(kUsa, s)) {
      // Even state numbers use the full name and odd ones the abbreviation, so the queries
      // exercise both spellings. The code becomes a number, which drops leading zeros: "00501" is
      // kept as 501.
      cities.push_back({s % 2 ? abbreviation : stateName, row.name, std::stoi(row.code)});
    }
  }
  // The fixed seed gives the same queries on every run, which keeps results comparable.
  std::mt19937 random(6);
  std::vector<postal::PostalQuery> queries(100000);
  for (postal::PostalQuery& query : queries) {
    const City& city = cities[random() % cities.size()];
    query.SetCountry("usa");
    query.SetState(city.state);
    query.SetCity(city.name);
    query.postalNumber = city.code;
    // Cases 0 to 3 each spoil about one query in ten, so some 60% keep the city's own data. In
    // case 0 a code of 94110 becomes 94111.
    switch (random() % 10) {
      case 0:
        query.postalNumber += 1;
        break;
      case 1:
        query.SetCity("Nowhere Town  ");
        break;
      case 2:
        query.SetState("Atlantis");
        break;
      case 3:
        query.SetCountry("Freedonia");
        break;
      default:
        break;
    }
  }
  std::vector<postal::PostalQuery> work;
  for (auto _ : state) {
    state.PauseTiming();
    // MatchAddress takes queries that it could modify, so each pass starts from a fresh copy, made
    // while the clock is stopped.
    work = queries;
    state.ResumeTiming();
    for (postal::PostalQuery& query : work) benchmark::DoNotOptimize(database.MatchAddress(query));
  }
  // One iteration matches the whole batch, so items are iterations times 100,000, and the rate
  // reads as addresses per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * queries.size()));
}
BENCHMARK(BM_MatchAddress)->Unit(benchmark::kMillisecond);

}  // namespace
