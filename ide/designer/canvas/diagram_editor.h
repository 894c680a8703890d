// CDiagramEditor: the canvas window's state and behaviour, portable. It
// shows a canvas document as paper with grid and margins at a zoom, keeps
// its scroll bars' state, and turns mouse and key events into edits. The
// platform window forwards its messages here and does what the host
// interface asks (redraw, capture, cursor, timers, menus, scroll bars).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ide/designer/canvas/diagram_container.h"
#include "ide/designer/canvas/diagram_entity.h"

namespace canvas {

enum InteractMode : int {
  ModeIdle = 0,
  ModeSelectingArea = 1,
  ModeMoving = 2,
  ModeResizing = 3,
  ModeDrawing = 4,
  ModeResizingPaper = 5,
};

enum KeyFlag : unsigned {
  KeyArrows = 1,
  KeyPageUpDown = 4,
  KeyDelete = 8,
  KeyEscape = 16,
  KeyInsert = 32,
  KeyZoom = 64,
  KeyCtrl = 128,
  KeyAll = 0xFFFFFFFFu,
};

enum Restraint : int { RestraintNone = 0, RestraintPaper = 1, RestraintMargin = 2 };

// Window menu commands.
enum EditorCommand : unsigned {
  kCmdEditCut = 57635,
  kCmdEditCopy = 57634,
  kCmdEditPaste = 57637,
  kCmdGroup = 57645,
  kCmdUngroup = 57646,
};

// The state of one scroll bar.
struct ScrollBar {
  bool present = false;
  int pos = 0, min = 0, max = 0, page = 0;
};

// What the platform window does for the canvas. The defaults do nothing,
// which is what a canvas without a window needs.
class CDiagramEditorHost {
 public:
  virtual ~CDiagramEditorHost() = default;
  virtual void Redraw() {}
  virtual void SetRedraw(bool) {}
  virtual void SetCapture(bool) {}
  virtual void SetFocus() {}
  virtual void SetCursor(Cursor) {}
  // The asynchronous state of a key (Shift, Ctrl).
  virtual bool IsKeyDown(unsigned) { return false; }
  virtual void StartTimer(unsigned, int) {}
  virtual void StopTimer(unsigned) {}
  // Draws (or, drawn again, removes) a focus rectangle on the window.
  virtual void DrawFocusRect(const CRect&) {}
  // The scroll bars changed (presence, range, page or position).
  virtual void ScrollBarsChanged() {}
  // Tracks a popup menu at a screen point; the chosen id, 0 for none.
  virtual unsigned TrackMenu(const std::vector<MenuItem>&, CPoint) { return 0; }
  virtual CPoint ClientToScreen(CPoint p) { return p; }
  // The mouse position in window coordinates.
  virtual CPoint CursorPosition() { return CPoint(); }
};

class CDiagramEditor {
 public:
  CDiagramEditor();
  virtual ~CDiagramEditor();
  CDiagramEditor(const CDiagramEditor&) = delete;
  CDiagramEditor& operator=(const CDiagramEditor&) = delete;

  // The window: its host and client size. Without a host the canvas acts
  // as a window that does not exist yet.
  void SetHost(CDiagramEditorHost* host) { m_host = host; }
  CDiagramEditorHost* GetHost() const { return m_host; }
  bool HasWindow() const { return m_host != nullptr; }
  void SetClientSize(int width, int height);  // WM_SIZE
  CSize GetClientSize() const { return m_client; }

  virtual bool Create(const CRect& rect, CDiagramEntityContainer* document);
  virtual void Reset();
  virtual void Draw(CCanvasSurface& dc, CRect paper);
  virtual void Print(CCanvasSurface& dc, CRect paper, double zoom);
  virtual void EraseBackground(CCanvasSurface& dc, CRect rect);
  virtual void DrawBackground(CCanvasSurface& dc, CRect paper, double zoom);
  virtual void DrawGrid(CCanvasSurface& dc, CRect paper, double zoom);
  virtual void DrawMargins(CCanvasSurface& dc, CRect paper, double zoom);
  virtual void DrawObjects(CCanvasSurface& dc, double zoom);
  virtual void DrawPaperHandles(CCanvasSurface& dc);
  virtual void SetZoom(double zoom);
  virtual void AddObject(CDiagramEntity* object);
  virtual void MoveObject(CDiagramEntity* object, const CRect& rect);
  virtual CDiagramEntity* GetSelectedObject();
  virtual void StartDrawing(CDiagramEntity* drawingTemplate);
  virtual void New();
  virtual void SelectAll();
  virtual void UnselectAll();
  virtual void DeleteSelected();
  virtual void AlignLeft();
  virtual void AlignRight();
  virtual void AlignTop();
  virtual void AlignBottom();
  virtual void MakeSameSize();
  virtual void Cut();
  virtual void Copy();
  virtual void Paste();
  virtual void Undo();
  virtual void DrawPanMarker(CCanvasSurface& dc);
  virtual void OnPaperResize(int, int) {}
  virtual int PaperHitTest(int x, int y);
  virtual CRect GetPaperHandleRect(int hit);
  virtual Cursor ChooseCursor();
  virtual Cursor GetPaperHandleCursor(int hit);
  virtual void Save(std::vector<std::u16string>& lines);
  virtual bool ParsePaperText(const std::u16string& line);
  virtual void SaveObjects(std::vector<std::u16string>& lines);
  virtual void SetInteractMode(int mode, int hit) {
    m_mode = mode;
    m_activeHandle = hit;
  }
  virtual int GetInteractMode() const { return m_mode; }
  virtual CDiagramEntity* GetDrawingObject() { return m_template; }

  // Message handlers. Points are in window coordinates; flags are the
  // mouse-message flags.
  virtual void OnSize(int width, int height);
  virtual void OnHScroll(int code, int pos);
  virtual void OnVScroll(int code, int pos);
  virtual bool OnSetCursor();
  virtual void OnLButtonDblClk(unsigned flags, CPoint point);
  virtual void OnLButtonDown(unsigned flags, CPoint point);
  virtual void OnLButtonUp(unsigned flags, CPoint point);
  virtual void OnRButtonUp(unsigned flags, CPoint point);
  virtual void OnRButtonDown(unsigned flags, CPoint point);
  virtual void OnMouseMove(unsigned flags, CPoint point);
  virtual void OnKeyDown(unsigned key);
  virtual void OnObjectCommand(unsigned id);
  virtual void OnMouseWheel(unsigned flags, int delta, CPoint point);
  virtual void OnMButtonDown(unsigned flags, CPoint point);
  virtual void SetHScrollPos(int pos);
  virtual void SetVScrollPos(int pos);

  void OnTimer(unsigned id);
  void OnKillFocus();
  // WM_COMMAND: the window menu's commands and the object commands.
  void OnCommand(unsigned id);
  // Paints the whole client area (double-buffering is the caller's).
  void Paint(CCanvasSurface& dc);
  unsigned TrackMenu(const std::vector<MenuItem>& items, CPoint screenPoint);

  CSize GetVirtualSize() const;
  void SetVirtualSize(CSize size);
  void ScreenToVirtual(CPoint& point) const;
  void ScreenToVirtualRect(CRect& rect) const;
  void VirtualToScreenRect(CRect& rect) const;
  int SnapX(int value) const;
  int SnapY(int value) const;
  void UpdateScrollbars();
  CSize AutoScroll(CPoint point);
  int ScrollHorizontally(int delta);
  int ScrollVertically(int delta);
  bool IsAnySelected() const;
  int GetSelectedCount() const;

  void OnGroup();
  void OnUngroup();
  void DuplicateSelected();
  void MoveSelectedUp();
  void MoveSelectedDown();
  void MoveSelectedToFront();
  void MoveSelectedToBack();
  void ShowSelectedProperties();
  void HideUnselectedProperties();
  void ShowPopupMenu(CPoint screenPoint);
  std::vector<MenuItem> BuildMenu();

  // Restraint operations, in virtual units.
  CRect RestraintArea() const;
  void ClampPoint(double& x, double& y) const;
  bool IsOutsideRestraints(int x, int y) const;
  void ClampOffset(double& dx, double& dy) const;
  void ClampRect(double& l, double& t, double& r, double& b) const;
  CSize GetObjectsExtent() const;

  // Settings.
  CDiagramEntityContainer* GetDiagramEntityContainer() const { return m_document; }
  double GetZoom() const { return m_zoom; }
  void SetZoomStep(double step) { m_zoomStep = step; }
  double GetZoomStep() const { return m_zoomStep; }
  void SetZoomMax(double z) { m_zoomMax = z; }
  double GetZoomMax() const { return m_zoomMax; }
  // The least zoom stays above 0 (the conversions divide by the zoom).
  void SetZoomMin(double z) { m_zoomMin = z < kLeastZoom ? kLeastZoom : z; }
  double GetZoomMin() const { return m_zoomMin; }
  static constexpr double kLeastZoom = 0.01;
  void SetSnapToGrid(bool on) { m_snap = on; }
  bool GetSnapToGrid() const { return m_snap; }
  void ShowGrid(bool on);
  bool IsGridVisible() const { return m_gridVisible; }
  void SetGridSize(CSize s) { m_gridWidth = s.cx; m_gridHeight = s.cy; }
  CSize GetGridSize() const { return CSize(m_gridWidth, m_gridHeight); }
  void SetGridColour(Colour c);
  Colour GetGridColour() const { return m_gridColour; }
  void ShowMargin(bool on) { m_marginsVisible = on; }
  bool IsMarginVisible() const { return m_marginsVisible; }
  void SetMargins(int l, int t, int r, int b) { m_marginLeft = l; m_marginTop = t; m_marginRight = r; m_marginBottom = b; }
  void GetMargins(int& l, int& t, int& r, int& b) const { l = m_marginLeft; t = m_marginTop; r = m_marginRight; b = m_marginBottom; }
  void SetRestraints(int r) { m_restraint = r; }
  int GetRestraints() const { return m_restraint; }
  void SetResize(bool on) { m_paperResizable = on; }
  bool GetResize() const { return m_paperResizable; }
  void SetScrollWheelMode(int mode) { m_wheelMode = mode; }
  void SetKeyboardFlags(unsigned flags) { m_keyFlags = flags; }
  unsigned GetKeyboardFlags() const { return m_keyFlags; }
  void SetScrollbars(bool on) { m_scrollBarsEnabled = on; }
  void SetKeepDrawing(bool on) { m_keepDrawing = on; }
  void SetPaperColour(Colour c) { m_paperColour = c; }
  void SetPaperHandleColour(Colour c) { m_paperHandleColour = c; }
  Colour GetPaperHandleColour() const { return m_paperHandleColour; }
  const ScrollBar& HScroll() const { return m_hbar; }
  const ScrollBar& VScroll() const { return m_vbar; }
  bool IsPanning() const { return m_panning; }
  CRect GetSelectionRect() const { return m_selectionRect; }
  unsigned GetPanTimer() const { return m_panTimer; }

  static int s_wheelAccumulator;

 protected:
  void Invalidate();
  void StopPanning();
  void ArrowKey(int dx, int dy, bool resize);
  CRect PaperRect() const;
  void SetScroll(ScrollBar& bar, int pos);

  CDiagramEditorHost* m_host = nullptr;
  CSize m_client;
  double m_zoom = 1.0;
  double m_zoomStep = 0.01;
  double m_zoomMax = 10.0;
  double m_zoomMin = kLeastZoom;
  int m_mode = ModeIdle;
  int m_activeHandle = 0;
  CRect m_selectionRect;
  CPoint m_dragOffset;
  bool m_drawingArmed = false;
  bool m_keepDrawing = false;
  CDiagramEntity* m_anchor = nullptr;
  Colour m_paperColour;
  Colour m_outsideColour;
  int m_paperEdgeZone = 10;
  bool m_paperResizable = false;
  bool m_paperPicked = false;
  bool m_snap = false;
  bool m_gridVisible = true;
  int m_gridWidth = 8, m_gridHeight = 8;
  Colour m_gridColour = Rgb(192, 192, 192);
  CPoint m_paperOffset;
  bool m_scrollBarsEnabled = true;
  bool m_marginsVisible = false;
  Colour m_marginColour = Rgb(128, 128, 255);
  Colour m_paperHandleColour = Rgb(0, 0, 0);
  int m_marginLeft = 8, m_marginTop = 8, m_marginRight = 8, m_marginBottom = 16;
  int m_restraint = RestraintNone;
  int m_paperHandleWidth = 8, m_paperHandleHeight = 8;
  unsigned m_keyFlags = KeyAll;
  CPoint m_panOrigin;
  bool m_panning = false;
  unsigned m_panTimer = 100;
  CDiagramEntityContainer* m_document = nullptr;
  CDiagramEntity* m_template = nullptr;
  std::unique_ptr<CDiagramEntityContainer> m_ownDocument;
  int m_wheelMode = 0;
  ScrollBar m_hbar, m_vbar;
};

}  // namespace canvas
