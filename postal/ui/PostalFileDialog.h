#pragma once
// The file dialog in which the user looks for a missing "Postal.Codes".

#include "postal/PostalDatabase.h"

class QWidget;

namespace postal::ui {

class PostalFileDialog : public PostalFileBrowser {
 public:
  explicit PostalFileDialog(QWidget* owner) : m_owner(owner) {}
  std::optional<std::string> BrowseForPostalFile(const std::string& startDirectory) override;

 private:
  QWidget* m_owner;
};

}  // namespace postal::ui
