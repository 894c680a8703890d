// Docking panes: a pane is a child window with a title and an id; the
// frame keeps three areas (left, right, bottom), each a tab group of panes
// under a caption, laid out by DockLayout with splitters between.
#pragma once

#include <vector>

#include "ide/framework/docklayout.h"
#include "ide/framework/win32/wnd.h"

namespace zfw {

class CDockArea;

class CDockablePane : public CWnd {
 public:
  // Creates the pane hidden as a child of the frame.
  bool Create(const std::wstring& title, HWND frame, UINT id);
  std::wstring m_title;
  UINT m_id = 0;
  HICON m_icon = nullptr;  // small icon drawn in the caption before the title
  void SetIcon(HICON icon) { m_icon = icon; }
  CDockArea* m_area = nullptr;
  bool IsVisiblePane() const;
  // The width (in a left or right area) or height (in the bottom area)
  // the pane's content needs, including the area's caption and tabs; 0
  // when any size will do. The area grows towards it when the pane is
  // first shown.
  virtual int ContentSize(DockSide side) const { return 0; }
  bool m_shownOnce = false;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  // Lays out the pane's own children; client rectangle given.
  virtual void AdjustLayout(int cx, int cy) {}
};

// One pane group as windows: the panes and the tab control (two or more
// shown panes) live in host, the frame while docked, the floating window
// while floating, the slide-out window while auto-hidden; the caption (with
// its close and pin buttons) is painted by the host through PaintCaption.
class CDockArea {
 public:
  static constexpr int kCaption = 20;
  static constexpr int kTabs = 22;
  static constexpr int kButton = 16;  // the caption's buttons, square

  ~CDockArea();
  int group = 0;
  DockSide side = DockSide::Left;
  std::vector<CDockablePane*> panes;  // the shown panes, in tab order
  int active = -1;
  HWND tabs = nullptr;  // tab control at the area's foot when it holds two or more panes
  HWND frame = nullptr;  // the host: the window that holds the panes and paints the caption
  Rect rect;            // where the area is, in the host's client coordinates
  bool caption = true;  // false in a floating window (its own title bar is the caption)
  bool pin = true;      // the pin button (docked and auto-hidden groups)

  // Takes these panes (the first of them active when active is not one)
  // into host; the tab control follows.
  void Sync(const std::vector<CDockablePane*>& shown, CDockablePane* activePane, HWND host);
  // Shows the pane's tab without moving the focus or activation.
  void ShowPane(CDockablePane* pane);
  void SetActive(int index);
  void Layout(const Rect& r);
  CDockablePane* ActivePane() const { return active >= 0 && active < static_cast<int>(panes.size()) ? panes[static_cast<size_t>(active)] : nullptr; }
  Rect CaptionRect() const { return caption && !rect.Empty() ? Rect{rect.left, rect.top, rect.right, rect.top + kCaption} : Rect{}; }
  Rect CloseButton() const;
  Rect PinButton() const;
  // Caption in the given colours (0x00BBGGRR); pinned: the pin drawn upright.
  void PaintCaption(HDC dc, COLORREF back, COLORREF text, COLORREF border, bool pinned = true) const;
  bool Empty() const { return panes.empty(); }
};

}  // namespace zfw
