/*
 * Edits a menu resource as a tree of items addressed by index paths, and makes each edit undoable.
 * Free functions at the bottom resolve a path, change the tree and lay out the affected list
 * again. The editor above them turns mouse, keyboard and property input into those calls and
 * records an action for each change. Undo and redo replay the actions through the same path
 * functions, so a recorded path must fit the tree as it stood at that step. Items are looked up
 * again from their paths and not kept as pointers between calls, and rebuilt items come from
 * snapshots.
 */
#include "dlgsmith/edit/menuedit.h"

#include <algorithm>
#include <cstdlib>

#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"

namespace dlg {

// --- Paths ------------------------------------------------------------------------------

MenuItemList* MenuChildList(MenuResource& menu, const MenuPath& ownerPath, PopupMenuEditor** popup) {
  // Each index on the way must name an item that has a popup; the walk then goes on in that
  // popup's list. The path {1, 0} gives the list of the popup under the first row of the second
  // bar item, and an empty path gives the bar itself. On failure popup is left as the caller set
  // it, so callers start it at null; on success null means the bar.
  MenuItemList* list = &menu.bar.items;
  PopupMenuEditor* at = nullptr;
  for (int index : ownerPath) {
    if (index < 0 || static_cast<size_t>(index) >= list->size()) return nullptr;
    MenuItem& item = *(*list)[static_cast<size_t>(index)];
    if (!item.popup) return nullptr;
    at = item.popup.get();
    list = &at->items;
  }
  if (popup) *popup = at;
  return list;
}

// The last index may equal the list's size, which makes the result fit for inserting at the end.
// Code that reads an item must test for the smaller range itself, as MenuItemAt does.
MenuItemList* MenuListAt(MenuResource& menu, const MenuPath& path, PopupMenuEditor** popup) {
  if (path.empty()) return nullptr;
  MenuPath owner(path.begin(), path.end() - 1);
  MenuItemList* list = MenuChildList(menu, owner, popup);
  if (!list || path.back() < 0 || static_cast<size_t>(path.back()) > list->size()) return nullptr;
  return list;
}

MenuItem* MenuItemAt(MenuResource& menu, const MenuPath& path) {
  MenuItemList* list = MenuListAt(menu, path);
  if (!list || static_cast<size_t>(path.back()) >= list->size()) return nullptr;
  return (*list)[static_cast<size_t>(path.back())].get();
}

// Climbs from the item to the bar through ownerPopup and the popup's owner, putting each index in
// front: the third row under the second bar item gives {1, 2}. It relies on those links, which
// layout, insertion and ConvertMenuItem keep up to date. An item its own list does not hold gives
// an empty path.
MenuPath MenuPathOf(MenuResource& menu, const MenuItem* item) {
  MenuPath path;
  while (item) {
    const MenuItemList& list = item->ownerPopup ? item->ownerPopup->items : menu.bar.items;
    int index = -1;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].get() == item) index = static_cast<int>(i);
    if (index < 0) return {};
    path.insert(path.begin(), index);
    item = item->ownerPopup ? item->ownerPopup->owner : nullptr;
  }
  return path;
}

// --- Layout -----------------------------------------------------------------------------

void LayoutPopup(PopupMenuEditor& popup) {
  popup.widestText = 0;
  popup.widestShortcut = 0;
  int32_t y = 1;
  for (auto& item : popup.items) {
    item->ownerPopup = &popup;
    item->position = y;
    if (item->IsSeparator()) {
      y += 9;
      continue;
    }
    y += 19;
    // A placeholder takes up a row but does not widen the popup.
    if (item->IsPlaceholder()) continue;
    if (item->textWidth > popup.widestText) popup.widestText = item->textWidth;
    if (item->shortcutWidth > popup.widestShortcut) popup.widestShortcut = item->shortcutWidth;
  }
  popup.height = y + 2;
  // Texts and shortcuts form two columns, so the widest of each are added even when they belong to
  // different rows: 80 and 40 give 178.
  popup.width = popup.widestText + popup.widestShortcut + 58;
}

// Bar cells lie side by side, each 12 wider than its text: texts 30 and 40 wide start at 0 and 42.
// A null ownerPopup is what marks an item as lying in the bar.
void LayoutBar(MenuBarEditor& bar) {
  int32_t x = 0;
  for (auto& item : bar.items) {
    item->ownerPopup = nullptr;
    item->position = x;
    x += item->textWidth + 12;
  }
}

int HitBarCell(const MenuBarEditor& bar, int x) {
  for (size_t i = 0; i < bar.items.size(); ++i) {
    const MenuItem& item = *bar.items[i];
    // The right edge belongs to the next cell, so neighbours never both match. The 12 must stay
    // the same as in LayoutBar.
    if (x >= item.position && x < item.position + item.textWidth + 12) return static_cast<int>(i);
  }
  return -1;
}

int HitPopupRow(const PopupMenuEditor& popup, int y) {
  for (size_t i = 0; i < popup.items.size(); ++i) {
    const MenuItem& item = *popup.items[i];
    // These heights must match the steps in LayoutPopup, or clicks would land on the wrong row.
    int h = item.IsSeparator() ? 9 : 19;
    if (y >= item.position && y < item.position + h) return static_cast<int>(i);
  }
  return -1;
}

// In each choice the first number is the selected entry, 0 when the flag is set and 1 when it is
// not, and the second tells whether the row is read-only. A null item or a placeholder gives the
// default rows.
MenuItemRows MenuRowsOf(const MenuItem* item) {
  MenuItemRows rows;
  if (!item || item->IsPlaceholder()) return rows;
  const bool bar = item->IsBarItem();
  const bool separator = item->IsSeparator();
  rows.shape = bar ? MenuItemRows::kBarItem : MenuItemRows::kPopupItem;
  // A separator shows its flag rows as not set, whatever bits it still carries.
  const uint16_t flags = separator ? 0 : item->flags;
  auto flag = [&](uint16_t bit, bool readOnly) { return MenuItemRows::Choice{flags & bit ? 0 : 1, separator || readOnly}; };
  rows.captionReadOnly = separator;
  rows.idReadOnly = separator || !item->GetSymbol();
  rows.checked = flag(kMenuChecked, bar);
  rows.defaultItem = flag(kMenuDefault, false);
  rows.inactive = flag(kMenuInactive, false);
  rows.grayed = flag(kMenuGrayed, false);
  rows.ownerdraw = flag(kMenuOwnerDraw, false);
  rows.help = flag(kMenuHelp, false);
  rows.popup = {item->popup ? 0 : 1, separator};
  // This row stays editable for a separator in a popup, since it is the way to turn one back into
  // an item. An item with a popup cannot become a separator.
  rows.separator = {separator ? 0 : 1, bar || item->popup != nullptr};
  // The bar break wins when both bits are set.
  rows.breakKind = {flags & kMenuBarBreak ? 2 : flags & kMenuBreak ? 1 : 0, separator || bar};
  rows.menuBreak = {flags & (kMenuBreak | kMenuBarBreak) ? 0 : 1, !bar};
  return rows;
}

// An item is passed once x comes within 6 of its cell's right edge. With a text 30 wide at
// position 0, x up to 35 inserts before it and 36 moves on to the next. A placeholder ends the
// search, so nothing is inserted behind it.
int BarInsertIndex(const MenuBarEditor& bar, int x) {
  for (size_t i = 0; i < bar.items.size(); ++i) {
    const MenuItem& item = *bar.items[i];
    if (item.IsPlaceholder() || item.position + item.textWidth + 6 > x) return static_cast<int>(i);
  }
  return static_cast<int>(bar.items.size());
}

// Takes the first row that starts below y, so pointing at a row inserts after it: with rows at 1,
// 20 and 29, y = 10 gives index 1 and y = 0 gives index 0. A placeholder ends the search here too.
int PopupInsertIndex(const PopupMenuEditor& popup, int y) {
  for (size_t i = 0; i < popup.items.size(); ++i) {
    const MenuItem& item = *popup.items[i];
    if (item.IsPlaceholder() || item.position > y) return static_cast<int>(i);
  }
  return static_cast<int>(popup.items.size());
}

namespace {

// The null popup that MenuListAt reports for the bar selects the bar layout.
void LayoutOwner(MenuResource& menu, PopupMenuEditor* popup) {
  if (popup)
    LayoutPopup(*popup);
  else
    LayoutBar(menu.bar);
}

// Joins the shortcut with a real tab character, unlike BoxText, which uses a backslash and a "t".
// Texts from the two must not be compared with each other when there is a shortcut.
std::u16string WholeText(const MenuItem& item) {
  if (item.shortcut.empty()) return item.text;
  return item.text + u"\t" + item.shortcut;
}

// The text of the edit box: the shortcut follows the two characters "\t",
// as the text is typed and as scripts hold it.
std::u16string BoxText(const MenuItem& item) {
  if (item.shortcut.empty()) return item.text;
  return item.text + u"\\t" + item.shortcut;
}

// What the user sees and types of a text the item holds (script form), and
// what the item holds for the text the user left.
std::u16string Shown(const MenuItem& item, std::u16string_view held) {
  return EditorTextOf(item.Resource(), held, item.wideText);
}
std::u16string HeldOf(const MenuItem& item, std::u16string_view shown, std::u16string_view held) {
  return HeldTextOfEdit(item.Resource(), shown, held, item.wideText);
}

// Registers an ID name for a menu item, keeping a remembered value when the
// name has to be made again.
SymbolEntry* TakeIdName(MenuResource& menu, const std::u16string& name, int32_t value) {
  if (name.empty()) return nullptr;
  // A value of 0 counts as no remembered value, and the symbol table then picks one.
  if (value != 0) return GetSymbolTable().AddItemSymbol(&name, &menu, value);
  return GetSymbolTable().AddItemSymbolAuto(name, &menu);
}

}  // namespace

// --- Snapshots --------------------------------------------------------------------------

MenuItemSnapshot MenuItemSnapshot::Take(const MenuItem& item) {
  MenuItemSnapshot s;
  s.barItem = item.IsBarItem() ? 1 : 0;
  // The selection is the editor's state and not part of the edit, so it stays out of undo data.
  s.flags = static_cast<uint16_t>(item.flags & ~kMenuSelected);
  s.text = WholeText(item);
  if (item.GetSymbol()) {
    s.idName = item.GetName();
    s.idValue = item.GetValue();
  }
  if (item.popup) {
    // Children are set for a popup with no real rows as well, so that CreateItem can tell an empty
    // popup from none.
    s.children = std::make_unique<std::vector<MenuItemSnapshot>>();
    for (auto& child : item.popup->items) {
      // Placeholders belong to the editor's display and are left out of the snapshot.
      if (child->IsPlaceholder()) continue;
      s.children->push_back(Take(*child));
    }
    s.childCount = static_cast<uint16_t>(s.children->size());
  }
  return s;
}

// Builds a new item, with its whole subtree, and leaves the snapshot unchanged, so one snapshot
// can serve repeated undo and redo. The popup bit is masked off the flags at first because the
// popup itself is attached further down.
std::unique_ptr<MenuItem> MenuItemSnapshot::CreateItem(MenuResource& menu) const {
  std::unique_ptr<MenuItem> item;
  if (barItem) {
    // A bar item takes a fresh default ID (a popup gives it back below).
    item = std::make_unique<MenuBarItem>(&menu, text, static_cast<uint16_t>(flags & ~kMenuPopup));
    item->SetText(text);
  } else {
    item = std::make_unique<MenuItem>(&menu);
    item->SetText(text);
    item->flags = static_cast<uint16_t>(flags & ~kMenuPopup);
  }
  if (!barItem && !(flags & kMenuPopup) && !idName.empty()) item->SetSymbol(TakeIdName(menu, idName, idValue));
  if (children) {
    auto popup = std::make_unique<PopupMenuEditor>(item.get(), true);
    for (const MenuItemSnapshot& child : *children) popup->AppendItem(child.CreateItem(menu));
    // The rows are laid out before the popup is handed over, which also sets their ownerPopup
    // links.
    LayoutPopup(*popup);
    AttachMenuPopup(std::move(popup), *item);
    // MENUEX popups may carry an ID of their own.
    if (!barItem && !idName.empty()) item->SetSymbol(TakeIdName(menu, idName, idValue));
  }
  return item;
}

// --- Edit steps -------------------------------------------------------------------------

std::unique_ptr<MenuItem> ConvertMenuItem(std::unique_ptr<MenuItem> item, bool toBar) {
  if (item->IsBarItem() == toBar) return item;
  MenuResource* menu = item->Resource();
  std::unique_ptr<MenuItem> made;
  if (toBar)
    made = std::make_unique<MenuBarItem>(menu);
  else
    made = std::make_unique<MenuItem>(menu);
  made->flags = item->flags;
  made->text = item->text;
  made->shortcut = item->shortcut;
  made->textWidth = item->textWidth;
  made->shortcutWidth = item->shortcutWidth;
  made->SetSymbol(item->GetSymbol());
  item->SetSymbol(nullptr);  // the ID use moves with the symbol
  if (item->popup) {
    made->popup = std::move(item->popup);
    // The popup object itself moves, so its rows' ownerPopup links still hold, but its owner has
    // to name the new item or MenuPathOf would follow a destroyed one.
    made->popup->owner = made.get();
  }
  if (!toBar && !made->popup && made->text == u"-") {
    // A bar item "-" dropped into a popup is a separator.
    made->ReleaseId();
    made->flags = static_cast<uint16_t>((made->flags & kMenuSelected) | kMenuSeparator);
  } else if (toBar && made->IsSeparator()) {
    // The bar has no separators here: one dragged there becomes an ordinary item with a default
    // ID, showing "-" if it had no text.
    made->SetSeparator(false);
    if (made->text.empty()) made->SetPlainText(u"-");
    made->MakeDefaultId();
  }
  return made;
}

// The path is the place the item will have afterwards, and the items from there on move up by one.
// With a path that does not resolve, the item passed in is destroyed, so a caller that wants to
// keep it must check the path first.
void InsertMenuItemAt(MenuResource& menu, const MenuPath& path, std::unique_ptr<MenuItem> item) {
  PopupMenuEditor* popup = nullptr;
  MenuItemList* list = MenuListAt(menu, path, &popup);
  if (!list || !item) return;
  item = ConvertMenuItem(std::move(item), popup == nullptr);
  item->ownerPopup = popup;
  list->insert(list->begin() + path.back(), std::move(item));
  LayoutOwner(menu, popup);
}

// Hands the item over with its popup intact. Its ownerPopup still names the old list until
// InsertMenuItemAt sets it again. Later siblings move down by one, so paths through them change.
std::unique_ptr<MenuItem> TakeMenuItemAt(MenuResource& menu, const MenuPath& path) {
  PopupMenuEditor* popup = nullptr;
  MenuItemList* list = MenuListAt(menu, path, &popup);
  if (!list || static_cast<size_t>(path.back()) >= list->size()) return nullptr;
  std::unique_ptr<MenuItem> item = std::move((*list)[static_cast<size_t>(path.back())]);
  list->erase(list->begin() + path.back());
  LayoutOwner(menu, popup);
  return item;
}

void DeleteMenuItemAt(MenuResource& menu, const MenuPath& path) { TakeMenuItemAt(menu, path); }

void RestoreMenuItemAt(MenuResource& menu, const MenuPath& path, const MenuItemSnapshot& snapshot) {
  PopupMenuEditor* popup = nullptr;
  MenuItemList* list = MenuListAt(menu, path, &popup);
  if (!list || static_cast<size_t>(path.back()) >= list->size()) return;
  // The old item goes first so that its ID name is free for the rebuilt one.
  (*list)[static_cast<size_t>(path.back())].reset();
  // The slot holds null until the rebuilt item is put in, so neither layout nor a path lookup may
  // touch this list in between.
  std::unique_ptr<MenuItem> item = ConvertMenuItem(snapshot.CreateItem(menu), popup == nullptr);
  item->ownerPopup = popup;
  (*list)[static_cast<size_t>(path.back())] = std::move(item);
  LayoutOwner(menu, popup);
}

void AddMenuPopupAt(MenuResource& menu, const MenuPath& path) {
  MenuItem* item = MenuItemAt(menu, path);
  if (!item || item->popup) return;
  AttachMenuPopup(nullptr, *item);
}

// Whatever ID the item holds after losing its popup is released before the given name is
// registered. An empty name leaves it without an ID.
void RemoveMenuPopupAt(MenuResource& menu, const MenuPath& path, const std::u16string& idName, int32_t value) {
  MenuItem* item = MenuItemAt(menu, path);
  if (!item) return;
  DetachMenuPopup(*item);
  item->ReleaseId();
  item->SetSymbol(TakeIdName(menu, idName, value));
}

void SetMenuItemFlagsAt(MenuResource& menu, const MenuPath& path, uint16_t flags) {
  PopupMenuEditor* popup = nullptr;
  MenuListAt(menu, path, &popup);
  MenuItem* item = MenuItemAt(menu, path);
  if (!item) return;
  // The item keeps the selection bit it has now, whatever the passed flags say, because recorded
  // flags come from another moment.
  item->flags = static_cast<uint16_t>((flags & ~kMenuSelected) | (item->flags & kMenuSelected));
  LayoutOwner(menu, popup);
}

void SetMenuItemTextAt(MenuResource& menu, const MenuPath& path, const std::u16string& text) {
  PopupMenuEditor* popup = nullptr;
  MenuListAt(menu, path, &popup);
  MenuItem* item = MenuItemAt(menu, path);
  if (!item) return;
  item->SetText(text);
  LayoutOwner(menu, popup);
}

// Releases the old ID use before taking the new name. An empty name takes the ID away, as
// SetSeparator needs.
void SetMenuItemIdAt(MenuResource& menu, const MenuPath& path, const std::u16string& name, int32_t value) {
  MenuItem* item = MenuItemAt(menu, path);
  if (!item) return;
  item->ReleaseId();
  item->SetSymbol(TakeIdName(menu, name, value));
}

// The target path is read in the tree as it stands after the item has been taken out. Moving the
// first of A, B, C in front of C is therefore {0} to {1}, which gives B, A, C. Swapping the two
// paths reverses the move exactly.
bool MoveMenuItem(MenuResource& menu, const MenuPath& from, const MenuPath& to) {
  std::unique_ptr<MenuItem> item = TakeMenuItemAt(menu, from);
  if (!item) return false;
  // Checked before inserting, since InsertMenuItemAt would destroy the item on a bad path. The old
  // place is still valid because nothing else has changed.
  if (!MenuListAt(menu, to)) {
    InsertMenuItemAt(menu, from, std::move(item));
    return false;
  }
  InsertMenuItemAt(menu, to, std::move(item));
  return true;
}

// --- The editor -------------------------------------------------------------------------

MenuEditor::MenuEditor(MenuResource& menu) : menu_(menu) {
  LayoutBar(menu_.bar);
}

// Looked up from the path on every call, so an item that was rebuilt or replaced is found at its
// new address.
MenuItem* MenuEditor::Current() { return current_.empty() ? nullptr : MenuItemAt(menu_, current_); }

void MenuEditor::Record(std::unique_ptr<Action> action) {
  // Changes made while undo or redo runs are not recorded as new steps.
  if (UndoInProgress()) return;
  recorder_.AddAction(std::move(action));
}

// Clears the bit in the entire tree, not just on the last item, since edits and rebuilt items can
// move it away from the path last selected.
void MenuEditor::RepairSelectionBits() {
  // Only the current item carries the selection bit.
  std::vector<MenuItemList*> lists{&menu_.bar.items};
  while (!lists.empty()) {
    MenuItemList* list = lists.back();
    lists.pop_back();
    for (auto& item : *list) {
      item->flags &= static_cast<uint16_t>(~kMenuSelected);
      if (item->popup) lists.push_back(&item->popup->items);
    }
  }
  if (MenuItem* item = Current()) item->flags |= kMenuSelected;
}

// The path is kept in the menu resource, so it outlives this editor. If it no longer names an
// item, nothing is selected.
void MenuEditor::Activate() {
  MenuPath saved = menu_.savedCurrentPath;
  SelectPath(MenuItemAt(menu_, saved) ? saved : MenuPath{}, true);
}

void MenuEditor::Deactivate() {
  if (editing_) CommitEdit(false);
  menu_.savedCurrentPath = current_;
}

// current_ names the selected item and open_ the item whose popup is showing. When the selected
// item shows no popup, open_ falls back to its owner, so the list holding the item stays open: {1,
// 2} without a popup gives {1}, and {1} without one gives an empty path. A path that names no item
// clears both.
void MenuEditor::SelectPath(const MenuPath& path, bool openPopup) {
  current_ = MenuItemAt(menu_, path) ? path : MenuPath{};
  open_ = current_;
  MenuItem* item = Current();
  if (!item || !item->popup || !openPopup) {
    if (!open_.empty()) open_.pop_back();
  }
  RepairSelectionBits();
}

bool MenuEditor::ButtonDown(const MenuPath& hit, int x, int y) {
  if (dragging_) return false;
  // The edit ends before the hit is looked up, because ending it may remove the placeholder the
  // hit points to.
  if (editing_ && !CommitEdit(false)) return false;
  MenuItem* item = MenuItemAt(menu_, hit);
  if (!item) return false;
  // Read before SelectPath overwrites current_. ButtonUp uses it to open the edit box on a second
  // click but not on the click that selects.
  wasCurrent_ = hit == current_;
  SelectPath(hit, true);
  pressPath_ = hit;
  pressX_ = x;
  pressY_ = y;
  // A placeholder can be clicked but not dragged. Its pressPath_ is still set, and ButtonUp
  // accepts that as a press.
  pressed_ = !item->IsPlaceholder();
  return true;
}

bool MenuEditor::MouseMove(int x, int y) {
  if (!pressed_ || dragging_) return false;
  // The pointer must go past the threshold in at least one direction, so a slightly shaky click is
  // not a drag.
  if (std::abs(x - pressX_) <= kMenuDragThreshold && std::abs(y - pressY_) <= kMenuDragThreshold) return false;
  dragging_ = true;
  status_ = GetUiString(267);
  // The pressed item's popup closes while it is dragged.
  if (open_ == pressPath_) open_.pop_back();
  return true;
}

void MenuEditor::ButtonUp(const MenuPath& hit) {
  bool wasPressed = pressed_ || !pressPath_.empty();
  pressed_ = false;
  // pressPath_ is kept here, since Drop needs it as the source.
  if (dragging_) return;  // the window drops or cancels
  MenuItem* item = Current();
  // The edit box opens when press and release hit the item that was already current. Separators in
  // a popup have no text to edit.
  if (wasPressed && wasCurrent_ && item && hit == current_ && !(current_.size() > 1 && item->IsSeparator()))
    OpenEdit(true);
  pressPath_.clear();
  wasCurrent_ = false;
}

void MenuEditor::CancelDrag() {
  dragging_ = false;
  pressed_ = false;
  pressPath_.clear();
  status_.clear();
}

// The item goes in front of the row at index "before", which must exist; a place behind the last
// row is refused.
bool MenuEditor::Drop(const MenuPath& ownerPath, int before) {
  // Copied first, because CancelDrag clears pressPath_.
  MenuPath from = pressPath_;
  CancelDrag();
  MenuItem* moved = MenuItemAt(menu_, from);
  MenuItemList* target = MenuChildList(menu_, ownerPath);
  if (!moved || !target || before < 0 || static_cast<size_t>(before) >= target->size()) return false;
  // Not into its own popup.
  if (ownerPath.size() >= from.size() && std::equal(from.begin(), from.end(), ownerPath.begin())) return false;
  MenuItem* beforeItem = (*target)[static_cast<size_t>(before)].get();
  MenuItemList* source = MenuListAt(menu_, from);
  size_t at = static_cast<size_t>(from.back());
  // Dropping in front of itself or of its next sibling would change nothing, so no undo step is
  // recorded.
  if (source == target && (beforeItem == moved || (at + 1 < source->size() && (*source)[at + 1].get() == beforeItem)))
    return false;  // its own place
  std::unique_ptr<MenuItem> item = TakeMenuItemAt(menu_, from);
  // Taking the item out can shift the target or one of its owners, so the path is worked out again
  // from the neighbour. Its pointer stays good because the lists hold pointers and not the items
  // themselves.
  MenuPath to = MenuPathOf(menu_, beforeItem);
  InsertMenuItemAt(menu_, to, std::move(item));
  Record(std::make_unique<MoveItemAction>(from, to));
  SelectPath(to, false);
  return true;
}

// Returns whether the key was used. Escape comes first because it applies to a drag in any state;
// the other keys are left alone while the edit box is open.
bool MenuEditor::Key(MenuKey key) {
  if (key == MenuKey::Escape) {
    if (!dragging_) return false;
    CancelDrag();
    return true;
  }
  if (editing_ || current_.empty()) return false;
  MenuItem* item = Current();
  if (!item) return false;
  MenuItemList* list = MenuListAt(menu_, current_);
  int count = static_cast<int>(list->size());
  int index = current_.back();
  if (key == MenuKey::Delete) return DeleteCurrent();
  if (IsInBar()) {
    switch (key) {
      case MenuKey::Left:
      case MenuKey::Right: {
        // If the current popup is showing, moving along the bar opens the neighbour's popup as
        // well.
        bool keepOpen = open_ == current_;
        // Adding count - 1 steps back without going negative: from 0 of 4 items, Left gives 3.
        int next = (index + (key == MenuKey::Left ? count - 1 : 1)) % count;
        SelectPath({next}, keepOpen);
        return true;
      }
      case MenuKey::Up:
      case MenuKey::Down: {
        if (!item->popup) return false;
        MenuPath row = current_;
        // Up enters the popup at its last row and Down at its first.
        row.push_back(key == MenuKey::Up ? static_cast<int>(item->popup->items.size()) - 1 : 0);
        SelectPath(row, false);
        return true;
      }
      default:
        return false;
    }
  }
  switch (key) {
    case MenuKey::Left: {
      MenuPath owner(current_.begin(), current_.end() - 1);
      // Selecting the owner without opening it closes the popup being left.
      SelectPath(owner, false);
      return true;
    }
    case MenuKey::Right: {
      if (!item->popup) return false;
      MenuPath row = current_;
      row.push_back(0);
      SelectPath(row, false);
      return true;
    }
    case MenuKey::Up:
    case MenuKey::Down: {
      int next = index + (key == MenuKey::Up ? -1 : 1);
      MenuPath path = current_;
      if (next < 0 || next >= count) {
        // In a popup directly under the bar, going past either end returns to the bar item. Deeper
        // popups wrap round instead.
        if (current_.size() == 2) {
          path.pop_back();  // back to the bar item, its popup open
          SelectPath(path, true);
          return true;
        }
        // With 3 rows, -1 becomes 2 and 3 becomes 0.
        next = (next + count) % count;
      }
      path.back() = next;
      SelectPath(path, false);
      return true;
    }
    default:
      return false;
  }
}

void MenuEditor::Wheel(bool up) {
  if (editing_) return;
  Key(up ? MenuKey::Up : MenuKey::Down);
}

// Typing on a selected item opens an empty box, so the first character replaces the old text.
// Enter and Escape characters are not text and are refused.
bool MenuEditor::Char(char16_t c) {
  if (c == u'\r' || c == u'\n' || c == 0x1B) return false;
  if (pressed_) return false;
  MenuItem* item = Current();
  if (!item || editing_) return false;
  if (!IsInBar() && item->IsSeparator()) return false;
  if (!OpenEdit(false)) return false;
  TypeText(std::u16string(1, c));
  return true;
}

bool MenuEditor::OpenEdit(bool withText) {
  MenuItem* item = Current();
  if (!item || editing_) return false;
  // Taken before any typing, as a popup row changes along with the box and its old text could not
  // be read back later.
  editOriginal_ = BoxText(*item);
  if (item->IsPlaceholder()) {
    // A new placeholder goes after the one being typed into.
    PopupMenuEditor* popup = nullptr;
    MenuItemList* list = MenuListAt(menu_, current_, &popup);
    std::unique_ptr<MenuItem> placeholder;
    if (popup) {
      placeholder = std::make_unique<MenuItem>(&menu_);
      placeholder->flags = kMenuPlaceholder;
      placeholder->SetPlainText(GetUiString(838));
    } else {
      placeholder = std::make_unique<MenuBarItem>(&menu_, u"Type here", kMenuPlaceholder);
    }
    placeholder->ownerPopup = popup;
    // The item being typed into is still a placeholder until CommitEdit, so two stand next to each
    // other for now. CancelEdit removes this second one, while a commit leaves it as the place for
    // the next item.
    list->insert(list->begin() + current_.back() + 1, std::move(placeholder));
    LayoutOwner(menu_, popup);
    editAddedPlaceholder_ = true;
    editText_.clear();
  } else {
    editAddedPlaceholder_ = false;
    // For a bar item the box holds the text without the shortcut, which CommitEdit adds again. A
    // popup row shows both.
    editText_ = withText ? Shown(*item, IsInBar() ? item->text : BoxText(*item)) : std::u16string();
  }
  editing_ = true;
  return true;
}

void MenuEditor::TypeText(const std::u16string& text) {
  if (!editing_) return;
  editText_ = text;
  // In a popup the row follows the typing at once; in the bar only the box grows.
  if (!IsInBar()) {
    const MenuItem* item = Current();
    // Text typed into a placeholder is passed on as it is. For an existing item it is converted
    // against the original text and not against the row, which already holds the previous
    // keystrokes.
    SetMenuItemTextAt(menu_, current_, item && !editAddedPlaceholder_ ? HeldOf(*item, text, editOriginal_) : text);
  }
}

bool MenuEditor::CommitEdit(bool moveOn) {
  if (!editing_) return true;
  MenuItem* item = Current();
  editing_ = false;
  if (!item) return true;
  PopupMenuEditor* popup = nullptr;
  MenuListAt(menu_, current_, &popup);
  bool committedBarPopup = false;
  if (item->IsPlaceholder()) {
    if (editText_.empty()) {
      // Nothing typed: the same as Escape.
      editing_ = true;
      CancelEdit();
      return true;
    }
    item->SetText(editText_);
    item->flags &= static_cast<uint16_t>(~kMenuPlaceholder);
    // A new bar item gets a popup, while a new row gets a command ID made from its text unless it
    // is a separator.
    if (!popup) {
      AttachMenuPopup(nullptr, *item);
    } else if (!item->IsSeparator()) {
      item->SetSymbol(AddMenuCommandSymbol(item->text, &menu_));
    }
    LayoutOwner(menu_, popup);
    // Recorded once the text, flags, popup and ID are in place, so that redo rebuilds the finished
    // item.
    Record(std::make_unique<InsertDeleteItemAction>(current_, MenuItemSnapshot::Take(*item), true));
    // Compared in the form the user sees. A popup row has followed the typing, so its original is
    // used; a bar item still holds its old text.
    committedBarPopup = !popup;
  } else if (editText_ != Shown(*item, popup ? editOriginal_ : item->text)) {
    std::u16string old = editOriginal_;
    const std::u16string held = HeldOf(*item, editText_, popup ? editOriginal_ : item->text);
    // The bar's box left the shortcut out, so it is joined on again here.
    std::u16string now = popup ? held : (item->shortcut.empty() ? held : held + u"\\t" + item->shortcut);
    SetMenuItemTextAt(menu_, current_, now);
    Record(std::make_unique<SetItemTextAction>(current_, old, now));
    committedBarPopup = !popup && item->popup;
  } else {
    // Nothing changed in the end, so the held original is put back and no step is recorded.
    SetMenuItemTextAt(menu_, current_, editOriginal_);
    committedBarPopup = !popup && item->popup;
  }
  editAddedPlaceholder_ = false;
  if (moveOn) {
    // After a bar item the selection goes on to the first row of its popup, otherwise to the next
    // sibling if there is one.
    if (committedBarPopup && item->popup) {
      MenuPath row = current_;
      row.push_back(0);
      SelectPath(row, false);
    } else {
      MenuPath next = current_;
      ++next.back();
      if (MenuItemAt(menu_, next)) SelectPath(next, false);
    }
  }
  return true;
}

void MenuEditor::CancelEdit() {
  if (!editing_) return;
  editing_ = false;
  PopupMenuEditor* popup = nullptr;
  MenuItemList* list = MenuListAt(menu_, current_, &popup);
  MenuItem* item = Current();
  if (editAddedPlaceholder_ && list) {
    // Take away the placeholder added when the box opened.
    size_t after = static_cast<size_t>(current_.back()) + 1;
    // The added placeholder sits right behind the current item; checking its kind keeps a real
    // item from being erased.
    if (after < list->size() && (*list)[after]->IsPlaceholder()) list->erase(list->begin() + static_cast<long>(after));
    // A popup row took on the typed text, so the placeholder gets its prompt back.
    if (item) item->SetPlainText(popup ? GetUiString(838) : std::u16string(u"Type here"));
  } else if (item && !IsInBar()) {
    item->SetText(editOriginal_);
  }
  editAddedPlaceholder_ = false;
  LayoutOwner(menu_, popup);
}

bool MenuEditor::DeleteCurrent() {
  MenuItem* item = Current();
  if (!item || item->IsPlaceholder()) return false;
  // An open edit is undone first, so the snapshot holds the original text and not half-typed
  // input.
  if (editing_) CancelEdit();
  MenuPath path = current_;
  Record(std::make_unique<InsertDeleteItemAction>(path, MenuItemSnapshot::Take(*item), false));
  DeleteMenuItemAt(menu_, path);
  // The same path now names the item that moved up. If there is none, nothing stays selected.
  SelectPath(MenuItemAt(menu_, path) ? path : MenuPath{}, false);
  return true;
}

// --- Properties -------------------------------------------------------------------------

bool MenuEditor::SetCaption(const std::u16string& text) {
  MenuItem* item = Current();
  if (!item || item->IsPlaceholder() || item->IsSeparator()) return false;
  std::u16string old = WholeText(*item);
  // The shortcut text stays.
  const std::u16string held = HeldOf(*item, text, item->text);
  std::u16string now = item->shortcut.empty() ? held : held + u"\t" + item->shortcut;
  if (old == now) return false;
  SetMenuItemTextAt(menu_, current_, now);
  Record(std::make_unique<SetItemTextAction>(current_, old, now));
  return true;
}

// Here the text includes the shortcut after a typed "\t", so the comparison uses BoxText, while
// the undo step keeps the old text in the tab form.
bool MenuEditor::SetCaptionRow(const std::u16string& whole) {
  MenuItem* item = Current();
  if (!item || item->IsPlaceholder() || item->IsSeparator()) return false;
  const std::u16string old = WholeText(*item);
  const std::u16string now = HeldOf(*item, whole, BoxText(*item));
  if (now == BoxText(*item)) return false;
  SetMenuItemTextAt(menu_, current_, now);
  Record(std::make_unique<SetItemTextAction>(current_, old, now));
  return true;
}

bool MenuEditor::SetFlag(uint16_t bit, bool on) {
  MenuItem* item = Current();
  if (!item || item->IsPlaceholder() || item->IsSeparator()) return false;
  if (bit == kMenuChecked && item->IsBarItem()) return false;  // read-only for bar items
  // Names the undo step. The switch also refuses bits that have no yes/no property of their own.
  uint32_t nameIndex;
  switch (bit) {
    case kMenuChecked: nameIndex = 841; break;
    case kMenuDefault: nameIndex = 840; break;
    case kMenuInactive: nameIndex = 842; break;
    case kMenuGrayed: nameIndex = 843; break;
    case kMenuOwnerDraw: nameIndex = 839; break;
    case kMenuHelp: nameIndex = 926; break;
    default: return false;
  }
  uint16_t old = static_cast<uint16_t>(item->flags & ~kMenuSelected);
  uint16_t now = on ? static_cast<uint16_t>(old | bit) : static_cast<uint16_t>(old & ~bit);
  if (old == now) return false;
  SetMenuItemFlagsAt(menu_, current_, now);
  // Default and owner-drawn items exist only in the extended form.
  if (on && (bit == kMenuDefault || bit == kMenuOwnerDraw)) menu_.extended = true;
  Record(std::make_unique<SetItemFlagsAction>(GetUiString(nameIndex), current_, old, now));
  return true;
}

bool MenuEditor::SetBreak(int kind) {
  MenuItem* item = Current();
  if (!item || item->IsBarItem() || item->IsPlaceholder() || item->IsSeparator() || kind < 0 || kind > 2) return false;
  uint16_t old = static_cast<uint16_t>(item->flags & ~kMenuSelected);
  // Both break bits are cleared before one is set, so an item leaves here with at most one of
  // them: kind 0 is none, 1 a break, 2 a bar break.
  uint16_t now = static_cast<uint16_t>(old & ~(kMenuBreak | kMenuBarBreak));
  if (kind == 1) now |= kMenuBreak;
  if (kind == 2) now |= kMenuBarBreak;
  if (old == now) return false;
  SetMenuItemFlagsAt(menu_, current_, now);
  Record(std::make_unique<SetItemFlagsAction>(GetUiString(844), current_, old, now));
  return true;
}

bool MenuEditor::SetMenuBreak(bool on) {
  MenuItem* item = Current();
  if (!item || !item->IsBarItem() || item->IsPlaceholder()) return false;
  uint16_t old = static_cast<uint16_t>(item->flags & ~kMenuSelected);
  uint16_t now = static_cast<uint16_t>(old & ~(kMenuBreak | kMenuBarBreak));
  // Switching on keeps the kind of break the item already has, so an item with a bar break stays
  // unchanged and the call returns false. An item with no break gets the plain one.
  if (on) now |= (old & (kMenuBreak | kMenuBarBreak)) ? (old & (kMenuBreak | kMenuBarBreak)) : kMenuBreak;
  if (old == now) return false;
  SetMenuItemFlagsAt(menu_, current_, now);
  Record(std::make_unique<SetItemFlagsAction>(GetUiString(844), current_, old, now));
  return true;
}

bool MenuEditor::SetPopup(bool on) {
  MenuItem* item = Current();
  if (!item || item->IsPlaceholder() || item->IsSeparator() || (item->popup != nullptr) == on) return false;
  if (on) {
    // The ID is read before the popup is attached, because undo has to give it back when the popup
    // goes.
    std::u16string idName = item->GetSymbol() ? item->GetName() : std::u16string();
    int32_t value = item->GetSymbol() ? item->GetValue() : 0;
    AttachMenuPopup(nullptr, *item);
    Record(std::make_unique<AddPopupAction>(current_, idName, value));
  } else {
    // Taken while the popup is still there, since undo rebuilds the whole subtree from it. The new
    // ID's name is read after it has been made, so that redo uses the same name.
    MenuItemSnapshot snapshot = MenuItemSnapshot::Take(*item);
    DetachMenuPopup(*item);
    item->MakeDefaultId();
    Record(std::make_unique<RemovePopupAction>(current_, std::move(snapshot), item->GetName()));
  }
  // A new popup is shown at once. After a removal, the list holding the item stays open.
  open_ = current_;
  if (!item->popup) open_.pop_back();
  return true;
}

bool MenuEditor::SetSeparator(bool on) {
  MenuItem* item = Current();
  if (!item || item->IsBarItem() || item->IsPlaceholder() || item->popup || item->IsSeparator() == on) return false;
  uint16_t old = static_cast<uint16_t>(item->flags & ~kMenuSelected);
  if (on) {
    std::u16string oldId = item->GetSymbol() ? item->GetName() : std::u16string();
    int32_t oldValue = item->GetSymbol() ? item->GetValue() : 0;
    uint16_t now = static_cast<uint16_t>((old | kMenuSeparator) & ~kMenuChecked);
    // A separator has no ID, so dropping the ID and setting the flag are grouped into one step for
    // the user. An item without an ID records the flag change alone.
    recorder_.BeginCompound(GetUiString(855));
    if (!oldId.empty()) {
      SetMenuItemIdAt(menu_, current_, u"");
      Record(std::make_unique<SetItemIdAction>(current_, oldId, u"", oldValue, 0));
    }
    SetMenuItemFlagsAt(menu_, current_, now);
    Record(std::make_unique<SetItemFlagsAction>(GetUiString(855), current_, old, now));
    recorder_.EndCompound();
  } else {
    uint16_t now = static_cast<uint16_t>(old & ~kMenuSeparator);
    SetMenuItemFlagsAt(menu_, current_, now);
    Record(std::make_unique<SetItemFlagsAction>(GetUiString(855), current_, old, now));
    OpenEdit(true);  // the text comes back through the edit box
  }
  return true;
}

bool MenuEditor::SetItemId(const std::u16string& text) {
  MenuItem* item = Current();
  if (!item || item->IsPlaceholder() || item->IsSeparator() || !item->GetSymbol()) return false;
  int idClass = ClassifyIdText(text);
  if (idClass != 0 && idClass != 1) {
    ReportIdTextError(idClass);
    return false;
  }
  std::u16string old = item->GetName();
  int32_t oldValue = item->GetValue();
  if (old == text) return false;
  SetMenuItemIdAt(menu_, current_, text);
  // The new value is read back after the name is registered, so redo restores the same number.
  Record(std::make_unique<SetItemIdAction>(current_, old, text, oldValue, item->GetValue()));
  return true;
}

// --- Undo -------------------------------------------------------------------------------

void MenuEditor::BeginUndoBatch() {
  if (editing_) CancelEdit();
  CancelDrag();
  current_.clear();
  open_.clear();
  stepPath_.clear();
  RepairSelectionBits();
}

void MenuEditor::EndUndoBatch() {
  MenuPath path = stepPath_;
  // A path that fell away selects the nearest item above it.
  while (!path.empty() && !MenuItemAt(menu_, path)) {
    if (path.back() > 0)
      --path.back();
    else
      path.pop_back();
  }
  SelectPath(path, false);
  // The popups on the way are open: the current item shows.
  if (current_.size() > 1) open_ = MenuPath(current_.begin(), current_.end() - 1);
}

namespace {

// Gives null for a target of another type, and the actions then do nothing.
MenuEditor* AsMenuEditor(UndoTarget& target) { return dynamic_cast<MenuEditor*>(&target); }

}  // namespace

void AddPopupAction::Redo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) {
    AddMenuPopupAt(e->Menu(), path_);
    e->SetStepPath(path_);
  }
}

void AddPopupAction::Undo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) {
    RemoveMenuPopupAt(e->Menu(), path_, idName_, value_);
    e->SetStepPath(path_);
  }
}

// Insertion and deletion are mirror images, so one action serves both and insert_ decides which
// way Redo and Undo go. The snapshot stays in the action and can be put back again and again.
void InsertDeleteItemAction::Put(MenuEditor& e) {
  InsertMenuItemAt(e.Menu(), path_, snapshot_.CreateItem(e.Menu()));
  e.SetStepPath(path_);
}

void InsertDeleteItemAction::Remove(MenuEditor& e) {
  DeleteMenuItemAt(e.Menu(), path_);
  e.SetStepPath(path_);
}

void InsertDeleteItemAction::Redo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) insert_ ? Put(*e) : Remove(*e);
}

void InsertDeleteItemAction::Undo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) insert_ ? Remove(*e) : Put(*e);
}

void MoveItemAction::Redo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) {
    MoveMenuItem(e->Menu(), from_, to_);
    e->SetStepPath(to_);
  }
}

void MoveItemAction::Undo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) {
    // Since to_ was worked out with the item already removed, the swapped call restores the old
    // order: B, A, C with {1} to {0} gives A, B, C.
    MoveMenuItem(e->Menu(), to_, from_);
    e->SetStepPath(from_);
  }
}

void RemovePopupAction::Redo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) {
    RemoveMenuPopupAt(e->Menu(), path_, idName_);
    e->SetStepPath(path_);
  }
}

void RemovePopupAction::Undo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) {
    // The removed rows exist only in the snapshot, so the whole item is replaced and not just
    // given a popup again.
    RestoreMenuItemAt(e->Menu(), path_, snapshot_);
    e->SetStepPath(path_);
  }
}

void SetItemFlagsAction::Redo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) {
    SetMenuItemFlagsAt(e->Menu(), path_, new_);
    e->SetStepPath(path_);
  }
}

void SetItemFlagsAction::Undo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) {
    SetMenuItemFlagsAt(e->Menu(), path_, old_);
    e->SetStepPath(path_);
  }
}

void SetItemIdAction::Redo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) {
    SetMenuItemIdAt(e->Menu(), path_, new_, newValue_);
    e->SetStepPath(path_);
  }
}

void SetItemIdAction::Undo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) {
    // The old number is passed along with the name, so the ID does not come back with a freshly
    // chosen value.
    SetMenuItemIdAt(e->Menu(), path_, old_, oldValue_);
    e->SetStepPath(path_);
  }
}

void SetItemTextAction::Redo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) {
    SetMenuItemTextAt(e->Menu(), path_, new_);
    e->SetStepPath(path_);
  }
}

void SetItemTextAction::Undo(UndoTarget& target) {
  if (MenuEditor* e = AsMenuEditor(target)) {
    SetMenuItemTextAt(e->Menu(), path_, old_);
    e->SetStepPath(path_);
  }
}

// --- Dump -------------------------------------------------------------------------------

namespace {

// Writes one line per item and goes down into popups with two more spaces per level.
void DumpList(std::u16string& out, const MenuItemList& list, int depth, const MenuItem* current) {
  for (auto& item : list) {
    out.append(static_cast<size_t>(depth) * 2, u' ');
    if (item->IsPlaceholder())
      out += u"placeholder";
    else if (item->IsSeparator())
      out += u"separator";
    else if (item->popup)
      out += u"popup";
    else
      out += u"item";
    if (!item->IsSeparator() && !item->IsPlaceholder()) {
      out += u" \"" + item->text;
      if (!item->shortcut.empty()) out += u"\\t" + item->shortcut;
      out += u"\"";
    }
    if (item->GetSymbol()) out += u" id=" + item->GetName() + u"(" + FormatInt(item->GetValue()) + u")";
    // The masked bits are either shown by the word at the start of the line or, for the selection,
    // by the mark at its end.
    uint16_t shown = static_cast<uint16_t>(item->flags & ~(kMenuSelected | kMenuPopup | kMenuSeparator | kMenuPlaceholder));
    static const struct {
      uint16_t bit;
      const char16_t* word;
    } kWords[] = {{kMenuChecked, u"checked"}, {kMenuGrayed, u"grayed"},     {kMenuInactive, u"inactive"},
                  {kMenuDefault, u"default"}, {kMenuOwnerDraw, u"ownerdraw"}, {kMenuHelp, u"help"},
                  {kMenuBreak, u"break"},     {kMenuBarBreak, u"barbreak"}};
    for (const auto& w : kWords)
      if (shown & w.bit) out += u" " + std::u16string(w.word);
    if (item.get() == current) out += u" <current>";
    out += u"\n";
    if (item->popup) DumpList(out, item->popup->items, depth + 1, current);
  }
}

// {1, 0} becomes "1/0" and an empty path "-".
std::u16string PathText(const MenuPath& path) {
  std::u16string out;
  for (size_t i = 0; i < path.size(); ++i) {
    if (i) out += u"/";
    out += FormatInt(path[i]);
  }
  return out.empty() ? u"-" : out;
}

}  // namespace

std::u16string MenuEditor::Dump() {
  std::u16string out = menu_.extended ? u"MENUEX\n" : u"MENU\n";
  DumpList(out, menu_.bar.items, 1, Current());
  out += u"current " + PathText(current_) + u" open " + PathText(open_);
  if (editing_) out += u" editing \"" + editText_ + u"\"";
  if (dragging_) out += u" dragging";
  out += u"\n";
  return out;
}

}  // namespace dlg
