/*
 * Keeps one process-wide set of key tables, filled through a single insert where the first name
 * for a value wins, and answers lookups in both directions.
 */
#include "dlgsmith/kinds/vkeys.h"

namespace dlg {

VirtualKeyTables& GetVirtualKeyTables() {
  static VirtualKeyTables tables;
  return tables;
}

bool AddVirtualKeyName(std::u16string_view name, uint16_t value) {
  VirtualKeyTables& t = GetVirtualKeyTables();
  // A refused alias is left out of codeOf too, so looking it up by name fails.
  if (t.nameOf.count(value)) return false;
  std::u16string text(name);
  t.nameOf[value] = text;
  t.keyNames.push_back(text);
  t.codeOf[text] = value;
  return true;
}

void CompleteVirtualKeyTables() {
  for (const VirtualKeyName& k : kVirtualKeyNames) AddVirtualKeyName(k.name, k.value);
}

const std::u16string* VirtualKeyNameOf(uint16_t code) {
  VirtualKeyTables& t = GetVirtualKeyTables();
  auto it = t.nameOf.find(code);
  // Points into the map node, which later insertions do not move.
  return it == t.nameOf.end() ? nullptr : &it->second;
}

bool VirtualKeyCodeOf(std::u16string_view name, uint16_t& code) {
  VirtualKeyTables& t = GetVirtualKeyTables();
  auto it = t.codeOf.find(name);
  // code is left untouched on failure.
  if (it == t.codeOf.end()) return false;
  code = it->second;
  return true;
}

}  // namespace dlg
