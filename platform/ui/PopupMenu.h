#pragma once
// A pop-up menu shown at the cursor, centred horizontally on it. The chosen
// entry's command id is returned (0 when the menu is dismissed); the command
// itself is not carried out.

class QMenu;
class QWidget;

namespace platform::ui {

int PopupMenuAtCursor(QWidget* owner, QMenu& menu);

}  // namespace platform::ui
