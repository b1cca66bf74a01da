#pragma once
// The import/export sheet's Import page: the text file to import.

#include "config/ui/FileNamePage.h"

namespace config::ui {

class CFileImportPage : public CFileNamePage {
  Q_OBJECT

 public:
  explicit CFileImportPage(QWidget* parent = nullptr);
};

}  // namespace config::ui
