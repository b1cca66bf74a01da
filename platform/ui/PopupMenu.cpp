#include "platform/ui/PopupMenu.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSignalBlocker>
#include <memory>
#include <vector>

#include "platform/ui/CommandRouter.h"

namespace platform::ui {

int PopupMenuAtCursor(QWidget* owner, QMenu& menu) {
  if (owner != nullptr && menu.parentWidget() == nullptr) menu.setParent(owner, menu.windowFlags());
  QPoint at = QCursor::pos();
  at.rx() -= menu.sizeHint().width() / 2;
  // Only the choice is wanted: the actions must not fire their commands.
  std::vector<std::unique_ptr<QSignalBlocker>> blockers;
  for (QAction* action : menu.actions())
    blockers.push_back(std::make_unique<QSignalBlocker>(action));
  QAction* chosen = menu.exec(at);
  return CommandRouter::CommandIdOf(chosen);
}

}  // namespace platform::ui
