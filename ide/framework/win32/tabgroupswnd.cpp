/*
 * Shows the MDI documents as coloured tabs in one or more tab groups. Each document gets a number:
 * docs_ maps it to its child window, while model_ knows only numbers and decides groups, order,
 * active tabs and rectangles. A change goes to the model first, then Layout matches the strip
 * windows to the groups, places them and shows one document per group. Mouse messages on a strip
 * pass from StripProc to OnStripMessage, where the model's hit test or drop target leads to
 * ActivateDoc or EndDrag. Rectangles and mouse points are in MDI client coordinates and are
 * shifted to a strip's own only for painting.
 */
#include "ide/framework/win32/tabgroupswnd.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "ide/framework/looks.h"
#include "ide/framework/win32/docview.h"
#include "ide/framework/win32/frame.h"

namespace zfw {

namespace {
const wchar_t kStripClass[] = L"ZfwMdiTabStrip";
const wchar_t kMarkClass[] = L"ZfwMdiTabDropMark";
constexpr int kMarkWidth = 3;
// Posted to a strip after a document went: the group's next document is
// activated when the MDI client left none active.
constexpr UINT kActivateLater = WM_APP + 0x51;
// Command ids of the document list: item i gets kListFirst + i. The base is above zero because
// TrackPopupMenu answers 0 when the menu is dismissed.
constexpr UINT kListFirst = 0xEC00;

// The notebook colours given to the tabs in turn.
const COLORREF kTabColours[TabGroups::kPalette] = {
    RGB(138, 168, 228), RGB(255, 219, 117), RGB(189, 205, 148), RGB(240, 158, 159),
    RGB(186, 166, 225), RGB(154, 191, 180), RGB(247, 182, 131), RGB(213, 164, 187),
};

// Mixes each channel with integer division. With percentA 55, a channel of 138 in a and 240 in b
// gives (138 * 55 + 240 * 45) / 100 = 183. percentA must stay within 0 to 100, or the result no
// longer fits a byte.
COLORREF Blend(COLORREF a, COLORREF b, int percentA) {
  auto mix = [&](int ca, int cb) { return static_cast<BYTE>((ca * percentA + cb * (100 - percentA)) / 100); };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

// Subtracts the strip's origin (dx, dy), which turns a rectangle of the MDI client into one the
// strip can draw with.
RECT ToRECT(const Rect& r, int dx, int dy) { return RECT{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy}; }

// The window styles of a document that lives in a tab group: no frame of its own.
constexpr LONG kFrameStyles = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
}  // namespace

CMDITabGroups::CMDITabGroups(CMDIFrameWndEx* frame) : frame_(frame) {
  WNDCLASSEXW wc = {sizeof wc};
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  // The window class belongs to the module, so a second object finds it registered and leaves it
  // alone.
  if (!::GetClassInfoExW(inst, kStripClass, &wc)) {
    wc = {sizeof wc};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StripProc;
    wc.hInstance = inst;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kStripClass;
    ::RegisterClassExW(&wc);
  }
  NONCLIENTMETRICSW ncm = {sizeof ncm};
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  // Both fonts come from the system's message font and differ only in weight: bold for a group's
  // active tab, the plain one for the others.
  LOGFONTW lf = ncm.lfMessageFont;
  font_ = ::CreateFontIndirectW(&lf);
  lf.lfWeight = FW_BOLD;
  bold_ = ::CreateFontIndirectW(&lf);
}

// The strips hold a pointer to this object in GWLP_USERDATA, so they are destroyed while it still
// exists. They are children of the MDI client and may have gone with it already, hence the
// IsWindow checks.
CMDITabGroups::~CMDITabGroups() {
  for (HWND m : mark_)
    if (m && ::IsWindow(m)) ::DestroyWindow(m);
  for (HWND s : strips_)
    if (::IsWindow(s)) ::DestroyWindow(s);
  if (font_) ::DeleteObject(font_);
  if (bold_) ::DeleteObject(bold_);
}

// Null for a number that is unknown or whose document has gone. Numbers are handed out rising and
// not reused, so a number kept across a menu or a posted message can be checked here before use.
CMDIChildWnd* CMDITabGroups::ChildOf(int doc) const {
  auto it = docs_.find(doc);
  return it == docs_.end() ? nullptr : it->second;
}

// Searches by value, the reverse of ChildOf; -1 means the child has not been given a number.
int CMDITabGroups::DocOf(const CMDIChildWnd* child) const {
  for (const auto& d : docs_)
    if (d.second == child) return d.first;
  return -1;
}

// Measuring, drawing and the change check in RefreshTitles all use this text, so the star of a
// modified document counts in the tab's width too.
std::wstring CMDITabGroups::TabText(int doc) const {
  CMDIChildWnd* c = ChildOf(doc);
  if (!c) return {};
  std::wstring title = c->m_doc ? c->m_doc->GetTitle() : c->GetText();
  if (c->m_doc && c->m_doc->IsModified()) title += L"*";
  return title;
}

// The first activation of a child is also its registration: it gets a number, loses its frame and
// joins the model. Later activations only switch tabs.
void CMDITabGroups::OnChildActivated(CMDIChildWnd* child) {
  int doc = DocOf(child);
  if (doc < 0) {
    doc = nextDoc_++;
    docs_[doc] = child;
    // Documents in a group have no frame of their own: they fill the
    // group's area as a maximised document would.
    if (::IsZoomed(child->m_hWnd)) ::SendMessageW(frame_->m_hWndMDIClient, WM_MDIRESTORE,
                                                  reinterpret_cast<WPARAM>(child->m_hWnd), 0);
    // A changed style takes effect on the frame only after SetWindowPos with SWP_FRAMECHANGED.
    // WS_CLIPSIBLINGS keeps the document from painting over the strips, which are its siblings in
    // the MDI client.
    LONG style = ::GetWindowLongW(child->m_hWnd, GWL_STYLE);
    ::SetWindowLongW(child->m_hWnd, GWL_STYLE, (style & ~kFrameStyles) | WS_CLIPSIBLINGS);
    ::SetWindowPos(child->m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    model_.Add(doc);
  }
  // Activating the same document again must not overwrite previousDoc_ with the active one, as
  // OnChildDestroyed relies on it.
  if (doc != activeDoc_) {
    previousDoc_ = activeDoc_;
    activeDoc_ = doc;
  }
  model_.Activate(doc);
  Layout();
}

void CMDITabGroups::OnChildDestroyed(CMDIChildWnd* child) {
  int doc = DocOf(child);
  if (doc < 0) return;
  // From here on ChildOf answers null for this number, so nothing below can reach the dying
  // window.
  docs_.erase(doc);
  // When the document was the active one (the MDI client may already have
  // activated another, from any group), the tab that takes its place in its
  // own group becomes active, as closing a tab does in a tab row.
  bool wasActive = activeDoc_ == doc || previousDoc_ == doc;
  // The group and the number of groups are read before Remove, which takes the document out of the
  // model.
  int group = model_.GroupOf(doc);
  size_t groupsBefore = model_.Groups().size();
  model_.Remove(doc);
  int next = -1;
  // The index still names the same group only if no group disappeared. When the last tab of group
  // 0 goes and two groups become one, index 0 would be a different group, so next stays -1 and
  // kActivateLater falls back on the model's active document.
  if (wasActive && group >= 0 && model_.Groups().size() == groupsBefore)
    next = model_.Groups()[static_cast<size_t>(group)].docs[static_cast<size_t>(
        model_.Groups()[static_cast<size_t>(group)].active)];
  if (activeDoc_ == doc) activeDoc_ = -1;
  if (previousDoc_ == doc) previousDoc_ = -1;
  // A press or drag on the closed document's tab ends here, so releasing the button does nothing
  // with it.
  if (pressDoc_ == doc) {
    pressDoc_ = -1;
    dragging_ = false;
  }
  Layout();
  // Posted rather than sent, so that the activation runs after the current destruction has been
  // handled. The strip only serves as the receiver; strips are removed from the back, so the first
  // one is there after Layout whenever any is. A next of -1 survives the trip through WPARAM and
  // back to int.
  if (!strips_.empty()) ::PostMessageW(strips_[0], kActivateLater, static_cast<WPARAM>(next), 0);
}

// Strips are tied to groups by index alone, so adding or removing at the end is enough, whichever
// group came or went.
void CMDITabGroups::SyncStrips() {
  size_t want = model_.Groups().size();
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  while (strips_.size() < want) {
    HWND s = ::CreateWindowExW(0, kStripClass, nullptr, WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                               frame_->m_hWndMDIClient, nullptr, inst, nullptr);
    // There may then be fewer strips than groups, which is why the loops over groups also stop at
    // strips_.size().
    if (!s) break;
    ::SetWindowLongPtrW(s, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    strips_.push_back(s);
  }
  while (strips_.size() > want) {
    ::DestroyWindow(strips_.back());
    strips_.pop_back();
  }
  // painted_ runs parallel to strips_; a new strip starts with an empty text.
  painted_.resize(strips_.size());
}

// Nothing is cached: the layout is worked out from the client area and the present titles at each
// call, so hit tests and painting follow a title change at once.
std::vector<GroupLayout> CMDITabGroups::CurrentLayout() const {
  RECT rc = {};
  ::GetClientRect(frame_->m_hWndMDIClient, &rc);
  return model_.LayoutAll({0, 0, rc.right, rc.bottom}, [this](int doc) { return TabWidth(doc); });
}

// Measures in bold even for an inactive tab, so that activating a tab does not change its width.
// The 12 pixels are added around the text: a title 60 wide asks for 72.
int CMDITabGroups::TabWidth(int doc) const {
  std::wstring text = TabText(doc);
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bold_ ? bold_ : ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE size = {};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return size.cx + 12;
}

// Brings the windows in line with the model and must follow each change to it. SyncStrips comes
// first because the loop below needs one strip per group.
void CMDITabGroups::Layout() {
  if (!frame_->m_hWndMDIClient) return;
  SyncStrips();
  std::vector<GroupLayout> layout = CurrentLayout();
  const auto& groups = model_.Groups();
  for (size_t g = 0; g < groups.size() && g < strips_.size(); ++g) {
    const GroupLayout& l = layout[g];
    ::SetWindowPos(strips_[g], HWND_TOP, l.strip.left, l.strip.top, l.strip.Width(), l.strip.Height(),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::InvalidateRect(strips_[g], nullptr, FALSE);
    // Forgets the painted text until Paint stores it again; meanwhile RefreshTitles sees a
    // difference and asks for a repaint.
    painted_[g].clear();
    for (size_t i = 0; i < groups[g].docs.size(); ++i) {
      CMDIChildWnd* c = ChildOf(groups[g].docs[i]);
      if (!c || !c->m_hWnd) continue;
      // All documents of a group get the same rectangle, hidden ones too, so switching tabs needs
      // no other place for them.
      bool shown = static_cast<int>(i) == groups[g].active;
      ::SetWindowPos(c->m_hWnd, nullptr, l.content.left, l.content.top, l.content.Width(), l.content.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
  }
  ::InvalidateRect(frame_->m_hWndMDIClient, nullptr, TRUE);
}

// Compares the present titles with those Paint last stored and repaints only the strips that
// differ, so it costs little when nothing has changed.
void CMDITabGroups::RefreshTitles() {
  const auto& groups = model_.Groups();
  for (size_t g = 0; g < groups.size() && g < strips_.size(); ++g) {
    std::wstring texts;
    // The line break keeps the titles apart: "ab", "c" and "a", "bc" would otherwise join to the
    // same text.
    for (int doc : groups[g].docs) texts += TabText(doc) + L'\n';
    if (texts != painted_[g]) {
      // A longer or shorter title moves the tabs after it.
      ::InvalidateRect(strips_[g], nullptr, FALSE);
    }
  }
}

HWND CMDITabGroups::StripOf(int group) const {
  return group >= 0 && group < static_cast<int>(strips_.size()) ? strips_[static_cast<size_t>(group)] : nullptr;
}

int CMDITabGroups::GroupOfStrip(HWND strip) const {
  for (size_t i = 0; i < strips_.size(); ++i)
    if (strips_[i] == strip) return static_cast<int>(i);
  return -1;
}

// Gives the point back unchanged when the group has no strip.
POINT CMDITabGroups::ToStrip(int group, POINT mdi) const {
  HWND s = StripOf(group);
  if (s) ::MapWindowPoints(frame_->m_hWndMDIClient, s, &mdi, 1);
  return mdi;
}

// The signed macros matter: while the strip has the mouse captured, a point to its left or above
// it has negative coordinates.
POINT CMDITabGroups::ToMdi(HWND strip, LPARAM l) const {
  POINT p = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  ::MapWindowPoints(strip, frame_->m_hWndMDIClient, &p, 1);
  return p;
}

// A child without a number is unknown to the model and is activated directly.
void CMDITabGroups::Activate(CMDIChildWnd* child) {
  const int doc = DocOf(child);
  if (doc < 0) {
    child->Activate();
    return;
  }
  ActivateDoc(doc);
}

// The layout runs before the child's own activation, so the window is already shown and in place
// when it becomes active. A document that has gone is ignored.
void CMDITabGroups::ActivateDoc(int doc) {
  CMDIChildWnd* c = ChildOf(doc);
  if (!c) return;
  model_.Activate(doc);
  Layout();
  c->Activate();
}

void CMDITabGroups::ShowDocumentList(HWND strip, int group) {
  if (group < 0 || group >= static_cast<int>(model_.Groups().size())) return;
  const TabGroup& g = model_.Groups()[static_cast<size_t>(group)];
  HMENU menu = ::CreatePopupMenu();
  for (size_t i = 0; i < g.docs.size(); ++i)
    ::AppendMenuW(menu, MF_STRING | (static_cast<int>(i) == g.active ? MF_CHECKED : 0),
                  kListFirst + static_cast<UINT>(i), TabText(g.docs[i]).c_str());
  // Copied because the menu runs its own message loop, in which documents can close and the group
  // g refers to can change. ActivateDoc then ignores a number whose document has gone.
  std::vector<int> docs = g.docs;
  std::vector<GroupLayout> layout = CurrentLayout();
  POINT at = {layout[static_cast<size_t>(group)].list.right, layout[static_cast<size_t>(group)].list.bottom};
  ::ClientToScreen(frame_->m_hWndMDIClient, &at);
  UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, strip, nullptr));
  ::DestroyMenu(menu);
  if (chosen >= kListFirst && chosen < kListFirst + docs.size()) ActivateDoc(docs[chosen - kListFirst]);
}

// Outlines an area given in MDI client coordinates with four thin topmost windows, so nothing is
// drawn on the documents themselves; null hides them.
void CMDITabGroups::ShowDropMark(const Rect* mdi) {
  if (!mdi) {
    for (HWND m : mark_)
      if (m) ::ShowWindow(m, SW_HIDE);
    return;
  }
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  // The windows are made at the first drag that needs them, then only moved and hidden.
  if (!mark_[0]) {
    WNDCLASSEXW wc = {sizeof wc};
    if (!::GetClassInfoExW(inst, kMarkClass, &wc)) {
      wc = {sizeof wc};
      wc.lpfnWndProc = ::DefWindowProcW;
      wc.hInstance = inst;
      // Windows takes a system colour in place of a brush as its index plus one.
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
      wc.lpszClassName = kMarkClass;
      ::RegisterClassExW(&wc);
    }
    for (HWND& m : mark_)
      m = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMarkClass, nullptr, WS_POPUP, 0, 0,
                            0, 0, frame_->m_hWnd, nullptr, inst, nullptr);
  }
  POINT tl = {mdi->left, mdi->top}, br = {mdi->right, mdi->bottom};
  ::ClientToScreen(frame_->m_hWndMDIClient, &tl);
  ::ClientToScreen(frame_->m_hWndMDIClient, &br);
  // The bars lie inside the area. For a screen area from (100, 50) to (300, 200) the top bar is
  // (100, 50, 300, 53) and the right one (297, 50, 300, 200).
  const RECT edges[4] = {{tl.x, tl.y, br.x, tl.y + kMarkWidth},
                         {tl.x, br.y - kMarkWidth, br.x, br.y},
                         {tl.x, tl.y, tl.x + kMarkWidth, br.y},
                         {br.x - kMarkWidth, tl.y, br.x, br.y}};
  for (int i = 0; i < 4; ++i)
    if (mark_[i])
      ::SetWindowPos(mark_[i], HWND_TOPMOST, edges[i].left, edges[i].top, edges[i].right - edges[i].left,
                     edges[i].bottom - edges[i].top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Drops a press or drag of a tab and answers true only when the drag had really begun. A press on
// a close button is left as it is.
bool CMDITabGroups::CancelDrag() {
  if (pressDoc_ < 0 || pressClose_) return false;
  const bool was = dragging_;
  pressDoc_ = -1;
  dragging_ = false;
  ShowDropMark(nullptr);
  HWND capture = ::GetCapture();
  // Releases the mouse only when one of the strips holds it, not when another window does.
  if (capture && GroupOfStrip(capture) >= 0) ::ReleaseCapture();
  return was;
}

// Carries out a drop at an MDI client point. The caller must have set pressDoc_ to the dragged
// document.
void CMDITabGroups::EndDrag(HWND strip, POINT mdi) {
  ShowDropMark(nullptr);
  // Copied because messages handled while the menu is open can reset pressDoc_.
  int doc = pressDoc_;
  std::vector<GroupLayout> layout = CurrentLayout();
  TabDrop drop = model_.DropTarget(layout, doc, mdi.x, mdi.y);
  if (drop.kind == TabDrop::Ask) {
    // Let go inside its own group: a menu says where the tab goes.
    HMENU menu = ::CreatePopupMenu();
    auto item = [&](UINT id, const wchar_t* text, bool enabled) {
      ::AppendMenuW(menu, MF_STRING | (enabled ? 0 : MF_GRAYED), id, text);
    };
    item(kNewHorizontal, L"新建水平标签组(&Z)", model_.CanNewGroup(doc, GroupSplit::Horizontal));
    item(kNewVertical, L"新建垂直标签组(&V)", model_.CanNewGroup(doc, GroupSplit::Vertical));
    item(kMoveNext, L"移动到下一个标签组(&N)", model_.Neighbour(doc, 1) >= 0);
    item(kMovePrevious, L"移动到上一个标签组(&P)", model_.Neighbour(doc, -1) >= 0);
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    item(IDCANCEL, L"取消(&C)", true);
    POINT at = mdi;
    ::ClientToScreen(frame_->m_hWndMDIClient, &at);
    UINT chosen = static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, strip, nullptr));
    ::DestroyMenu(menu);
    // Replaces the Ask answer; Cancel or a dismissed menu sets no kind below and leaves the
    // default drop.
    drop = TabDrop{};
    if (chosen == kNewHorizontal) drop.kind = TabDrop::NewHorizontal;
    if (chosen == kNewVertical) drop.kind = TabDrop::NewVertical;
    if (chosen == kMoveNext || chosen == kMovePrevious) {
      drop.kind = TabDrop::ToGroup;
      drop.group = model_.Neighbour(doc, chosen == kMoveNext ? 1 : -1);
    }
  }
  // The document may have closed while the menu was open, so it is looked up again. ActivateDoc
  // lays out the new groups, and only when the model accepted the drop.
  if (ChildOf(doc) && model_.Apply(doc, drop)) ActivateDoc(doc);
}

LRESULT CALLBACK CMDITabGroups::StripProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<CMDITabGroups*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // The pointer is set after CreateWindowExW returns, so messages sent during creation take this
  // path.
  if (!self) return ::DefWindowProcW(hwnd, msg, w, l);
  return self->OnStripMessage(hwnd, msg, w, l);
}

LRESULT CMDITabGroups::OnStripMessage(HWND strip, UINT msg, WPARAM w, LPARAM l) {
  int group = GroupOfStrip(strip);
  switch (msg) {
    case WM_PAINT:
      Paint(strip, group);
      return 0;
    case WM_ERASEBKGND:
      // Paint covers the whole strip from a bitmap, so erasing first would only flicker.
      return 1;
    case WM_MOUSEACTIVATE:
      // A click on the strip does not activate it by itself; ActivateDoc decides what becomes
      // active.
      return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click and
    // has to work as a press too.
    case WM_LBUTTONDBLCLK: {
      POINT p = ToMdi(strip, l);
      TabHit hit = model_.HitTest(CurrentLayout(), p.x, p.y);
      if (hit.part == TabHit::List) {
        ShowDocumentList(strip, hit.group);
        return 0;
      }
      if (hit.part != TabHit::Tab && hit.part != TabHit::Close) return 0;
      // The tab is activated on the press, so a plain click has nothing left to do on release.
      if (ChildOf(hit.doc) && ChildOf(hit.doc) != frame_->MDIGetActive()) ActivateDoc(hit.doc);
      pressDoc_ = hit.doc;
      pressClose_ = hit.part == TabHit::Close;
      dragging_ = false;
      pressAt_ = p;
      ::SetCapture(strip);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (pressDoc_ >= 0 && !pressClose_ && (w & MK_LBUTTON)) {
        POINT p = ToMdi(strip, l);
        // The drag starts once the pointer has moved further than the system's limit in either
        // direction: with a limit of 4, a move of 4 is still a click and 5 is a drag. After that
        // it stays a drag even if the pointer returns.
        if (!dragging_ && (std::abs(p.x - pressAt_.x) > ::GetSystemMetrics(SM_CXDRAG) ||
                           std::abs(p.y - pressAt_.y) > ::GetSystemMetrics(SM_CYDRAG)))
          dragging_ = true;
        if (dragging_) {
          std::vector<GroupLayout> layout = CurrentLayout();
          TabDrop drop = model_.DropTarget(layout, pressDoc_, p.x, p.y);
          ::SetCursor(::LoadCursorW(nullptr, drop.kind == TabDrop::None ? IDC_NO : IDC_SIZEALL));
          // The outline: the half a new group would take, or the group the tab would join.
          int own = model_.GroupOf(pressDoc_);
          Rect area;
          if (own >= 0) {
            const Rect& c = layout[static_cast<size_t>(own)].content;
            // For content from 0 to 800 across, a new vertical group is outlined from 400 to 800,
            // the right half; a horizontal one takes the lower half.
            if (drop.kind == TabDrop::NewVertical) area = {c.left + c.Width() / 2, c.top, c.right, c.bottom};
            if (drop.kind == TabDrop::NewHorizontal) area = {c.left, c.top + c.Height() / 2, c.right, c.bottom};
          }
          if (drop.kind == TabDrop::ToGroup) area = layout[static_cast<size_t>(drop.group)].group;
          ShowDropMark(area.Empty() ? nullptr : &area);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      // Read before ReleaseCapture, which sends WM_CAPTURECHANGED at once, and that case clears
      // the same fields.
      int doc = pressDoc_;
      bool close = pressClose_, drag = dragging_;
      pressDoc_ = -1;
      pressClose_ = dragging_ = false;
      if (::GetCapture() == strip) ::ReleaseCapture();
      ShowDropMark(nullptr);
      if (doc < 0) return 0;
      POINT p = ToMdi(strip, l);
      if (close) {
        // Closes only when the button is released on the same close button it was pressed on;
        // moving away first calls it off.
        TabHit hit = model_.HitTest(CurrentLayout(), p.x, p.y);
        // The close button closes its document (asking to save a modified one).
        if (hit.part == TabHit::Close && hit.doc == doc)
          if (CMDIChildWnd* c = ChildOf(doc)) ::SendMessageW(c->m_hWnd, WM_CLOSE, 0, 0);
        return 0;
      }
      if (drag) {
        // Put back for the length of EndDrag, which reads the dragged document from it.
        pressDoc_ = doc;
        EndDrag(strip, p);
        pressDoc_ = -1;
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // l is the window that gains the capture, null on a release. Losing it to anything else ends
      // the press or drag.
      if (reinterpret_cast<HWND>(l) != strip) {
        ShowDropMark(nullptr);
        pressDoc_ = -1;
        pressClose_ = dragging_ = false;
      }
      return 0;
    case WM_RBUTTONUP: {
      POINT p = ToMdi(strip, l);
      TabHit hit = model_.HitTest(CurrentLayout(), p.x, p.y);
      if (hit.part != TabHit::Tab && hit.part != TabHit::Close) return 0;
      // The tab's document becomes the active one; the tab menu acts on it.
      if (ChildOf(hit.doc) != frame_->MDIGetActive()) ActivateDoc(hit.doc);
      if (frame_->m_tabMenuId) {
        POINT screen = {GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ::ClientToScreen(strip, &screen);
        frame_->ShowPopupMenu(frame_->m_tabMenuId, screen.x, screen.y, frame_->m_hWnd);
      }
      return 0;
    }
    case kActivateLater: {
      int next = static_cast<int>(w);
      // The document may have closed between the post and now, so it is looked up again.
      if (next >= 0 && ChildOf(next)) {
        ActivateDoc(next);
        return 0;
      }
      CMDIChildWnd* active = frame_->MDIGetActive();
      // The active child may be one that Layout keeps hidden behind its group's tab; the model's
      // active document then takes over.
      if (!active || !::IsWindowVisible(active->m_hWnd)) {
        int doc = model_.ActiveDoc();
        if (doc >= 0) ActivateDoc(doc);
      }
      return 0;
    }
    default:
      break;
  }
  return ::DefWindowProcW(strip, msg, w, l);
}

// Draws into a memory bitmap and copies it to the window in one step. A strip that belongs to no
// group (-1) gets the bare face colour.
void CMDITabGroups::Paint(HWND strip, int group) {
  PAINTSTRUCT ps;
  HDC wdc = ::BeginPaint(strip, &ps);
  RECT rc;
  ::GetClientRect(strip, &rc);
  HDC dc = ::CreateCompatibleDC(wdc);
  // A strip is created with no size, so width and height are raised to at least one pixel.
  HBITMAP bmp = ::CreateCompatibleBitmap(wdc, std::max(1L, rc.right), std::max(1L, rc.bottom));
  HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
  const LookPalette& look = FindLook(frame_->GetLook());
  COLORREF face = look.followsSystem ? ::GetSysColor(COLOR_BTNFACE) : look.face;
  COLORREF border = look.followsSystem ? ::GetSysColor(COLOR_BTNSHADOW) : look.border;
  HBRUSH faceBrush = ::CreateSolidBrush(face);
  ::FillRect(dc, &rc, faceBrush);
  ::DeleteObject(faceBrush);
  if (group >= 0 && group < static_cast<int>(model_.Groups().size())) {
    const TabGroup& g = model_.Groups()[static_cast<size_t>(group)];
    std::vector<GroupLayout> all = CurrentLayout();
    const GroupLayout& l = all[static_cast<size_t>(group)];
    int dx = l.strip.left, dy = l.strip.top;
    // True only for the group that holds the frame's active document, as each group has an active
    // tab of its own.
    bool frameActive = frame_->MDIGetActive() && DocOf(frame_->MDIGetActive()) >= 0 &&
                       model_.GroupOf(DocOf(frame_->MDIGetActive())) == group;
    COLORREF activeColour = g.active >= 0 ? kTabColours[model_.ColourOf(g.docs[static_cast<size_t>(g.active)])] : face;
    // The band under the tabs joins the active tab to its document.
    RECT band = {0, rc.bottom - 3, rc.right, rc.bottom};
    // The band is three pixels high. Inactive tabs end above it, while the active tab runs through
    // it in the same colour and so joins it.
    HBRUSH bandBrush = ::CreateSolidBrush(activeColour);
    ::FillRect(dc, &band, bandBrush);
    ::DeleteObject(bandBrush);
    ::SetBkMode(dc, TRANSPARENT);
    HPEN pen = ::CreatePen(PS_SOLID, 1, border);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    auto drawTab = [&](size_t i) {
      RECT t = ToRECT(l.tabs[i], dx, dy);
      bool active = static_cast<int>(i) == g.active;
      COLORREF colour = kTabColours[model_.ColourOf(g.docs[i])];
      // Inactive tabs keep 55 percent of their colour and take the rest from the face, so the
      // active one stands out.
      if (!active) colour = Blend(colour, face, 55);
      // Slanted left edge, rounded top right corner, open at the bottom
      // for the active tab.
      int bottom = active ? t.bottom : t.bottom - 3;
      POINT pts[] = {{t.left, bottom},           {t.left + TabGroups::kSlant, t.top + 2},
                     {t.left + TabGroups::kSlant + 2, t.top}, {t.right - 3, t.top},
                     {t.right, t.top + 3},        {t.right, bottom}};
      HBRUSH brush = ::CreateSolidBrush(colour);
      HGDIOBJ oldBrush = ::SelectObject(dc, brush);
      ::Polygon(dc, pts, 6);
      ::SelectObject(dc, oldBrush);
      ::DeleteObject(brush);
      ::SelectObject(dc, active ? bold_ : font_);
      ::SetTextColor(dc, RGB(0, 0, 0));
      // The active tab's text stops short of the close button; the others use that width for the
      // title.
      RECT text = {t.left + TabGroups::kSlant + 2, t.top, t.right - (active ? TabGroups::kButton + 2 : 2), bottom};
      std::wstring s = TabText(g.docs[i]);
      ::DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
      if (active && frameActive) {
        // The group holding the frame's active document: a darker top line.
        RECT top = {t.left + TabGroups::kSlant + 2, t.top, t.right - 3, t.top + 2};
        HBRUSH mark = ::CreateSolidBrush(Blend(colour, RGB(0, 0, 0), 55));
        ::FillRect(dc, &top, mark);
        ::DeleteObject(mark);
      }
    };
    // The active tab is drawn last so that its edges lie over its neighbours. Tabs with an empty
    // rectangle are skipped.
    for (size_t i = 0; i < g.docs.size(); ++i)
      if (static_cast<int>(i) != g.active && !l.tabs[i].Empty()) drawTab(i);
    if (g.active >= 0 && !l.tabs[static_cast<size_t>(g.active)].Empty()) drawTab(static_cast<size_t>(g.active));
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    // The close button on the active tab: a cross.
    HPEN cross = ::CreatePen(PS_SOLID, 2, RGB(60, 60, 60));
    oldPen = ::SelectObject(dc, cross);
    if (!l.close.Empty()) {
      RECT c = ToRECT(l.close, dx, dy);
      int cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
      ::MoveToEx(dc, cx - 4, cy - 4, nullptr);
      ::LineTo(dc, cx + 4, cy + 4);
      ::MoveToEx(dc, cx + 4, cy - 4, nullptr);
      ::LineTo(dc, cx - 4, cy + 4);
    }
    ::SelectObject(dc, oldPen);
    ::DeleteObject(cross);
    // The document-list button: a bar over a triangle pointing down.
    RECT lb = ToRECT(l.list, dx, dy);
    HBRUSH dark = ::CreateSolidBrush(RGB(60, 60, 60));
    HGDIOBJ oldBrush = ::SelectObject(dc, dark);
    // Without a pen the triangle is only filled and gets no outline.
    HGDIOBJ nullPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    int mx = (lb.left + lb.right) / 2, my = (lb.top + lb.bottom) / 2;
    RECT bar = {mx - 4, my - 5, mx + 5, my - 3};
    ::FillRect(dc, &bar, dark);
    POINT tri[] = {{mx - 5, my - 1}, {mx + 5, my - 1}, {mx, my + 5}};
    ::Polygon(dc, tri, 3);
    ::SelectObject(dc, nullPen);
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(dark);
    std::wstring texts;
    // Joined just as in RefreshTitles, so the two compare equal until a title or the order of the
    // tabs changes.
    for (int doc : g.docs) texts += TabText(doc) + L'\n';
    painted_[static_cast<size_t>(group)] = texts;
  }
  ::BitBlt(wdc, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, oldBmp);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
  ::EndPaint(strip, &ps);
}

}  // namespace zfw

namespace zfw {

// Does nothing when groups are already enabled. The object is made before RecalcLayout, so that
// the new layout can take it into account.
void CMDIFrameWndEx::EnableMDITabbedGroups() {
  if (m_tabGroups) return;
  m_tabGroups = std::make_unique<CMDITabGroups>(this);
  // Documents always fit their group, so the MDI client never scrolls.
  if (m_hWndMDIClient) {
    LONG style = ::GetWindowLongW(m_hWndMDIClient, GWL_STYLE);
    ::SetWindowLongW(m_hWndMDIClient, GWL_STYLE, style & ~(WS_HSCROLL | WS_VSCROLL));
    ::SetWindowPos(m_hWndMDIClient, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  RecalcLayout();
}

}  // namespace zfw
