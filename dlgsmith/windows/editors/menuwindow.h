// The menu editor's window: the bar and its open popups painted from the
// menu's layout, with the mouse (select, second click edits, drag to move),
// the keys, the wheel and typing routed to the window-free editor, an edit
// box over the item being typed into, and the item's properties (caption,
// flags, break, ID) in the Properties panel.
#pragma once

#include <windows.h>

#include <string>

#include "dlgsmith/edit/menuedit.h"
#include "dlgsmith/windows/editors/kindwindow.h"
#include "dlgsmith/model/propertyitem.h"

namespace dlg {

class MenuWindow : public KindEditorWindow {
 public:
  explicit MenuWindow(MenuResource& menu);
  ~MenuWindow() override;

  bool CreateEditorWindow(HWND parent) override;
  void DestroyEditorWindow() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void ShowProperties() override;
  // The True/False rows and the Break choice chosen in the grid.
  bool OnPropertyChanged(PropertyItem* item) override;
  bool CanDeleteSelection() override { return core_.Current() && !core_.Current()->IsPlaceholder(); }
  std::u16string DumpText() override { return core_.Dump(); }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  MenuEditor& Core() { return core_; }
  // The window point of an item (its middle), for the hook; false when the
  // item is not shown.
  bool ItemPoint(const MenuPath& path, POINT& at);
  // The item under a window point; empty when none.
  MenuPath HitTest(POINT at);
  HWND EditBox() const { return edit_; }
  // Runs an edit of the window-free editor as one gesture: its steps join
  // the history, the window and the grid follow.
  template <class F>
  bool Gesture(F f) {
    const size_t before = CoreSteps();
    const bool result = f();
    MirrorSteps(before);
    Sync();
    return result;
  }
  // Ends the edit box: Enter commits (moving on to the next item), Escape drops.
  void FinishEdit(bool commit);
  // A save or a road out of the document: the open box commits where it
  // stands, as when it loses the keyboard.
  void FinishTyping() override {
    if (core_.IsEditing()) Gesture([&] { return core_.CommitEdit(false); });
  }

 protected:
  void Reload() override { Sync(); }

 private:
  // Lays out the open popups, shows or hides the edit box, repaints.
  void Sync();
  void PlacePopups();
  bool ItemRect(const MenuPath& path, RECT& r);
  void Paint(HDC dc);
  void PaintPopup(HDC dc, PopupMenuEditor& popup);
  void DropAt(POINT at);
  // The list (its owner's path) and the place in it where a drop at the
  // point would put the dragged item; false outside every menu window.
  bool DropTarget(POINT at, MenuPath& owner, int& before);
  void PaintInsertionMark(HDC dc);
  static uint32_t CaptionChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target, int32_t);
  static uint32_t IdChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target, int32_t);
  void FillRows();
  // Which rows the current item has: 0 none (no item, the placeholder), 1 a
  // bar item's, 2 a popup item's.
  int RowShape();

  MenuEditor core_;
  int shownShape_ = -1;
  HWND edit_ = nullptr;
  bool syncing_ = false;
  POINT dragAt_{};  // the cursor while dragging
  // The True/False row of each flag the grid sets directly.
  struct FlagRow {
    PropertyItem* row;
    uint16_t bit;
  };
  PropertyItem appearance_, behavior_, misc_;
  PropertyItem caption_, checked_, default_, inactive_, grayed_, popup_, separator_;
  PropertyItem break_, menuBreak_, ownerdraw_, id_, help_;
  ChoiceTable trueFalse_, breakKinds_;
};

}  // namespace dlg
