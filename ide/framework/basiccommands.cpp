/*
 * Picks the items that a collapsed menu keeps and tells whether anything was left out. Both
 * answers rest on Shows for commands and on a recursive search for popups, so a popup stands or
 * falls with the commands below it.
 */
#include "ide/framework/basiccommands.h"

namespace zfw {

bool BasicCommands::PopupShows(const MenuEntry& popup) const {
  for (const MenuEntry& e : popup.children) {
    if (e.kind == MenuEntry::Command && Shows(e.id)) return true;
    if (e.kind == MenuEntry::Popup && PopupShows(e)) return true;
  }
  // A popup with no command in it at any depth ends here, even when enabled is off.
  return false;
}

std::vector<size_t> BasicCommands::Filter(const std::vector<MenuEntry>& items) const {
  std::vector<size_t> kept;
  bool pendingSeparator = false;
  size_t separatorAt = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuEntry& e = items[i];
    if (e.kind == MenuEntry::Separator) {
      // Kept only when a shown item follows and one came before.
      if (!kept.empty() && !pendingSeparator) {
        pendingSeparator = true;
        separatorAt = i;
      }
      continue;
    }
    bool shows = e.kind == MenuEntry::Popup ? PopupShows(e) : Shows(e.id);
    if (!shows) continue;
    // The separator is written only once a shown item follows. Command, separator, hidden command,
    // separator, command gives positions 0, 1, 4: the second separator is dropped because the
    // first still waits.
    if (pendingSeparator) kept.push_back(separatorAt);
    pendingSeparator = false;
    kept.push_back(i);
  }
  return kept;
}

bool BasicCommands::HidesSomething(const std::vector<MenuEntry>& items) const {
  for (const MenuEntry& e : items) {
    if (e.kind == MenuEntry::Command && !Shows(e.id)) return true;
    // A popup that stays but loses an item of its own counts too.
    if (e.kind == MenuEntry::Popup && (!PopupShows(e) || HidesSomething(e.children))) return true;
  }
  return false;
}

const std::vector<int>& ZlideBasicCommands() {
  static const std::vector<int> ids = {
      32903, 32916, 32920, 57603, 33084, 57604, 57607, 57665, 57643, 57644, 57635, 57634, 57637, 57642, 57636,
      57640, 57641, 32780, 32781, 32782, 32783, 33126, 32784, 33128, 33082, 33088, 33092, 33094, 33098, 33145,
      33147, 33097, 33086, 32786, 32895, 33122, 33104, 57664, 59393, 59392, 213,   214,   215,   217,   216,
      218,   33110, 33111, 146,   147,   148,   145,   32900, 33131, 33132, 33133, 33134, 33140, 33141, 33184,
      33187, 33188, 33149, 33148, 33166, 33170, 33171, 33172, 33150, 33151, 33152, 33153};
  return ids;
}

}  // namespace zfw
