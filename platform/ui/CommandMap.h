#pragma once
// The commands one object (view, document, frame, application) handles: a
// handler that carries the command out and an optional update function that
// enables, checks or renames it during the update pass.

#include <QString>
#include <functional>
#include <optional>
#include <unordered_map>

namespace platform::ui {

struct CommandState {
  bool enabled = true;
  bool checked = false;
  bool visible = true;
  std::optional<QString> text;  // set to rename the command's menu entry
};

class CommandMap {
 public:
  using Handler = std::function<void()>;
  using Updater = std::function<void(CommandState&)>;

  void On(int id, Handler handler, Updater update = {});
  void OnUpdate(int id, Updater update);
  void Remove(int id) { entries_.erase(id); }

  const Handler* FindHandler(int id) const;
  const Updater* FindUpdater(int id) const;

 private:
  struct Entry {
    Handler handler;
    Updater update;
  };
  std::unordered_map<int, Entry> entries_;
};

}  // namespace platform::ui
