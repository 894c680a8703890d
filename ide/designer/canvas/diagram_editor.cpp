// The canvas window's behaviour: coordinates, scroll bars, zoom, painting
// through a surface, cursor choice, and the mouse and key interaction with
// the editing commands behind it.
#include "ide/designer/canvas/diagram_editor.h"

#include <algorithm>
#include <cmath>

namespace canvas {

// Turns host events into edits of one document and paints the result through a surface. A left
// press chooses a mode, mouse moves act according to it, and the release settles the result and
// goes back to idle or to drawing. Three coordinate systems meet here: client pixels from the
// host, zoomed paper pixels that include the scroll position, and the unzoomed virtual units in
// which objects are stored. Scroll positions count zoomed pixels, so a change of client size,
// paper size or zoom has to be followed by UpdateScrollbars. The host is optional, and without it
// state changes but nothing is shown.
int CDiagramEditor::s_wheelAccumulator = 0;

namespace {
// The values equal the Win32 SB_ scroll codes, so a code from a scroll message can be passed
// straight to OnHScroll or OnVScroll.
enum ScrollCode { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
                  kTop = 6, kBottom = 7 };
}

CDiagramEditor::CDiagramEditor()
    : m_paperColour(SystemColourOf(kColourWindow)), m_outsideColour(SystemColourOf(kColourBtnShadow)) {
  Reset();
}

CDiagramEditor::~CDiagramEditor() {
  delete m_template;
  m_template = nullptr;
}

void CDiagramEditor::Invalidate() {
  if (m_host) m_host->Redraw();
}

// Safe to call when no pan is running: the timer is stopped only if one was started, and the flag
// is simply cleared again. Button presses, keys and loss of focus come through here, so any of
// them ends a pan.
void CDiagramEditor::StopPanning() {
  if (m_panning && m_host) m_host->StopTimer(m_panTimer);
  m_panning = false;
}

// A document passed in stays the caller's property and must outlive its use here. With null, the
// editor creates one and owns it through m_ownDocument, while m_document points at whichever is in
// use.
bool CDiagramEditor::Create(const CRect& rect, CDiagramEntityContainer* document) {
  if (document) {
    m_ownDocument.reset();
    m_document = document;
  } else {
    m_ownDocument = std::make_unique<CDiagramEntityContainer>();
    m_document = m_ownDocument.get();
  }
  m_client = CSize(std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top));
  CSize s = GetVirtualSize();
  if (s.cx == 0 && s.cy == 0) s = CSize(rect.right - rect.left, rect.bottom - rect.top);
  SetVirtualSize(s);
  // The new window's first size: its scroll bars follow the paper.
  UpdateScrollbars();
  return true;
}

void CDiagramEditor::Reset() {
  m_selectionRect = CRect();
  m_zoom = 1.0;
  m_mode = ModeIdle;
  m_paperPicked = false;
  m_dragOffset = CPoint();
  // The anchor points at an object of the document without owning it, so it is dropped here before
  // New deletes the objects.
  m_anchor = nullptr;
  m_drawingArmed = false;
  StopPanning();
  delete m_template;
  m_template = nullptr;
  if (HasWindow()) {
    // The ranges are recomputed for the new zoom before both positions go back to 0.
    UpdateScrollbars();
    SetHScrollPos(0);
    SetVScrollPos(0);
    Invalidate();
  }
}

void CDiagramEditor::SetClientSize(int width, int height) { m_client = CSize(std::max(0, width), std::max(0, height)); }

void CDiagramEditor::OnSize(int width, int height) {
  SetClientSize(width, height);
  UpdateScrollbars();
}

// --- Coordinates ----------------------------------------------------------------

CSize CDiagramEditor::GetVirtualSize() const {
  CSize client = HasWindow() ? m_client : CSize();
  if (!m_document) return client;
  CSize paper = m_document->GetVirtualSize();
  // Each axis falls back on its own to the client size while the paper has no size there. With a
  // paper of 0 by 600 in a client of 500 by 400 the result is 500 by 600.
  return CSize(paper.cx ? paper.cx : client.cx, paper.cy ? paper.cy : client.cy);
}

void CDiagramEditor::SetVirtualSize(CSize size) {
  if (!m_document) return;
  if (size == GetVirtualSize()) return;
  m_document->SetVirtualSize(size);
  UpdateScrollbars();
  Invalidate();
}

// Adds the scroll position first and divides by the zoom afterwards, because the position is in
// zoomed pixels. At zoom 2 with the bar at 50, client x 101 gives 151 / 2 = 75.5, and the added
// half makes it 76.
void CDiagramEditor::ScreenToVirtual(CPoint& point) const {
  int h = m_hbar.present ? m_hbar.pos : 0, v = m_vbar.present ? m_vbar.pos : 0;
  point.x = Trunc((point.x + h) / m_zoom + 0.5);
  point.y = Trunc((point.y + v) / m_zoom + 0.5);
}

void CDiagramEditor::ScreenToVirtualRect(CRect& rect) const {
  rect.NormalizeRect();
  CPoint a(rect.left, rect.top), b(rect.right, rect.bottom);
  ScreenToVirtual(a);
  ScreenToVirtual(b);
  rect = CRect(a.x, a.y, b.x, b.y);
}

// The reverse of ScreenToVirtualRect: multiply by the zoom, then subtract the scroll position.
// Both directions round to whole numbers, so a round trip can be off by a pixel. The rectangle is
// normalized first, so swapped edges come back in order.
void CDiagramEditor::VirtualToScreenRect(CRect& rect) const {
  rect.NormalizeRect();
  int h = m_hbar.present ? m_hbar.pos : 0, v = m_vbar.present ? m_vbar.pos : 0;
  rect.left = Trunc(rect.left * m_zoom - h + 0.5);
  rect.right = Trunc(rect.right * m_zoom - h + 0.5);
  rect.top = Trunc(rect.top * m_zoom - v + 0.5);
  rect.bottom = Trunc(rect.bottom * m_zoom - v + 0.5);
}

// Rounds to the nearest grid line. With a grid of 8, 13 gives 1.625 + 0.5, cut to 2, so 16; 11
// gives 1.375 + 0.5, cut to 1, so 8. A grid width of 0 or less leaves the value alone and avoids
// the division.
int CDiagramEditor::SnapX(int value) const {
  if (m_gridWidth <= 0) return value;
  return m_gridWidth * Trunc(static_cast<double>(value) / m_gridWidth + 0.5);
}

int CDiagramEditor::SnapY(int value) const {
  if (m_gridHeight <= 0) return value;
  return m_gridHeight * Trunc(static_cast<double>(value) / m_gridHeight + 0.5);
}

// --- Scroll bars ----------------------------------------------------------------

void CDiagramEditor::SetScroll(ScrollBar& bar, int pos) {
  if (pos < 0) pos = 0;
  // The system keeps a position within the range less the page.
  int top = bar.max - std::max(bar.page - 1, 0);
  if (pos > top) pos = std::max(top, bar.min);
  if (pos < bar.min) pos = bar.min;
  bar.pos = pos;
}

void CDiagramEditor::UpdateScrollbars() {
  if (!HasWindow() || !m_scrollBarsEnabled) return;
  CSize v = GetVirtualSize();
  // Ranges are in zoomed pixels. A paper 800 wide at zoom 1.5 gives 1200; in a client 500 wide the
  // bar appears with maximum 1200 and page 500, and its position can reach 701. An existing
  // position is kept and clamped to the new range.
  int w = Trunc(v.cx * m_zoom + 0.5), h = Trunc(v.cy * m_zoom + 0.5);
  bool needH = m_client.cx < w, needV = m_client.cy < h;
  m_hbar.present = needH;
  m_hbar.min = 0;
  m_hbar.max = needH ? w : 0;
  m_hbar.page = needH ? m_client.cx : 0;
  // Calls SetScroll directly, not SetHScrollPos, so the host is told once after both bars are
  // consistent.
  SetScroll(m_hbar, needH ? m_hbar.pos : 0);
  m_vbar.present = needV;
  m_vbar.min = 0;
  m_vbar.max = needV ? h : 0;
  m_vbar.page = needV ? m_client.cy : 0;
  SetScroll(m_vbar, needV ? m_vbar.pos : 0);
  m_host->ScrollBarsChanged();
}

void CDiagramEditor::SetHScrollPos(int pos) {
  SetScroll(m_hbar, pos);
  if (m_host) m_host->ScrollBarsChanged();
}

void CDiagramEditor::SetVScrollPos(int pos) {
  SetScroll(m_vbar, pos);
  if (m_host) m_host->ScrollBarsChanged();
}

// Works out the wanted position only; SetScroll applies the final limit less the page. From 590
// with page 400 and maximum 1000, a page down gives 990 here and ends at 601. A thumb position is
// returned as it came and clamped there too.
static int ScrollTarget(const ScrollBar& bar, int code, int thumb) {
  int pos = bar.pos;
  switch (code) {
    case kLineUp: pos -= 1; break;
    case kLineDown: pos += 1; break;
    case kPageUp: pos -= bar.page; break;
    case kPageDown: pos += bar.page; break;
    case kThumbPosition:
    case kThumbTrack: return thumb;
    case kTop: return bar.min;
    case kBottom: return bar.max;
    default: return pos;
  }
  return std::min(std::max(pos, bar.min), bar.max);
}

void CDiagramEditor::OnHScroll(int code, int pos) {
  SetHScrollPos(ScrollTarget(m_hbar, code, pos));
  Invalidate();
}

void CDiagramEditor::OnVScroll(int code, int pos) {
  SetVScrollPos(ScrollTarget(m_vbar, code, pos));
  Invalidate();
}

int CDiagramEditor::ScrollHorizontally(int delta) {
  if (!HasWindow() || m_client.cx >= GetVirtualSize().cx || !m_hbar.present) return 0;
  int old = m_hbar.pos;
  SetHScrollPos(old + delta);
  if (m_hbar.pos != old) Invalidate();
  // The distance really moved, which is smaller than delta near an end and 0 at the end.
  // AutoScroll passes it on so that an area selection can follow the paper.
  return m_hbar.pos - old;
}

int CDiagramEditor::ScrollVertically(int delta) {
  if (!HasWindow() || m_client.cy >= GetVirtualSize().cy || !m_vbar.present) return 0;
  int old = m_vbar.pos;
  SetVScrollPos(old + delta);
  if (m_vbar.pos != old) Invalidate();
  return m_vbar.pos - old;
}

// Scrolls by 10 pixels on each axis where the pointer has left the client area. The mouse capture
// taken on the left press is what lets such points arrive during a drag.
CSize CDiagramEditor::AutoScroll(CPoint point) {
  CSize moved;
  if (point.x >= m_client.cx) moved.cx = ScrollHorizontally(10);
  else if (point.x < 0) moved.cx = ScrollHorizontally(-10);
  if (point.y >= m_client.cy) moved.cy = ScrollVertically(10);
  else if (point.y < 0) moved.cy = ScrollVertically(-10);
  return moved;
}

void CDiagramEditor::SetZoom(double zoom) {
  // A value below the minimum becomes the minimum and one above the maximum becomes the maximum,
  // so the zoom steps of keys and wheel need no check of their own.
  m_zoom = zoom < m_zoomMin ? m_zoomMin : std::min(zoom, m_zoomMax);
  UpdateScrollbars();
  Invalidate();
}

void CDiagramEditor::ShowGrid(bool on) {
  m_gridVisible = on;
  Invalidate();
}

void CDiagramEditor::SetGridColour(Colour c) {
  m_gridColour = c;
  Invalidate();
}

// --- Painting -----------------------------------------------------------------

CRect CDiagramEditor::PaperRect() const {
  CSize v = GetVirtualSize();
  return CRect(m_paperOffset.x, m_paperOffset.y, Trunc(v.cx * m_zoom + 0.5) + 1, Trunc(v.cy * m_zoom + 0.5) + 1);
}

// The surroundings are filled in client coordinates with the origin at 0, 0, or the fill would
// move away with the scroll position. The origin then moves to the scroll position, and what
// follows is drawn in zoomed paper pixels.
void CDiagramEditor::Paint(CCanvasSurface& dc) {
  dc.SetOrigin(0, 0);
  EraseBackground(dc, CRect(0, 0, m_client.cx, m_client.cy));
  dc.SetOrigin(m_hbar.present ? m_hbar.pos : 0, m_vbar.present ? m_vbar.pos : 0);
  Draw(dc, PaperRect());
}

// The order is the stacking: the paper covers the surroundings, grid and margins lie under the
// objects, and the paper handles and the pan marker come last so that objects cannot hide them.
void CDiagramEditor::Draw(CCanvasSurface& dc, CRect paper) {
  DrawBackground(dc, paper, m_zoom);
  if (m_gridVisible) DrawGrid(dc, paper, m_zoom);
  if (m_marginsVisible) DrawMargins(dc, paper, m_zoom);
  DrawObjects(dc, m_zoom);
  if (m_paperResizable && m_paperPicked) DrawPaperHandles(dc);
  if (m_panning) DrawPanMarker(dc);
}

// Grid, margins and paper handles are left out. The selection is cleared before drawing and not
// restored, so it is gone after printing.
void CDiagramEditor::Print(CCanvasSurface& dc, CRect paper, double zoom) {
  UnselectAll();
  DrawBackground(dc, paper, zoom);
  DrawObjects(dc, zoom);
}

void CDiagramEditor::EraseBackground(CCanvasSurface& dc, CRect rect) { dc.FillRect(rect, m_outsideColour); }

void CDiagramEditor::DrawBackground(CCanvasSurface& dc, CRect paper, double) { dc.FillRect(paper, m_paperColour); }

void CDiagramEditor::DrawGrid(CCanvasSurface& dc, CRect paper, double zoom) {
  if (m_gridWidth <= 0 || m_gridHeight <= 0) return;
  CSize v = GetVirtualSize();
  // Whole cells only: a paper 100 wide with a grid of 8 gives n = 12, so lines run from 0 to 96.
  // Each position is computed from its index, so rounding errors do not add up across the paper.
  int n = v.cx / m_gridWidth, m = v.cy / m_gridHeight;
  for (int i = 0; i <= n; ++i) {
    int x = Trunc(i * m_gridWidth * zoom + 0.5);
    dc.Line(x, 0, x, paper.Height(), m_gridColour);
  }
  for (int j = 0; j <= m; ++j) {
    int y = Trunc(j * m_gridHeight * zoom + 0.5);
    dc.Line(0, y, paper.Width(), y, m_gridColour);
  }
}

void CDiagramEditor::DrawMargins(CCanvasSurface& dc, CRect paper, double zoom) {
  int l = Trunc(m_marginLeft * zoom + 0.5), t = Trunc(m_marginTop * zoom + 0.5);
  int r = Trunc(m_marginRight * zoom + 0.5), b = Trunc(m_marginBottom * zoom + 0.5);
  // The extra 1 makes up for the pixel that PaperRect adds. A paper 800 wide at zoom 1 has its
  // right side at 801, so a right margin of 50 puts the line at 801 - 50 - 1 = 750.
  int xl = paper.left + l, yt = paper.top + t, xr = paper.right - r - 1, yb = paper.bottom - b - 1;
  if (m_marginLeft) dc.Line(xl, yt, xl, yb, m_marginColour);
  if (m_marginRight) dc.Line(xr, yt, xr, yb, m_marginColour);
  if (m_marginTop) dc.Line(xl, yt, xr, yt, m_marginColour);
  if (m_marginBottom) dc.Line(xl, yb, xr, yb, m_marginColour);
}

void CDiagramEditor::DrawObjects(CCanvasSurface& dc, double zoom) {
  if (!m_document) return;
  for (CDiagramEntity* o : m_document->GetData()) o->DrawAtZoom(dc, zoom);
}

// Gives the handle in zoomed paper pixels without the scroll position, centred on a corner or the
// middle of a side. The handle's size is not multiplied by the zoom, so it stays equally easy to
// grab. A hit code that is not a handle gives an empty rectangle.
CRect CDiagramEditor::GetPaperHandleRect(int hit) {
  CSize v = GetVirtualSize();
  CRect paper(m_paperOffset.x, m_paperOffset.y, m_paperOffset.x + Trunc(v.cx * m_zoom + 0.5),
              m_paperOffset.y + Trunc(v.cy * m_zoom + 0.5));
  int hw = m_paperHandleWidth / 2, hh = m_paperHandleHeight / 2;
  int mx = paper.left + paper.Width() / 2, my = paper.top + paper.Height() / 2;
  int cx, cy;
  switch (hit) {
    case HitTopLeft: cx = paper.left; cy = paper.top; break;
    case HitTop: cx = mx; cy = paper.top; break;
    case HitTopRight: cx = paper.right; cy = paper.top; break;
    case HitBottomLeft: cx = paper.left; cy = paper.bottom; break;
    case HitBottom: cx = mx; cy = paper.bottom; break;
    case HitBottomRight: cx = paper.right; cy = paper.bottom; break;
    case HitLeft: cx = paper.left; cy = my; break;
    case HitRight: cx = paper.right; cy = my; break;
    default: return CRect();
  }
  return CRect(cx - hw, cy - hh, cx + hw, cy + hh);
}

void CDiagramEditor::DrawPaperHandles(CCanvasSurface& dc) {
  // Relies on the eight handle codes being consecutive, from HitTopLeft to HitRight. PaperHitTest
  // and the tests on mouse presses depend on the same range.
  for (int hit = HitTopLeft; hit <= HitRight; ++hit)
    dc.Rectangle(GetPaperHandleRect(hit), Rgb(0, 0, 0), Rgb(0, 0, 0), false);
}

void CDiagramEditor::DrawPanMarker(CCanvasSurface& dc) {
  // The pan origin is a client point while the surface origin is scrolled. Adding the scroll
  // position cancels that, so the marker stays put on screen while the paper moves beneath it.
  int x = m_panOrigin.x + (m_hbar.present ? m_hbar.pos : 0), y = m_panOrigin.y + (m_vbar.present ? m_vbar.pos : 0);
  dc.Ellipse(CRect(x - 16, y - 16, x + 16, y + 16), Rgb(128, 128, 128), Rgb(255, 255, 255));
  dc.Ellipse(CRect(x - 4, y - 4, x + 4, y + 4), Rgb(128, 128, 128), Rgb(192, 192, 192));
}

int CDiagramEditor::PaperHitTest(int x, int y) {
  CSize v = GetVirtualSize();
  int result = CRect(0, 0, v.cx, v.cy).PtInRect(CPoint(x, y)) ? HitBody : HitNone;
  // The point arrives in virtual units and is zoomed to match the handle rectangles. Handles are
  // tested after the body and replace its result; where handles overlap, the last one tested wins.
  CPoint zoomed(Trunc(x * m_zoom + 0.5), Trunc(y * m_zoom + 0.5));
  for (int hit = HitTopLeft; hit <= HitRight; ++hit)
    if (GetPaperHandleRect(hit).PtInRect(zoomed)) result = hit;
  return result;
}

// Top-left, top and left get the plain arrow because dragging them changes nothing: OnMouseMove
// resizes the paper only by its right and bottom sides.
Cursor CDiagramEditor::GetPaperHandleCursor(int hit) {
  switch (hit) {
    case HitTopRight: case HitBottomLeft: return Cursor::kSizeNESW;
    case HitBottom: return Cursor::kSizeNS;
    case HitBottomRight: return Cursor::kSizeNWSE;
    case HitRight: return Cursor::kSizeWE;
    default: return Cursor::kArrow;
  }
}

// A running pan comes first, then drawing, then the handles of selected objects, then those of the
// paper. Cursor::kNone means there is nothing to choose, and OnSetCursor then returns false
// without setting a cursor.
Cursor CDiagramEditor::ChooseCursor() {
  CPoint p = m_host ? m_host->CursorPosition() : CPoint();
  if (m_panning) {
    // The pointer has to be more than 16 pixels from the pan origin on an axis before that axis
    // counts. At dx 20 and dy 30 the cursor is the NWSE arrow; at dx 5 it is the vertical one
    // whatever dy is.
    int dx = p.x - m_panOrigin.x, dy = p.y - m_panOrigin.y;
    if (dx > 16) return dy > 16 ? Cursor::kSizeNWSE : dy < -16 ? Cursor::kSizeNESW : Cursor::kSizeWE;
    if (dx < -16) return dy > 16 ? Cursor::kSizeNESW : dy < -16 ? Cursor::kSizeNWSE : Cursor::kSizeWE;
    return Cursor::kSizeNS;
  }
  if (m_mode == ModeDrawing) return Cursor::kCross;
  if (!m_document) return Cursor::kNone;
  Cursor found = Cursor::kNone;
  for (CDiagramEntity* o : m_document->GetData()) {
    if (!o->IsSelected()) continue;
    CRect r = o->GetRect();
    VirtualToScreenRect(r);
    int hit = o->HitTestRect(p, r);
    // No early exit, so among overlapping selected objects the last in the list, the one drawn on
    // top, decides.
    if (hit >= HitTopLeft && hit <= HitRight) found = o->GetHandleCursor(hit);
  }
  if (found != Cursor::kNone) return found;
  CPoint v = p;
  ScreenToVirtual(v);
  int hit = PaperHitTest(v.x, v.y);
  if (m_paperPicked && hit >= HitTopLeft && hit <= HitRight) return GetPaperHandleCursor(hit);
  return Cursor::kNone;
}

bool CDiagramEditor::OnSetCursor() {
  Cursor c = ChooseCursor();
  if (c == Cursor::kNone) return false;
  if (m_host) m_host->SetCursor(c);
  return true;
}

// --- Objects and commands -------------------------------------------------------

void CDiagramEditor::AddObject(CDiagramEntity* object) {
  if (m_document) m_document->Add(object);
}

void CDiagramEditor::MoveObject(CDiagramEntity* object, const CRect& rect) {
  object->SetBounds(rect.left, rect.top, rect.right, rect.bottom);
}

// With several objects selected this is the last in stacking order. Alignment and sizing take that
// object as their reference.
CDiagramEntity* CDiagramEditor::GetSelectedObject() {
  if (!m_document) return nullptr;
  CDiagramEntity* last = nullptr;
  for (CDiagramEntity* o : m_document->GetData())
    if (o->IsSelected()) last = o;
  return last;
}

bool CDiagramEditor::IsAnySelected() const { return GetSelectedCount() > 0; }
int CDiagramEditor::GetSelectedCount() const { return m_document ? m_document->GetSelectedCount() : 0; }

void CDiagramEditor::StartDrawing(CDiagramEntity* drawingTemplate) {
  // The editor owns the template and draws with clones of it. Passing the current template again
  // must not delete it, hence the comparison; passing null deletes the old one and leaves drawing
  // mode.
  if (drawingTemplate != m_template) delete m_template;
  m_template = drawingTemplate;
  if (m_template) {
    m_drawingArmed = true;
    m_mode = ModeDrawing;
    if (m_host) m_host->SetCursor(Cursor::kCross);
  } else {
    m_drawingArmed = false;
    m_mode = ModeIdle;
    if (m_host) m_host->SetCursor(Cursor::kArrow);
  }
}

void CDiagramEditor::New() {
  if (m_host) m_host->SetRedraw(false);
  Reset();
  if (m_document) {
    m_document->RemoveAll();
    m_document->ClearUndo();
    // Comes last because RemoveAll marks the document as modified.
    m_document->SetModified(false);
  }
  if (m_host) m_host->SetRedraw(true);
  Invalidate();
}

void CDiagramEditor::SelectAll() {
  if (!m_document) return;
  m_document->SelectAll();
  Invalidate();
}

void CDiagramEditor::UnselectAll() {
  if (m_document) m_document->UnselectAll();
}

void CDiagramEditor::DeleteSelected() {
  if (!m_document) return;
  // The snapshot has to come before the removal, since it stores the objects as they are at the
  // time of the call.
  m_document->Snapshot();
  m_document->RemoveSelected();
  Invalidate();
}

void CDiagramEditor::Cut() {
  if (!m_document) return;
  m_document->Snapshot();
  m_document->CopySelected();
  DeleteSelected();
}

void CDiagramEditor::Copy() {
  if (!m_document) return;
  m_document->Snapshot();
  m_document->CopySelected();
}

void CDiagramEditor::Paste() {
  if (!m_document) return;
  if (m_host) m_host->SetRedraw(false);
  m_document->Snapshot();
  // The clones in the buffer are selected already, so clearing the old selection first leaves just
  // the pasted set selected, ready to be dragged.
  UnselectAll();
  m_document->Paste();
  if (m_host) m_host->SetRedraw(true);
  Invalidate();
}

void CDiagramEditor::Undo() {
  if (!m_document) return;
  m_document->Undo();
  Invalidate();
}

namespace {
enum class Edge { kLeft, kRight, kTop, kBottom, kSize };
}

// Moves or sizes the selected objects to match the topmost selected one, which therefore keeps its
// own place. With fewer than two selected it returns before the snapshot, so no idle undo entry
// arises.
static void AlignTo(CDiagramEditor& editor, CDiagramEntityContainer* doc, Edge edge) {
  if (!doc || doc->GetSelectedCount() <= 1) return;
  doc->Snapshot();
  CDiagramEntity* ref = editor.GetSelectedObject();
  if (!ref) return;
  for (CDiagramEntity* o : doc->GetData()) {
    if (!o->IsSelected()) continue;
    double w = o->GetRight() - o->GetLeft(), h = o->GetBottom() - o->GetTop();
    double l = o->GetLeft(), t = o->GetTop();
    switch (edge) {
      case Edge::kLeft: l = ref->GetLeft(); break;
      // Width is kept and the left side follows: with a reference right side at 300, an object
      // from 100 to 150 moves to 250 to 300.
      case Edge::kRight: l = ref->GetRight() - w; break;
      case Edge::kTop: t = ref->GetTop(); break;
      case Edge::kBottom: t = ref->GetBottom() - h; break;
      // Left and top stay, so the object grows or shrinks from its top-left corner.
      case Edge::kSize:
        w = ref->GetRight() - ref->GetLeft();
        h = ref->GetBottom() - ref->GetTop();
        break;
    }
    o->SetRect(l, t, l + w, t + h);
  }
  doc->SetModified(true);
}

void CDiagramEditor::AlignLeft() { AlignTo(*this, m_document, Edge::kLeft); Invalidate(); }
void CDiagramEditor::AlignRight() { AlignTo(*this, m_document, Edge::kRight); Invalidate(); }
void CDiagramEditor::AlignTop() { AlignTo(*this, m_document, Edge::kTop); Invalidate(); }
void CDiagramEditor::AlignBottom() { AlignTo(*this, m_document, Edge::kBottom); Invalidate(); }
void CDiagramEditor::MakeSameSize() { AlignTo(*this, m_document, Edge::kSize); Invalidate(); }

void CDiagramEditor::OnGroup() {
  if (!m_document) return;
  if (m_host) m_host->SetRedraw(false);
  m_document->Snapshot();
  m_document->GroupSelected();
  if (m_host) m_host->SetRedraw(true);
  Invalidate();
}

void CDiagramEditor::OnUngroup() {
  if (!m_document) return;
  if (m_host) m_host->SetRedraw(false);
  m_document->Snapshot();
  m_document->UngroupSelected();
  if (m_host) m_host->SetRedraw(true);
  Invalidate();
}

void CDiagramEditor::DuplicateSelected() {
  // Exactly one object is required; the stacking commands below have the same condition.
  if (!m_document || m_document->GetSelectedCount() != 1) return;
  CDiagramEntity* o = GetSelectedObject();
  m_document->Snapshot();
  m_document->Duplicate(o);
  o->Select(0);
  Invalidate();
}

void CDiagramEditor::MoveSelectedUp() {
  if (!m_document || m_document->GetSelectedCount() != 1) return;
  m_document->MoveUp(GetSelectedObject());
  Invalidate();
}

void CDiagramEditor::MoveSelectedDown() {
  if (!m_document || m_document->GetSelectedCount() != 1) return;
  m_document->MoveDown(GetSelectedObject());
  Invalidate();
}

void CDiagramEditor::MoveSelectedToFront() {
  if (!m_document || m_document->GetSelectedCount() != 1) return;
  m_document->MoveToFront(GetSelectedObject());
  Invalidate();
}

void CDiagramEditor::MoveSelectedToBack() {
  if (!m_document || m_document->GetSelectedCount() != 1) return;
  m_document->MoveToBack(GetSelectedObject());
  Invalidate();
}

void CDiagramEditor::ShowSelectedProperties() {
  if (!m_document || m_document->GetSelectedCount() != 1) return;
  GetSelectedObject()->ShowProperties(this, true);
}

void CDiagramEditor::HideUnselectedProperties() {
  if (!m_document) return;
  // Called after a press has settled the selection, so property views of objects that lost it are
  // closed.
  for (CDiagramEntity* o : m_document->GetData())
    if (!o->IsSelected()) o->ShowProperties(this, false);
}

unsigned CDiagramEditor::TrackMenu(const std::vector<MenuItem>& items, CPoint screenPoint) {
  return m_host ? m_host->TrackMenu(items, screenPoint) : 0;
}

std::vector<MenuItem> CDiagramEditor::BuildMenu() {
  bool any = GetSelectedCount() > 0;
  bool paste = m_document && m_document->GetPasteCount() > 0;
  bool group = m_document && GetSelectedCount() >= 2;
  return {{kCmdEditCut, u"Cut", any}, {kCmdEditCopy, u"Copy", any}, {kCmdEditPaste, u"Paste", paste},
          {0, u"", true},             {kCmdGroup, u"Group", group}, {kCmdUngroup, u"Ungroup", group}};
}

void CDiagramEditor::ShowPopupMenu(CPoint screenPoint) {
  unsigned id = TrackMenu(BuildMenu(), screenPoint);
  // An id of 0 means nothing was picked, which is also what TrackMenu returns without a host.
  if (id) OnCommand(id);
}

void CDiagramEditor::OnCommand(unsigned id) {
  switch (id) {
    case kCmdEditCut: Cut(); return;
    case kCmdEditCopy: Copy(); return;
    case kCmdEditPaste: Paste(); return;
    case kCmdGroup: OnGroup(); return;
    case kCmdUngroup: OnUngroup(); return;
    default:
      // This range belongs to the objects themselves: the command is passed to the selected ones
      // until one of them reports it handled.
      if (id >= 100 && id <= 200) OnObjectCommand(id);
  }
}

void CDiagramEditor::OnObjectCommand(unsigned id) {
  if (!m_document) return;
  m_document->Snapshot();
  m_document->SendCommand(id, true, nullptr, this);
  Invalidate();
}

void CDiagramEditor::Save(std::vector<std::u16string>& lines) {
  if (!m_document) return;
  // The paper line goes first, followed by one line per object in stacking order, so adding the
  // lines back in sequence rebuilds the same order.
  lines.push_back(m_document->GetPaperText());
  SaveObjects(lines);
  m_document->SetModified(false);
}

void CDiagramEditor::SaveObjects(std::vector<std::u16string>& lines) {
  if (!m_document) return;
  for (CDiagramEntity* o : m_document->GetData()) lines.push_back(o->ToText());
}

bool CDiagramEditor::ParsePaperText(const std::u16string& line) {
  return m_document ? m_document->ParsePaperText(line) : false;
}

// --- Restraints -----------------------------------------------------------------

CRect CDiagramEditor::RestraintArea() const {
  CSize v = GetVirtualSize();
  if (m_restraint == RestraintMargin)
    return CRect(m_marginLeft, m_marginTop, v.cx - m_marginRight, v.cy - m_marginBottom);
  return CRect(0, 0, v.cx, v.cy);
}

void CDiagramEditor::ClampPoint(double& x, double& y) const {
  if (m_restraint == RestraintNone) return;
  CRect a = RestraintArea();
  x = std::min(std::max(x, static_cast<double>(a.left)), static_cast<double>(a.right));
  y = std::min(std::max(y, static_cast<double>(a.top)), static_cast<double>(a.bottom));
}

bool CDiagramEditor::IsOutsideRestraints(int x, int y) const {
  if (m_restraint == RestraintNone) return false;
  CRect a = RestraintArea();
  return x < a.left || y < a.top || x > a.right || y > a.bottom;
}

// Corrects a shift so that the box around the whole selection stays in the area, instead of
// clamping each object and distorting the layout. For an area of 0 to 100 and a selection of 10 to
// 40, a dx of -25 would put the left at -15 and becomes -10; a dx of 80 would put the right at 120
// and becomes 60.
void CDiagramEditor::ClampOffset(double& dx, double& dy) const {
  if (m_restraint == RestraintNone || !m_document) return;
  CRect a = RestraintArea();
  double minX = 4294967295.0, minY = 4294967295.0, maxX = 0, maxY = 0;
  for (CDiagramEntity* o : m_document->GetData()) {
    if (!o->IsSelected()) continue;
    double l = o->GetLeft() + dx, r = o->GetRight() + dx, t = o->GetTop() + dy, b = o->GetBottom() + dy;
    // Both sides enter both limits, so an object whose left lies beyond its right is still
    // measured correctly.
    minX = std::min({minX, l, r});
    maxX = std::max({maxX, l, r});
    minY = std::min({minY, t, b});
    maxY = std::max({maxY, t, b});
  }
  // The box follows each correction, so a selection wider than the area
  // ends flush with the area's right (or bottom) edge.
  if (a.left > minX) {
    dx += a.left - minX;
    maxX += a.left - minX;
  }
  if (a.top > minY) {
    dy += a.top - minY;
    maxY += a.top - minY;
  }
  if (a.right < maxX) dx -= maxX - a.right;
  if (a.bottom < maxY) dy -= maxY - a.bottom;
}

// Pushes a rectangle back into the area without changing its size. For an area of 0 to 100, 90 to
// 120 becomes 70 to 100. One from -20 to 130 is first moved to 0 to 150 and then to -50 to 100, so
// an oversized one ends at the right side. The tests with l and r exchanged serve rectangles whose
// sides are swapped.
void CDiagramEditor::ClampRect(double& l, double& t, double& r, double& b) const {
  if (m_restraint == RestraintNone) return;
  CRect a = RestraintArea();
  double w = std::fabs(r - l), h = std::fabs(b - t);
  if (l < a.left) { l = a.left; r = l + w; }
  if (t < a.top) { t = a.top; b = t + h; }
  if (r < a.left) { r = a.left; l = r + w; }
  if (b < a.top) { b = a.top; t = b + h; }
  if (r > a.right) { r = a.right; l = r - w; }
  if (b > a.bottom) { b = a.bottom; t = b - h; }
  if (l > a.right) { l = a.right; r = l - w; }
  if (t > a.bottom) { t = a.bottom; b = t - h; }
}

// Measures from 0 to the farthest right and bottom sides. While a restraint is set, this is the
// size below which the paper cannot be dragged.
CSize CDiagramEditor::GetObjectsExtent() const {
  CSize s;
  if (!m_document) return s;
  for (CDiagramEntity* o : m_document->GetData()) {
    s.cx = std::max(s.cx, Trunc(o->GetRight() + 0.5));
    s.cy = std::max(s.cy, Trunc(o->GetBottom() + 0.5));
  }
  return s;
}

// --- Mouse ----------------------------------------------------------------------

void CDiagramEditor::OnLButtonDown(unsigned flags, CPoint point) {
  StopPanning();
  CPoint v = point;
  ScreenToVirtual(v);
  if (m_host) {
    m_host->SetFocus();
    m_host->SetCapture(true);
  }
  if (m_mode != ModeDrawing) {
    m_mode = ModeIdle;
    m_activeHandle = 0;
  }
  m_anchor = nullptr;
  bool ctrl = (flags & kMouseControl) != 0;

  auto dragFrom = [&](CDiagramEntity* o) {
    CRect r = o->GetRect();
    VirtualToScreenRect(r);
    // Kept in client pixels, from the object's top-left corner to the pointer; OnMouseMove
    // converts it to virtual units.
    m_dragOffset = CPoint(point.x - r.left, point.y - r.top);
  };

  // Has to run before the general search below, which would clear the selection and reduce a group
  // drag to one object. A count above 1 also implies that there is a document.
  if (GetSelectedCount() > 1 && !ctrl) {
    bool moving = false;
    for (CDiagramEntity* o : m_document->GetData()) {
      if (o->IsSelected() && o->HitTest(v) == HitBody) {
        moving = true;
        // Overwritten by later hits, so the topmost selected object under the pointer leads the
        // move.
        m_anchor = o;
        dragFrom(o);
      }
    }
    if (moving) {
      m_mode = ModeMoving;
      if (m_host) m_host->SetCursor(m_anchor->GetHandleCursor(HitBody));
      m_document->Snapshot();
    }
  }

  if (m_document) {
    if (m_mode == ModeDrawing) {
      if (IsOutsideRestraints(v.x, v.y)) {
        m_mode = ModeIdle;
        return;
      }
      m_document->Snapshot();
      UnselectAll();
      CDiagramEntity* o = m_template ? m_template->Clone() : nullptr;
      if (o) {
        // The new object starts with no size at the pressed point and is the only one selected.
        // Switching to resizing by the bottom-right handle lets the rest of the same drag give it
        // its size.
        int x = m_snap ? SnapX(v.x) : v.x, y = m_snap ? SnapY(v.y) : v.y;
        o->SetBounds(x, y, x, y);
        // Selected before it is added, because Add counts a selection change only for an object
        // that arrives selected.
        o->Select(1);
        AddObject(o);
        m_mode = ModeResizing;
        m_activeHandle = HitBottomRight;
      } else {
        m_mode = ModeIdle;
      }
    } else if (m_mode == ModeIdle) {
      if (!ctrl) UnselectAll();
      const std::vector<CDiagramEntity*>& list = m_document->GetData();
      // Searches from the top of the stack down and stops at the first hit, so a covered object
      // does not take the click.
      for (size_t i = list.size(); i-- > 0;) {
        CDiagramEntity* o = list[i];
        CRect r = o->GetRect();
        VirtualToScreenRect(r);
        int hit = o->HitTestRect(point, r);
        if (hit == HitNone) continue;
        if (ctrl) {
          // Toggling leaves the mode idle, so a press with Ctrl changes the selection but starts
          // no drag.
          o->Select(o->IsSelected() ? 0 : 1);
        } else {
          UnselectAll();
          o->Select(1);
          if (hit == HitBody) {
            m_mode = ModeMoving;
            if (m_host) m_host->SetCursor(o->GetHandleCursor(HitBody));
            dragFrom(o);
            // The count is taken after selecting. If more than one object is selected by then,
            // this one becomes the anchor and the others follow its shift.
            if (GetSelectedCount() > 1) m_anchor = o;
          } else {
            m_mode = ModeResizing;
            m_activeHandle = hit;
          }
        }
        break;
      }
      if (m_mode != ModeIdle) m_document->Snapshot();
    }

    if (m_mode == ModeIdle && GetSelectedCount() == 0) {
      CSize vs = GetVirtualSize();
      // A band along the right and bottom sides, both ends included: with a paper 800 wide and a
      // zone of 10, x from 790 to 800 counts.
      bool inZone = (vs.cx - m_paperEdgeZone <= v.x && v.x <= vs.cx) || (vs.cy - m_paperEdgeZone <= v.y && v.y <= vs.cy);
      if (m_paperResizable && inZone) {
        m_paperPicked = true;
        int hit = PaperHitTest(v.x, v.y);
        if (hit >= HitTopLeft && hit <= HitRight) {
          m_mode = ModeResizingPaper;
          m_activeHandle = hit;
          m_document->Snapshot();
        }
        Invalidate();
      }
      if (m_mode == ModeIdle) {
        // The area is kept in client pixels until the release, when it is converted to virtual
        // units in one go.
        m_selectionRect = CRect(point.x, point.y, point.x, point.y);
        m_mode = ModeSelectingArea;
      }
    }
    HideUnselectedProperties();
  }
  if (m_mode != ModeIdle) Invalidate();
}

void CDiagramEditor::OnMouseMove(unsigned, CPoint point) {
  if (m_mode == ModeIdle || m_mode == ModeDrawing) return;
  CPoint v = point;
  ScreenToVirtual(v);
  int x = v.x, y = v.y;
  switch (m_mode) {
    case ModeResizingPaper: {
      if (m_snap) {
        x = SnapX(x);
        y = SnapY(y);
      }
      // Keeps the paper at least 1 unit in size. A size of 0 would make GetVirtualSize fall back
      // to the client size.
      x = std::max(x, 1);
      y = std::max(y, 1);
      CSize s = GetVirtualSize();
      int w = s.cx, h = s.cy;
      switch (m_activeHandle) {
        case HitTopRight: case HitRight: w = x; break;
        case HitBottomRight: w = x; h = y; break;
        case HitBottomLeft: case HitBottom: h = y; break;
        default: break;
      }
      CSize extent = GetObjectsExtent();
      if (m_restraint == RestraintPaper) {
        w = std::max(w, extent.cx);
        h = std::max(h, extent.cy);
      } else if (m_restraint == RestraintMargin) {
        // The objects have to fit with the right margin beside them: an extent of 300 and margins
        // of 20 allow no width below 320. Without objects the two margins alone set the limit.
        w = std::max({w, extent.cx + m_marginRight, m_marginLeft + m_marginRight});
        h = std::max({h, extent.cy + m_marginBottom, m_marginTop + m_marginBottom});
      }
      OnPaperResize(w, h);
      // The new size updates the scroll range first, so the AutoScroll that follows can move into
      // paper just gained.
      SetVirtualSize(CSize(w, h));
      if (m_document) m_document->SetModified(true);
      AutoScroll(point);
      break;
    }
    case ModeResizing: {
      if (m_snap) {
        x = SnapX(x);
        y = SnapY(y);
      }
      CDiagramEntity* o = GetSelectedObject();
      if (!o) break;
      CSize mn = o->GetMinimumSize(), mx = o->GetMaximumSize();
      double l = o->GetLeft(), t = o->GetTop(), r = o->GetRight(), b = o->GetBottom();
      double px = x, py = y;
      // Measures from the opposite, fixed side; -1 stands for no limit. With the right side at 100
      // and a least width of 20, dragging the left side to 95 puts it at 80.
      auto limitLow = [](double& p, double opposite, int least, int most) {  // p is a left/top edge
        if (least != -1 && opposite - p < least) p = opposite - least;
        if (most != -1 && opposite - p > most) p = opposite - most;
      };
      auto limitHigh = [](double& p, double opposite, int least, int most) {  // p is a right/bottom edge
        if (least != -1 && p - opposite < least) p = opposite + least;
        if (most != -1 && p - opposite > most) p = opposite + most;
      };
      int h = m_activeHandle;
      bool moveLeft = h == HitTopLeft || h == HitBottomLeft || h == HitLeft;
      bool moveRight = h == HitTopRight || h == HitBottomRight || h == HitRight;
      bool moveTop = h == HitTopLeft || h == HitTop || h == HitTopRight;
      bool moveBottom = h == HitBottomLeft || h == HitBottom || h == HitBottomRight;
      if (moveLeft) limitLow(px, r, mn.cx, mx.cx);
      if (moveRight) limitHigh(px, l, mn.cx, mx.cx);
      if (moveTop) limitLow(py, b, mn.cy, mx.cy);
      if (moveBottom) limitHigh(py, t, mn.cy, mx.cy);
      // Comes after the size limits, so where the two conflict the restraint area wins.
      ClampPoint(px, py);
      // Only the sides that belong to the grabbed handle take the pointer's position; the others
      // keep their values.
      if (moveLeft) l = px;
      if (moveRight) r = px;
      if (moveTop) t = py;
      if (moveBottom) b = py;
      o->SetRect(l, t, r, b);
      AutoScroll(point);
      Invalidate();
      break;
    }
    case ModeMoving: {
      // Turns the grip into virtual units, so the object keeps its place under the pointer. At
      // zoom 2 a grip of 30 pixels is 15 units, and a pointer at 115 puts the left side at 100.
      int ox = Trunc(m_dragOffset.x / m_zoom + 0.5), oy = Trunc(m_dragOffset.y / m_zoom + 0.5);
      int nl = x - ox, nt = y - oy;
      if (m_snap) {
        nl = SnapX(nl);
        nt = SnapY(nt);
      }
      if (m_anchor) {
        // The shift is measured from the anchor's present position on each move. It is limited for
        // the whole selection and then applied equally to all, so distances between the objects
        // hold.
        double dx = nl - m_anchor->GetLeft(), dy = nt - m_anchor->GetTop();
        ClampOffset(dx, dy);
        m_anchor->SetRect(m_anchor->GetLeft() + dx, m_anchor->GetTop() + dy, m_anchor->GetRight() + dx,
                          m_anchor->GetBottom() + dy);
        for (CDiagramEntity* o : m_document->GetData())
          if (o != m_anchor && o->IsSelected()) o->Offset(dx, dy);
      } else if (CDiagramEntity* o = GetSelectedObject()) {
        double w = o->GetRight() - o->GetLeft(), hgt = o->GetBottom() - o->GetTop();
        double l = nl, t = nt, r = nl + w, b = nt + hgt;
        ClampRect(l, t, r, b);
        o->SetRect(l, t, r, b);
      }
      AutoScroll(point);
      Invalidate();
      break;
    }
    case ModeSelectingArea: {
      if (m_host) {
        CRect old = m_selectionRect;
        if (!(old.left == old.right && old.top == old.bottom)) {
          old.NormalizeRect();
          // Repeats the previous rectangle to remove it, which relies on drawing by XOR as Win32's
          // DrawFocusRect does. A rectangle without any extent is skipped, since it marks the
          // start of the drag when nothing has been drawn.
          m_host->DrawFocusRect(old);
        }
      }
      CSize moved = AutoScroll(point);
      // The start corner is in client pixels, so it must move against the scroll to stay on the
      // same spot of the paper: scrolling right by 10 moves it left by 10. The other corner is
      // then set to the pointer.
      m_selectionRect.OffsetRect(-moved.cx, -moved.cy);
      m_selectionRect.right = point.x;
      m_selectionRect.bottom = point.y;
      if (m_host) {
        CRect now = m_selectionRect;
        now.NormalizeRect();
        m_host->DrawFocusRect(now);
      }
      break;
    }
    default: break;
  }
}

void CDiagramEditor::OnLButtonUp(unsigned, CPoint) {
  if (m_host) m_host->SetCapture(false);
  if (m_document) {
    if (m_mode == ModeMoving) {
      // Walks a copy of the list, so a change to the document's list while an object is being
      // moved cannot invalidate the loop.
      for (CDiagramEntity* o : std::vector<CDiagramEntity*>(m_document->GetData())) {
        if (!o->IsSelected()) continue;
        CRect r = o->GetRect();
        // Shifts the whole rectangle by the distance its top-left corner is off the grid, which
        // keeps the size. With a grid of 8, a left side at 13 shifts both sides by 3.
        if (m_snap) r.OffsetRect(SnapX(r.left) - r.left, SnapY(r.top) - r.top);
        MoveObject(o, r);
      }
      m_document->SetModified(true);
    } else if (m_mode == ModeResizing) {
      if (m_snap) {
        for (CDiagramEntity* o : std::vector<CDiagramEntity*>(m_document->GetData())) {
          if (!o->IsSelected()) continue;
          CRect r = o->GetRect();
          CRect s(SnapX(r.left), SnapY(r.top), SnapX(r.right), SnapY(r.bottom));
          int h = m_activeHandle;
          // Snaps just the sides the handle moved; snapping all four would shift sides the user
          // did not touch.
          if (h == HitTopLeft || h == HitBottomLeft || h == HitLeft) r.left = s.left;
          if (h == HitTopRight || h == HitBottomRight || h == HitRight) r.right = s.right;
          if (h == HitTopLeft || h == HitTop || h == HitTopRight) r.top = s.top;
          if (h == HitBottomLeft || h == HitBottom || h == HitBottomRight) r.bottom = s.bottom;
          o->SetBounds(r.left, r.top, r.right, r.bottom);
        }
      }
      m_document->SetModified(true);
    } else if (m_mode == ModeSelectingArea) {
      UnselectAll();
      CRect r = m_selectionRect;
      ScreenToVirtualRect(r);
      // A click without a drag leaves a rectangle with no area, which could not intersect
      // anything. Growing 50, 50, 50, 50 to 49, 49, 51, 51 lets it find objects at that point.
      if (r.IsRectEmpty()) r.InflateRect(1, 1);
      for (CDiagramEntity* o : m_document->GetData())
        if (o->IntersectsRect(r)) o->Select(1);
    }
  }
  Invalidate();
  // Repeat drawing goes on until something disarms it, such as Escape, the right button or
  // StartDrawing with null. Otherwise the release ends drawing, though the template itself is
  // kept.
  if (m_keepDrawing && m_drawingArmed && m_template) {
    m_mode = ModeDrawing;
  } else {
    m_drawingArmed = false;
    m_mode = ModeIdle;
  }
  m_activeHandle = 0;
}

void CDiagramEditor::OnLButtonDblClk(unsigned, CPoint) {
  if (GetSelectedCount() == 1) GetSelectedObject()->ShowProperties(this, true);
}

void CDiagramEditor::OnRButtonDown(unsigned, CPoint point) {
  StopPanning();
  if (m_document) {
    CPoint v = point;
    ScreenToVirtual(v);
    for (CDiagramEntity* o : m_document->GetData()) {
      // If only selected objects lie under the pointer, the selection is left alone, so a menu
      // opened on a multiple selection applies to all of it.
      if (o->HitTest(v) == HitBody && !o->IsSelected()) {
        UnselectAll();
        o->Select(1);
      }
    }
    Invalidate();
  }
  m_mode = ModeIdle;
  m_drawingArmed = false;
}

void CDiagramEditor::OnRButtonUp(unsigned, CPoint point) {
  CPoint v = point;
  ScreenToVirtual(v);
  CPoint screen = m_host ? m_host->ClientToScreen(point) : point;
  // The object's own menu appears only when it is the sole selection and the pointer is on its
  // body; otherwise the editor's edit menu is shown.
  CDiagramEntity* o = GetSelectedCount() == 1 ? GetSelectedObject() : nullptr;
  if (o && o->HitTest(v) == HitBody)
    o->ShowContextMenu(screen, this);
  else
    ShowPopupMenu(screen);
}

// Works as a switch: one press starts a pan, the next ends it. It starts only if at least one bar
// is present, since there is nothing to scroll otherwise.
void CDiagramEditor::OnMButtonDown(unsigned, CPoint point) {
  if (m_panning) {
    StopPanning();
  } else if (m_hbar.present || m_vbar.present) {
    m_panOrigin = point;
    m_panning = true;
    if (m_host) m_host->StartTimer(m_panTimer, 10);
  }
  Invalidate();
}

void CDiagramEditor::OnTimer(unsigned id) {
  if (id != m_panTimer || !m_panning) return;
  if (m_host) m_host->StopTimer(m_panTimer);
  CPoint p = m_host ? m_host->CursorPosition() : CPoint();
  // Speed grows with distance: 80 pixels right of the origin gives 5 pixels per tick. The integer
  // division yields 0 below 16 pixels, which leaves a still zone around the origin.
  SetHScrollPos(m_hbar.pos + (p.x - m_panOrigin.x) / 16);
  SetVScrollPos(m_vbar.pos + (p.y - m_panOrigin.y) / 16);
  Invalidate();
  // The timer is stopped for the step and started again at its end, so each wait begins after the
  // step is done.
  if (m_host) m_host->StartTimer(m_panTimer, 10);
}

void CDiagramEditor::OnKillFocus() { StopPanning(); }

void CDiagramEditor::OnMouseWheel(unsigned, int delta, CPoint) {
  if (m_wheelMode == 0) {
    s_wheelAccumulator += delta;
    // 120 is Win32's WHEEL_DELTA, one notch. Finer wheels send less, so the parts are added up:
    // three deltas of 50 make 150, which scrolls by 1 and leaves 30 for the next event.
    int n = s_wheelAccumulator / 120;
    if (m_vbar.present && m_vbar.max != 0) {
      SetVScrollPos(m_vbar.pos - n);
      s_wheelAccumulator -= n * 120;
      Invalidate();
    }
  } else {
    SetZoom(delta < 0 ? m_zoom + m_zoomStep : m_zoom - m_zoomStep);
  }
}

// --- Keys -----------------------------------------------------------------------

void CDiagramEditor::ArrowKey(int sx, int sy, bool resize) {
  // Steps are in virtual units, so dividing by the zoom keeps them even on screen: at zoom 0.5 an
  // unsnapped step is 2 units, or one pixel. The minimum of 1 takes over when zoomed in. The
  // caller must have checked that there is a document.
  double stepX = m_snap ? m_gridWidth / m_zoom : 1 / m_zoom;
  double stepY = m_snap ? m_gridHeight / m_zoom : 1 / m_zoom;
  stepX = std::max(stepX, 1.0);
  stepY = std::max(stepY, 1.0);
  double dx = sx * stepX, dy = sy * stepY;
  if (!resize) {
    ClampOffset(dx, dy);
    m_document->Snapshot();
    for (CDiagramEntity* o : std::vector<CDiagramEntity*>(m_document->GetData())) {
      if (!o->IsSelected()) continue;
      double l = o->GetLeft() + dx, t = o->GetTop() + dy;
      if (m_snap) {
        l = SnapX(Trunc(l));
        t = SnapY(Trunc(t));
      }
      double r = l + (o->GetRight() - o->GetLeft()), b = t + (o->GetBottom() - o->GetTop());
      // Snapping can push an object back over the border after ClampOffset has limited the shift,
      // so each rectangle is limited again.
      ClampRect(l, t, r, b);
      MoveObject(o, CRect(Trunc(l + 0.5), Trunc(t + 0.5), Trunc(r + 0.5), Trunc(b + 0.5)));
    }
  } else {
    m_document->Snapshot();
    ClampOffset(dx, dy);
    for (CDiagramEntity* o : std::vector<CDiagramEntity*>(m_document->GetData())) {
      if (!o->IsSelected()) continue;
      double r = o->GetRight() + dx, b = o->GetBottom() + dy;
      if (m_snap) {
        r = SnapX(Trunc(r));
        b = SnapY(Trunc(b));
      }
      // Left and top stay fixed; the arrow keys resize by the right and bottom sides only.
      o->SetRect(o->GetLeft(), o->GetTop(), r, b);
    }
  }
  m_document->SetModified(true);
}

void CDiagramEditor::OnKeyDown(unsigned key) {
  StopPanning();
  if (m_keyFlags == 0) return;
  bool shift = m_host && m_host->IsKeyDown(kKeyShift);
  bool ctrl = m_host && m_host->IsKeyDown(kKeyControl);
  if (m_document) {
    unsigned f = m_keyFlags;
    bool arrow = key == kKeyLeft || key == kKeyRight || key == kKeyUp || key == kKeyDown;
    int sx = key == kKeyLeft ? -1 : key == kKeyRight ? 1 : 0;
    int sy = key == kKeyUp ? -1 : key == kKeyDown ? 1 : 0;
    // The first match wins, so combinations with Shift or Ctrl have to stand before the same key
    // without them: plain Delete placed first would swallow the cut. Each branch also needs its
    // own bit in m_keyFlags. Letters are compared as capitals, as Win32 key codes have them.
    if ((f & KeyArrows) && arrow) ArrowKey(sx, sy, shift);
    else if ((f & KeyDelete) && key == kKeyDelete && shift) Cut();
    else if ((f & KeyDelete) && key == kKeyDelete) DeleteSelected();
    else if ((f & KeyInsert) && key == kKeyInsert && shift) Paste();
    else if ((f & KeyInsert) && key == kKeyInsert) DuplicateSelected();
    else if ((f & KeyCtrl) && ctrl && key == kKeyEnter) ShowSelectedProperties();
    else if ((f & KeyCtrl) && ctrl && key == 'A') SelectAll();
    else if ((f & KeyCtrl) && ctrl && key == 'X') Cut();
    else if ((f & KeyCtrl) && ctrl && key == 'V') Paste();
    else if ((f & KeyCtrl) && ctrl && key == 'C') Copy();
    else if ((f & KeyCtrl) && ctrl && key == 'Z') Undo();
    else if ((f & KeyPageUpDown) && key == kKeyPageDown && ctrl) MoveSelectedToBack();
    else if ((f & KeyPageUpDown) && key == kKeyPageUp && ctrl) MoveSelectedToFront();
    else if ((f & KeyPageUpDown) && key == kKeyPageDown) MoveSelectedDown();
    else if ((f & KeyPageUpDown) && key == kKeyPageUp) MoveSelectedUp();
    Invalidate();
  }
  // Escape and the zoom keys stand outside the chain and work without a document.
  if ((m_keyFlags & KeyEscape) && key == kKeyEscape) {
    m_mode = ModeIdle;
    m_drawingArmed = false;
  }
  if ((m_keyFlags & KeyZoom) && key == kKeyAdd) SetZoom(m_zoom + m_zoomStep);
  if ((m_keyFlags & KeyZoom) && key == kKeySubtract) SetZoom(m_zoom - m_zoomStep);
}

}  // namespace canvas
