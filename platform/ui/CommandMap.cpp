/*
 * Keeps one entry per command id, holding a handler, an updater or both; a lookup gives nullptr
 * for an unknown id and also for an entry whose function is empty.
 */
#include "platform/ui/CommandMap.h"

namespace platform::ui {

void CommandMap::On(int id, Handler handler, Updater update) {
  Entry& entry = entries_[id];
  entry.handler = std::move(handler);
  // Without a new updater, one set earlier through OnUpdate stays.
  if (update) entry.update = std::move(update);
}

void CommandMap::OnUpdate(int id, Updater update) {
  entries_[id].update = std::move(update);
}

const CommandMap::Handler* CommandMap::FindHandler(int id) const {
  auto found = entries_.find(id);
  return found != entries_.end() && found->second.handler ? &found->second.handler : nullptr;
}

const CommandMap::Updater* CommandMap::FindUpdater(int id) const {
  auto found = entries_.find(id);
  return found != entries_.end() && found->second.update ? &found->second.update : nullptr;
}

}  // namespace platform::ui
