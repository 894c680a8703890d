// The MDI main frame of the class layer: menu bar, accelerators, a toolbar,
// the status bar with indicators, docking panes around the MDI
// client, document tabs with a close button and a document list, per-
// template menus, command routing with update-UI at idle, and the
// context-menu manager.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ide/framework/basiccommands.h"
#include "ide/framework/docklayout.h"
#include "ide/framework/looks.h"
#include "ide/framework/toolbarmodel.h"
#include "ide/framework/win32/docview.h"
#include "ide/framework/win32/dockmanager.h"
#include "ide/framework/win32/panes.h"

namespace zfw {

struct ToolBarResource;

class CWinAppEx;
class CMDITabGroups;
class CMFCMenuBar;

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
  // The size of a docked side (the width of the left and right ones, the
  // height of the top and bottom ones), and a new one, laid out at once.
  int DockSideSize(DockSide side) { return layout_.Side(side).size; }
  void SetDockSideSize(DockSide side, int size) {
    layout_.Side(side).size = size;
    RecalcLayout();
  }
  // Where the docking areas go: the client area between the bars.
  Rect DockFrameRect() const;
  DockResult CurrentDockLayout() const { return docks_.Current().areas; }
  const CDockArea& DockAreaAt(DockSide side) const { return docks_.FirstDocked(side); }
  CDockManager& Docks() { return docks_; }

  // Bars.
  bool CreateToolBar(const std::vector<ToolButton>& buttons);
  // Puts a combo box at a toolbar button's place; answers the combo.
  HWND ReplaceButtonWithCombo(int command, int width, bool dropDownList, const std::vector<std::wstring>& items);
  HWND ReplaceButtonWithCombo(HWND toolBar, int command, int width, bool dropDownList,
                              const std::vector<std::wstring>& items);
  // Loads the toolbar resource id (its buttons, and the image strip of the
  // bitmap with the same id) into a new band of the frame's rebar; the
  // toolbar window gets windowId. The combo boxes replace their buttons.
  // With m_customizeCommand set, the toolbar ends in that button.
  struct ToolCombo {
    int command;
    int width;
    bool dropDownList;
    std::vector<std::wstring> items;
  };
  HWND AddToolBar(UINT resourceId, UINT windowId, const std::wstring& title, bool visible,
                  const std::vector<ToolCombo>& combos = {});
  void ShowToolBar(UINT windowId, bool show);
  bool IsToolBarVisible(UINT windowId) const;
  // The first combo box standing for the command, null when none has a window.
  HWND FindToolCombo(int command) const;
  struct ToolBarBand {
    UINT resourceId = 0;
    UINT windowId = 0;
    std::wstring title;
    HWND hwnd = nullptr;
    bool shownAtStart = true;
    std::vector<std::pair<int, HWND>> combos;
    // Where the toolbar is and what it came from (toolbars.cpp).
    std::vector<ToolCombo> comboSpecs;
    bool user = false;
    bool hidden = false;  // off the top row: its own shown state
    BarSide side = BarSide::Top;
    BarSide lastDocked = BarSide::Top;
    HWND holder = nullptr;  // the gripper window (other sides) or the floating window
    bool menu = false;      // the menu bar (menubar.cpp), docked and floated as a toolbar
  };
  const std::vector<ToolBarBand>& ToolBars() const { return toolBars_; }
  HWND m_rebar = nullptr;
  UINT m_customizeCommand = 0, m_customizeText = 0;
  // The message pane's text when no prompt is shown.
  std::wstring IdleMessage() const;
  // The prompt (first line of the command's string) shown in the message
  // pane while a menu item or a toolbar button is hot.
  void ShowPrompt(int command);
  // The tooltip of a command (second line of its string).
  std::wstring ToolTipText(int command) const;
  bool CreateStatusBar(const std::vector<UINT>& indicators, const std::vector<int>& widths);
  void SetStatusText(int pane, const std::wstring& text);
  std::wstring GetStatusText(int pane) const;
  // Called at resize: the second pane's width by the frame's formula.
  void LayoutStatusPanes();
  // The width the size grip takes at the status bar's right end (0 while the
  // frame is maximised, when the grip is not drawn).
  int StatusGripWidth() const;

  // Documents.
  CMDIChildWnd* MDIGetActive() const;
  CView* GetActiveView() const;
  std::vector<CMDIChildWnd*> Children() const { return children_; }
  virtual void OnChildActivated(CMDIChildWnd* child);
  virtual void OnChildDestroyed(CMDIChildWnd* child);
  // A document was written to its file; newPath: under a path it did not
  // have before (Save As, or the first save of a new document).
  virtual void OnDocumentSaved(const std::wstring& /*path*/, bool /*newPath*/) {}
  // Brings a document forward (in its tab group, when there are groups).
  void ActivateDocument(CMDIChildWnd* child);
  // Closes every document, asking about modified ones; false when cancelled.
  bool CloseAllDocuments(bool ask);

  // Commands: the pane whose popup menu is shown (when given), the active
  // view, its document, its child frame, the frame and the application, in
  // this order.
  bool RouteCommand(int id, HWND pane = nullptr);
  CmdUI QueryCommand(int id, HWND pane = nullptr);
  void OnIdleUpdate();
  virtual bool PreTranslateMessage(MSG* msg);

  // Context menus registered by name; shown at a screen point with the
  // commands sent to owner (the frame when null).
  void RegisterContextMenu(const std::wstring& name, UINT menuId);
  void ShowPopupMenu(UINT menuId, int x, int y, HWND owner, int subMenu = 0);

  // Puts the frame's own top-level windows that lie behind it (floating
  // panes and toolbars, dialogs) back above it, and with raise (the focus
  // moved into the frame, or it was activated) raises them all in their
  // order, so that the screen shows them above it too (framezorder.cpp).
  void KeepOwnedAbove(bool raise = false);
  static UINT KeepOwnedAboveMessage();
  // The visible, not topmost windows the frame owns (directly or through
  // another), the topmost first; *anyBelow: one of them is behind it.
  std::vector<HWND> OwnedTopWindows(bool* anyBelow = nullptr) const;
  // While a modal dialog runs: the frame's dialogs put back in front of its
  // other windows when one of those came above them.
  void KeepDialogsInFront();
  // Starts watching the thread's focus changes (once).
  static void WatchFocusForStacking();

  // The visual look (210-218): colours of the layer's own drawing.
  void SetLook(int id);
  int GetLook() const { return lookId_; }

  // --- Toolbars on every side, floating, user-defined and customised, and
  // the personalised menus (toolbars.cpp).
  // rowIndex: the toolbar's place among those of the side's row (-1: last).
  void DockToolBar(UINT windowId, BarSide side, POINT floatAt = POINT{-1, -1}, int rowIndex = -1);
  // A toolbar let go at a screen point: docked on the row or the frame's
  // edge there, at the place in the row where it was let go, or floated.
  void DropToolBar(UINT windowId, POINT screen);
  ToolBarBand* FindToolBar(UINT windowId);
  ToolBarBand* ToolBarOf(HWND toolBar);
  // A new user toolbar (floating, only the customise button), null when
  // all ten exist.
  HWND CreateUserToolBar(const std::wstring& title);
  bool DeleteUserToolBar(UINT windowId);
  void RenameToolBar(UINT windowId, const std::wstring& title);
  // Back to the resource's buttons, with its combo boxes, and shown as at start.
  void ResetToolBar(UINT windowId);
  // A command's button (or its combo box) put at index; false for none.
  bool InsertToolButton(HWND toolBar, int index, int command);
  void RemoveToolButton(HWND toolBar, int index);
  // A command dropped at a screen point: inserted into the toolbar there.
  bool DropCommandAt(int command, POINT screen);
  // The image of a command on any toolbar (list and index), false for none.
  bool CommandImage(int command, HIMAGELIST* list, int* index) const;
  // The combo box that stands for a command on the toolbars, null when none.
  const ToolCombo* ComboSpec(int command) const;
  // The list of toolbars with check marks, then the customise entry.
  void ShowToolBarMenu(POINT screen);
  BasicCommands m_basicCommands;
  bool m_menuDelayExpand = true;  // full menus after a short delay
  bool m_customizing = false;     // the customisation dialog is open
  bool m_quickCustomize = true;   // Alt+drag moves and removes buttons
  static constexpr UINT kExpandMenuCommand = 0xE8F0;

  // --- The menu bar (menubar.cpp): a bar in the window menu's place.
  // Made from the frame's menu, docked at the top; false when it fails.
  bool CreateMenuBar();
  std::unique_ptr<CMFCMenuBar> m_menuBar;
  // The menu the frame shows (the bar's, or the window menu without a bar).
  HMENU ShownMenu() const;
  // Shows another menu (a document template's), with the MDI window list.
  void SetFrameMenu(HMENU menu);
  // The bar's buttons changed: its room on its row or floating window.
  void MenuBarChanged();

  static CMDIFrameWndEx* g_mainFrame;
  // The menu shown on a right click on a document tab (0: none).
  UINT m_tabMenuId = 0;
  // Documents in tab groups (tabgroupswnd.h) in place of the single tab row;
  // switched on once, before the first document opens.
  void EnableMDITabbedGroups();
  std::unique_ptr<CMDITabGroups> m_tabGroups;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  virtual int OnCreate() { return 0; }
  virtual void OnSize(int cx, int cy) {}
  virtual void OnClose();
  // Enables or disables the frame's floating pane and toolbar windows with it.
  void EnableFloatingWindows(bool enable);
  virtual bool OnFrameCommand(int id) { return false; }

  CDockManager docks_;
  DockLayout& layout_ = docks_.model.sizes;
  std::vector<UINT> indicators_;
  std::vector<int> indicatorWidths_;
  std::vector<CMDIChildWnd*> children_;
  // The documents the window menu listed last, by their place in it.
  std::vector<CMDIChildWnd*> windowItems_;
  std::map<std::wstring, UINT> contextMenus_;
  int dragSplitter_ = 0;
  int grabX_ = 0, grabY_ = 0;  // where on the splitter the mouse took it
  int lookId_ = 214;
  int topHeight_ = 0;
  HWND docClose_ = nullptr, docList_ = nullptr;
  std::vector<ToolBarBand> toolBars_;
  // Toolbars, menus (toolbars.cpp): the frame's messages they take first.
  bool ToolBarMessage(UINT msg, WPARAM w, LPARAM l, LRESULT* result);
  // Esc during a toolbar or button drag: the drag ends with nothing moved.
  bool CancelToolBarDrag();
  void PersonaliseMenu(HMENU popup);
  // Places the toolbars of the bottom, left and right rows inside `inside`
  // (when move) and answers what is left.
  Rect LayoutToolBarRows(const Rect& inside, bool move);
  void HookToolBar(HWND toolBar);
  // The top row's rebar, made when the first bar needs it.
  bool EnsureRebar();
  // Adds a toolbar resource's buttons to the toolbar window, then the
  // customise button (with customizeImage, when one was made).
  void AddResourceButtons(HWND toolBar, const ToolBarResource& bar, int customizeImage);
  std::shared_ptr<struct ToolBarState> barState_;
  HWND stackHelper_ = nullptr;  // hidden, put on top before the owned windows are raised

 private:
  void UpdateMenu(HMENU menu, HWND pane = nullptr);
  // Grows the pane's area towards its content's size the first time the
  // pane is the one shown; true when the layout changed.
  bool FitFirstShowing(CDockablePane* pane);
  std::vector<const CommandTable*> CommandTargets(HWND pane);
  static HMENU WindowMenuOf(HMENU menu);
  // The window menu's list of the open documents (ids from kFirstWindowItem).
  static constexpr UINT kFirstWindowItem = 0xFF00, kWindowItems = 9;
  void AddWindowItems(HMENU popup);
  void SyncDocTabs();
  void UpdateToolBar(HWND toolBar);
};

}  // namespace zfw
