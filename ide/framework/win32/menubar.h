// The frame's menu bar: a bar like the toolbars (docked at the top, or on
// any side by its gripper, or floating) whose buttons open the menus of
// the frame's menu. The frame itself keeps no window menu; the bar takes
// the keys a window menu would (Alt, Alt+letter, F10, the arrows, Enter,
// Esc) and moves between the menus as the pointer or the arrows go.
#pragma once

#include <windows.h>

#include <string>

#include "ide/framework/menubarmodel.h"

namespace zfw {

class CMDIFrameWndEx;

class CMFCMenuBar {
 public:
  static constexpr UINT kWindowId = 0xE81B;
  // The buttons' ids: one for each top-level item of the menu, in order.
  static constexpr UINT kFirstItem = 0xEC00, kMaxItems = 64;

  explicit CMFCMenuBar(CMDIFrameWndEx* frame) : frame_(frame) {}
  ~CMFCMenuBar();
  // The bar's toolbar window, a child of parent.
  bool Create(HWND parent);
  // The buttons follow the menu's top-level items.
  void SetMenu(HMENU menu);
  HMENU GetMenu() const { return menu_; }
  HWND m_hWnd = nullptr;

  bool IsItemId(UINT id) const { return id >= kFirstItem && id < kFirstItem + kMaxItems; }
  // A button's tooltip: its item's text without the mnemonic mark.
  std::wstring ItemTip(UINT id) const;
  // The keys of the thread's message loop, before the accelerators: true
  // when the bar took the key.
  bool PreTranslate(MSG* msg);
  // Out of the keyboard mode (the frame lost the activation).
  void LeaveKeyboardMode();
  // Shows the popup of item index (selecting its first item when opened
  // by a key), and the popups the user moves on to, until the menus close.
  void Open(int index, bool byKeyboard);
  bool Tracking() const { return tracking_; }
  int OpenIndex() const { return tracking_ ? open_ : -1; }
  // The open popup closes and opens again in its place (a short menu shown
  // in full); until the pointer moves, it neither highlights nor clicks
  // what now lies under it.
  void ReopenInFull();
  // Docked on a side, the items are as wide as the widest text (one under
  // the other); on a row each is as wide as its own.
  void FitItems(bool vertical);
  // The menu-loop messages while a popup of the bar is open (the thread's
  // message filter): true when the message is held back.
  bool FilterMenuMessage(MSG* msg);

 private:
  static LRESULT CALLBACK BarProc(HWND, UINT, WPARAM, LPARAM);
  void Act(const MenuBarAction& a);
  void Highlight(int index);
  int ItemAtScreen(POINT screen) const;
  void Items(std::vector<std::u16string>* texts) const;

  CMDIFrameWndEx* frame_;
  HMENU menu_ = nullptr;
  WNDPROC barProc_ = nullptr;
  MenuBarKeys keys_;
  StillPointerGuard guard_;
  bool tracking_ = false;
  int open_ = -1;
  int next_ = -1;             // the popup to open once the present one closed
  bool nextByKeyboard_ = false;
  bool closedByEscape_ = false;
  bool altAlone_ = false;     // Alt is down with no other key since
  HHOOK filter_ = nullptr;
  HWND tips_ = nullptr;  // the bar's tooltip window while a popup is open
  POINT lastPointer_ = {-1, -1};  // where the pointer was when last seen in the menu loop
};

}  // namespace zfw
