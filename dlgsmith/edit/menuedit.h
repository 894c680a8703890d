// The menu editor without its windows: items addressed by index paths (the
// position in the bar, then in each popup down to the item), the edit steps
// the undo actions replay, item snapshots, the editing state with its
// gestures (selection, keys, in-place text, dragging) and the item
// properties. The windows only paint this state and route input to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/model/undo.h"

namespace dlg {

using MenuPath = std::vector<int>;
using MenuItemList = std::vector<std::unique_ptr<MenuItem>>;

// The list holding the item at path, with the popup that owns it (null for
// the bar); null when the path leads nowhere.
MenuItemList* MenuListAt(MenuResource& menu, const MenuPath& path, PopupMenuEditor** popup = nullptr);
MenuItem* MenuItemAt(MenuResource& menu, const MenuPath& path);
// The list opened by the item at ownerPath (the bar for an empty path).
MenuItemList* MenuChildList(MenuResource& menu, const MenuPath& ownerPath, PopupMenuEditor** popup = nullptr);
// Empty when the item is not in the menu.
MenuPath MenuPathOf(MenuResource& menu, const MenuItem* item);

// Row tops, widest texts, width and height of a popup from its items.
void LayoutPopup(PopupMenuEditor& popup);
// Cell lefts of the bar.
void LayoutBar(MenuBarEditor& bar);
// The cell (bar) or row (popup) under a point, or -1.
int HitBarCell(const MenuBarEditor& bar, int x);
int HitPopupRow(const PopupMenuEditor& popup, int y);
// Where a dragged item goes: in front of the first cell whose right part
// (text width + 6 from its left) lies right of x, or of the first row below
// y; the placeholder's index otherwise.
int BarInsertIndex(const MenuBarEditor& bar, int x);
int PopupInsertIndex(const PopupMenuEditor& popup, int y);

// A value copy of an item tree (selection bit cleared, placeholders left out).
struct MenuItemSnapshot {
  uint32_t barItem = 0;
  uint16_t flags = 0;
  uint16_t childCount = 0;
  std::unique_ptr<std::vector<MenuItemSnapshot>> children;  // popups only
  std::u16string text;  // text, then a TAB and the shortcut text when there is one
  std::u16string idName;
  int32_t idValue = 0;  // so that an ID dropped with the item comes back with its value

  static MenuItemSnapshot Take(const MenuItem& item);
  std::unique_ptr<MenuItem> CreateItem(MenuResource& menu) const;
};

// The edit steps of the undo actions. Every one leaves the sizes of the
// popups it touches laid out again.
void InsertMenuItemAt(MenuResource& menu, const MenuPath& path, std::unique_ptr<MenuItem> item);
std::unique_ptr<MenuItem> TakeMenuItemAt(MenuResource& menu, const MenuPath& path);
void DeleteMenuItemAt(MenuResource& menu, const MenuPath& path);
void RestoreMenuItemAt(MenuResource& menu, const MenuPath& path, const MenuItemSnapshot& snapshot);
void AddMenuPopupAt(MenuResource& menu, const MenuPath& path);
// Detaches the popup; the item takes the ID name given (none when empty).
// A value other than 0 is the one the name had, for a name that has to be made again.
void RemoveMenuPopupAt(MenuResource& menu, const MenuPath& path, const std::u16string& idName, int32_t value = 0);
void SetMenuItemFlagsAt(MenuResource& menu, const MenuPath& path, uint16_t flags);
void SetMenuItemTextAt(MenuResource& menu, const MenuPath& path, const std::u16string& text);
// An empty name leaves the item without an ID.
void SetMenuItemIdAt(MenuResource& menu, const MenuPath& path, const std::u16string& name, int32_t value = 0);
// Takes the item out at from and puts it in at to (a path in the menu
// without the item), changing its class when it changes level.
bool MoveMenuItem(MenuResource& menu, const MenuPath& from, const MenuPath& to);
// The class change of a move: a bar item dropped into a popup becomes a
// popup item (one with the text "-" a separator), a popup item dropped into
// the bar a bar item; ID, text and popup stay.
std::unique_ptr<MenuItem> ConvertMenuItem(std::unique_ptr<MenuItem> item, bool toBar);

enum class MenuKey { Escape, Left, Right, Up, Down, Delete };

// What the Properties panel shows for an item: which rows it has, each
// choice row's value (True is 0, False 1; Break: None 0, Column 1, Bar 2)
// and which rows are read-only. A separator shows every row but Separator
// read-only and False.
struct MenuItemRows {
  enum Shape { kNone, kBarItem, kPopupItem };  // none: no item, the placeholder
  struct Choice {
    int value = 1;
    bool readOnly = true;
  };
  Shape shape = kNone;
  bool captionReadOnly = true, idReadOnly = true;
  Choice checked, defaultItem, inactive, grayed, popup, separator, ownerdraw, help;
  Choice breakKind{0, true};  // popup items
  Choice menuBreak;           // bar items
};
MenuItemRows MenuRowsOf(const MenuItem* item);

// Moving more than this many pixels with the button down starts a drag.
constexpr int kMenuDragThreshold = 2;

class MenuEditor : public UndoTarget {
 public:
  explicit MenuEditor(MenuResource& menu);

  MenuResource& Menu() { return menu_; }
  UndoRecorder& Recorder() { return recorder_; }

  MenuItem* Current();
  const MenuPath& CurrentPath() const { return current_; }
  // The innermost item whose popup is open (the popups on the way to the
  // current item are open too); empty when only the bar shows.
  const MenuPath& OpenPath() const { return open_; }
  bool IsEditing() const { return editing_; }
  const std::u16string& EditText() const { return editText_; }
  bool IsPressed() const { return pressed_; }
  bool IsDragging() const { return dragging_; }
  const std::u16string& StatusText() const { return status_; }

  // Editor activation: restores and saves the editing state in the resource.
  void Activate();
  void Deactivate();

  // Makes the item current (selection bit, popup opened); an empty path
  // clears the selection.
  void SelectPath(const MenuPath& path, bool openPopup);
  // Mouse: false when a drag blocks the press or the open edit refuses to commit.
  bool ButtonDown(const MenuPath& hit, int x, int y);
  // true when the move starts a drag.
  bool MouseMove(int x, int y);
  void ButtonUp(const MenuPath& hit);
  // Drop into the list opened by the item at ownerPath (empty: the bar) in
  // front of position before. false when nothing moved.
  bool Drop(const MenuPath& ownerPath, int before);
  void CancelDrag();

  // false when the key had no target.
  bool Key(MenuKey key);
  void Wheel(bool up);
  // A typed character: opens the edit box with it. false (beep) while a
  // press is pending or when there is nothing to edit.
  bool Char(char16_t c);

  // In-place editing of the current item.
  bool OpenEdit(bool withText);
  void TypeText(const std::u16string& text);
  bool CommitEdit(bool moveOn);
  void CancelEdit();

  bool DeleteCurrent();

  // Properties of the current item.
  bool SetCaption(const std::u16string& text);
  // The Caption row's text: the item's text and, after the two characters
  // "\t", its shortcut, both as the row shows them (a shortcut left out is
  // taken away).
  bool SetCaptionRow(const std::u16string& whole);
  bool SetFlag(uint16_t bit, bool on);  // Checked, Default, Inactive, Grayed, Ownerdraw, Help
  bool SetBreak(int kind);              // popup items: 0 none, 1 column, 2 bar
  bool SetMenuBreak(bool on);           // bar items
  bool SetPopup(bool on);
  bool SetSeparator(bool on);
  bool SetItemId(const std::u16string& text);

  // Undo: before the steps every popup closes and nothing is current; after
  // them the item of the recorded path is selected.
  void BeginUndoBatch() override;
  void EndUndoBatch() override;
  void SetStepPath(const MenuPath& path) { stepPath_ = path; }

  // The menu tree with the editing state, one item a line.
  std::u16string Dump();

 private:
  void Record(std::unique_ptr<Action> action);
  void RepairSelectionBits();
  bool IsInBar() const { return current_.size() == 1; }

  MenuResource& menu_;
  UndoRecorder recorder_;
  MenuPath current_;
  MenuPath open_;
  MenuPath stepPath_;
  bool editing_ = false;
  bool editAddedPlaceholder_ = false;
  std::u16string editText_;
  std::u16string editOriginal_;  // the item's text and shortcut before the edit
  bool pressed_ = false;
  bool dragging_ = false;
  bool wasCurrent_ = false;
  MenuPath pressPath_;
  int pressX_ = 0, pressY_ = 0;
  std::u16string status_;
};

// The undo actions of the menu editor; they act on a MenuEditor.
class AddPopupAction : public Action {
 public:
  AddPopupAction(MenuPath path, std::u16string idName, int32_t value = 0)
      : path_(std::move(path)), idName_(std::move(idName)), value_(value) {}
  std::u16string GetName() const override { return u"Add Popup"; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  MenuPath path_;
  std::u16string idName_;
  int32_t value_;
};

class InsertDeleteItemAction : public Action {
 public:
  InsertDeleteItemAction(MenuPath path, MenuItemSnapshot snapshot, bool insert)
      : path_(std::move(path)), snapshot_(std::move(snapshot)), insert_(insert) {}
  std::u16string GetName() const override { return insert_ ? u"Insert Item" : u"Delete Item"; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  void Put(MenuEditor& editor);
  void Remove(MenuEditor& editor);
  MenuPath path_;
  MenuItemSnapshot snapshot_;
  bool insert_;
};

class MoveItemAction : public Action {
 public:
  MoveItemAction(MenuPath from, MenuPath to) : from_(std::move(from)), to_(std::move(to)) {}
  std::u16string GetName() const override { return u"Move Item"; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  MenuPath from_, to_;
};

class RemovePopupAction : public Action {
 public:
  RemovePopupAction(MenuPath path, MenuItemSnapshot snapshot, std::u16string idName)
      : path_(std::move(path)), snapshot_(std::move(snapshot)), idName_(std::move(idName)) {}
  std::u16string GetName() const override { return u"Remove Popup"; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  MenuPath path_;
  MenuItemSnapshot snapshot_;
  std::u16string idName_;
};

class SetItemFlagsAction : public Action {
 public:
  SetItemFlagsAction(std::u16string name, MenuPath path, uint16_t oldFlags, uint16_t newFlags)
      : name_(std::move(name)), path_(std::move(path)), old_(oldFlags), new_(newFlags) {}
  std::u16string GetName() const override { return name_; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  std::u16string name_;
  MenuPath path_;
  uint16_t old_, new_;
};

class SetItemIdAction : public Action {
 public:
  // The values keep IDs whose names fall out of use between the steps.
  SetItemIdAction(MenuPath path, std::u16string oldName, std::u16string newName, int32_t oldValue = 0,
                  int32_t newValue = 0)
      : path_(std::move(path)), old_(std::move(oldName)), new_(std::move(newName)), oldValue_(oldValue),
        newValue_(newValue) {}
  std::u16string GetName() const override { return u"Set Item ID"; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  MenuPath path_;
  std::u16string old_, new_;
  int32_t oldValue_, newValue_;
};

class SetItemTextAction : public Action {
 public:
  SetItemTextAction(MenuPath path, std::u16string oldText, std::u16string newText)
      : path_(std::move(path)), old_(std::move(oldText)), new_(std::move(newText)) {}
  std::u16string GetName() const override { return u"Set Item Text"; }
  void Redo(UndoTarget& editor) override;
  void Undo(UndoTarget& editor) override;

 private:
  MenuPath path_;
  std::u16string old_, new_;
};

}  // namespace dlg
