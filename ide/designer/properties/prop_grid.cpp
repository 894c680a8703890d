// The property grid as data (see prop_grid.h).
#include "ide/designer/properties/prop_grid.h"

namespace formprops {

// Holds the rows as a tree: an item owns its children through unique_ptr, and each child points
// back through parent. A top-level group has a null parent, and Position works by matching a row's
// parent against those groups. Removing a child frees everything below it, so a pointer kept from
// earlier has to be looked up with Holds before it is used.
PropItem* PropItem::Add(std::unique_ptr<PropItem> child) {
  child->parent = this;
  children.push_back(std::move(child));
  return children.back().get();
}

int PropItem::IndexOf(const PropItem* child) const {
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].get() == child) return static_cast<int>(i);
  return -1;
}

bool PropItem::Remove(const PropItem* child) {
  int i = IndexOf(child);
  if (i < 0) return false;
  children.erase(children.begin() + i);
  return true;
}

// Compares addresses and does not read through item, so it can be asked about a row that has since
// been freed.
bool PropItem::Holds(const PropItem* item) const {
  if (item == this) return true;
  for (const auto& c : children)
    if (c->Holds(item)) return true;
  return false;
}

PropItem* PropGrid::AddGroup(std::unique_ptr<PropItem> group) {
  group->parent = nullptr;
  groups.push_back(std::move(group));
  return groups.back().get();
}

PropItem* PropGrid::At(int group, int row) const {
  if (group < 0 || row < 0 || group >= static_cast<int>(groups.size())) return nullptr;
  const PropItem* g = groups[group].get();
  if (row >= static_cast<int>(g->children.size())) return nullptr;
  return g->children[row].get();
}

// A row inside a nested group gives false, and group and row are written only on success.
bool PropGrid::Position(const PropItem* item, int& group, int& row) const {
  if (!item || !item->parent) return false;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].get() != item->parent) continue;
    int r = groups[g]->IndexOf(item);
    if (r < 0) return false;
    group = static_cast<int>(g);
    row = r;
    return true;
  }
  return false;
}

bool PropGrid::Holds(const PropItem* item) const {
  for (const auto& g : groups)
    if (g->Holds(item)) return true;
  return false;
}

namespace {
// Plain rows keep their expanded flag; only groups are opened, at every depth.
void Expand(PropItem& item) {
  if (!item.isGroup) return;
  item.expanded = true;
  for (auto& c : item.children) Expand(*c);
}
}  // namespace

void PropGrid::ExpandAll() {
  for (auto& g : groups) Expand(*g);
}

}  // namespace formprops
