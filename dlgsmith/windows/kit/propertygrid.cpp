/*
 * Shows named properties as rows of name and value and lets the user change them in place. Mouse
 * and key handlers first change the row model, then bring the scroll bar, the edit box, the help
 * pane and the painting into line with it. A value goes back to its item either as text through
 * the edit box or as a selection from a drop-down list, and the target is handed along or told of
 * the change. The list is shared by the whole process, so its window class must be registered
 * before a grid opens one. An outer view stacks the grid over the help pane with a draggable gap
 * between them.
 */
#include "dlgsmith/windows/kit/propertygrid.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "dlgsmith/model/numbertext.h"
#include "dlgsmith/model/textfile.h"
#include "port/port.h"

namespace dlg::kit {

namespace {

// Taken from the row model, so that drawing, hit tests and scrolling count in the same unit. Cells
// are drawn one pixel shorter, which leaves room for the line between two rows.
constexpr int kRow = PropertyRows::kRowHeight;
// Posted by OnLButtonDown to its own window; lParam holds the click in the edit box's coordinates.
constexpr UINT kForwardClick = WM_USER + 8;
constexpr UINT kCommitList = UM_RESOURCE_COMMAND;
// One id serves both the edit box and the list: a subclass is identified by its procedure together
// with its id.
constexpr UINT_PTR kSubclassId = 0x5047;
constexpr uint32_t kNoInformationText = 977;
const wchar_t kPopupClass[] = L"ListBoxOwner";

// Not owned. The grid's destructor clears it when it still points at the dying grid.
PropertyGrid* g_activeGrid = nullptr;
// One drop-down at a time, process-wide.
HWND g_popup = nullptr;
// A child of g_popup. CloseDropDown resets the two together, and the list window goes when the
// popup is destroyed.
HWND g_list = nullptr;

// A view of the caller's characters, not a copy: it holds because wchar_t is 16 bits wide on
// Windows, and it lasts only as long as the source. Null becomes the empty string.
const wchar_t* W(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text ? text : u""); }
std::wstring W(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// A stock object, which needs no deleting. The fonts from DerivedFont are created ones and belong
// to whoever asked for them.
HFONT UiFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
HFONT DerivedFont(bool bold, bool underline) {
  LOGFONTW lf{};
  GetObjectW(UiFont(), sizeof lf, &lf);
  if (bold) lf.lfWeight = FW_BOLD;
  lf.lfUnderline = underline ? TRUE : FALSE;
  return CreateFontIndirectW(&lf);
}

// System colour brushes belong to the system and must not be deleted.
void Fill(HDC dc, const RECT& r, int sysColour) { FillRect(dc, &r, GetSysColorBrush(sysColour)); }

// The expand glyph: a 9 × 9 box with a minus, and a plus when collapsed.
void DrawGlyph(HDC dc, int x, int y, bool expanded) {
  RECT box{x, y, x + 9, y + 9};
  Fill(dc, box, COLOR_WINDOW);
  FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
  // FillRect leaves out the right and bottom edges, so the bar is 5 × 1 pixels and the stem below
  // 1 × 5; they cross at (x + 4, y + 4), the middle of the box.
  RECT bar{x + 2, y + 4, x + 7, y + 5};
  Fill(dc, bar, COLOR_WINDOWTEXT);
  if (!expanded) {
    RECT stem{x + 4, y + 2, x + 5, y + 7};
    Fill(dc, stem, COLOR_WINDOWTEXT);
  }
}

}  // namespace

PropertyGrid* ActivePropertyGrid() { return g_activeGrid; }
void SetActivePropertyGrid(PropertyGrid* grid) { g_activeGrid = grid; }
void EndPropertyGridEdit() {
  if (!g_activeGrid) return;
  // A changed text is applied before the edit box goes; the repaint then shows the item's
  // resulting value.
  g_activeGrid->EndEdit();
  InvalidateRect(g_activeGrid->Handle(), nullptr, FALSE);
}

int RegisterPropertyGridClasses(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = kPopupClass;
  wc.lpfnWndProc = &PropertyGrid::PopupProc;
  // A class that is already registered counts as success, so a repeated call also returns 1.
  return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? 1 : 0;
}

// ---- help pane

bool PropertyHelpPane::CreatePane(HWND parent) {
  if (!Create(0, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent)) return false;
  title_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX | SS_LEFTNOWORDWRAP, 3, 3, 10, 16,
                           hwnd_, nullptr, KitInstance(), nullptr);
  text_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 3, 19, 10, 10, hwnd_, nullptr,
                          KitInstance(), nullptr);
  // Made for the first pane and shared by later ones; it is kept until the program ends, since
  // windows may still be using it.
  static HFONT bold = DerivedFont(true, false);
  SendMessageW(title_, WM_SETFONT, reinterpret_cast<WPARAM>(bold), FALSE);
  SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont()), FALSE);
  return true;
}

void PropertyHelpPane::Show(const char16_t* name, const char16_t* help) {
  SetWindowTextW(title_, W(name));
  SetWindowTextW(text_, W(help));
}

std::wstring PropertyHelpPane::TitleText() const {
  // Holds up to 255 characters and the terminator; a longer title comes back cut off.
  wchar_t text[256] = {};
  GetWindowTextW(title_, text, 256);
  return text;
}

LRESULT PropertyHelpPane::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE: {
      const int w = LOWORD(lParam), h = HIWORD(lParam);
      MoveWindow(title_, 3, 3, std::max(0, w - 6), 16, TRUE);
      // The text starts below the title (3 + 16 = 19) and keeps 3 pixels free at the bottom: a
      // pane 60 high gives it 60 - 22 = 38. The lower limit of 0 keeps a tiny pane from asking for
      // a negative size.
      MoveWindow(text_, 3, 19, std::max(0, w - 6), std::max(0, h - 22), TRUE);
      return 0;
    }
    case WM_CTLCOLORSTATIC:
      // The text background and the returned brush must have the same colour, or the letters would
      // stand on patches of another shade.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      return Window::HandleMessage(message, wParam, lParam);
  }
}

// ---- grid

bool PropertyGrid::CreateGrid(PropertyView* view, PropertyHelpPane* help) {
  view_ = view;
  help_ = help;
  // The fonts are ready before the window exists, so that its first messages can already use them.
  // This one is a stock font, which is why the destructor deletes only the other two.
  font_ = UiFont();
  bold_ = DerivedFont(true, false);
  underline_ = DerivedFont(false, true);
  // Rows scroll in whole rows; the bar shows when they overflow.
  SetVertStep(kRow);
  return Create(0, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10, view->Handle());
}

PropertyGrid::~PropertyGrid() {
  // The popup and the list carry a raw pointer to their grid, so they have to be gone before the
  // object is.
  CloseDropDown();
  if (g_activeGrid == this) g_activeGrid = nullptr;
  if (bold_) DeleteObject(bold_);
  if (underline_) DeleteObject(underline_);
}

PropertyTarget* PropertyGrid::Target() const { return view_ ? view_->Target() : nullptr; }
bool PropertyGrid::ViewActive() const { return view_ && view_->IsActive(); }

void PropertyGrid::BeginUpdate() {
  // Painting stays off until EndUpdate turns it on again, so the two calls must come in pairs. The
  // edit ends before the rows change because its text still has to reach the item it belongs to.
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  EndEdit();
  CloseDropDown();
  // The row model remembers the current row for EndUpdate.
  rows_.BeginUpdate();
}

void PropertyGrid::EndUpdate() {
  rows_.EndUpdate();
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  // Laid out only after redrawing is back on, so that the invalidation inside takes effect.
  Relayout(true);
}

void PropertyGrid::ClearRows() {
  // Comes before the rows are cleared: a pending text is written to its item, which must still
  // exist at this point.
  EndEdit();
  CloseDropDown();
  // The items belong to the editor that filled the grid and may go with it.
  rows_.Clear();
  if (hwnd_) Relayout(false);
}

void PropertyGrid::OnSearchChanged(const std::u16string& text, bool hasSearchBox) {
  // The row being edited may not be among the rebuilt ones, so its text is applied while it is
  // still shown.
  EndEdit();
  rows_.SetSearch(text, hasSearchBox);
  rows_.RebuildRows();
  Relayout(true);
}

void PropertyGrid::Relayout(bool keepPosition) {
  if (!hwnd_) return;
  // The order matters: the rows choose a position, the scroll bar limits it, and only then are the
  // row tops final for placing the edit box.
  rows_.Relayout(keepPosition);
  UpdateScrollBar();
  PlaceEditor();
  UpdateHelp();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void PropertyGrid::UpdateScrollBar() {
  // The rows chose a position (a row kept on its screen line, or in view);
  // the bar takes it within its range, and the rows follow what it took.
  const bool outer = !syncing_;
  // While this is set, OnVScrolled ignores the bar's movements, which would otherwise end the
  // edit. Showing or hiding the bar can resize the window and lead back here through Relayout;
  // only the outermost call clears the flag.
  syncing_ = true;
  SetContentHeight(rows_.ContentHeight());
  UpdateScrollBars();
  ScrollToPosition(true, rows_.Position());
  if (outer) syncing_ = false;
  rows_.FollowScroll(VertPosition());
}

void PropertyGrid::OnVScrolled(int delta) {
  if (syncing_) return;
  // A scroll by the bar or the wheel ends an edit; a new size keeps it.
  if (delta != ScrollModel::kFullUpdate) {
    EndEdit();
    CloseDropDown();
  }
  // Reached for a new size as well, where the edit box is moved along with its row and keeps its
  // text.
  rows_.FollowScroll(VertPosition());
  PlaceEditor();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void PropertyGrid::UpdateHelp() {
  if (!help_) return;
  PropertyItem* item = rows_.Current();
  if (!item) help_->Show(nullptr, nullptr);
  else help_->Show(item->name, item->IsCategory() ? nullptr : item->help);
}

bool PropertyGrid::HasButton(const PropertyItem* item) const {
  return item && !item->IsCategory() && !item->IsReadOnly() && item->Is(kItemChoice | kItemButton | kItemObjectList);
}

void PropertyGrid::UpdateButtonRect() {
  // Stays empty when the current row has no button or is off screen; an empty rectangle contains
  // no point, so the hit tests need no extra check. Otherwise the button sits at the right edge:
  // with a client width of 200 and a thumb 17 wide it covers x 183 to 199.
  button_ = RECT{};
  const int line = rows_.CurrentScreenIndex();
  if (line < 0 || !HasButton(rows_.Current())) return;
  const int top = rows_.RowTop(line);
  const int width = GetSystemMetrics(SM_CXHTHUMB);
  button_ = RECT{client_.right - width, top, client_.right, top + kRow - 1};
}

void PropertyGrid::ShowValueInEditor() {
  if (edit_ && editItem_) {
    SetWindowTextW(edit_, W(PropertyValueText(*editItem_)).c_str());
    // The modified flag is how EndEdit, CommitEdit and EditProc tell typed text from text that was
    // merely shown, so it is reset whenever the item's own value is put in.
    SendMessageW(edit_, EM_SETMODIFY, FALSE, 0);
  }
}

void PropertyGrid::PlaceEditor() {
  UpdateButtonRect();
  PropertyItem* item = rows_.Current();
  const int line = rows_.CurrentScreenIndex();
  // Rows that are only a choice or an object list get no edit box; their value changes through the
  // drop-down list. A button row gets one even if it takes no typing.
  const bool wanted = item && line >= 0 && !item->IsCategory() && !item->IsReadOnly() &&
                      item->Is(kItemText | kItemNumber | kItemButton);
  if (!wanted) {
    // An edit box of another item is of no use any more. If it is still the same item and its row
    // has just left the screen, the box is only hidden, so typed text survives until the row is
    // back.
    if (edit_ && editItem_ != item) DestroyEditor();
    else if (edit_) ShowWindow(edit_, SW_HIDE);
    return;
  }
  if (edit_ && editItem_ != item) DestroyEditor();
  const int divider = rows_.Divider();
  // One pixel is left for the divider line. With a client width of 300 and the divider at 120 the
  // edit box is 179 wide, or 162 beside a button of 17 pixels.
  int width = client_.right - divider - 1;
  if (item->Is(kItemChoice | kItemButton | kItemObjectList)) width -= GetSystemMetrics(SM_CXHTHUMB);
  const int y = rows_.RowTop(line);
  if (!edit_) {
    DWORD style = WS_CHILD | ES_AUTOHSCROLL;
    // A signed number row filters its characters itself (EditProc).
    if (item->Is(kItemNumber) && !item->Is(kItemSigned)) style |= ES_NUMBER;
    // Without the text flag the value can be read and copied here, but only the button's command
    // changes it.
    if (item->Is(kItemButton) && !item->Is(kItemText)) style |= ES_READONLY;
    edit_ = CreateWindowExW(0, L"EDIT", L"", style, divider + 1, y, std::max(0, width), kRow - 2, hwnd_, nullptr,
                            KitInstance(), nullptr);
    SetWindowLongPtrW(edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SendMessageW(edit_, EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(3, 0));
    SetWindowSubclass(edit_, &PropertyGrid::EditProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
    // Must be set before the value is shown: ShowValueInEditor does nothing while there is no
    // item.
    editItem_ = item;
    ShowValueInEditor();
  } else {
    MoveWindow(edit_, divider + 1, y, std::max(0, width), kRow - 2, TRUE);
  }
  // Shows the box without moving the focus to it; a click into the value does that through
  // kForwardClick.
  ShowWindow(edit_, SW_SHOWNA);
}

void PropertyGrid::DestroyEditor() {
  if (!edit_) return;
  // The members are cleared and the subclass removed before the window goes. Destroying a focused
  // edit box sends WM_KILLFOCUS, which would otherwise reach EditProc and could apply the text
  // during the destruction.
  HWND edit = edit_;
  edit_ = nullptr;
  editItem_ = nullptr;
  RemoveWindowSubclass(edit, &PropertyGrid::EditProc, kSubclassId);
  DestroyWindow(edit);
}

bool PropertyGrid::ApplyEdit() {
  if (!edit_ || !editItem_) return false;
  const int length = GetWindowTextLengthW(edit_);
  // One more character for the terminator that GetWindowTextW writes; it is cut off again below.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(edit_, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  PropertyEditResult r = ApplyPropertyEdit(*editItem_, std::u16string(text.begin(), text.end()), Target());
  // A refused text is replaced by the value the item still has. Applying may have ended the edit
  // in the meantime, which ShowValueInEditor copes with by checking the box and the item again.
  if (r.refresh || !r.applied) ShowValueInEditor();
  if (r.applied) InvalidateRect(hwnd_, nullptr, FALSE);
  return r.applied;
}

void PropertyGrid::EndEdit() {
  if (!edit_) return;
  // Nothing is applied if the user typed nothing. The box is removed in either case, so a text
  // that is refused here is lost and the item keeps its value.
  if (SendMessageW(edit_, EM_GETMODIFY, 0, 0)) {
    SendMessageW(edit_, EM_SETMODIFY, FALSE, 0);
    ApplyEdit();
  }
  DestroyEditor();
}

void PropertyGrid::CommitEdit() {
  // Unlike EndEdit this leaves the edit box open on its row.
  if (!edit_ || !SendMessageW(edit_, EM_GETMODIFY, 0, 0)) return;
  // Marked unchanged first: a handler that fills the grid again ends the
  // edit without applying the same text twice.
  SendMessageW(edit_, EM_SETMODIFY, FALSE, 0);
  ApplyEdit();
}

HWND PropertyGrid::DropDownList() const { return g_list; }

void PropertyGrid::OnKeyDown(UINT key) {
  bool moved = false;
  if (key == VK_DOWN) moved = rows_.MoveDown();
  else if (key == VK_UP) moved = rows_.MoveUp();
  if (!moved) return;
  // The current row has already moved, but the text still reaches the old row: ApplyEdit writes to
  // editItem_, not to the current item.
  EndEdit();
  CloseDropDown();
  UpdateScrollBar();
  PlaceEditor();
  UpdateHelp();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void PropertyGrid::SetButtonState(int state) {
  // 0 is at rest, 1 pressed, 2 under the pointer. Returning early on an equal state spares a
  // repaint for each mouse move.
  if (buttonState_ == state) return;
  buttonState_ = state;
  InvalidateRect(hwnd_, &button_, FALSE);
}

void PropertyGrid::OnLButtonDown(int x, int y) {
  // Taking the focus makes a changed edit box apply its text through WM_KILLFOCUS, before the
  // press can change rows or run a command.
  SetFocus(hwnd_);
  pressShift_ = 0;
  if (rows_.NearDivider(x)) {
    dividerDrag_ = true;
    SetCapture(hwnd_);
    return;
  }
  int top = 0;
  PropertyItem* item = rows_.RowAt(y, &top);
  if (!item) return;
  if (item != rows_.Current()) EndEdit();
  if (item->Is(kItemLink) && !item->IsCategory()) {
    // A link acts on the press itself and never becomes the current row.
    if (item->handler.command) item->handler.command(item, Target());
    return;
  }
  if (item->IsCategory()) {
    rows_.SetCurrent(item);
    // A press beside the glyph only selects the category; a double click on the row toggles it as
    // well.
    if (PropertyRows::InGlyph(x, y, top)) rows_.ToggleExpanded(item);
    Relayout(false);
    return;
  }
  // A row cut off at the bottom comes up by a line first.
  if (top + kRow > client_.bottom) {
    const int before = VertPosition();
    SendMessageW(hwnd_, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageW(hwnd_, WM_VSCROLL, SB_ENDSCROLL, 0);
    // Measured rather than assumed, since the bar may be unable to move: the shift is then 0.
    // OnDoubleClick needs it to find the row again.
    pressShift_ = VertPosition() - before;
    top -= pressShift_;
  }
  // The first press on a row only selects it; its button reacts once the row is current. A press
  // on the name of the current row hands the focus to the main window.
  if (item == rows_.Current()) {
    POINT p{x, y};
    if (x < rows_.Divider()) {
      if (HWND main = GetAncestor(hwnd_, GA_ROOTOWNER)) SetFocus(main);
    } else if (HasButton(item) && PtInRect(&button_, p)) {
      PressButton();
      return;
    }
  } else {
    rows_.SetCurrent(item);
    UpdateHelp();
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  PlaceEditor();
  // Posted, so that the edit box gets the click after this press has been dealt with. Its left
  // edge is at divider + 1: with the divider at 120 a click at x 131 arrives as x 10.
  if (edit_ && x > rows_.Divider()) PostMessageW(hwnd_, kForwardClick, 0, MAKELPARAM(x - rows_.Divider() - 1, y - top));
}

void PropertyGrid::PressButton() {
  if (g_popup) return;
  // The capture brings the release here even if the pointer has left the button or the window by
  // then.
  buttonCaptured_ = true;
  SetButtonState(1);
  SetCapture(hwnd_);
}

void PropertyGrid::OnLButtonUp(int x, int y) {
  if (dividerDrag_) {
    dividerDrag_ = false;
    ReleaseCapture();
    rows_.EndDividerDrag();
    return;
  }
  if (!buttonCaptured_) return;
  buttonCaptured_ = false;
  ReleaseCapture();
  POINT p{x, y};
  // Letting go outside the button cancels the press.
  const bool inside = PtInRect(&button_, p) != 0;
  SetButtonState(inside ? 2 : 0);
  if (!inside) return;
  PropertyItem* item = rows_.Current();
  if (!item) return;
  if (item->Is(kItemChoice | kItemObjectList)) {
    OpenDropDown();
  } else if (item->Is(kItemButton)) {
    // A row with both text and button has its command in browse, a pure button row in handler.
    // Either returns true when the value has to be shown again.
    PropertyCommand command = item->Is(kItemText) ? item->browse : item->handler.command;
    if (command && command(item, Target())) ShowValueInEditor();
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
}

void PropertyGrid::OnMouseMove(int x, int y, WPARAM keys) {
  if (dividerDrag_) {
    rows_.DragDivider(x);
    PlaceEditor();
    InvalidateRect(hwnd_, nullptr, FALSE);
    return;
  }
  POINT p{x, y};
  const bool inside = PtInRect(&button_, p) != 0;
  // While pressed, the button pops up when the pointer leaves it and goes down again when it
  // returns; otherwise only the hover state changes.
  if (buttonCaptured_) SetButtonState(inside ? 1 : 0);
  else SetButtonState(inside ? 2 : 0);
  if (!buttonCaptured_ && (keys & MK_LBUTTON) == 0) {
    // Windows reports leaving the window once per request, so it is asked for again with the
    // moves. The message then takes the hover state off the button.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
    TrackMouseEvent(&track);
  }
}

void PropertyGrid::OnDoubleClick(int x, int y) {
  // The press of the double click may have brought its row up: the second
  // click means the same row.
  y -= pressShift_;
  // The shift holds for one double click only. For example, if the press scrolled by 16, a second
  // click at y 165 counts as y 149, where the row now is.
  pressShift_ = 0;
  PropertyItem* item = rows_.Current();
  if (!item || item->IsReadOnly()) return;
  int top = 0;
  // A click that now falls on another row than the current one is ignored.
  if (rows_.RowAt(y, &top) != item) return;
  if (item->IsCategory()) {
    rows_.ToggleExpanded(item);
    Relayout(false);
    return;
  }
  POINT p{x, y};
  if (HasButton(item) && PtInRect(&button_, p)) {
    PressButton();
  } else if (item->Is(kItemChoice)) {
    // Steps the choice without opening the list; the target hears of it only if the step reports a
    // change.
    if (PropertyRows::StepChoice(*item)) {
      if (PropertyTarget* target = Target()) target->OnPropertyChanged(item);
      InvalidateRect(hwnd_, nullptr, FALSE);
    }
  } else if (x < rows_.Divider() && item->Is(kItemText | kItemNumber) && edit_) {
    SetFocus(edit_);
    SendMessageW(edit_, EM_SETSEL, 0, -1);
  }
}

// ---- drop-down list

void PropertyGrid::OpenDropDown() {
  PropertyItem* item = rows_.Current();
  if (!item || g_popup) return;
  const bool choices = item->Is(kItemChoice);
  HWND main = GetAncestor(hwnd_, GA_ROOT);
  g_popup = CreateWindowExW(WS_EX_TOOLWINDOW, kPopupClass, L"", WS_POPUP, 0, 0, 10, 10, main, nullptr, KitInstance(),
                            nullptr);
  if (!g_popup) return;
  SetWindowLongPtrW(g_popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The list stores no strings, only item data that PopupProc draws: the index for a choice, an
  // object for the others. Choices keep the order of their table, because the index is the value;
  // objects are sorted through WM_COMPAREITEM.
  g_list = CreateWindowExW(0, L"LISTBOX", L"",
                           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY |
                               (choices ? 0 : LBS_SORT),
                           0, 0, 10, 10, g_popup, nullptr, KitInstance(), nullptr);
  SendMessageW(g_list, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  int entries = 0;
  int widest = 0;
  if (choices) {
    ChoiceTable* table = item->handler.choices;
    entries = table ? table->count : 0;
    for (int i = 0; i < entries; ++i) SendMessageW(g_list, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    // A negative width means not measured yet. Just the first ten entries are measured, once per
    // table, and 10 pixels are added: a widest text of 84 gives 94.
    if (table && table->cachedWidth < 0) {
      HDC dc = GetDC(hwnd_);
      HGDIOBJ old = SelectObject(dc, font_);
      int width = 0;
      for (int i = 0; i < std::min(entries, 10); ++i) {
        const std::u16string t = ChoiceText(*table, i);
        SIZE s{};
        GetTextExtentPoint32W(dc, W(t.c_str()), static_cast<int>(t.size()), &s);
        width = std::max(width, static_cast<int>(s.cx));
      }
      SelectObject(dc, old);
      ReleaseDC(hwnd_, dc);
      table->cachedWidth = width + 10;
    }
    widest = table ? table->cachedWidth : 0;
    if (item->Choice() >= 0) SendMessageW(g_list, LB_SETCURSEL, static_cast<WPARAM>(item->Choice()), 0);
  } else if (item->filler) {
    // The filler adds the entries itself and returns their number in the low 16 bits and the width
    // in the high 16: 0x00780003 means 3 entries, 120 pixels wide.
    const uint32_t filled = item->filler(g_list, item, Target());
    entries = static_cast<int>(filled & 0xFFFF);
    widest = static_cast<int>(filled >> 16);
    if (entries > 10) widest += GetSystemMetrics(SM_CXVSCROLL);
    const int count = static_cast<int>(SendMessageW(g_list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // Selects the object the item holds now. The search goes through the list itself, since
      // sorting may have moved the entries.
      if (SendMessageW(g_list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == item->value) {
        SendMessageW(g_list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        break;
      }
    }
  }
  SendMessageW(g_list, LB_SETITEMHEIGHT, 0, kRow);
  // At least as wide as the value column, wider if the entries need it.
  const int width = std::max(static_cast<int>(client_.right - rows_.Divider()), widest);
  const int height = PropertyRows::DropDownHeight(entries);
  POINT at{rows_.Divider(), button_.bottom};
  ClientToScreen(hwnd_, &at);
  SetParent(g_popup, nullptr);
  SetWindowPos(g_popup, HWND_TOPMOST, at.x, at.y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  MoveWindow(g_list, 0, 0, width, height, TRUE);
  SetWindowSubclass(g_list, &PropertyGrid::ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  // With the capture the list also hears clicks outside itself, which is how ListProc knows when
  // to close. The subclass is therefore in place first.
  SetCapture(g_list);
  SetButtonState(0);
}

void PropertyGrid::CommitDropDown() {
  PropertyItem* item = rows_.Current();
  if (!g_list || !item) {
    CloseDropDown();
    return;
  }
  // Read before CloseDropDown destroys the list. The item holds its new value and the popup is
  // gone before the target is told, because its handler may fill the grid again.
  const LRESULT index = SendMessageW(g_list, LB_GETCURSEL, 0, 0);
  if (item->Is(kItemChoice)) {
    // A choice without a selection is stored as -1.
    item->SetChoice(index == LB_ERR ? -1 : static_cast<int32_t>(index));
  } else if (index != LB_ERR) {
    item->value = static_cast<intptr_t>(SendMessageW(g_list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  }  // no selection: the old object stays
  CloseDropDown();
  if (PropertyTarget* target = Target()) target->OnPropertyChanged(item);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void PropertyGrid::CloseDropDown() {
  if (!g_popup) return;
  HWND popup = g_popup;
  // Taken off first, so that messages sent during destruction no longer reach ListProc and its
  // grid pointer. Clearing the two handles before DestroyWindow makes a nested call return at
  // once.
  if (g_list) RemoveWindowSubclass(g_list, &PropertyGrid::ListProc, kSubclassId);
  g_popup = nullptr;
  g_list = nullptr;
  DestroyWindow(popup);
}

LRESULT CALLBACK PropertyGrid::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data) {
  auto* grid = reinterpret_cast<PropertyGrid*>(data);
  switch (message) {
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT r;
      GetClientRect(list, &r);
      if (PtInRect(&r, p)) {
        const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, lParam);
        // The high word is 0 when the point lies in the list's client area; the selection then
        // follows the pointer without a button being held.
        if (HIWORD(hit) == 0) SendMessageW(list, LB_SETCURSEL, LOWORD(hit), 0);
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT r;
      GetWindowRect(list, &r);
      POINT screen = p;
      ClientToScreen(list, &screen);
      // A press outside closes the list and leaves the value as it was.
      if (!PtInRect(&r, screen)) {
        grid->CloseDropDown();
        return 0;
      }
      RECT client;
      GetClientRect(list, &client);
      // The capture sends presses on the scroll bar here as well, with x past the client area. The
      // upper half pages up and the lower half down: in a list 160 high, y 50 goes up and y 100
      // down.
      if (p.x >= client.right) {  // the scroll bar
        SendMessageW(list, WM_VSCROLL, p.y < client.bottom / 2 ? SB_PAGEUP : SB_PAGEDOWN, 0);
        return 0;
      }
      return 0;
    }
    case WM_LBUTTONUP:
      // Posted because the commit destroys this very list, which has to wait until the list is
      // done with its own message. PopupProc acts on the value 2.
      PostMessageW(GetParent(list), kCommitList, 2, 0);
      return 0;
    case UM_KEYDOWN:
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        PostMessageW(GetParent(list), kCommitList, 2, 0);
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        grid->CloseDropDown();
        return 0;
      }
      // Both key messages are passed on as WM_KEYDOWN, the one the list box understands for moving
      // its selection.
      return DefSubclassProc(list, WM_KEYDOWN, wParam, lParam);
    case WM_CAPTURECHANGED:
      if (g_list == list && reinterpret_cast<HWND>(lParam) != list) PostMessageW(grid->hwnd_, WM_NULL, 0, 0);
      break;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

LRESULT CALLBACK PropertyGrid::PopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
  // Still null for messages that arrive during creation, before OpenDropDown stores the grid; the
  // cases that use it check for that.
  auto* grid = reinterpret_cast<PropertyGrid*>(GetWindowLongPtrW(popup, GWLP_USERDATA));
  switch (message) {
    case UM_IDENTIFY:
      return kIdentification;
    case WM_MEASUREITEM:
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kRow;
      return TRUE;
    case WM_COMPAREITEM: {
      auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      auto text = [](ULONG_PTR data) -> std::u16string {
        auto* object = reinterpret_cast<PropertyValue*>(data);
        const char16_t* t = object ? object->GetText() : nullptr;
        return t ? t : u"";
      };
      // An entry without an object sorts before the others, and two such entries are equal.
      if (!c->itemData1 || !c->itemData2) return c->itemData1 == c->itemData2 ? 0 : c->itemData1 ? 1 : -1;
      const int r = text(c->itemData1).compare(text(c->itemData2));
      return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // An item id of -1 comes from an empty list, which has no entry to draw.
      if (d->itemID == static_cast<UINT>(-1) || !grid) return TRUE;
      const bool selected = (d->itemState & ODS_SELECTED) != 0;
      Fill(d->hDC, d->rcItem, selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
      SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      SetBkMode(d->hDC, TRANSPARENT);
      std::u16string text;
      PropertyItem* item = grid->rows_.Current();
      // The current row decides how the item data is read: as an index into its choices or as a
      // pointer to an object. That is why the list must be closed before the current row changes.
      if (item && item->Is(kItemChoice)) {
        if (item->handler.choices) text = ChoiceText(*item->handler.choices, static_cast<int32_t>(d->itemData));
      } else if (auto* object = reinterpret_cast<PropertyValue*>(d->itemData)) {
        if (const char16_t* t = object->GetText()) text = t;
      }
      RECT r = d->rcItem;
      r.left += 3;
      DrawTextW(d->hDC, W(text.c_str()), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      return TRUE;
    }
    case UM_RESOURCE_COMMAND:
      if (grid && wParam == 2) grid->CommitDropDown();
      return 0;
    case WM_DESTROY:
      // Gives up a capture held by the popup or its list, so that no window about to vanish keeps
      // the mouse.
      if (GetCapture() && (GetCapture() == popup || IsChild(popup, GetCapture()))) ReleaseCapture();
      return 0;
  }
  return DefWindowProcW(popup, message, wParam, lParam);
}

LRESULT CALLBACK PropertyGrid::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data) {
  auto* grid = reinterpret_cast<PropertyGrid*>(data);
  switch (message) {
    case WM_KILLFOCUS:
      // The comparison fails once DestroyEditor has let go of the box, so losing the focus through
      // destruction applies nothing.
      if (grid->edit_ == edit && SendMessageW(edit, EM_GETMODIFY, 0, 0)) {
        // Marked unchanged before it is applied: a handler that refuses the
        // text with a box, or fills the grid again, ends the edit without
        // applying (and refusing) the same text once more.
        SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
        if (!grid->ApplyEdit()) grid->ShowValueInEditor();
      }
      break;
    case WM_KEYDOWN:
      // Ctrl+A selects the whole value (the system's edit box leaves it to
      // its owner).
      if (wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000)) {
        SendMessageW(edit, EM_SETSEL, 0, -1);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == 1) return 0;  // the character of Ctrl+A: no beep, nothing typed
      if (wParam == VK_RETURN) {
        // Enter commits by way of the focus: moving it to the grid sends WM_KILLFOCUS, which
        // applies a changed text. The box stays on its row.
        SetFocus(grid->hwnd_);
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        // Escape drops what was typed and shows the item's value; the text then counts as
        // unchanged, so nothing is applied later.
        grid->ShowValueInEditor();
        return 0;
      }
      // A signed number row takes digits and the minus sign, as a number
      // row takes digits; other characters are refused with a beep.
      if (grid->editItem_ && grid->editItem_->Is(kItemNumber) && grid->editItem_->Is(kItemSigned) &&
          wParam >= 0x20 && !IsSignedNumberChar(static_cast<char16_t>(wParam))) {
        // Codes below 0x20, such as backspace (8), never get here and keep working.
        MessageBeep(MB_OK);
        return 0;
      }
      break;
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(edit, &p);
      if (p.x <= 2) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZEWE)));
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDOWN:
      if (GET_X_LPARAM(lParam) <= 2) {
        SetFocus(grid->hwnd_);
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      // Without the focus the edit box passes pointer moves on in the grid's coordinates, so the
      // button's hover state stays right while the pointer is over the box.
      if (GetFocus() != edit) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        MapWindowPoints(edit, grid->hwnd_, &p, 1);
        PostMessageW(grid->hwnd_, WM_MOUSEMOVE, wParam, MAKELPARAM(p.x, p.y));
      }
      break;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

// ---- painting

void PropertyGrid::Paint(HDC target) {
  const int w = client_.right, h = client_.bottom;
  if (w <= 0 || h <= 0) return;
  // Everything is drawn into a bitmap and copied in one go, which avoids flicker.
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  const auto& shown = rows_.ShownRows();
  if (shown.empty()) {
    Fill(dc, client_, COLOR_WINDOW);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT r{8, 8, w - 8, h - 8};
    const std::u16string& hint = GetUiString(kNoInformationText);
    DrawTextW(dc, W(hint.c_str()), -1, &r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  } else {
    // The face colour shows through as grid lines: each cell ends one pixel above the next row,
    // and the value starts one pixel right of the divider.
    Fill(dc, client_, COLOR_BTNFACE);
    const bool active = ViewActive();
    const int divider = rows_.Divider();
    int slot = 0;
    // Stops at the last slot or the last row, whichever comes first: with 20 rows, 12 slots and
    // the top row 15, five rows are drawn and slot ends at 5, where the empty area below begins.
    for (; slot < rows_.RowSlots() && rows_.TopRow() + slot < static_cast<int>(shown.size()); ++slot) {
      PropertyItem* item = shown[static_cast<size_t>(rows_.TopRow() + slot)];
      const int top = rows_.RowTop(slot);
      const bool current = item == rows_.Current();
      RECT row{0, top, w, top + kRow - 1};
      if (item->IsCategory() || item->Is(kItemLink)) {
        const bool link = item->Is(kItemLink);
        SelectObject(dc, link ? underline_ : bold_);
        SetTextColor(dc, link ? RGB(0, 0, 255) : GetSysColor(COLOR_GRAYTEXT));
        RECT text{18, top, w, top + kRow - 1};
        DrawTextW(dc, W(item->name), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (item->IsCategory()) {
          DrawGlyph(dc, 3, top + 2, item->IsExpanded());
          if (current && active) {
            RECT measured = text;
            // Only measures the text, so that the focus frame fits around the name and not the
            // whole row.
            DrawTextW(dc, W(item->name), -1, &measured, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
            RECT focus{measured.left - 2, top, measured.right + 2, top + kRow - 1};
            DrawFocusRect(dc, &focus);
          }
        }
        SelectObject(dc, font_);
        continue;
      }
      RECT name{PropertyRows::kNameLeft, row.top, divider, row.bottom};
      int nameBack = COLOR_WINDOW, nameText = item->IsReadOnly() ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
      // The current row is highlighted while the view is active and merely greyed while it is not.
      if (current && active) nameBack = COLOR_HIGHLIGHT, nameText = COLOR_HIGHLIGHTTEXT;
      else if (current) nameBack = COLOR_BTNFACE;
      Fill(dc, name, nameBack);
      SetTextColor(dc, GetSysColor(nameText));
      RECT nameText_{18, top + 1, divider, row.bottom};
      DrawTextW(dc, W(item->name), -1, &nameText_, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      RECT value{divider + 1, row.top, w, row.bottom};
      Fill(dc, value, COLOR_WINDOW);
      RECT valueText{divider + 4, row.top, w, row.bottom};
      if (current && HasButton(item)) {
        RECT b = button_;
        Fill(dc, b, COLOR_WINDOW);
        if (item->Is(kItemButton)) {
          DrawFrameControl(dc, &b, DFC_BUTTON, DFCS_BUTTONPUSH | (buttonState_ == 1 ? DFCS_PUSHED : 0));
          SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
          DrawTextW(dc, L"...", 3, &b, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        } else {
          DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (buttonState_ == 1 ? DFCS_FLAT : 0));
        }
        // Ends the text before the button instead of letting it run underneath.
        valueText.right = b.left;
      }
      SetTextColor(dc, GetSysColor(item->IsReadOnly() ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      DrawTextW(dc, W(PropertyValueText(*item)).c_str(), -1, &valueText,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    RECT below{0, rows_.RowTop(slot), w, h};
    if (below.top < h) Fill(dc, below, COLOR_WINDOW);
  }
  BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected, so the old objects go back in first.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

std::string PropertyGrid::Dump() const {
  std::string out = rows_.Dump();
  if (help_) out += "help " + port::ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(help_->TitleText().c_str()))) + "\n";
  // A hidden box, whose row is scrolled away, is left out. The list line gives only its number of
  // entries.
  if (edit_ && IsWindowVisible(edit_)) {
    wchar_t text[512] = {};
    GetWindowTextW(edit_, text, 512);
    out += "edit " + port::ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(text))) + "\n";
  }
  if (g_list) out += "list " + std::to_string(SendMessageW(g_list, LB_GETCOUNT, 0, 0)) + "\n";
  return out;
}

LRESULT PropertyGrid::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Reports the background as erased: Paint covers the whole client area itself, and erasing
      // first would flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      Paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED: {
      LRESULT r = ScrollWindow::HandleMessage(message, wParam, lParam);
      GetClientRect(hwnd_, &client_);
      if (g_popup && g_activeGrid == this) {
        POINT at{0, 0};
        ClientToScreen(hwnd_, &at);
        SetWindowPos(g_popup, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      // The rows need the new size before the layout, which works out their positions from it. The
      // base class has handled the message by then, so client_ is the area it left.
      rows_.SetClientSize(client_.right, client_.bottom);
      Relayout(false);
      return r;
    }
    case WM_LBUTTONDOWN:
      OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam);
      return 0;
    case WM_MOUSELEAVE:
    case WM_NCMOUSEMOVE:
      // A pressed button keeps its state here, since the capture still tells OnMouseMove where the
      // pointer is.
      if (!buttonCaptured_) SetButtonState(0);
      return ScrollWindow::HandleMessage(message, wParam, lParam);
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam));
      return 0;
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys to move between controls, so that OnKeyDown
      // receives them.
      return DLGC_WANTARROWS;
    case kForwardClick:
      // The box may have gone between posting and arrival. The press and release sent here put the
      // caret where the user clicked.
      if (edit_) {
        SetFocus(edit_);
        SendMessageW(edit_, WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        SendMessageW(edit_, WM_LBUTTONUP, 0, lParam);
      }
      return 0;
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(hwnd_, &p);
      if (LOWORD(lParam) == HTCLIENT) {
        if (rows_.NearDivider(p.x)) {
          SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZEWE)));
          return TRUE;
        }
        PropertyItem* item = rows_.RowAt(p.y);
        if (item && item->Is(kItemLink) && !item->IsCategory()) {
          SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
          return TRUE;
        }
      }
      return ScrollWindow::HandleMessage(message, wParam, lParam);
    }
    // A read-only edit box asks with the static message and a writable one with the edit message;
    // both get the window colour, so they look alike.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_DESTROY:
      CloseDropDown();
      // Removes the box without applying its text; whoever wants the text kept has to end the edit
      // earlier.
      DestroyEditor();
      return ScrollWindow::HandleMessage(message, wParam, lParam);
    default:
      return ScrollWindow::HandleMessage(message, wParam, lParam);
  }
}

// ---- view

bool PropertyView::CreateView(HWND parent) {
  // Created hidden and shown once both children exist. The pane comes first, so the grid can fill
  // it from its first layout on.
  if (!Create(0, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10, 10, parent)) return false;
  help_.CreatePane(hwnd_);
  grid_.CreateGrid(this, &help_);
  ShowWindow(hwnd_, SW_SHOW);
  return true;
}

void PropertyView::SetActive(bool active) {
  active_ = active;
  // The highlight of the current row depends on the active state, so the grid is repainted.
  InvalidateRect(grid_.Handle(), nullptr, FALSE);
}

void PropertyView::Layout() {
  RECT r;
  GetClientRect(hwnd_, &r);
  const int w = r.right, h = r.bottom;
  // A view too short for the pane shows the grid alone.
  const int hp = std::min(helpHeight_, std::max(0, h - 30));
  // With a height of 400 and a pane of 60 the grid's frame ends at 335 and the pane's begins at
  // 338, which leaves the gap to drag. The frames reach past the left and right edges, so only
  // their horizontal lines are seen.
  gridFrame_ = RECT{-1, 0, w + 2, h - hp - 5};
  helpFrame_ = RECT{-1, h - hp - 2, w + 2, h};
  MoveWindow(grid_.Handle(), 0, 1, w, std::max(0, h - hp - 7), TRUE);
  MoveWindow(help_.Handle(), 0, h - hp - 1, w, hp, TRUE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void PropertyView::DrawDragLine() {
  RECT r;
  GetClientRect(hwnd_, &r);
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // Inverts the pixels, so a second call at the same dragY_ restores them. Every move therefore
  // erases the old line before dragY_ changes.
  PatBlt(dc, 0, dragY_, r.right, 4, PATINVERT);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
}

LRESULT PropertyView::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT r;
      GetClientRect(hwnd_, &r);
      Fill(dc, r, COLOR_BTNFACE);
      FrameRect(dc, &gridFrame_, GetSysColorBrush(COLOR_BTNSHADOW));
      FrameRect(dc, &helpFrame_, GetSysColorBrush(COLOR_BTNSHADOW));
      return 1;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZENS)));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      dragging_ = true;
      dragY_ = GET_Y_LPARAM(lParam) - 2;
      SetCapture(hwnd_);
      DrawDragLine();
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_) {
        RECT r;
        GetClientRect(hwnd_, &r);
        DrawDragLine();
        // Keeps at least 22 pixels on both sides of the line: in a view 400 high it stays between
        // 22 and 374. The inner max keeps the upper limit from falling below the lower one, which
        // std::clamp requires.
        dragY_ = std::clamp(static_cast<int>(GET_Y_LPARAM(lParam)) - 2, static_cast<int>(gridFrame_.top) + 22,
                            std::max(static_cast<int>(gridFrame_.top) + 22, static_cast<int>(r.bottom) - 22 - 4));
        DrawDragLine();
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        // Erases the line before the layout moves the windows beneath it.
        DrawDragLine();
        dragging_ = false;
        ReleaseCapture();
        RECT r;
        GetClientRect(hwnd_, &r);
        // The pane takes what is left below the 4-pixel line: in a view 400 high, a line at 300
        // gives 400 - 304 = 96. Layout may show less, but the wish is kept for a taller view.
        helpHeight_ = r.bottom - (dragY_ + 4);
        Layout();
      }
      return 0;
  }
  return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg::kit
