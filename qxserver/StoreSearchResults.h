#pragma once
// The search results that the server view hands to the server library while
// it answers a search: the library keeps each client's last result and
// delivers it in pieces.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/ServerSearchResult.h"
#include "qxserver/QXServerExport.h"

namespace qxserver {

// Takes over the result's stream for its client, replacing what that client
// had not yet fetched.
QXSERVER_EXPORT void StoreSearchResults(network::ServerSearchResult&& result);
// Hands the client's stream over to its session, which delivers it.
QXSERVER_EXPORT std::vector<std::uint8_t> TakeSearchResults(std::int32_t clientNumber);
// The bytes of the client's stream not yet delivered.
QXSERVER_EXPORT std::size_t PendingResultBytes(std::int32_t clientNumber);
// Forgets every stored result (the server stopped).
QXSERVER_EXPORT void ClearSearchResults();

}  // namespace qxserver
