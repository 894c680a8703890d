// Commands as a table: id -> handler and update-UI state. Each command
// target (application, frame, child, view, document, pane) owns one; the
// router asks the targets in order and the first that knows the id acts.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zfw {

struct CmdUI {
  bool enabled = true;
  int checked = 0;       // 0, 1, or 2 (indeterminate)
  bool hasText = false;  // a status pane's text was set
  std::u16string text;
  void Enable(bool on = true) { enabled = on; }
  void SetCheck(int c = 1) { checked = c; }
  void SetText(std::u16string t) {
    text = std::move(t);
    hasText = true;
  }
};

class CommandTable {
 public:
  using Handler = std::function<void()>;
  using Update = std::function<void(CmdUI&)>;

  // A command has one home in a table: registering an id again replaces
  // the first handler and is recorded (RegisteredTwice), so that a stand-in
  // left behind shows up in the checks.
  void On(int id, Handler h, Update u = nullptr) {
    if (entries_.count(id)) twice_.push_back(id);
    entries_[id] = {std::move(h), std::move(u)};
  }
  void OnRange(int first, int last, std::function<void(int)> h, std::function<void(int, CmdUI&)> u = nullptr) {
    for (int id = first; id <= last; ++id) {
      if (entries_.count(id)) twice_.push_back(id);
      entries_[id] = {[h, id] { h(id); }, u ? Update([u, id](CmdUI& ui) { u(id, ui); }) : Update()};
    }
  }
  const std::vector<int>& RegisteredTwice() const { return twice_; }
  bool Knows(int id) const { return entries_.count(id) != 0; }
  // Runs the handler when the command is enabled; true when this table
  // handled (or refused) it.
  bool Execute(int id) const;
  // Fills ui; false when the table does not know the id.
  bool QueryState(int id, CmdUI& ui) const;

 private:
  struct Entry {
    Handler handler;
    Update update;
  };
  std::unordered_map<int, Entry> entries_;
  std::vector<int> twice_;
};

// Asks the tables in order: the first that knows the id answers. A
// command no table knows is disabled.
class CommandRouter {
 public:
  void SetTargets(std::vector<const CommandTable*> targets) { targets_ = std::move(targets); }
  bool Execute(int id) const;
  CmdUI QueryState(int id) const;

 private:
  std::vector<const CommandTable*> targets_;
};

}  // namespace zfw
