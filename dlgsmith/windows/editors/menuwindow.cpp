/*
 * Edits a menu resource as a drawn menu: a bar across the top with the open popups hanging below
 * it. The menu, selection, open path, drag and text being typed live in core_; this window turns
 * mouse, keyboard and property rows into calls on it, mostly wrapped in Gesture, and draws the
 * result. Sync brings the edit box, the picture and the property rows in line with core_.
 * Coordinates depend on PlacePopups, which must run after the menu changes and before popup
 * rectangles are read. While syncing_ is set, notifications from the edit box are ignored.
 */
#include "dlgsmith/windows/editors/menuwindow.h"

#include <windowsx.h>
#include <commctrl.h>

#include <algorithm>

#include "dlgsmith/kinds/menu.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg {

namespace {

constexpr int kBarLeft = 4;
constexpr int kBarTop = 2;
constexpr int kBarHeight = 20;
constexpr int kEditId = 101;
// The UI texts "True" and "False"; "None", "Column" and "Bar".
constexpr int32_t kTrueFalseTexts[2] = {35, 36};
constexpr int32_t kBreakTexts[3] = {714, 694, 721};

const char16_t* Ui(uint32_t index) { return GetUiString(index).c_str(); }

// The cast holds because wchar_t has 16 bits on Windows. The pointer lives only as long as the
// string, which is enough for the calls here that use it at once.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The shared drawing objects: the glyph bitmap 124 (check mark, submenu
// arrow, insertion marks; see res/menuglyphs.py) in a memory device context
// and the separators' two pens. Made on first use, freed at exit.
class MenuGlyphs {
 public:
  static MenuGlyphs& Get() {
    static MenuGlyphs glyphs;
    return glyphs;
  }
  // Draws part of the bitmap (stretched to w x h): the glyph's pixels in the
  // colour, its background leaves what is there.
  void Draw(HDC dc, int x, int y, int w, int h, int fromX, int fromY, int fromW, int fromH, COLORREF colour) const {
    // Two passes on a monochrome source, where 0 bits take the text colour and 1 bits the
    // background colour. The AND pass paints the glyph black and keeps the rest (white); the OR
    // pass then puts the colour on the black and again keeps the rest (black). Without the bitmap
    // there is no dc_ and nothing is drawn.
    if (!dc_) return;
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    StretchBlt(dc, x, y, w, h, dc_, fromX, fromY, fromW, fromH, SRCAND);
    SetTextColor(dc, colour);
    SetBkColor(dc, RGB(0, 0, 0));
    StretchBlt(dc, x, y, w, h, dc_, fromX, fromY, fromW, fromH, SRCPAINT);
    // PaintPopup draws the item's text after the check mark and counts on the text colour it set
    // before.
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
  }
  HPEN shadow = nullptr, highlight = nullptr;

 private:
  MenuGlyphs() {
    bitmap_ = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(124));
    if (bitmap_) {
      dc_ = CreateCompatibleDC(nullptr);
      old_ = SelectObject(dc_, bitmap_);
    }
    shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  ~MenuGlyphs() {
    if (dc_) {
      // The bitmap has to leave the device context before either is deleted, as GDI does not
      // delete a bitmap that is still selected.
      SelectObject(dc_, old_);
      DeleteDC(dc_);
    }
    if (bitmap_) DeleteObject(bitmap_);
    if (shadow) DeleteObject(shadow);
    if (highlight) DeleteObject(highlight);
  }
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// The caption row: the text and shortcut as the item holds them, their
// escapes of characters shown as the characters.
std::u16string BoxTextOf(const MenuItem& item) {
  // The joint is a backslash and the letter t, two characters and not a tab, as a script would
  // write it: text Open with shortcut Ctrl+O is joined that way before EditorTextOf converts it.
  // An empty shortcut adds nothing.
  return EditorTextOf(item.Resource(), item.shortcut.empty() ? item.text : item.text + u"\\t" + item.shortcut,
                      item.wideText);
}

// Subclass of the in-place text box, with the MenuWindow as its reference data. Enter commits and
// Escape cancels through FinishEdit, which can destroy the box by way of Sync, so the key is not
// passed on afterwards. Asking for all keys keeps dialog navigation from taking those two first.
LRESULT CALLBACK EditBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR owner) {
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    reinterpret_cast<MenuWindow*>(owner)->FinishEdit(wParam == VK_RETURN);
    return 0;
  }
  // The characters that follow the two key presses are swallowed too, since a single-line edit box
  // beeps at them.
  if (message == WM_CHAR && (wParam == '\r' || wParam == 27)) return 0;
  return DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace

MenuWindow::MenuWindow(MenuResource& menu) : KindEditorWindow(menu), core_(menu) {
  MirrorHistoryOf(core_.Recorder(), core_);
  InitCategoryItem(appearance_, Ui(371));
  InitCategoryItem(behavior_, Ui(269));
  InitCategoryItem(misc_, Ui(270));
  InitStringPropertyItem(caption_, Ui(279), Ui(845));
  caption_.handler.change = CaptionChanged;
  InitStringPropertyItem(id_, Ui(668), Ui(863));
  id_.handler.change = IdChanged;
  trueFalse_.count = 2;
  trueFalse_.texts = kTrueFalseTexts;
  breakKinds_.count = 3;
  breakKinds_.texts = kBreakTexts;
  // Name and help text of each choice row (Menu Break and Help have none).
  const struct {
    PropertyItem* row;
    uint32_t name, help;
  } choices[] = {{&checked_, 846, 847},   {&default_, 724, 848},   {&inactive_, 849, 850}, {&grayed_, 851, 852},
                 {&popup_, 853, 854},     {&separator_, 855, 856}, {&break_, 857, 858},    {&menuBreak_, 859, 0},
                 {&ownerdraw_, 861, 862}, {&help_, 927, 0}};
  for (const auto& c : choices) {
    c.row->InitDefault();
    c.row->kind = kItemChoice;
    // Break offers three kinds and starts at index 0, None; the other rows offer True and False
    // and start at index 1, False.
    c.row->handler.choices = c.row == &break_ ? &breakKinds_ : &trueFalse_;
    c.row->SetChoice(c.row == &break_ ? 0 : 1);
    c.row->name = Ui(c.name);
    c.row->help = c.help ? Ui(c.help) : u"";
  }
}

MenuWindow::~MenuWindow() = default;

bool MenuWindow::CreateEditorWindow(HWND parent) {
  // WS_CLIPCHILDREN keeps Paint, which fills the whole client area, from drawing over the text
  // box.
  if (!Create(0, L"", WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP, 0, 0, 10, 10, parent)) return false;
  core_.Activate();
  Sync();
  return true;
}

void MenuWindow::DestroyEditorWindow() {
  // Text still being typed is committed before the core is deactivated and the box goes away, so
  // closing the editor does not drop it.
  if (core_.IsEditing()) core_.CommitEdit(false);
  core_.Deactivate();
  if (edit_) DestroyWindow(edit_);
  edit_ = nullptr;
}

void MenuWindow::OnActivate() {
  core_.Activate();
  Sync();
  if (hwnd_) SetFocus(hwnd_);
}

void MenuWindow::OnDeactivate() {
  Gesture([&] {
    core_.Deactivate();
    return true;
  });
}

namespace {

// Changes just the read-only bit, so the row keeps the rest of its kind, such as being a choice.
void SetReadOnly(PropertyItem& row, bool readOnly) {
  row.kind = readOnly ? (row.kind | kItemReadOnly) : (row.kind & ~kItemReadOnly);
}

}  // namespace

int MenuWindow::RowShape() { return MenuRowsOf(core_.Current()).shape; }

void MenuWindow::FillRows() {
  MenuItem* item = core_.Current();
  const MenuItemRows rows = MenuRowsOf(item);
  // Also guards the uses of item below: for no item the shape is kNone, and the text rows are
  // emptied without touching the pointer.
  const bool shown = rows.shape != MenuItemRows::kNone;
  caption_.SetText(NewPropertyText(shown && !rows.captionReadOnly ? BoxTextOf(*item) : u""));
  // A separator or an item without a symbol shows an empty ID.
  id_.SetText(NewPropertyText(shown && item->GetSymbol() && !item->IsSeparator() ? item->GetName() : u""));
  SetReadOnly(caption_, rows.captionReadOnly);
  SetReadOnly(id_, rows.idReadOnly);
  const std::pair<PropertyItem*, MenuItemRows::Choice> choices[] = {
      {&checked_, rows.checked}, {&default_, rows.defaultItem}, {&inactive_, rows.inactive},
      {&grayed_, rows.grayed},   {&popup_, rows.popup},         {&separator_, rows.separator},
      {&break_, rows.breakKind}, {&menuBreak_, rows.menuBreak}, {&ownerdraw_, rows.ownerdraw},
      {&help_, rows.help}};
  for (const auto& [row, choice] : choices) {
    row->SetChoice(choice.value);
    SetReadOnly(*row, choice.readOnly);
  }
}

// Carries a changed choice row over to the current item. The grid has already changed the row, so
// when there is no real item, the row is not one handled here or the core refuses, FillRows puts
// the item's actual values back.
bool MenuWindow::OnPropertyChanged(PropertyItem* row) {
  MenuItem* item = core_.Current();
  if (!item || item->IsPlaceholder()) {
    FillRows();
    return false;
  }
  // Index 0 is True in the two-valued rows. The Break row has three values and passes its index to
  // SetBreak unchanged instead.
  const bool on = row->Choice() == 0;
  const FlagRow flagRows[] = {{&checked_, kMenuChecked},   {&default_, kMenuDefault}, {&inactive_, kMenuInactive},
                              {&grayed_, kMenuGrayed},     {&ownerdraw_, kMenuOwnerDraw}, {&help_, kMenuHelp}};
  bool done = false;
  bool known = false;
  for (const FlagRow& f : flagRows)
    if (row == f.row) {
      known = true;
      done = Gesture([&] { return core_.SetFlag(f.bit, on); });
    }
  if (row == &popup_) {
    known = true;
    done = Gesture([&] { return core_.SetPopup(on); });
  } else if (row == &separator_) {
    known = true;
    done = Gesture([&] { return core_.SetSeparator(on); });
  } else if (row == &break_) {
    known = true;
    done = Gesture([&] { return core_.SetBreak(row->Choice()); });
  } else if (row == &menuBreak_) {
    known = true;
    done = Gesture([&] { return core_.SetMenuBreak(on); });
  }
  if (!known || !done) FillRows();
  return done;
}

void MenuWindow::ShowProperties() {
  kit::PropertyGrid* grid = Grid();
  if (!grid) return;
  FillRows();
  grid->BeginUpdate();
  // Remembered so that Sync can tell whether the set of rows must be rebuilt or just refilled.
  shownShape_ = RowShape();
  // Nothing for no item or the placeholder.
  if (shownShape_ != MenuItemRows::kNone) {
    for (PropertyItem* row : {&appearance_, &caption_, &checked_, &default_, &inactive_, &grayed_, &popup_, &separator_,
                              &behavior_})
      grid->AddItem(row);
    // An item of the bar has the True/False Menu Break row where a popup's item has the three-way
    // Break row.
    grid->AddItem(shownShape_ == MenuItemRows::kBarItem ? &menuBreak_ : &break_);
    for (PropertyItem* row : {&ownerdraw_, &misc_, &id_, &help_}) grid->AddItem(row);
  }
  grid->EndUpdate();
}

// Change handler of the caption row. The handler owns the text buffer: it copies it (null counts
// as empty) and frees it before any early return. Zero means refused. An accepted change carries
// kPropNoUndo because core_ records the step in its own history, which the editor mirrors.
uint32_t MenuWindow::CaptionChanged(PropertyItem*, char16_t* text, int32_t length, PropertyTarget* target, int32_t) {
  auto* w = dynamic_cast<MenuWindow*>(target);
  std::u16string value(text ? text : u"", text ? static_cast<size_t>(length) : 0);
  FreePropertyText(text);
  if (!w || !w->core_.Current()) return 0;
  const bool done = w->Gesture([&] { return w->core_.SetCaptionRow(value); });
  return done ? (kPropAccepted | kPropNoUndo) : 0;
}

// Works as CaptionChanged does, with the same ownership of the text, but sets the item's ID.
uint32_t MenuWindow::IdChanged(PropertyItem*, char16_t* text, int32_t length, PropertyTarget* target, int32_t) {
  auto* w = dynamic_cast<MenuWindow*>(target);
  std::u16string value(text ? text : u"", text ? static_cast<size_t>(length) : 0);
  FreePropertyText(text);
  if (!w || !w->core_.Current()) return 0;
  const bool done = w->Gesture([&] { return w->core_.SetItemId(value); });
  return done ? (kPropAccepted | kPropNoUndo) : 0;
}

// Sizes and places the open popups from the bar inwards; a submenu's place is derived from its
// parent's, so the order matters. With a bar item at position 40 its popup starts at x 44, y 22.
// If that is 120 wide, the submenu of an item at position 60 starts at x 161 (44 + 120 - 3,
// overlapping by 3) and y 81 (22 + 60 - 1).
void MenuWindow::PlacePopups() {
  const MenuPath& open = core_.OpenPath();
  for (size_t k = 1; k <= open.size(); ++k) {
    MenuPath path(open.begin(), open.begin() + static_cast<long>(k));
    MenuItem* item = MenuItemAt(core_.Menu(), path);
    // Deeper popups hang from this one, so nothing further along the path can be placed.
    if (!item || !item->popup) break;
    PopupMenuEditor& popup = *item->popup;
    LayoutPopup(popup);
    if (k == 1) {
      popup.left = kBarLeft + item->position;
      popup.top = kBarTop + kBarHeight;
    } else if (PopupMenuEditor* parent = item->ownerPopup) {
      popup.left = parent->left + parent->width - 3;
      popup.top = parent->top + item->position - 1;
    }
  }
}

// Gives the item's rectangle in client coordinates, false when it is not on show. It reads the
// places stored by PlacePopups, so that must have run since the last change. A bar item at
// position 40 with text 30 wide spans x 44 to 86; the 12 extra pixels are the cell's padding.
bool MenuWindow::ItemRect(const MenuPath& path, RECT& r) {
  MenuItem* item = MenuItemAt(core_.Menu(), path);
  if (!item) return false;
  if (path.size() == 1) {
    r = {kBarLeft + item->position, kBarTop, kBarLeft + item->position + item->textWidth + 12, kBarTop + kBarHeight};
    return true;
  }
  // Shown only while its popup is open.
  const MenuPath owner(path.begin(), path.end() - 1);
  const MenuPath& open = core_.OpenPath();
  // The owner's path must be the beginning of the open path: with {0, 2} open, the rows of popups
  // {0} and {0, 2} are visible, those of {0, 1} are not.
  if (open.size() < owner.size() || !std::equal(owner.begin(), owner.end(), open.begin())) return false;
  PopupMenuEditor* popup = item->ownerPopup;
  if (!popup) return false;
  r = {popup->left, popup->top + item->position, popup->left + popup->width,
       popup->top + item->position + (item->IsSeparator() ? 9 : 19)};
  return true;
}

bool MenuWindow::ItemPoint(const MenuPath& path, POINT& at) {
  PlacePopups();
  RECT r;
  if (!ItemRect(path, r)) return false;
  at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  return true;
}

// Finds the path of the item under a point, empty for none. The deepest popup is tried first
// because submenus overlap their parents and are painted on top of them.
MenuPath MenuWindow::HitTest(POINT at) {
  const MenuPath& open = core_.OpenPath();
  for (size_t k = open.size(); k >= 1; --k) {
    MenuPath owner(open.begin(), open.begin() + static_cast<long>(k));
    MenuItem* item = MenuItemAt(core_.Menu(), owner);
    if (!item || !item->popup) continue;
    const PopupMenuEditor& popup = *item->popup;
    if (at.x >= popup.left && at.x < popup.left + popup.width && at.y >= popup.top && at.y < popup.top + popup.height) {
      const int row = HitPopupRow(popup, at.y - popup.top);
      // Inside a popup but on no row, the search ends here, so that what lies covered underneath
      // is not hit.
      if (row < 0) return {};
      owner.push_back(row);
      return owner;
    }
  }
  if (at.y >= kBarTop && at.y < kBarTop + kBarHeight) {
    const int cell = HitBarCell(core_.Menu().bar, at.x - kBarLeft);
    if (cell >= 0) return {cell};
  }
  return {};
}

// Finds where a dragged item would go: owner is the path of the popup, empty for the bar, and
// before the index it is inserted at. An index equal to the number of items means the end of the
// list. False, with before at -1, means the point is over no list.
bool MenuWindow::DropTarget(POINT at, MenuPath& owner, int& before) {
  // The list under the point: an open popup (deepest first), else the bar.
  const MenuPath& open = core_.OpenPath();
  owner.clear();
  before = -1;
  for (size_t k = open.size(); k >= 1 && before < 0; --k) {
    MenuPath path(open.begin(), open.begin() + static_cast<long>(k));
    MenuItem* item = MenuItemAt(core_.Menu(), path);
    if (!item || !item->popup) continue;
    const PopupMenuEditor& popup = *item->popup;
    if (at.x >= popup.left && at.x < popup.left + popup.width && at.y >= popup.top && at.y < popup.top + popup.height) {
      owner = path;
      before = PopupInsertIndex(popup, at.y - popup.top);
    }
  }
  if (before < 0 && at.y >= kBarTop && at.y < kBarTop + kBarHeight) before = BarInsertIndex(core_.Menu().bar, at.x - kBarLeft);
  return before >= 0;
}

void MenuWindow::DropAt(POINT at) {
  MenuPath owner;
  int before = -1;
  // Letting go outside the bar and the open popups abandons the drag and leaves the menu as it
  // was.
  if (!DropTarget(at, owner, before)) {
    core_.CancelDrag();
    Sync();
    return;
  }
  Gesture([&] { return core_.Drop(owner, before); });
}

// Shows where a drop at the last mouse position would insert. It asks the same DropTarget as
// DropAt, so the mark and the drop agree.
void MenuWindow::PaintInsertionMark(HDC dc) {
  MenuPath owner;
  int before = -1;
  if (!core_.IsDragging() || !DropTarget(dragAt_, owner, before)) return;
  const MenuGlyphs& glyphs = MenuGlyphs::Get();
  const COLORREF black = RGB(0, 0, 0);
  if (owner.empty()) {
    // Bar: a 6 x 22 mark in front of the cell (caps, and the stem between).
    const auto& items = core_.Menu().bar.items;
    int x = kBarLeft;
    // Past the last cell the mark goes to that cell's right edge: position 40 and text 30 wide
    // give x 86, and the mark covers 83 to 89.
    if (static_cast<size_t>(before) < items.size()) x += items[static_cast<size_t>(before)]->position;
    else if (!items.empty()) x += items.back()->position + items.back()->textWidth + 12;
    const int top = kBarTop - 1;
    glyphs.Draw(dc, x - 3, top, 6, 3, 0, 20, 6, 3, black);
    // The stem is a single row of the bitmap stretched to 16, which with two caps of 3 makes the
    // 22.
    glyphs.Draw(dc, x - 3, top + 3, 6, 16, 0, 23, 6, 1, black);
    glyphs.Draw(dc, x - 3, top + 19, 6, 3, 0, 24, 6, 3, black);
    return;
  }
  MenuItem* item = MenuItemAt(core_.Menu(), owner);
  if (!item || !item->popup) return;
  const PopupMenuEditor& popup = *item->popup;
  // Default for an insertion after the last item: just inside the bottom frame. Otherwise the line
  // lies on the top of the item it precedes.
  int y = popup.top + popup.height - 3;
  if (static_cast<size_t>(before) < popup.items.size()) y = popup.top + popup.items[static_cast<size_t>(before)]->position;
  // Popup: a black line with a 2 x 6 mark at each end.
  RECT line{popup.left + 3, y, popup.left + popup.width - 3, y + 1};
  FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  glyphs.Draw(dc, popup.left + 1, y - 3, 2, 6, 0, 14, 2, 6, black);
  glyphs.Draw(dc, popup.left + popup.width - 3, y - 3, 2, 6, 3, 14, 2, 6, black);
}

// Ends typing from the keyboard or a click on empty space, then hands the focus back to the window
// so that the arrow keys move in the menu again.
void MenuWindow::FinishEdit(bool commit) {
  if (syncing_) return;
  Gesture([&] {
    if (commit) return core_.CommitEdit(true);
    core_.CancelEdit();
    return true;
  });
  if (hwnd_) SetFocus(hwnd_);
}

// Brings the window in line with core_ and is the place where the text box is made, moved and
// removed. The flag stops it from re-entering itself, since creating, focusing and destroying the
// box send messages back to this window.
void MenuWindow::Sync() {
  if (!hwnd_ || syncing_) return;
  syncing_ = true;
  PlacePopups();
  RECT r;
  // The box needs an item that is on show; when editing has ended or the item's popup has closed,
  // an existing box is removed below. It is at least 120 wide, so a short caption leaves room to
  // type.
  if (core_.IsEditing() && ItemRect(core_.CurrentPath(), r)) {
    const int width = std::max<int>(r.right - r.left, 120);
    if (!edit_) {
      edit_ = CreateWindowExW(0, L"EDIT", W(core_.EditText()), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                              r.left, r.top, width, r.bottom - r.top, hwnd_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
      SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
      SetWindowSubclass(edit_, EditBoxProc, 1, reinterpret_cast<DWORD_PTR>(this));
      const int end = GetWindowTextLengthW(edit_);
      SendMessageW(edit_, EM_SETSEL, end, end);
      SetFocus(edit_);
    } else {
      // An existing box is moved but its text is left alone, which keeps the caret and what the
      // user has typed.
      MoveWindow(edit_, r.left, r.top, width, r.bottom - r.top, TRUE);
    }
  } else if (edit_) {
    HWND box = edit_;
    // Cleared before the window is destroyed, so that a focus notification sent during the
    // destruction finds no box and commits nothing.
    edit_ = nullptr;
    RemoveWindowSubclass(box, EditBoxProc, 1);
    DestroyWindow(box);
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
  // Another kind of item (none, bar, popup) shows other rows.
  if (RowShape() != shownShape_) ShowProperties();
  else FillRows();
  if (kit::PropertyGrid* grid = Grid()) InvalidateRect(grid->Handle(), nullptr, TRUE);
  UpdateEditCommands();
  syncing_ = false;
}

void MenuWindow::PaintPopup(HDC dc, PopupMenuEditor& popup) {
  RECT frame{popup.left, popup.top, popup.left + popup.width, popup.top + popup.height};
  FillRect(dc, &frame, GetSysColorBrush(COLOR_MENU));
  DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
  for (auto& owned : popup.items) {
    MenuItem& item = *owned;
    RECT row{popup.left + 2, popup.top + item.position, popup.left + popup.width - 2,
             popup.top + item.position + (item.IsSeparator() ? 9 : 19)};
    if (item.IsSeparator()) {
      const MenuGlyphs& glyphs = MenuGlyphs::Get();
      const int y = popup.top + item.position;
      // Shadow line above highlight line, in the middle of the 9 pixel row, gives the etched look
      // of a separator.
      HGDIOBJ oldPen = SelectObject(dc, glyphs.shadow);
      MoveToEx(dc, popup.left + 3, y + 4, nullptr);
      LineTo(dc, popup.left + popup.width - 2, y + 4);
      SelectObject(dc, glyphs.highlight);
      MoveToEx(dc, popup.left + 3, y + 5, nullptr);
      LineTo(dc, popup.left + popup.width - 2, y + 5);
      SelectObject(dc, oldPen);
      if (item.flags & kMenuSelected) DrawFocusRect(dc, &row);
      continue;
    }
    const bool selected = (item.flags & kMenuSelected) != 0;
    if (selected) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
    COLORREF colour = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    // Grey is chosen last and so wins over the highlight colour: a selected grayed item keeps grey
    // text on the highlighted row.
    if (item.IsPlaceholder() || (item.flags & kMenuGrayed)) colour = GetSysColor(COLOR_GRAYTEXT);
    SetTextColor(dc, colour);
    // The check mark (7 x 7 at x 6) and the submenu arrow (4 x 7 at
    // width - 10), both 6 below the row's top.
    if (item.flags & kMenuChecked)
      MenuGlyphs::Get().Draw(dc, popup.left + 6, row.top + 6, 7, 7, 0, 0, 7, 7, colour);
    RECT text{row.left + 20, row.top, row.right - 14, row.bottom};
    // The default item in the bold UI font.
    HGDIOBJ font = (item.flags & kMenuDefault) ? SelectObject(dc, BoldUiFont()) : nullptr;
    DrawTextW(dc, W(item.ShownText()), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    if (font) SelectObject(dc, font);
    if (item.IsPlaceholder()) {
      RECT box{row.left + 18, row.top + 2, row.right - 4, row.bottom - 2};
      FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
    }
    if (!item.shortcut.empty()) {
      // Shortcuts line up in one column behind the widest text of the popup. With the popup at x
      // 44 and a widest text of 60 they start at x 144.
      RECT keys{popup.left + 20 + popup.widestText + 20, row.top, row.right - 14, row.bottom};
      DrawTextW(dc, W(item.ShownShortcut()), -1, &keys, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
    if (item.popup) MenuGlyphs::Get().Draw(dc, popup.left + popup.width - 10, row.top + 6, 4, 7, 0, 7, 4, 7, colour);
  }
}

void MenuWindow::Paint(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
  RECT band{0, 0, client.right, kBarTop * 2 + kBarHeight};
  FillRect(dc, &band, GetSysColorBrush(COLOR_MENU));
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  // Placement comes before the drawing, as both the popups and the insertion mark are drawn from
  // the stored rectangles.
  PlacePopups();
  for (auto& owned : core_.Menu().bar.items) {
    MenuItem& item = *owned;
    RECT cell{kBarLeft + item.position, kBarTop, kBarLeft + item.position + item.textWidth + 12, kBarTop + kBarHeight};
    const bool selected = (item.flags & kMenuSelected) != 0;
    if (selected) FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
    COLORREF colour = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (item.IsPlaceholder() || (item.flags & kMenuGrayed)) colour = GetSysColor(COLOR_GRAYTEXT);
    SetTextColor(dc, colour);
    if (item.IsPlaceholder()) {
      RECT box{cell.left + 1, cell.top + 2, cell.right - 1, cell.bottom - 2};
      FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
    }
    HGDIOBJ font = (item.flags & kMenuDefault) ? SelectObject(dc, BoldUiFont()) : nullptr;
    DrawTextW(dc, W(item.ShownText()), -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    if (font) SelectObject(dc, font);
  }
  const MenuPath& open = core_.OpenPath();
  // Outermost first, so that a submenu covers the edge of its parent; the insertion mark follows
  // on top of them.
  for (size_t k = 1; k <= open.size(); ++k) {
    MenuItem* item = MenuItemAt(core_.Menu(), MenuPath(open.begin(), open.begin() + static_cast<long>(k)));
    if (!item || !item->popup) break;
    PaintPopup(dc, *item->popup);
  }
  PaintInsertionMark(dc);
  if (!core_.StatusText().empty()) {
    RECT status{8, client.bottom - 22, client.right - 8, client.bottom - 4};
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextW(dc, W(core_.StatusText()), -1, &status, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}

LRESULT MenuWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      kit::PaintBuffered(hwnd_, [this](HDC dc, const RECT&) { Paint(dc); });
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, and erasing first would only flicker.
      return 1;
    case WM_LBUTTONDOWN: {
      // Taking the focus from an open text box makes it send EN_KILLFOCUS, which commits the text
      // before the hit test looks at the menu.
      SetFocus(hwnd_);
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const MenuPath hit = HitTest(at);
      if (hit.empty()) {
        if (core_.IsEditing()) FinishEdit(true);
        return 0;
      }
      // The capture keeps moves and the release coming when the mouse leaves the window, where
      // coordinates may be negative; GET_X_LPARAM and GET_Y_LPARAM keep the sign.
      if (Gesture([&] { return core_.ButtonDown(hit, at.x, at.y); })) SetCapture(hwnd_);
      return 0;
    }
    case WM_MOUSEMOVE:
      // Kept on each move because PaintInsertionMark has no mouse position of its own. When the
      // core reports no change during a drag, a repaint is enough to move the mark.
      dragAt_ = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if ((wParam & MK_LBUTTON) && core_.MouseMove(dragAt_.x, dragAt_.y)) Sync();
      else if (core_.IsDragging()) InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The drop comes first: giving the capture back cancels a drag.
      if (core_.IsDragging()) DropAt(at);
      else Gesture([&] {
          core_.ButtonUp(HitTest(at));
          return true;
        });
      if (GetCapture() == hwnd_) ReleaseCapture();
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window has taken the mouse, so the button's release may never arrive here and the
      // drag is called off.
      if (core_.IsDragging() && reinterpret_cast<HWND>(lParam) != hwnd_) {
        core_.CancelDrag();
        Sync();
      }
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      MenuKey key;
      switch (wParam) {
        case VK_ESCAPE: key = MenuKey::Escape; break;
        case VK_LEFT: key = MenuKey::Left; break;
        case VK_RIGHT: key = MenuKey::Right; break;
        case VK_UP: key = MenuKey::Up; break;
        case VK_DOWN: key = MenuKey::Down; break;
        case VK_DELETE: key = MenuKey::Delete; break;
        case VK_RETURN:
        case VK_F2:
          Gesture([&] { return core_.OpenEdit(true); });
          return 0;
        // Keys that type text are not lost here: they come again as WM_CHAR.
        default: return 0;
      }
      // A beep tells the user the key had no effect, except for Escape, which may be pressed with
      // nothing to cancel.
      if (!Gesture([&] { return core_.Key(key); }) && key != MenuKey::Escape) MessageBeep(MB_OK);
      return 0;
    }
    case WM_CHAR:
      // Control characters below the space, such as Enter (13), Escape (27) and Backspace (8), are
      // not text and are dropped without a beep.
      if (wParam >= 0x20 && !Gesture([&] { return core_.Char(static_cast<char16_t>(wParam)); })) MessageBeep(MB_OK);
      return 0;
    case WM_VSCROLL:
      // The editor has no bars: a notch of the wheel (lines toward the
      // user positive) moves the current item down or up, as the keys do.
      if (LOWORD(wParam) == kit::kWheelScroll && lParam != 0)
        Gesture([&] {
          // A negative count, the wheel turned away from lines toward the user, passes true: -3
          // gives Wheel(true), 3 gives Wheel(false).
          core_.Wheel(static_cast<int>(lParam) < 0);
          return true;
        });
      return 0;
    case WM_COMMAND:
      // Notifications caused by Sync itself are not the user's typing and must not go back into
      // the core.
      if (LOWORD(wParam) == kEditId && edit_ && !syncing_) {
        if (HIWORD(wParam) == EN_CHANGE) {
          const int length = GetWindowTextLengthW(edit_);
          // One character more than the text, for the terminating null that GetWindowTextW writes;
          // the resize takes it off again.
          std::wstring text(static_cast<size_t>(length) + 1, L'\0');
          GetWindowTextW(edit_, text.data(), length + 1);
          text.resize(static_cast<size_t>(length));
          core_.TypeText(std::u16string(text.begin(), text.end()));
          // The typed text can change the widths, so the popups are placed anew and repainted. The
          // full Sync is left out while typing.
          PlacePopups();
          InvalidateRect(hwnd_, nullptr, TRUE);
        } else if (HIWORD(wParam) == EN_KILLFOCUS) {
          Gesture([&] { return core_.CommitEdit(false); });
        }
        return 0;
      }
      break;
    default:
      break;
  }
  return KindEditorWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg
