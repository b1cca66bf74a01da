#pragma once
// The import/export sheet's Export page: the text file to write.

#include "config/ui/FileNamePage.h"

namespace config::ui {

class CFileExportPage : public CFileNamePage {
  Q_OBJECT

 public:
  explicit CFileExportPage(QWidget* parent = nullptr);
};

}  // namespace config::ui
