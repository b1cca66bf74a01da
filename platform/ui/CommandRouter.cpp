/*
 * Turns triggered actions into handler calls and carries command state back to the actions.
 * Execute and UpdateAll both rely on StateOf, which asks chain_ afresh on each call, so the answer
 * follows whatever maps it returns at that moment. Until SetChain has supplied a chain, commands
 * count as disabled.
 */
#include "platform/ui/CommandRouter.h"

#include <QAction>
#include <QMenu>

namespace platform::ui {

CommandRouter::CommandRouter(QObject* parent) : QObject(parent) {}

QAction* CommandRouter::AddCommand(int id, const QString& text, const QList<QKeySequence>& keys) {
  // A reference into the map: the first call for an id inserts a null pointer, which is then
  // filled in place.
  QAction*& action = actions_[id];
  if (action == nullptr) {
    action = new QAction(this);
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
  }
  if (!text.isEmpty()) action->setText(text);
  if (!keys.isEmpty()) action->setShortcuts(keys);
  return action;
}

QAction* CommandRouter::Action(int id) const {
  auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

CommandState CommandRouter::StateOf(int id) const {
  CommandState state;
  if (!chain_) {
    state.enabled = false;
    return state;
  }
  const std::vector<const CommandMap*> chain = chain_();
  for (const CommandMap* map : chain) {
    if (map == nullptr) continue;
    // The first updater found decides alone, starting from an enabled state. No handler is looked
    // for, so a command with only an updater can be enabled while Execute still returns false.
    if (const CommandMap::Updater* update = map->FindUpdater(id)) {
      (*update)(state);
      return state;
    }
  }
  state.enabled = false;
  for (const CommandMap* map : chain) {
    if (map != nullptr && map->FindHandler(id) != nullptr) {
      state.enabled = true;
      break;
    }
  }
  return state;
}

bool CommandRouter::Execute(int id) {
  if (!chain_ || !StateOf(id).enabled) return false;
  for (const CommandMap* map : chain_()) {
    if (map == nullptr) continue;
    if (const CommandMap::Handler* handler = map->FindHandler(id)) {
      // The handler may change the chain (close a window); run a copy.
      CommandMap::Handler run = *handler;
      run();
      return true;
    }
  }
  return false;
}

void CommandRouter::UpdateAll() {
  for (auto& [id, action] : actions_) {
    const CommandState state = StateOf(id);
    action->setEnabled(state.enabled);
    // An action becomes checkable when first checked and stays so, which lets a later unchecked
    // state clear the mark.
    if (state.checked || action->isCheckable()) {
      action->setCheckable(true);
      action->setChecked(state.checked);
    }
    action->setVisible(state.visible);
    // The text is left alone when no updater gives one, so a renamed entry keeps its last name.
    if (state.text) action->setText(*state.text);
  }
}

void CommandRouter::WatchMenu(QMenu* menu) {
  connect(menu, &QMenu::aboutToShow, this, &CommandRouter::UpdateAll);
}

int CommandRouter::CommandIdOf(const QAction* action) {
  return action == nullptr ? 0 : action->data().toInt();
}

}  // namespace platform::ui
