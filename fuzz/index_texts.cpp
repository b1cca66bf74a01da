// The index's text orders and the server's text match over arbitrary stored
// bytes: no out-of-range read, and the orders stay consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "books/IndexCompare.h"
#include "books/RecordSearch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // First byte: where the input splits into two texts.
  const std::size_t split = size > 1 ? data[0] % size : 0;
  const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view a = all.substr(0, split);
  const std::string_view b = all.substr(std::min(split, all.size()));
  books::ParseDateTimeText(a);
  for (bool dateOrder : {false, true}) {
    const int ab = books::CompareIndexTexts(a, b, dateOrder);
    const int ba = books::CompareIndexTexts(b, a, dateOrder);
    if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) std::abort();
  }
  books::MatchSearchText(a, b.data(), b.size());
  return 0;
}
