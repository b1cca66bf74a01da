#pragma once
// Generated contacts for the benchmarks: names, company, address, phones,
// e-mail and a note for every fourth, of the sizes real contacts have.

#include <random>
#include <string>

#include "books/StoredRecord.h"

namespace bench_support {

// Lower-case letters, between low and high of them.
inline std::string Letters(std::mt19937& random, int low, int high) {
  std::uniform_int_distribution<int> length(low, high), letter('a', 'z');
  std::string text(length(random), ' ');
  for (char& c : text) c = static_cast<char>(letter(random));
  return text;
}

// Fills buffer with the index'th contact; the same random seed gives the same
// contacts.
inline void FillSampleContact(books::RecordBuffer* buffer, std::mt19937& random, int index) {
  books::ClearRecordBuffer(buffer);
  books::SetBufferField(buffer, 1, Letters(random, 3, 10));
  books::SetBufferField(buffer, 3, Letters(random, 4, 14));
  books::SetBufferField(buffer, 5, Letters(random, 0, 25));
  books::SetBufferField(buffer, 7, Letters(random, 10, 30));
  books::SetBufferField(buffer, 8, Letters(random, 4, 14));
  books::SetBufferField(buffer, 9, "CA");
  books::SetBufferField(buffer, 10, "94107-1234");
  books::SetBufferField(buffer, 11, "United States");
  books::SetBufferField(buffer, 12, "(415) 555-0134");
  books::SetBufferField(buffer, 13, "(415) 555-0199");
  books::SetBufferField(buffer, 20, Letters(random, 6, 12) + "@example.com");
  if (index % 4 == 0) books::SetBufferField(buffer, books::kNotesField, Letters(random, 20, 200));
}

}  // namespace bench_support
