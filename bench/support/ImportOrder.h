#pragma once
// The field order the import and export benchmarks use: Last, First,
// Company, Address, City, State, Postal Code, Work, Internet, comma-delimited,
// a record a line.

#include "config/FieldOrderEntry.h"

namespace bench_support {

inline const config::FieldOrder& ImportOrder() {
  static const config::FieldOrder order = [] {
    config::FieldOrder o{};
    const int fieldNumbers[] = {4, 2, 6, 8, 9, 10, 11, 14, 21};
    int k = 0;
    for (int f : fieldNumbers) o[k++] = {f, config::kComma};
    o[k - 1].delimiter = config::kCrLf;
    return o;
  }();
  return order;
}

}  // namespace bench_support
