#pragma once
// Numeric command ids routed to handlers. Each command has one QAction (menu
// entry, toolbar button, accelerator keys); when it fires, the command goes
// along the chain of command maps (active view, its document, its frame, the
// main frame, the application) to the first that handles it. The update pass
// asks the same chain for each command's state; a command that nothing
// handles is disabled.

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "platform/ui/CommandMap.h"

class QAction;
class QMenu;

namespace platform::ui {

class CommandRouter : public QObject {
  Q_OBJECT
 public:
  using Chain = std::function<std::vector<const CommandMap*>()>;

  explicit CommandRouter(QObject* parent = nullptr);

  void SetChain(Chain chain) { chain_ = std::move(chain); }

  // The action of a command, made on first call; text and keys replace the
  // action's earlier ones when given.
  QAction* AddCommand(int id, const QString& text = {}, const QList<QKeySequence>& keys = {});
  QAction* Action(int id) const;

  CommandState StateOf(int id) const;
  // Runs the command when something handles it and it is enabled.
  bool Execute(int id);
  // The update pass: every action takes its command's state.
  void UpdateAll();
  // Runs the update pass before the menu opens.
  void WatchMenu(QMenu* menu);

  // The command id an action carries (0 for an action of no command).
  static int CommandIdOf(const QAction* action);

 private:
  Chain chain_;
  std::map<int, QAction*> actions_;
};

}  // namespace platform::ui
