// The MDI main frame of the class layer: menu bar, accelerators, a toolbar,
// the status bar with indicators, three docking areas around the MDI
// client, document tabs with a close button and a document list, per-
// template menus, command routing with update-UI at idle, and the
// context-menu manager.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ide/framework/docklayout.h"
#include "ide/framework/looks.h"
#include "ide/framework/win32/docview.h"
#include "ide/framework/win32/panes.h"

namespace zfw {

class CWinAppEx;

struct ToolButton {
  int command = 0;       // 0: separator
  int image = -1;        // index into the system's small standard bitmap, -1: text only
  const wchar_t* text = nullptr;
};

class CMDIFrameWndEx : public CWnd {
 public:
  CMDIFrameWndEx();
  ~CMDIFrameWndEx() override;

  // Creates the frame with menu, accelerators and icon of resource id.
  bool LoadFrame(UINT id, DWORD style);

  HWND m_hWndMDIClient = nullptr;
  HWND m_statusBar = nullptr;
  HWND m_toolBar = nullptr;
  HWND m_docTabs = nullptr;
  HACCEL m_accel = nullptr;
  HMENU m_defaultMenu = nullptr;
  std::vector<std::unique_ptr<CDocTemplate>> m_templates;

  // Panes.
  void DockPane(CDockablePane* pane, DockSide side, int size);
  void AttachPaneAsTab(CDockablePane* pane, CDockablePane* to);
  // Shows a pane (its area and tab) without taking activation or focus.
  void ShowPane(CDockablePane* pane, bool show);
  void RecalcLayout();

  // Bars.
  bool CreateToolBar(const std::vector<ToolButton>& buttons);
  // Puts a combo box at a toolbar button's place; answers the combo.
  HWND ReplaceButtonWithCombo(int command, int width, bool dropDownList, const std::vector<std::wstring>& items);
  bool CreateStatusBar(const std::vector<UINT>& indicators, const std::vector<int>& widths);
  void SetStatusText(int pane, const std::wstring& text);
  std::wstring GetStatusText(int pane) const;
  // Called at resize: the second pane's width by the frame's formula.
  void LayoutStatusPanes();

  // Documents.
  CMDIChildWnd* MDIGetActive() const;
  CView* GetActiveView() const;
  std::vector<CMDIChildWnd*> Children() const { return children_; }
  virtual void OnChildActivated(CMDIChildWnd* child);
  virtual void OnChildDestroyed(CMDIChildWnd* child);
  // Closes every document, asking about modified ones; false when cancelled.
  bool CloseAllDocuments(bool ask);

  // Commands: the active view, its document, its child frame, the frame
  // and the application, in this order.
  bool RouteCommand(int id);
  CmdUI QueryCommand(int id);
  void OnIdleUpdate();
  virtual bool PreTranslateMessage(MSG* msg);

  // Context menus registered by name; shown at a screen point with the
  // commands sent to owner (the frame when null).
  void RegisterContextMenu(const std::wstring& name, UINT menuId);
  void ShowPopupMenu(UINT menuId, int x, int y, HWND owner, int subMenu = 0);

  // The visual look (210-218): colours of the layer's own drawing.
  void SetLook(int id);
  int GetLook() const { return lookId_; }

  static CMDIFrameWndEx* g_mainFrame;
  // The menu shown on a right click on a document tab (0: none).
  UINT m_tabMenuId = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  virtual int OnCreate() { return 0; }
  virtual void OnSize(int cx, int cy) {}
  virtual void OnClose();
  virtual bool OnFrameCommand(int id) { return false; }

  DockLayout layout_;
  CDockArea areas_[3];
  std::vector<UINT> indicators_;
  std::vector<int> indicatorWidths_;
  std::vector<CMDIChildWnd*> children_;
  std::map<std::wstring, UINT> contextMenus_;
  int dragSplitter_ = 0;
  int lookId_ = 214;
  int topHeight_ = 0;
  HWND docClose_ = nullptr, docList_ = nullptr;

 private:
  void UpdateMenu(HMENU menu);
  static HMENU WindowMenuOf(HMENU menu);
  void SyncDocTabs();
  CDockArea& Area(DockSide side) { return areas_[static_cast<int>(side)]; }
};

}  // namespace zfw
