// Personalised menus: a menu first shows only the basic commands and the
// ones the user has chosen, and an expand item that shows the rest. This
// file holds the rule of which items a menu shows; the window side applies
// it to the frame's menus.
#pragma once

#include <cstddef>
#include <set>
#include <vector>

namespace zfw {

// One item of a menu as the filter sees it. A popup carries its own items.
struct MenuEntry {
  enum Kind { Command, Separator, Popup } kind = Command;
  int id = 0;
  std::vector<MenuEntry> children;
};

class BasicCommands {
 public:
  // On (the default): menus open collapsed. Off: menus are always full.
  bool enabled = true;
  void SetBasic(const std::vector<int>& ids) { basic_ = std::set<int>(ids.begin(), ids.end()); }
  // A command the user ran: it shows in the collapsed menus from now on.
  void MarkUsed(int id) { used_.insert(id); }
  bool IsBasic(int id) const { return basic_.count(id) != 0; }
  // Without a basic set the menus are not personalised.
  bool HasBasic() const { return !basic_.empty(); }
  bool IsUsed(int id) const { return used_.count(id) != 0; }
  // A command every collapsed menu shows, used or not (the windows dialog).
  void SetAlwaysShown(int id) { always_.insert(id); }
  // Whether a command item shows in a collapsed menu.
  bool Shows(int id) const { return !enabled || IsBasic(id) || IsUsed(id) || always_.count(id) != 0; }
  // The positions (into items) a collapsed menu keeps, in order. A popup
  // stays when something in it shows; separators stay only between kept
  // items, never doubled, leading or trailing.
  std::vector<size_t> Filter(const std::vector<MenuEntry>& items) const;
  // True when the collapsed menu leaves out any item other than separators
  // (then it gets the expand item).
  bool HidesSomething(const std::vector<MenuEntry>& items) const;
  void ClearUsed() { used_.clear(); }

 private:
  bool PopupShows(const MenuEntry& popup) const;
  std::set<int> basic_, used_, always_;
};

// The 72 basic commands of ZLIDE's menus.
const std::vector<int>& ZlideBasicCommands();

}  // namespace zfw
