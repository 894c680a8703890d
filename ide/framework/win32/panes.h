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

class CDockArea {
 public:
  static constexpr int kCaption = 20;
  static constexpr int kTabs = 22;

  DockSide side = DockSide::Left;
  std::vector<CDockablePane*> panes;
  int active = -1;
  HWND tabs = nullptr;  // tab control at the area's foot when it holds two or more panes
  HWND frame = nullptr;  // the frame that paints the area's caption
  Rect rect;            // where the area is, in frame client coordinates

  void Attach(CDockablePane* pane, HWND frame);
  // Shows the pane's tab without moving the focus or activation.
  void ShowPane(CDockablePane* pane);
  void SetActive(int index);
  void Layout(const Rect& r);
  // Caption in the given colours (0x00BBGGRR).
  void PaintCaption(HDC dc, COLORREF back, COLORREF text, COLORREF border) const;
  bool Empty() const { return panes.empty(); }
};

}  // namespace zfw
