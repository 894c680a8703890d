/*
 * Runs commands and reports their state by id; the router stops at the first target that knows the
 * id.
 */
#include "ide/framework/commandtable.h"

namespace zfw {

bool CommandTable::Execute(int id) const {
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  if (it->second.update) {
    CmdUI ui;
    it->second.update(ui);
    // A refused command still counts as handled, so the router does not offer it to a later
    // target.
    if (!ui.enabled) return true;
  }
  if (it->second.handler) it->second.handler();
  return true;
}

bool CommandTable::QueryState(int id, CmdUI& ui) const {
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  ui = CmdUI();
  // An entry with neither handler nor update shows as disabled; otherwise update has the last
  // word.
  ui.enabled = static_cast<bool>(it->second.handler) || static_cast<bool>(it->second.update);
  if (it->second.update) it->second.update(ui);
  return true;
}

bool CommandRouter::Execute(int id) const {
  for (const CommandTable* t : targets_)
    if (t && t->Execute(id)) return true;
  return false;
}

CmdUI CommandRouter::QueryState(int id) const {
  CmdUI ui;
  for (const CommandTable* t : targets_)
    if (t && t->QueryState(id, ui)) return ui;
  ui.enabled = false;
  return ui;
}

}  // namespace zfw
