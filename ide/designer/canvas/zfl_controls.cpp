// Control objects, their store and the form canvas.
#include "ide/designer/canvas/zfl_controls.h"

#include <algorithm>
#include <unordered_set>

#include "ide/designer/model/form_nodes.h"

namespace canvas {

namespace {

// Set from outside through SetFormRuntime and not owned here. It may be null, so code in this file
// tests it before a call, and controls and editors then go on without a live window behind them.
CFormRuntime* g_runtime = nullptr;

// The toolbox's kinds: identifier, title, control type and default size.
const ControlKind kKinds[] = {
    {502, u"按钮", 3, 60, 30},        {503, u"多选按钮", 4, 80, 20},   {504, u"编辑控件", 7, 80, 20},
    {505, u"组合框", 5, 80, 25},      {506, u"列表框", 13, 80, 80},    {507, u"分组框", 8, 80, 80},
    {508, u"单选按钮", 25, 80, 20},   {509, u"静态文本", 31, 80, 20},  {511, u"滚动条", 27, 80, 20},
    {512, u"垂直滚动条", 27, 80, 20}, {513, u"滑杆控件", 28, 80, 20},  {514, u"微调控件", 29, 20, 20},
    {515, u"进度条", 24, 100, 20},    {517, u"列表视图", 15, 80, 80},  {518, u"树视图", 39, 80, 80},
    {519, u"标签控件", 34, 80, 80},   {527, u"菜单", 20, 40, 20},
};

// Parsed control type to toolbox identifier (a loaded form's controls).
const int kTypeToToolbox[][2] = {
    {3, 502},  {4, 503},  {5, 505},  {6, 522},  {7, 504},  {8, 507},  {9, 516},  {12, 524}, {13, 506}, {15, 517},
    {20, 527}, {21, 523}, {24, 515}, {25, 508}, {27, 511}, {28, 513}, {29, 514}, {31, 509}, {34, 519}, {39, 518},
};

// GetText may give null, and building a std::u16string from a null pointer is undefined, so null
// becomes an empty string.
std::u16string Text(const CWString& s) { return s.GetText() ? std::u16string(s.GetText()) : std::u16string(); }

}  // namespace

const ToolboxEntry kToolboxEntries[16] = {
    {527, 1},  {502, 2},  {503, 3},  {505, 4},  {504, 7},  {507, 8},  {506, 11}, {517, 12},
    {515, 15}, {508, 16}, {511, 19}, {513, 20}, {514, 21}, {509, 22}, {518, 24}, {519, 23},
};

void SetFormRuntime(CFormRuntime* runtime) { g_runtime = runtime; }
CFormRuntime* FormRuntime() { return g_runtime; }

// The pointer leads into the static kKinds table, so a CZFLControl can keep it for life. An
// unknown identifier gives null.
const ControlKind* FindControlKind(int toolboxId) {
  for (const ControlKind& k : kKinds)
    if (k.toolboxId == toolboxId) return &k;
  return nullptr;
}

// An unlisted type gives 0, which no entry of kKinds uses, so PlaceControl then returns null. Type
// 27 belongs to both 511 and 512 in kKinds and comes back as 511.
int ToolboxIdOfType(int32_t type) {
  for (const auto& row : kTypeToToolbox)
    if (row[0] == type) return row[1];
  return 0;
}

// Counts up from 1 until stem plus number is unused: with 按钮1 and 按钮3 taken, the stem 按钮 gives
// 按钮2. Gaps left by deleted controls are therefore filled first.
std::u16string LowestFreeName(const std::u16string& stem, const std::vector<std::u16string>& names) {
  std::unordered_set<std::u16string> taken(names.begin(), names.end());
  for (int n = 1;; ++n) {
    std::string digits = std::to_string(n);
    std::u16string name = stem + std::u16string(digits.begin(), digits.end());
    if (!taken.count(name)) return name;
  }
}

// --- Control object -------------------------------------------------------------

CZFLControl::CZFLControl(const ControlKind& kind) : m_kind(&kind) {
  SetMinimumSize(CSize(1, 1));
  m_node.controlType = kind.type;
  CreateKindBlock(kind.type - 2, &m_node);
  // Only the node gets the default size here. The canvas rectangle follows when CreateLiveControl
  // or AttachToWindow calls SetBounds.
  m_node.width = kind.width;
  m_node.height = kind.height;
}

namespace {
ControlGoneHook g_controlGone = nullptr;
}  // namespace

// There is one hook for all controls: a later call replaces the earlier hook, and null turns it
// off.
void SetControlGoneHook(ControlGoneHook hook) { g_controlGone = hook; }

CZFLControl::~CZFLControl() {
  // The hook runs first, while the node and its runtime handle are still intact. It must not keep
  // the pointer, which dies with this call.
  if (g_controlGone) g_controlGone(this);
  if (m_node.runtimeHandle && g_runtime) g_runtime->ClearControl(&m_node);
}

// The copy shares the static kind entry but has its own node. The caller owns the result.
CDiagramEntity* CZFLControl::Clone() {
  auto* copy = new CZFLControl(*m_kind);
  copy->Copy(this);
  return copy;
}

void CZFLControl::Copy(const CDiagramEntity* source) {
  // The cast is unchecked, so source must really be a CZFLControl.
  auto* from = static_cast<const CZFLControl*>(source);
  m_parentHandle = from->m_parentHandle;
  CopyControlNode(&m_node, &from->m_node);
  CDiagramEntity::Copy(source);
}

// The name lives in the node rather than in the base class's m_name, so canvas and form model
// share one value.
std::u16string CZFLControl::GetName() const { return Text(m_node.name); }
void CZFLControl::SetName(const std::u16string& name) { m_node.name = name.c_str(); }

void CZFLControl::SetRect(double left, double top, double right, double bottom) {
  CRect now = GetRect();
  // An unchanged rectangle stops here, so it neither rewrites the node nor tells the host that the
  // form was modified.
  if (left == now.left && top == now.top && right == now.right && bottom == now.bottom) return;
  CDiagramEntity::SetRect(left, top, right, bottom);
  // The node is filled from the stored members, not the arguments, so it follows what the base
  // class kept. Width comes from the difference of the edges: 10.6 to 20.4 gives x 10 and width 9.
  m_node.x = Trunc(m_left);
  m_node.y = Trunc(m_top);
  m_node.width = Trunc(m_right - m_left);
  m_node.height = Trunc(m_bottom - m_top);
  NotifyControlGeometry();
  NotifyChanged();
}

void CZFLControl::SetBounds(int left, int top, int right, int bottom) {
  CRect now = GetRect();
  if (left == now.left && top == now.top && right == now.right && bottom == now.bottom) return;
  CDiagramEntity::SetBounds(left, top, right, bottom);
  m_node.x = Trunc(m_left);
  m_node.y = Trunc(m_top);
  m_node.width = Trunc(m_right - m_left);
  m_node.height = Trunc(m_bottom - m_top);
  NotifyControlGeometry();
  NotifyChanged();
}

void CZFLControl::Offset(double dx, double dy) {
  SetRect(m_left + dx, m_top + dy, m_right + dx, m_bottom + dy);
  // These notices go out even when SetRect returned early because the rectangle did not change.
  NotifyControlGeometry();
  NotifyChanged();
}

// In a CZFLControlContainer, m_selected holds a selection number rather than a flag, and the
// argument is only tested for zero. GetSelectedObject compares these numbers to find the latest
// selection.
void CZFLControl::Select(int select) {
  auto* store = dynamic_cast<CZFLControlContainer*>(m_parent);
  if (!store) {
    m_selected = select;
    if (m_parent) m_parent->NoteSelectionChange();
    return;
  }
  if (!select) {
    m_selected = 0;
    store->NoteSelectionChange();
    return;
  }
  int number = store->NextSelectionNumber();
  m_selected = number;
  store->NoteSelected(this);
  // Group 0 means no group. A grouped object has its store run the select-group command with this
  // object as sender.
  if (number != 0 && m_group != 0) store->SendCommand(kCmdSelectGroup, false, this, nullptr);
}

void CZFLControl::Draw(CCanvasSurface& dc, CRect rect) {
  // A menu is placed by AttachToWindow, which creates no live control to take a picture of, so it
  // is drawn here as a framed box with its caption, or its title if the caption is empty.
  if (IsMenu()) {
    dc.FrameRect(rect, Rgb(123, 158, 189));
    CRect inner = rect;
    inner.InflateRect(-1, -1);
    dc.FillRect(inner, SystemColourOf(kColourBtnFace));
    std::u16string caption = Text(m_node.caption);
    dc.Text(rect, caption.empty() ? GetTitle() : caption);
    return;
  }
  if (g_runtime) g_runtime->CaptureControlImage(m_node.runtimeHandle, dc, rect);
}

// Stays silent until the object has both a host window and a live control. The host receives the
// object's address, which is valid only while the object exists.
void CZFLControl::NotifyChanged() {
  if (m_parentHandle && m_node.runtimeHandle && g_runtime)
    g_runtime->SendHostCommand(m_parentHandle, kNotifyModified, reinterpret_cast<intptr_t>(this));
}

void CZFLControl::NotifyControlGeometry() {
  if (m_parentHandle && m_node.runtimeHandle && g_runtime)
    g_runtime->SendHostCommand(m_parentHandle, kNotifyControlMoved, reinterpret_cast<intptr_t>(this));
}

bool CZFLControl::CreateLiveControl(int x, int y, uint32_t window) {
  if (!g_runtime) return false;
  m_parentHandle = window;
  // Position and caption go into the node first because CreateChildControl builds the live control
  // from it.
  m_node.x = x;
  m_node.y = y;
  m_node.caption = GetTitle().c_str();
  if (!g_runtime->CreateChildControl(window, &m_node)) return false;
  // Gives the canvas object the node's size at the new place: a 60 by 30 button at 16, 24 gets the
  // bounds 16, 24, 76, 54.
  SetBounds(x, y, x + m_node.width, y + m_node.height);
  return true;
}

// The counterpart of CreateLiveControl for menus: the same node and bounds, but no runtime call to
// create a control, so it cannot fail.
bool CZFLControl::AttachToWindow(int x, int y, uint32_t window) {
  m_parentHandle = window;
  m_node.x = x;
  m_node.y = y;
  m_node.caption = GetTitle().c_str();
  SetBounds(x, y, x + m_node.width, y + m_node.height);
  return true;
}

// Carries node values out to the canvas and the live control, the reverse of SetRect. Index 1 is
// the caption, 5 to 8 the geometry, 11 the enabled state and 0 all of these; other indexes only
// send the modified notice.
void CZFLControl::ApplyProperty(int index) {
  bool live = m_node.runtimeHandle != 0 && g_runtime;
  if (index == 0 || index == 1) {
    if (live) g_runtime->SetCaption(m_node.runtimeHandle, Text(m_node.caption));
    if (g_runtime && m_parentHandle) g_runtime->SendHostCommand(m_parentHandle, kNotifyRedraw, reinterpret_cast<intptr_t>(this));
  }
  if (index == 0 || (index >= 5 && index <= 8)) {
    // The base version is called on purpose: the override would write the node again and send its
    // own notices.
    CDiagramEntity::SetRect(m_node.x, m_node.y, m_node.x + m_node.width, m_node.y + m_node.height);
    if (live) g_runtime->MoveControl(m_node.runtimeHandle, m_node.x, m_node.y, m_node.width, m_node.height);
    if (g_runtime && m_parentHandle) g_runtime->SendHostCommand(m_parentHandle, kNotifyRedraw, reinterpret_cast<intptr_t>(this));
  }
  if (index == 0 || index == 11) {
    if (live) g_runtime->Enable(m_node.runtimeHandle, m_node.enabled == -1 ? true : m_node.enabled != 0);
  }
  NotifyChanged();
}

namespace {
// A child control (a menu's item) and its own children, as the writer
// nests them.
FormControlEntry DescribeChild(const CControlNode* node) {
  // Walks the children depth first in sibling order and skips nodes that are not controls. Entries
  // point at the nodes without copying them, so they must not outlive the tree.
  FormControlEntry e;
  e.node = node;
  for (const CTreeNode* n = node->firstChild; n; n = n->nextSibling)
    if (static_cast<const CZFLTreeNode*>(n)->kind == kFormNodeControl)
      e.children.push_back(DescribeChild(static_cast<const CControlNode*>(n)));
  return e;
}
}  // namespace

FormControlEntry CZFLControl::Describe() const {
  FormControlEntry e = DescribeChild(&m_node);
  e.title = m_kind->title;
  return e;
}

// --- Store ------------------------------------------------------------------------

CZFLControlContainer::~CZFLControlContainer() {
  // Emptied here, while the object is still a CZFLControlContainer: once the base destructor runs,
  // virtual calls no longer reach this class.
  RemoveAll();
  ClearUndo();
  SetModified(false);
}

// Leaves out one object by identity, so that its own name does not count as a clash with itself.
std::vector<std::u16string> CZFLControlContainer::Names(const CDiagramEntity* except) const {
  std::vector<std::u16string> names;
  for (CDiagramEntity* o : m_objects)
    if (o != except) names.push_back(o->GetName());
  return names;
}

void CZFLControlContainer::Add(CDiagramEntity* object) {
  // A copy (duplicate or paste) arrives under its source's name: it gets a
  // fresh one, since two controls of one name make two event functions of
  // one name in the companion code.
  std::u16string name = object->GetName();
  // An unnamed object passes unchecked. CreateControlFromNode relies on this, since it fills in
  // the name only after adding.
  if (!name.empty()) {
    std::vector<std::u16string> names = Names(object);
    if (std::find(names.begin(), names.end(), name) != names.end())
      object->SetName(LowestFreeName(object->GetTitle(), names));
  }
  CDiagramEntityContainer::Add(object);
}

void CZFLControlContainer::UnselectAll() {
  // Nothing changed the selection since one object was selected right after
  // the last UnselectAll: that object is the only one to unselect. Adding
  // controls one after another (opening a form) stays linear this way.
  if (m_soleSelected && SelectionStamp() == m_soleSelectedStamp)
    m_soleSelected->Select(0);
  else
    CDiagramEntityContainer::UnselectAll();
  m_selectionCounter = 0;
  m_soleSelected = nullptr;
  NoteSelectionChange();
  // Taken last, after the changes above have moved the stamp, so that NoteSelected can tell
  // whether its object is the first one selected since.
  m_unselectedStamp = SelectionStamp();
}

void CZFLControlContainer::NoteSelected(CZFLControl* object) {
  // Must be read before NoteSelectionChange moves the stamp. The first selection after UnselectAll
  // matches and is remembered as the sole one; a second no longer matches, so m_soleSelected
  // becomes null and the next UnselectAll takes the full path.
  bool first = SelectionStamp() == m_unselectedStamp;
  NoteSelectionChange();
  m_soleSelected = first ? object : nullptr;
  m_soleSelectedStamp = SelectionStamp();
}

// CDiagramEntity's destructor is virtual, so this also runs the CZFLControl destructor with its
// hook and runtime clean-up.
void CZFLControlContainer::DeleteObject(CDiagramEntity* object) { delete object; }

// --- Form canvas --------------------------------------------------------------------

CZFLEditor::CZFLEditor() = default;
CZFLEditor::~CZFLEditor() = default;

void CZFLEditor::Notify(unsigned command, intptr_t value) {
  if (g_runtime) g_runtime->SendHostCommand(m_window, command, value);
}

bool CZFLEditor::CreateForm(const CRect& rect, uint32_t window) {
  if (!Create(rect, &m_store)) return false;
  ShowGrid(false);
  SetGridColour(SystemColourOf(kColour3dDkShadow));
  SetResize(false);
  SetScrollbars(false);
  // Cleared after the setup, so a newly created form does not start out as modified.
  m_store.SetModified(false);
  // Controls are created in this window and notices go to it, so CreateForm must succeed before
  // any control is placed.
  m_window = window;
  return true;
}

CZFLControl* CZFLEditor::PlaceControl(CPoint point, int toolboxId) {
  ScreenToVirtual(point);
  int x = point.x, y = point.y;
  if (m_snap) {
    // Rounds to the nearest grid line: with a grid of 8, x 13 becomes 16 and x 11 becomes 8.
    x = m_gridWidth * Trunc(static_cast<double>(x) / m_gridWidth + 0.5);
    y = m_gridHeight * Trunc(static_cast<double>(y) / m_gridHeight + 0.5);
  }
  const ControlKind* kind = FindControlKind(toolboxId);
  if (!kind) return nullptr;
  auto* o = new CZFLControl(*kind);
  // Must come before placing, because both placing methods copy the title into the node's caption.
  o->SetTitle(kind->title);
  bool placed = o->IsMenu() ? o->AttachToWindow(x, y, m_window) : o->CreateLiveControl(x, y, m_window);
  if (!placed) {
    delete o;
    return nullptr;
  }
  return o;
}

void CZFLEditor::AddPlacedControl(CZFLControl* o) {
  // The snapshot comes before the object is added, so it holds the form without the new control.
  // Selection comes after adding, because Select looks for the store through m_parent.
  m_store.Snapshot();
  UnselectAll();
  AddObject(o);
  o->Select(1);
  Invalidate();
}

CZFLControl* CZFLEditor::CreateControl(CPoint point, int toolboxId) {
  CZFLControl* o = PlaceControl(point, toolboxId);
  if (!o) return nullptr;
  // The name is picked before the object enters the store, so Add finds no clash and keeps it.
  o->SetName(LowestFreeName(o->Kind().title, m_store.Names()));
  AddPlacedControl(o);
  return o;
}

CZFLControl* CZFLEditor::CreateControlFromNode(CControlNode* node) {
  int id = ToolboxIdOfType(node->controlType);
  // Scroll offsets are taken off because PlaceControl's conversion adds them back: virtual x 100
  // at zoom 2 and scroll 30 is window x 170. Snapping may still shift the point; the node copy and
  // ApplyProperty(0) below set the parsed position.
  int scrollX = m_hbar.present ? m_hbar.pos : 0, scrollY = m_vbar.present ? m_vbar.pos : 0;
  // The node's position is virtual; PlaceControl takes a window point.
  CZFLControl* o = PlaceControl(CPoint(Trunc(node->x * m_zoom) - scrollX, Trunc(node->y * m_zoom) - scrollY), id);
  if (!o) return nullptr;
  // The object is added as CreateControl adds it, but without a name of its
  // own: the parsed node's name replaces any name at once, and choosing one
  // from all names made opening a form quadratic in its controls.
  AddPlacedControl(o);
  CTreeNode* sibling = node->nextSibling;
  // Unlinked during the copy so that only this node and not the siblings after it can be taken
  // along, then linked again to leave the parsed tree as it was.
  node->nextSibling = nullptr;
  uint32_t handle = o->m_node.runtimeHandle;
  CopyControlNode(&o->m_node, node);
  // The live control just created belongs to this handle; keeping the copied one would cut the
  // object off from it.
  o->m_node.runtimeHandle = handle;
  node->nextSibling = sibling;
  // The live control was created with the kind's default size and title, so the parsed caption,
  // geometry and enabled state are pushed to it now.
  o->ApplyProperty(0);
  return o;
}

void CZFLEditor::Drop(CPoint point, int toolboxId) {
  CZFLControl* o = CreateControl(point, toolboxId);
  if (o) {
    Notify(kNotifyActivate, 0);
    Notify(kNotifyShowControl, reinterpret_cast<intptr_t>(o));
  } else {
    Notify(kNotifyActivate, 1);
  }
}

std::vector<FormControlEntry> CZFLEditor::DescribeControls() const {
  std::vector<FormControlEntry> list;
  // The cast relies on the store holding nothing but CZFLControl objects. The entries point into
  // their nodes, so use the list before controls are deleted.
  for (CDiagramEntity* o : m_store.GetData()) list.push_back(static_cast<CZFLControl*>(o)->Describe());
  return list;
}

// Picks the highest selection number, the object selected last: of 1, 3 and 2 it returns the one
// with 3. Null means nothing is selected.
CDiagramEntity* CZFLEditor::GetSelectedObject() {
  CDiagramEntity* best = nullptr;
  for (CDiagramEntity* o : m_store.GetData())
    if (o->IsSelected() && (!best || o->IsSelected() > best->IsSelected())) best = o;
  return best;
}

void CZFLEditor::DrawBackground(CCanvasSurface& dc, CRect paper, double) {
  if (g_runtime) g_runtime->CaptureWindowImage(m_window, dc, paper);
}

void CZFLEditor::DrawGrid(CCanvasSurface& dc, CRect, double zoom) {
  // Also keeps the divisions below from dividing by zero.
  if (m_gridWidth <= 0 || m_gridHeight <= 0) return;
  CSize v = GetVirtualSize();
  // Both ends are included: a width of 100 with a grid of 8 gives n 12, hence 13 columns from 0 to
  // 96 before zoom.
  int n = v.cx / m_gridWidth, m = v.cy / m_gridHeight;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= m; ++j)
      dc.SetPixel(Trunc(0.5 + zoom * i * m_gridWidth), Trunc(0.5 + zoom * j * m_gridHeight), m_gridColour);
}

void CZFLEditor::DrawPaperHandles(CCanvasSurface& dc) {
  Colour handle = m_paperHandleColour, window = SystemColourOf(kColourWindow);
  // Counts through the eight handle codes, so HitTopLeft to HitRight must stay consecutive. Top
  // left, top and left are hollow, top right and bottom left half filled, and the rest solid.
  for (int hit = HitTopLeft; hit <= HitRight; ++hit) {
    CRect r = GetPaperHandleRect(hit);
    switch (hit) {
      case HitTopLeft: case HitTop: case HitLeft:
        // Filled before framed, since the fill would otherwise cover the border.
        dc.FillRect(r, window);
        dc.FrameRect(r, handle);
        break;
      case HitTopRight:
        dc.FrameRect(r, handle);
        dc.FillRect(CRect(r.left + r.Width() / 2, r.top, r.right, r.bottom), handle);
        break;
      case HitBottomLeft:
        dc.FrameRect(r, handle);
        dc.FillRect(CRect(r.left, r.top + r.Height() / 2, r.right, r.bottom), handle);
        break;
      default: dc.FillRect(r, handle); break;
    }
  }
}

void CZFLEditor::OnLButtonDown(unsigned flags, CPoint point) {
  // The base class goes first so that the selection read next already reflects this click.
  CDiagramEditor::OnLButtonDown(flags, point);
  if (CDiagramEntity* o = GetSelectedObject())
    Notify(kNotifyShowControl, reinterpret_cast<intptr_t>(o));
  else
    Notify(kNotifyActivate, 1);
}

void CZFLEditor::OnLButtonDblClk(unsigned flags, CPoint point) {
  Notify(kNotifyActivate, 1);
  CDiagramEditor::OnLButtonDblClk(flags, point);
}

void CZFLEditor::OnRButtonDown(unsigned flags, CPoint point) {
  Notify(kNotifyActivate, 1);
  CDiagramEditor::OnRButtonDown(flags, point);
}

void CZFLEditor::OnMButtonDown(unsigned flags, CPoint point) {
  Notify(kNotifyActivate, 1);
  CDiagramEditor::OnMButtonDown(flags, point);
}

void CZFLEditor::OnKeyDown(unsigned key) {
  // With nothing selected, Delete is meant for the form window itself, and the host is told
  // instead of the base class.
  if (key == kKeyDelete && m_store.GetSelectedCount() == 0) {
    Notify(kNotifyDeleteWindow, 0);
    return;
  }
  CDiagramEditor::OnKeyDown(key);
}

}  // namespace canvas
