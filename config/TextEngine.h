#pragma once
// Import of delimited text into a book's record store and export of all its
// records, both under a field order. Plain core code: the import/export sheet
// runs it, and so can anything else without a window.

#include <cstddef>
#include <memory>
#include <string>
#include <system_error>

#include "books/FieldFormat.h"
#include "books/RecordStore.h"
#include "books/StoredRecord.h"
#include "config/FieldOrderEntry.h"
#include "config/ImportRowSink.h"
#include "config/TextFieldReader.h"
#include "config/TextInput.h"
#include "platform/AtomicFile.h"

namespace config {

struct ImportResult {
  std::size_t recordsAdded = 0;
  std::size_t recordsRefused = 0;  // the store could not take them (memory)
  std::error_code openError;       // the file could not be opened: nothing imported
  std::error_code readError;       // the file failed part way: the records before it are kept

  // Added records are in the book but not yet in its file: the caller marks
  // the book modified, or they are lost at close without a prompt.
  bool BookModified() const { return recordsAdded > 0; }
};

struct ExportResult {
  enum class Failure { None, CannotCreate, WriteFailed };
  Failure failure = Failure::None;
  std::string error;  // why, for the message
  std::size_t recordsWritten = 0;

  bool ok() const { return failure == Failure::None; }
};

class TextEngine {
 public:
  TextEngine();

  // Every run starts with a prepared record buffer and the end-of-file flag
  // cleared.
  void PrepareRun();

  // Reads records until the input ends. Each record whose fields read any
  // text (an empty field counts) is added to the store, and gets a selected
  // row through `rows` (may be null) with the text of index column 1.
  // `fields` are the book's, those the store stamps Last Update with.
  ImportResult ImportRecords(TextInput& input, const FieldOrder& order, books::RecordStore& store,
                             const books::BookFields& fields, ImportRowSink* rows);
  ImportResult ImportFile(const std::string& path, const FieldOrder& order,
                          books::RecordStore& store, const books::BookFields& fields,
                          ImportRowSink* rows);

  // Writes every record in chain order (newest first): each field of the
  // order, one blank for an empty field or a Discard column, then its
  // delimiter's text. Nothing is quoted.
  // Returns false when writing failed; `out` then holds the reason.
  bool ExportRecords(books::RecordStore& store, const FieldOrder& order,
                     platform::AtomicFileWriter& out, ExportResult& result);
  // The file is replaced only by a complete export; on failure it stays as it was.
  ExportResult ExportFile(const std::string& path, books::RecordStore& store,
                          const FieldOrder& order);

  bool EndOfFile() const { return reader_.EndOfFile(); }

 private:
  TextFieldReader reader_;
  std::unique_ptr<books::RecordBuffer> buffer_;
};

}  // namespace config
