#pragma once
// Reads the fields of a delimited text file one at a time, each under the
// delimiter of its field-order entry, with the importer's rules for blanks,
// line ends and over-long fields. The byte 0x1A ends the input like its end.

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

  bool EndOfFile() const { return endOfFile_; }
  void ClearEndOfFile() { endOfFile_ = false; }

 private:
  enum class ReadState { More, Full, Ended };
  ReadState ReadByte(TextInput& input, char* buffer, int position, int maximum);
  // After a carriage return, the line feed of a CR LF pair.
  void SkipLineFeed(TextInput& input);

  bool endOfFile_ = false;
};

}  // namespace config
