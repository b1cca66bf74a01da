#pragma once
// What the network import's workers do to the import page. The page
// implements it; every call may come from any worker thread, and the page
// carries each out later on its own thread (nothing here blocks a worker,
// so the page may wait for its workers when it goes).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace network {

class ImportPageWindow {
 public:
  virtual ~ImportPageWindow() = default;
  // Shows a box owned by the page (posted: the worker does not wait for it).
  virtual void ShowBox(std::string text, std::string caption, platform::MessageIcon icon) = 0;
  // Button "Files open and available on Server".
  virtual void EnableListFiles(bool enable) = 0;
  // Empties the books list and lists the server's books again.
  virtual void ListFiles() = 0;
  // The books list's lines, in file-number order.
  virtual void ShowFiles(std::vector<std::string> lines) = 0;
  // The chosen book's 30 field names, in field order.
  virtual void ShowFields(std::vector<std::string> names) = 0;
  // A retrieved stream of recordCount records for the page's target book.
  virtual void AddRetrieved(std::vector<std::uint8_t> stream, std::int32_t recordCount) = 0;
};

}  // namespace network
