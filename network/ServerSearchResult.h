#pragma once
// A search's result as the server view hands it to the server library: the
// client it is for and the matching stored records back to back (each a
// 38-byte header and its data), which the library then delivers in pieces.

#include <cstdint>
#include <vector>

namespace network {

struct ServerSearchResult {
  std::int32_t clientNumber = 0;
  std::vector<std::uint8_t> stream;
};

}  // namespace network
