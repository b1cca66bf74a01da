#pragma once
// Reads the fields of a delimited text file one at a time, each under the
// delimiter of its field-order entry, with the importer's rules for blanks,
// line ends and over-long fields. The byte 0x1A ends the input like its end.

#include <cstddef>

#include "config/FieldOrderEntry.h"
#include "config/TextInput.h"

namespace config {

inline constexpr int kImportFieldMaximum = 254;

class TextFieldReader {
 public:
  // Reads one field into `buffer` (room for maximum + 1 bytes, maximum >= 1)
  // and returns its length: 1 for an empty field, 0 when the input has ended.
  // A field keeps its first `maximum` characters; the rest up to its delimiter
  // is dropped.
  int ReadField(char* buffer, TextInput& input, int maximum, const FieldOrderEntry& entry);
  // ReadField, the text then cleaned up as the importer keeps it: quotes
  // removed, then words capitalised (RemoveQuotes, CapitaliseWords).
  // `cleaned` receives the cleaned length (0 for an empty field and when the
  // result is 0, the buffer then being as ReadField leaves it).
  int ReadCleanField(char* buffer, TextInput& input, int maximum, const FieldOrderEntry& entry,
                     std::size_t* cleaned);

  bool EndOfFile() const { return endOfFile_; }
  void ClearEndOfFile() { endOfFile_ = false; }

 private:
  enum class ReadState { More, Full, Ended };
  ReadState ReadByte(TextInput& input, char* buffer, int position, int maximum);
  // The length of a field that is one run of body bytes ending inside the
  // buffered bytes, its bytes still in the input with `consumed` bytes (the
  // run and the byte that ends it) to pass; 0 when it takes the careful steps.
  std::size_t SimpleField(const TextInput& input, int maximum, const FieldOrderEntry& entry,
                          std::size_t* consumed) const;
  void PassSimpleField(TextInput& input, std::size_t consumed);
  // After a carriage return, the line feed of a CR LF pair.
  void SkipLineFeed(TextInput& input);

  bool endOfFile_ = false;
};

}  // namespace config
