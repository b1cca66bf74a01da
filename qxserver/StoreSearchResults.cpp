/*
 * Keeps at most one result stream per client number in a process-wide map, with one mutex around
 * each access. Storing replaces the client's earlier stream, and taking removes it, so a second
 * take returns an empty vector.
 */
#include "qxserver/StoreSearchResults.h"

#include <map>
#include <mutex>

namespace qxserver {

namespace {

struct Stored {
  std::vector<std::uint8_t> stream;
  std::size_t delivered = 0;
};

// A function-local static is built on first use, and C++ makes that safe between threads.
std::mutex& StoreMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::int32_t, Stored>& Store() {
  static std::map<std::int32_t, Stored> store;
  return store;
}

}  // namespace

void StoreSearchResults(network::ServerSearchResult&& result) {
  std::lock_guard lock(StoreMutex());
  Store()[result.clientNumber] = Stored{std::move(result.stream), 0};
}

std::vector<std::uint8_t> TakeSearchResults(std::int32_t clientNumber) {
  std::lock_guard lock(StoreMutex());
  const auto found = Store().find(clientNumber);
  if (found == Store().end()) return {};
  // Moved out before the erase, which destroys the entry.
  std::vector<std::uint8_t> stream = std::move(found->second.stream);
  Store().erase(found);
  return stream;
}

std::size_t PendingResultBytes(std::int32_t clientNumber) {
  std::lock_guard lock(StoreMutex());
  const auto found = Store().find(clientNumber);
  return found == Store().end() ? 0 : found->second.stream.size() - found->second.delivered;
}

void ClearSearchResults() {
  std::lock_guard lock(StoreMutex());
  Store().clear();
}

}  // namespace qxserver
