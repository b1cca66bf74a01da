#pragma once
// Tab 4 of the configuration sheet, the network import. It keeps its place
// in the tab order; the import across the network is not built yet, so the
// page shows nothing and stays disabled.

#include <QWidget>

namespace config::ui {

class CConfigImportPage : public QWidget {
  Q_OBJECT
 public:
  explicit CConfigImportPage(QWidget* parent = nullptr);
};

}  // namespace config::ui
