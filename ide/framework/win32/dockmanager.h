// The frame's docking: keeps the pane groups' windows in step with the
// portable DockModel. Docked groups live in the frame (their captions and
// the auto-hide strips painted by it), floating groups in tool windows
// owned by the frame, an auto-hidden group slides out in a child window
// over the MDI client. Dragging a caption or a tab floats; a floating
// window dragged by its title bar shows the docking markers (smart mode)
// or the outline of the place (outline mode) and docks on release.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ide/framework/dockmodel.h"
#include "ide/framework/win32/panes.h"

namespace zfw {

// After a press at start (screen): true when the mouse moves past the drag
// distance before the button is let go or Esc is pressed. The other
// messages (timers, paints) run meanwhile.
bool DetectDrag(HWND capture, POINT start);
// The work area of the screen a window is on (where a window that floats
// must lie wholly).
Rect WorkArea(HWND window);

class CDockManager {
 public:
  // The View menu's pane items: this command and the next ones, one a pane.
  static constexpr int kFirstPaneCommand = 0x7F00;

  ~CDockManager();
  void Init(HWND frame);
  DockModel model;
  bool smart = true;  // the smart mode's markers; else the outline only
  // A pane's tab is being pressed: its group does not grow to the pane's
  // content yet (the press may tear the tab off).
  bool tabPress = false;
  std::function<void()> relayout;  // the frame lays itself out again

  void AddPane(CDockablePane* pane, DockSide side, int size);
  void AddTab(CDockablePane* pane, CDockablePane* to);
  // Shows (as its group's active tab) or closes a pane.
  void ShowPane(CDockablePane* pane, bool show);
  bool IsShown(const CDockablePane* pane) const;
  CDockablePane* Pane(int id) const;
  const std::vector<CDockablePane*>& Panes() const { return panes_; }

  // Windows follow the model, then the layout; answers the MDI client's place.
  Rect Layout(const Rect& dockRect);
  void Relayout();
  const DockModelLayout& Current() const { return layout_; }
  // The first docked group of a side (an empty area when none).
  const CDockArea& FirstDocked(DockSide side) const;
  CDockArea* AreaOf(int group) const;
  HWND FloatWindow(int group) const;
  HWND SlideWindow() const { return slide_; }
  int SlidGroup() const { return slideGroup_; }

  void Paint(HDC dc, COLORREF face, COLORREF caption, COLORREF captionText, COLORREF border) const;
  bool OnFrameMouse(UINT msg, WPARAM w, LPARAM l);
  bool OnNotify(const NMHDR* nm);
  bool OnCommand(int id);
  // Lists the panes at the end of the View menu (the popup with 59393).
  void AddViewItems(HMENU popup) const;

  // The commands a person gives by mouse, as the windows call them.
  void FloatGroupAt(int group, const Rect& screen);
  // Follows the mouse with a floating group's window until the button is
  // let go (docking at the drop target, if any) or Esc or the right button
  // cancels: then the model goes back to `before` when given (the group was
  // floated by this drag), else the window to where the drag took it from.
  void DragFloating(int group, POINT grabOffset, const DockModel* before = nullptr);
  void DockBack(int group);
  void CloseGroup(int group);
  void SetAutoHide(int group, bool on);
  // hold: the pane was shown for the user's notice (not by the mouse); it
  // stays out until the mouse has been over it or a button is pressed
  // outside it.
  void SlideOut(int group, int pane, bool focus, bool hold = false);
  // The frame's input before it is dispatched: a press outside a held
  // slid-out pane lets it slide back.
  void NoteInput(const MSG& msg);
  void SlideIn();
  void CheckSlideIn();

  std::string Dump() const;

 private:
  void Sync();
  int TabLength(int pane) const;
  DockModel::Floats FloatRects(int except) const;
  void ShowDropFeedback(const DockModelLayout& l, int group, POINT client, DropTarget* target);
  void HideDropFeedback();
  bool DragTab(CDockArea* area, HWND tabs, POINT screen);

  HWND frame_ = nullptr;
  std::vector<CDockablePane*> panes_;
  std::map<int, std::unique_ptr<CDockArea>> areas_;
  std::map<int, HWND> floats_;
  HWND slide_ = nullptr;
  int slideGroup_ = 0;
  bool slideHeld_ = false;
  HWND markers_[10] = {};  // outer 1-4, diamond 5-9 (zone + 4)
  HWND outline_ = nullptr;
  Rect dockRect_;
  DockModelLayout layout_;
  CDockArea none_;
};

}  // namespace zfw
