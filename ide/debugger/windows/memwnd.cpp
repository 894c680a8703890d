// The memory pane: dialog 386 with the code, stack and data views, the
// readout of the caret's bytes, the disassembly and the fetch and save
// buttons.
#include <algorithm>
#include <climits>

#include "ide/debugger/windows/debugwindows.h"
#include "port/port.h"

namespace zdbgwin {

// Both hooks start out empty and are filled from outside. While one is unset, the wrapper below
// returns 0, which the callers in this pane take as a failed transfer.
std::function<int(uint32_t&, uint32_t, uint32_t, uint8_t*)> g_readDebuggee;
std::function<int(uint32_t, const uint8_t*, uint32_t)> g_writeDebuggee;

// The count is zeroed before the hook is tried, so a caller has a defined bytesRead when no hook
// is set.
int ReadDebuggeeMemory(uint32_t& bytesRead, uint32_t address, uint32_t size, uint8_t* buffer) {
  bytesRead = 0;
  return g_readDebuggee ? g_readDebuggee(bytesRead, address, size, buffer) : 0;
}

int WriteDebuggeeMemory(uint32_t address, const uint8_t* buffer, uint32_t size) {
  return g_writeDebuggee ? g_writeDebuggee(address, buffer, size) : 0;
}

namespace {
constexpr int kFetch = 1031, kDataOnly = 1048, kDisassemble = 1046, kDisassembly = 1045;
constexpr int kCodeLengthLabel = 1049;
// The labels and buttons above each view (code, disassembly, stack, data).
constexpr int kHeaderControls[zdbg::kMemColumnCount][3] = {
    {1049, 1053, 1042}, {1050, 1046, 0}, {1051, 1044, 0}, {1052, 1043, 1047}};

// GetWindowRect gives screen coordinates. Mapping the two corners as points turns them into the
// dialog's client coordinates, which SetWindowPos expects for a child. An id with no control gives
// an empty rectangle.
RECT ChildRect(HWND dialog, int id) {
  RECT r = {};
  HWND c = ::GetDlgItem(dialog, id);
  if (c) {
    ::GetWindowRect(c, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}
void MoveChild(HWND dialog, int id, const zdbg::MemRect& r) {
  ::SetWindowPos(::GetDlgItem(dialog, id), nullptr, r.left, r.top, r.width(), r.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}
zdbg::MemRect Of(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The groups of the rows above the views, in dialog units: a control
// belongs to the group whose area holds its centre. First band: address,
// length, the fetch button, the data-only box; second band: the readouts,
// two labels with their boxes a column.
constexpr RECT kFlowAreas[2][4] = {
    {{0, 0, 137, 30}, {137, 0, 277, 30}, {277, 0, 438, 30}, {438, 0, 600, 30}},
    {{0, 30, 104, 72}, {104, 30, 229, 72}, {229, 30, 353, 72}, {353, 30, 600, 72}}};
// The least height a view keeps when the pane is low (it scrolls the rest).
constexpr int kMinViewHeight = 120;

// The width a control's text needs in its font, with the room its kind
// draws beside the text (a push button's edges, a check box's box).
int TextNeed(HWND control) {
  wchar_t cls[32] = {}, text[128] = {};
  ::GetClassNameW(control, cls, 31);
  int n = ::GetWindowTextW(control, text, 127);
  // A control without text reports no need, so CollectFlowGroups leaves its width alone.
  if (n <= 0) return 0;
  HDC dc = ::GetDC(control);
  // The text must be measured in the font the control draws with. A fresh DC carries the system
  // font, whose widths would differ.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE sz = {};
  ::GetTextExtentPoint32W(dc, text, n, &sz);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  if (lstrcmpiW(cls, L"Button") == 0) {
    LONG type = ::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    // BS_TYPEMASK leaves a single type value and not a set of flags, so the kinds are compared one
    // by one.
    bool box = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
               type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    // A text 50 pixels wide asks for 62 in a push button. A check box or radio button asks for 56
    // plus the system's check mark width.
    return sz.cx + (box ? ::GetSystemMetrics(SM_CXMENUCHECK) + 6 : 12);
  }
  // Classes other than Button and Static, such as edit boxes, return 0 and keep the width the
  // template gave them.
  return lstrcmpiW(cls, L"Static") == 0 ? sz.cx + 1 : 0;
}
}  // namespace

// Records where each control stands and which group it moves with. It must run while the controls
// are still at their template places and after templateHeaders_ is filled, because the saved
// rectangles are the base for later moves by FlowTopRows.
void CMemWatchPane::CollectFlowGroups() {
  flowBands_.assign(2, std::vector<FlowGroup>(4));
  RECT areas[2][4];
  for (int b = 0; b < 2; ++b)
    for (int g = 0; g < 4; ++g) {
      // The areas are in dialog units. MapDialogRect scales them to pixels by the dialog's font,
      // so the grouping holds when the font size changes.
      areas[b][g] = kFlowAreas[b][g];
      ::MapDialogRect(child_, &areas[b][g]);
    }
  for (HWND c = ::GetWindow(child_, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT r = {};
    ::GetWindowRect(c, &r);
    ::MapWindowPoints(nullptr, child_, reinterpret_cast<POINT*>(&r), 2);
    // The centre decides, so a control that sticks out a little over a border still lands in one
    // group. PtInRect leaves out the right and bottom edges, so adjoining areas do not both claim
    // a point. Controls centred below both bands join neither.
    POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    for (int b = 0; b < 2; ++b)
      for (int g = 0; g < 4; ++g)
        if (::PtInRect(&areas[b][g], centre)) flowBands_[b][g].controls.push_back({c, r});
  }
  for (auto& band : flowBands_)
    for (FlowGroup& group : band) {
      // A text wider than its control widens it; what stands right of it
      // on the same line moves along.
      std::vector<FlowControl>& cs = group.controls;
      // Going from left to right, a control has already been pushed along by its wider neighbours
      // before its own turn comes.
      std::sort(cs.begin(), cs.end(), [](const FlowControl& a, const FlowControl& b) { return a.rect.left < b.rect.left; });
      for (size_t i = 0; i < cs.size(); ++i) {
        // A control at 10 to 40 whose text needs 36 grows by 6 and ends at 46. A neighbour that
        // began at 44 then moves to 50 and keeps its width. A negative result means the text fits,
        // and controls are not made narrower.
        int grow = TextNeed(cs[i].hwnd) - (cs[i].rect.right - cs[i].rect.left);
        if (grow <= 0) continue;
        // The old edge is kept because the comparison below asks what stood to the right before
        // the widening. The new edge could already lie past the neighbour's left side.
        LONG oldRight = cs[i].rect.right;
        cs[i].rect.right += grow;
        // Being on the same line means that the two vertical spans overlap, so controls of
        // slightly different heights still push each other while a row above or below stays put.
        for (size_t j = 0; j < cs.size(); ++j)
          if (j != i && cs[j].rect.left >= oldRight && cs[j].rect.top < cs[i].rect.bottom &&
              cs[j].rect.bottom > cs[i].rect.top) {
            cs[j].rect.left += grow;
            cs[j].rect.right += grow;
          }
      }
      // The bounds are the union of the widened controls. The first one is copied and not united
      // with the empty start value.
      group.bounds = {};
      for (size_t i = 0; i < cs.size(); ++i) {
        if (!i)
          group.bounds = cs[i].rect;
        else
          ::UnionRect(&group.bounds, &group.bounds, &cs[i].rect);
      }
    }
  // Third band: the controls above each view, for a pane too narrow for
  // them side by side.
  flowBands_.emplace_back(zdbg::kMemColumnCount);
  for (const HeaderEntry& h : templateHeaders_) {
    // The column number is used as an index here, so the four groups must all still exist. The
    // empty ones are erased after this loop.
    FlowGroup& g = flowBands_.back()[static_cast<size_t>(h.column)];
    g.controls.push_back({::GetDlgItem(child_, h.id), h.rect});
    if (g.controls.size() == 1)
      g.bounds = h.rect;
    else
      ::UnionRect(&g.bounds, &g.bounds, &h.rect);
  }
  // Groups in left-to-right order, empty ones left out.
  for (auto& band : flowBands_)
    band.erase(std::remove_if(band.begin(), band.end(), [](const FlowGroup& g) { return g.controls.empty(); }),
               band.end());
}

// Works out the flow for a width without moving anything, so ContentHeightFor can ask about widths
// the pane does not have. The groups are passed on in the order of flowBands_, which lets
// FlowTopRows match the results by index.
zdbg::MemFlow CMemWatchPane::ComputeFlow(int cx) const {
  // The controls above the views keep their columns while the template's
  // width fits, and in the data-only mode.
  size_t count = cx < templateClient_.cx && !dataOnly_ ? flowBands_.size() : std::min<size_t>(flowBands_.size(), 2);
  std::vector<zdbg::MemFlowBand> bands;
  for (size_t b = 0; b < count; ++b) {
    bands.emplace_back();
    for (const FlowGroup& g : flowBands_[b]) bands.back().groups.push_back(Of(g.bounds));
  }
  return zdbg::FlowMemRows(bands, cx, 5, 4);
}

// Gives the height the content needs at a width. Before OnInitDialog has collected the groups
// there is nothing to measure, and the answer is 0.
int CMemWatchPane::ContentHeightFor(int width) const {
  if (flowBands_.empty()) return 0;
  // The rows above, the views at their least height and the template's margin below them.
  const RECT& view = templateViews_[zdbg::kColCode];
  // With a view at 150 to 400 in a template 410 high, and rows that flow 20 further down, this
  // gives 150 + 20 + 120 + 10 = 300.
  return view.top + ComputeFlow(width).extra + kMinViewHeight + (templateClient_.cy - view.bottom);
}

// Moves each group as one block by the distance between its flowed place and its saved bounds. The
// start is the saved rectangle and not the present position, so repeated sizing does not add up.
void CMemWatchPane::FlowTopRows(int cx) {
  zdbg::MemFlow f = ComputeFlow(cx);
  // More than two bands means the controls above the views were placed here. OnSize and
  // LayoutViews read this flag and then leave them where they are.
  headersFlowed_ = f.groups.size() > 2;
  for (size_t b = 0; b < f.groups.size(); ++b)
    for (size_t g = 0; g < flowBands_[b].size(); ++g) {
      const FlowGroup& group = flowBands_[b][g];
      int dx = f.groups[b][g].left - group.bounds.left, dy = f.groups[b][g].top - group.bounds.top;
      for (const FlowControl& c : group.controls)
        ::SetWindowPos(c.hwnd, nullptr, c.rect.left + dx, c.rect.top + dy, c.rect.right - c.rect.left,
                       c.rect.bottom - c.rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  // OnSize shifts the views down by this amount, so it has to be set before they are placed.
  flowExtra_ = f.extra;
}

bool CMemWatchPane::CreatePane(const std::wstring& title, HWND frame, UINT id) {
  if (!Create(title, frame, id)) return false;
  // WM_INITDIALOG is sent during this call, so OnInitDialog has built the views and the layout by
  // the time it returns. The pane itself travels as the init parameter.
  child_ = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(386), m_hWnd, DialogProc,
                                reinterpret_cast<LPARAM>(this));
  if (!child_) return false;
  NoteNaturalSize();
  ::ShowWindow(child_, SW_SHOW);
  return true;
}

CMemWatchPane::~CMemWatchPane() {
  if (disFont_) ::DeleteObject(disFont_);
}

INT_PTR CALLBACK CMemWatchPane::DialogProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // The pointer is null until WM_INITDIALOG stores it. Windows sends some messages to a dialog
  // before that one, hence the test of self in the cases below.
  auto* self = reinterpret_cast<CMemWatchPane*>(::GetWindowLongPtrW(h, DWLP_USER));
  // A dialog procedure hands a message's result back through DWLP_MSGRESULT and returns TRUE to
  // say it was handled. Returning the value directly would lose it for these messages.
  auto result = [h](LRESULT r) {
    ::SetWindowLongPtrW(h, DWLP_MSGRESULT, r);
    return TRUE;
  };
  switch (msg) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrW(h, DWLP_USER, l);
      self = reinterpret_cast<CMemWatchPane*>(l);
      // Set here already because OnInitDialog looks up its controls through child_, and
      // CreateDialogParamW has not returned yet.
      self->child_ = h;
      self->OnInitDialog();
      return TRUE;
    case zdbg::WM_DEBUG_REGISTERS:
      if (self && w) self->OnDebugRegisters(*reinterpret_cast<const zdbg::CDebugRegisterSnapshot*>(w), reinterpret_cast<void*>(l));
      return result(1);
    case zdbg::WM_DEBUG_CLEAR_WATCH:
      if (self) self->OnDebugClear();
      return result(1);
    case WM_HEXVIEW_CARET_MOVED:
      if (self) self->OnCaret(reinterpret_cast<HWND>(w), *reinterpret_cast<const POINT*>(l));
      return result(1);
    case WM_SIZE:
      if (self) self->OnSize(LOWORD(l), HIWORD(l));
      return TRUE;
    // This message is an exception to the rule for results: the brush is returned directly from
    // the dialog procedure. Edits other than the three boxes fall through to FALSE and get the
    // default colours.
    case WM_CTLCOLOREDIT:
      if (self)
        for (CHexEdit* box : {&self->address_, &self->length_, &self->codeLength_})
          if (box->m_hWnd == reinterpret_cast<HWND>(l)) return reinterpret_cast<INT_PTR>(box->OnCtlColor(reinterpret_cast<HDC>(w)));
      break;
    case WM_COMMAND: {
      if (!self) break;
      int id = LOWORD(w), code = HIWORD(w);
      if (code == EN_UPDATE) {
        for (CHexEdit* box : {&self->address_, &self->length_, &self->codeLength_})
          if (box->m_hWnd == reinterpret_cast<HWND>(l)) box->OnUpdate();
        return TRUE;
      }
      if (code == EN_CHANGE) {
        // An edit in one of the views marks that view in buttons_, and the buttons are refreshed
        // at once. The index v runs in the order code, data, stack.
        for (int v = 0; v < 3; ++v)
          if (id == zdbg::kMemViewControl[v]) {
            self->buttons_.Edited(static_cast<zdbg::MemView>(v));
            self->UpdateButtons();
          }
        return TRUE;
      }
      if (code != BN_CLICKED) break;
      switch (id) {
        case kFetch: self->OnFetchData(); return TRUE;
        // The new state comes from dataOnly_ and not from the check box. SetDataOnly then sets the
        // box, so the two agree.
        case kDataOnly: self->SetDataOnly(!self->dataOnly_); return TRUE;
        case kDisassemble: self->DisassembleCode(); return TRUE;
        default:
          for (int v = 0; v < 3; ++v)
            if (id == zdbg::kMemSaveButton[v]) self->OnSave(static_cast<zdbg::MemView>(v));
          return TRUE;
      }
    }
    default: break;
  }
  return FALSE;
}

// The order matters: first the controls are attached and replaced, then their template places are
// recorded, then the flow groups are built from those, and last LayoutViews moves things.
void CMemWatchPane::OnInitDialog() {
  address_.Attach(child_, 1029);
  length_.Attach(child_, 1030);
  codeLength_.Attach(child_, 1053);
  length_.SetText(L"0x100");
  codeLength_.SetText(L"0x100");
  // The controls are replaced before CollectFlowGroups walks the children, because the window
  // handles it stores must stay valid for later moves.
  for (int v = 0; v < 3; ++v) views_[v].ReplaceControl(child_, zdbg::kMemViewControl[v]);
  for (zdbg::MemView v : {zdbg::kMemCodeView, zdbg::kMemStackView}) {
    zdbg::HexViewModel& m = views_[v].model();
    m.SetShowAddress(true);
    m.SetShowChars(false);
    m.SetBytesPerRow(4, false);
    m.Layout();
  }
  views_[zdbg::kMemDataView].model().SetShowAddress(true);
  views_[zdbg::kMemDataView].model().SetShowChars(true);
  views_[zdbg::kMemDataView].model().Layout();
  RECT c;
  ::GetClientRect(child_, &c);
  initialClient_ = {c.right, c.bottom};
  // templateClient_ keeps the size the dialog was created with, and OnSize measures against it.
  // initialClient_ is overwritten by each LayoutViews.
  templateClient_ = initialClient_;
  // Filling anchors_ also opens the gate in OnSize, which does nothing while the list is empty. A
  // WM_SIZE that arrives earlier would find no template places to work from.
  for (int id : {1028, kDisassembly, 1041}) anchors_.push_back({id, ChildRect(child_, id), false, true});
  fullData_ = ChildRect(child_, 1040);
  anchors_.push_back({1040, fullData_, true, true});
  // The views' columns and the controls above each, for narrow panes.
  for (int col = 0; col < zdbg::kMemColumnCount; ++col) {
    templateViews_[col] = ChildRect(child_, zdbg::kMemColumnView[col]);
    headerRight_[col] = templateViews_[col].left;
    // INT_MAX stands for no control found yet. If it is still there after the loop, the view's own
    // left edge is used. The right edge starts at the view's left and can move outward from there.
    headerLeft_[col] = INT_MAX;
    for (int id : kHeaderControls[col]) {
      if (!id) continue;
      templateHeaders_.push_back({id, ChildRect(child_, id), col});
      headerRight_[col] = std::max<int>(headerRight_[col], templateHeaders_.back().rect.right);
      headerLeft_[col] = std::min<int>(headerLeft_[col], templateHeaders_.back().rect.left);
    }
    if (headerLeft_[col] == INT_MAX) headerLeft_[col] = templateViews_[col].left;
  }
  dataOnly_ = false;
  CollectFlowGroups();
  LayoutViews();
  LOGFONTW lf = {};
  // A positive lfHeight asks for a cell height of 12, which includes the internal leading. A
  // negative one would ask for the character height.
  lf.lfHeight = 12;
  lf.lfPitchAndFamily = FIXED_PITCH;
  disFont_ = ::CreateFontIndirectW(&lf);
  ::SendDlgItemMessageW(child_, kDisassembly, WM_SETFONT, reinterpret_cast<WPARAM>(disFont_), TRUE);
}

// Splits the area in fullData_ according to the mode, then shows or hides the other controls.
// OnSize calls it last, since it needs the new fullData_ and the header controls at their new
// height.
void CMemWatchPane::LayoutViews() {
  RECT c;
  ::GetClientRect(child_, &c);
  zdbg::MemLayoutInput in;
  in.dataOnly = dataOnly_;
  in.clientWidth = c.right;
  // The data view ends where OnSize put its bottom.
  in.clientHeight = fullData_.bottom;
  in.fullData = Of(fullData_);
  // These three are read from where they stand now. OnSize first puts them back at their template
  // place across, so a shift from an earlier layout does not enter the sum again.
  in.label1052 = Of(ChildRect(child_, 1052));
  in.button1043 = Of(ChildRect(child_, 1043));
  in.button1047 = Of(ChildRect(child_, 1047));
  zdbg::MemLayout o = zdbg::ComputeMemLayout(in);
  for (int id : zdbg::kMemDataOnlyHidden) ::ShowWindow(::GetDlgItem(child_, id), o.othersShown ? SW_SHOW : SW_HIDE);
  MoveChild(child_, 1040, o.data);
  // When the headers have been flowed, FlowTopRows has placed these three, and moving them here
  // would pull them out of their line.
  if (!headersFlowed_) {
    MoveChild(child_, 1052, o.label1052);
    MoveChild(child_, 1043, o.button1043);
    MoveChild(child_, 1047, o.button1047);
  }
  // The data view's anchor follows its new place.
  for (AnchorEntry& a : anchors_)
    if (a.id == 1040) a.rect = {o.data.left, o.data.top, o.data.right, o.data.bottom};
  initialClient_ = {c.right, c.bottom};
  for (AnchorEntry& a : anchors_)
    if (a.id != 1040) a.rect = ChildRect(child_, a.id);
}

// The width in pixels at which a view shows its rows in full. ComputeMemColumns receives it for
// each column along with the template places.
int CMemWatchPane::ContentNeed(int column) const {
  // A view's frame: its margins, border and vertical scroll bar.
  int frame = 2 * zdbg::HexViewModel::kMargin + 4 + ::GetSystemMetrics(SM_CXVSCROLL);
  if (column == zdbg::kColDisassembly) {
    // An address, a five-byte instruction's bytes and a short instruction text.
    HDC dc = ::GetDC(child_);
    // disFont_ is null until the end of OnInitDialog, and stays null if the font could not be
    // created. A stock fixed font then does the measuring.
    HGDIOBJ old = ::SelectObject(dc, disFont_ ? static_cast<HGDIOBJ>(disFont_) : ::GetStockObject(ANSI_FIXED_FONT));
    // The length passed below must match the sample text: 8 digits, 4 spaces, 10 digits, 2 spaces
    // and 16 characters of instruction make 40.
    SIZE s = {};
    ::GetTextExtentPoint32W(dc, L"00000000    0000000000  mov eax,[ebp+08]", 40, &s);
    ::SelectObject(dc, old);
    ::ReleaseDC(child_, dc);
    return s.cx + frame;
  }
  const zdbg::HexViewModel& m = const_cast<CMemWatchHexEdit&>(views_[column == zdbg::kColCode    ? zdbg::kMemCodeView
                                                                    : column == zdbg::kColStack ? zdbg::kMemStackView
                                                                                                : zdbg::kMemDataView])
                                    .model();
  // At least 1, so the need stays positive even if the model reports no character width.
  int cw = std::max(m.charWidth(), 1);
  // Code and stack: their four bytes a row; data: eight bytes a row with their characters.
  int chars = column == zdbg::kColData ? 8 + 23 + 8 : 8 + 11;
  return chars * cw + 10 + frame;
}

// Places everything from the template rectangles and the new size, so the result depends on the
// size and the mode and not on the sizes before it.
void CMemWatchPane::OnSize(int cx, int cy) {
  if (anchors_.empty()) return;
  // The rows above flow into more lines in a narrow pane; what is below
  // them moves down as far.
  FlowTopRows(cx);
  const int down = flowExtra_;
  // Across: the columns for the width (narrower than the template, the
  // views shrink and stay inside); down: the views follow the height, and
  // in a low pane keep at least a few rows (they scroll the rest).
  auto bottomOf = [&](const RECT& t) {
    // For a view at 150 to 400 in a template 410 high, a height of 510 puts the bottom at 500. A
    // height of 200 would give 190, so the least height wins with 150 + 120 = 270, before any
    // shift down.
    return std::max<int>(t.bottom + cy - templateClient_.cy, t.top + down + kMinViewHeight);
  };
  zdbg::MemColumnsInput in;
  in.clientWidth = cx;
  in.templateWidth = templateClient_.cx;
  for (int col = 0; col < zdbg::kMemColumnCount; ++col) {
    in.views[col] = Of(templateViews_[col]);
    in.headerLeft[col] = headerLeft_[col];
    in.headerRight[col] = headerRight_[col];
    in.need[col] = ContentNeed(col);
  }
  zdbg::MemColumns cols = zdbg::ComputeMemColumns(in);
  // The loop stops before the data column. That view is placed by LayoutViews from fullData_,
  // because its place depends on the mode.
  for (int col = zdbg::kColCode; col < zdbg::kColData; ++col) {
    zdbg::MemRect r = cols.views[col];
    r.top += down;
    r.bottom = bottomOf(templateViews_[col]);
    MoveChild(child_, zdbg::kMemColumnView[col], r);
  }
  for (const HeaderEntry& h : templateHeaders_) {
    if (headersFlowed_) break;  // placed by the flow
    zdbg::MemRect r = Of(h.rect);
    r.top += down;
    r.bottom += down;
    // The data view's controls move across with it (LayoutViews).
    if (h.column != zdbg::kColData) {
      // The shift found for a column moves its labels and buttons too, so they stay above their
      // view.
      r.left += cols.shift[h.column];
      r.right += cols.shift[h.column];
    }
    MoveChild(child_, h.id, r);
  }
  fullData_ = {cols.views[zdbg::kColData].left, templateViews_[zdbg::kColData].top + down,
               cols.views[zdbg::kColData].right, bottomOf(templateViews_[zdbg::kColData])};
  LayoutViews();
}

void CMemWatchPane::SetDataOnly(bool on) {
  // The flag must be set before OnSize runs, since ComputeFlow and LayoutViews both read it.
  dataOnly_ = on;
  ::CheckDlgButton(child_, kDataOnly, on ? BST_CHECKED : BST_UNCHECKED);
  // The controls above the views flow or keep their columns by the mode.
  RECT c = {};
  ::GetClientRect(child_, &c);
  OnSize(c.right, c.bottom);
}

// Reads a block and shows it. On failure the view keeps its old bytes and address. A short read
// counts as success: if 0x100 bytes are asked for and 0x80 arrive, the view shows 0x80.
bool CMemWatchPane::ReadInto(zdbg::MemView v, uint32_t address, uint32_t size) {
  std::vector<uint8_t> buffer;
  try {
    // The size can come straight from a box the user typed in, so the allocation may fail. That is
    // treated like a failed read.
    buffer.resize(size);
  } catch (const std::exception&) {  // too large to allocate (bad_alloc or length_error)
    return false;
  }
  uint32_t done = 0;
  if (!size || !ReadDebuggeeMemory(done, address, size, buffer.data()) || !done) return false;
  // The address is stored with the bytes because OnSave writes back to it, whatever the address
  // box says by then.
  views_[v].model().baseAddress = address;
  views_[v].SetData(done, buffer.data());
  return true;
}

void CMemWatchPane::OnDebugRegisters(const zdbg::CDebugRegisterSnapshot& s, void* module) {
  // Stored before the reads, because DisassembleCode looks up its functions in this module.
  module_ = module;
  zdbg::MemReadPlan plan = zdbg::PlanStopReads(s, codeLength_.GetValue());
  // The text is renewed after a successful code read. If the read fails, the old bytes and the old
  // disassembly stay together.
  if (plan.code.read && ReadInto(zdbg::kMemCodeView, plan.code.address, plan.code.size)) DisassembleCode();
  if (plan.stack.read) ReadInto(zdbg::kMemStackView, plan.stack.address, plan.stack.size);
  if (plan.data.read) ReadInto(zdbg::kMemDataView, plan.data.address, plan.data.size);
}

// Works from the bytes in the code view and does not read the program again, so bytes changed in
// the view show up in the text before they are saved.
void CMemWatchPane::DisassembleCode() {
  zdbg::HexViewModel& m = views_[zdbg::kMemCodeView].model();
  if (!module_ || !m.length()) return;
  HMODULE h = static_cast<HMODULE>(module_);
  zdbg::DisassemblerCalls calls;
  // GetProcAddress knows nothing about types. The signatures in these casts must match the
  // module's exports, calling convention included.
  calls.init = reinterpret_cast<int (*)(const uint8_t*, unsigned, uint32_t)>(::GetProcAddress(h, "dzi_DzasmInit"));
  if (!calls.init) return;
  calls.line = reinterpret_cast<int (*)(char*)>(::GetProcAddress(h, "dzi_DzasmData"));
  calls.isEnd = reinterpret_cast<int (*)()>(::GetProcAddress(h, "dzi_isEnd"));
  std::u16string text;
  // On failure the old text stays and buttons_ is not told, so the button keeps its state.
  if (!zdbg::DisassembleText(calls, m.data(), m.length(), m.baseAddress, text)) return;
  ::SetDlgItemTextW(child_, kDisassembly, zfw::W(text).c_str());
  buttons_.Disassembled();
  UpdateButtons();
}

// Refreshes the readout for the data and stack views. A caret move in the code view is ignored.
void CMemWatchPane::OnCaret(HWND view, POINT p) {
  zdbg::MemView v;
  if (view == views_[zdbg::kMemDataView].m_hWnd)
    v = zdbg::kMemDataView;
  else if (view == views_[zdbg::kMemStackView].m_hWnd)
    v = zdbg::kMemStackView;
  else
    return;
  zdbg::HexViewModel& m = views_[v].model();
  uint32_t offset = 0;
  bool high = true;
  // The message carries a point, so the byte offset is found by hit testing. Both outputs have
  // start values in case the point changes neither.
  m.HitTest(p.x, p.y, offset, high);
  readout_ = zdbg::MakeCaretReadout(m.data(), m.length(), m.baseAddress, offset);
  for (int i = 0; i < zdbg::kMemReadoutCount; ++i)
    ::SetDlgItemTextW(child_, zdbg::kMemReadoutControls[i], zfw::W(readout_[i]).c_str());
}

// Takes the address and length as typed. A length of 0 or a failed read leaves the data view as it
// was.
void CMemWatchPane::OnFetchData() { ReadInto(zdbg::kMemDataView, address_.GetValue(), length_.GetValue()); }

void CMemWatchPane::OnSave(zdbg::MemView v) {
  zdbg::HexViewModel& m = views_[v].model();
  // The whole block is written back, not just the changed bytes. If the write fails, Written is
  // not called and the save button stays as it was.
  if (!m.length() || !WriteDebuggeeMemory(m.baseAddress, m.data(), m.length())) return;
  buttons_.Written(v);
  UpdateButtons();
}

void CMemWatchPane::UpdateButtons() {
  for (int v = 0; v < 3; ++v) ::EnableWindow(::GetDlgItem(child_, zdbg::kMemSaveButton[v]), buttons_.save[v]);
  ::EnableWindow(::GetDlgItem(child_, kDisassemble), buttons_.disassemble);
}

void CMemWatchPane::OnDebugClear() {
  address_.SetText(L"");
  length_.SetText(L"0x100");
  codeLength_.SetText(L"0x100");
  readout_ = {};
  for (int i = 0; i < zdbg::kMemReadoutCount; ++i) ::SetDlgItemTextW(child_, zdbg::kMemReadoutControls[i], L"");
  // With a length of 0, OnSave and DisassembleCode return early for these views.
  for (auto& v : views_) v.SetData(0, nullptr);
  ::SetDlgItemTextW(child_, kDisassembly, L"");
  // DisassembleCode does nothing from here until the next register snapshot brings a module again.
  module_ = nullptr;
}

std::string CMemWatchPane::Dump() const {
  std::string out;
  const char* names[3] = {"code", "data", "stack"};
  for (int v = 0; v < 3; ++v) {
    const zdbg::HexViewModel& m = const_cast<CMemWatchHexEdit&>(views_[v]).model();
    out += std::string("[") + names[v] + "] length=" + std::to_string(m.length()) + " caret=" +
           std::to_string(m.caret()) + (m.highNibble() ? "H" : "L") + " focus=" + (m.focus() ? "1" : "0") +
           " rows=" + std::to_string(m.fullRows()) + "/" + std::to_string(m.visibleRows()) + "\n" + m.Dump();
  }
  int n = ::GetWindowTextLengthW(::GetDlgItem(child_, kDisassembly));
  // One character more than the text, for the terminating null that GetDlgItemTextW writes. The
  // resize below drops it again.
  std::wstring dis(static_cast<size_t>(n) + 1, L'\0');
  ::GetDlgItemTextW(child_, kDisassembly, dis.data(), n + 1);
  dis.resize(static_cast<size_t>(n));
  out += "[disassembly]\n" + port::ToUtf8(zfw::U(dis)) + "\n[readout]\n";
  wchar_t buf[128];
  for (int i = 0; i < zdbg::kMemReadoutCount; ++i) {
    ::GetDlgItemTextW(child_, zdbg::kMemReadoutControls[i], buf, 127);
    out += std::to_string(zdbg::kMemReadoutControls[i]) + "=" + port::ToUtf8(zfw::U(buf)) + "\n";
  }
  out += "visible=";
  for (int id : {1028, kDisassembly, 1041, 1040})
    out += std::to_string(id) + ((::GetWindowLongW(::GetDlgItem(child_, id), GWL_STYLE) & WS_VISIBLE) ? "+ " : "- ");
  RECT data = ChildRect(child_, 1040);
  out += "\ndata-left=" + std::to_string(data.left) + "\n";
  // The views that reach past the pane's right edge, and each view's columns.
  RECT pane = {};
  ::GetClientRect(m_hWnd, &pane);
  int clipped = 0;
  out += "columns=";
  for (int id : zdbg::kMemColumnView) {
    RECT r = {};
    ::GetWindowRect(::GetDlgItem(child_, id), &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    if (r.right > pane.right) ++clipped;
    out += std::to_string(id) + ":" + std::to_string(r.left) + "-" + std::to_string(r.right) + " ";
  }
  out += "\nmem-clipped=" + std::to_string(clipped) + " mem-pane=" + std::to_string(pane.right) + "\n";
  // Every shown control of the pane's content (which scrolls up and down
  // in a low pane): past its right edge, past its bottom, and lying over
  // another shown control.
  RECT content = {};
  ::GetClientRect(child_, &content);
  std::vector<RECT> shown;
  for (HWND c = ::GetWindow(child_, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    // The style bit is tested and not IsWindowVisible, which would also report a control as hidden
    // when a parent window is.
    if (!(::GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r = {};
    ::GetWindowRect(c, &r);
    ::MapWindowPoints(nullptr, child_, reinterpret_cast<POINT*>(&r), 2);
    shown.push_back(r);
  }
  int right = 0, below = 0, overlaps = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    right += shown[i].right > content.right;
    below += shown[i].bottom > content.bottom;
    // Starting at i + 1 counts each pair once, so three controls lying over one another add 3.
    // Controls that merely touch do not count, as their intersection is empty.
    for (size_t j = i + 1; j < shown.size(); ++j) {
      RECT both;
      overlaps += ::IntersectRect(&both, &shown[i], &shown[j]) != FALSE;
    }
  }
  out += "mem-controls-clipped=" + std::to_string(right) + " mem-controls-below=" + std::to_string(below) +
         " mem-overlaps=" + std::to_string(overlaps) + " mem-rows-extra=" + std::to_string(flowExtra_) +
         " mem-content=" + std::to_string(content.bottom) + " mem-scroll=" + std::to_string(scroll_) + "\n";
  out += "buttons=";
  for (int id : {1042, 1043, 1044, 1046, 1047})
    out += std::to_string(id) + (::IsWindowEnabled(::GetDlgItem(child_, id)) ? "+ " : "- ");
  out += "\n";
  for (int id : {1029, 1030, 1053}) {
    ::GetDlgItemTextW(child_, id, buf, 127);
    out += std::to_string(id) + "=" + port::ToUtf8(zfw::U(buf)) + "\n";
  }
  return out;
}

}  // namespace zdbgwin
