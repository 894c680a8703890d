/*
 * Fills the docked Palette and Elements panels for the image editor. Both panes are single objects
 * that create their windows at first need and are handed from one ImageWindow to another: Bind
 * gives the palette its editor and colour table, Reset gives the element list its owner and Fill
 * its rows. User actions travel back through that editor, which changes the image. The panes keep
 * plain pointers to editors, tables and entries, so they have to be bound, reset or filled again
 * before those objects go away.
 */
#include "dlgsmith/windows/editors/imagepanels.h"

#include <windowsx.h>
#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <string>

#include "dlgsmith/edit/imageviews.h"
#include "dlgsmith/edit/palettegrid.h"
#include "dlgsmith/windows/editors/imagewindow.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/shell/docklayout.h"
#include "dlgsmith/shell/settings.h"
#include "dlgsmith/windows/mainwindow/mainwindow.h"

namespace dlg {

namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

constexpr int kPitch = PaletteGridLayout::kPitch;
constexpr int kCell = PaletteGridLayout::kCell;
// The strip above the grid holds the two swatches, the opacity label and the trackbar, which ends
// at 19 + 15 = 34.
constexpr int kGridTop = 39;
// The Elements list's selection is opened after the click that made it.
constexpr UINT kOpenSelection = WM_APP + 1;

// The pane fills its panel's content window.
bool PlaceInPanel(kit::Window& content, int panelId, DWORD style) {
  // Fails when there is no main window, panel or content window yet. The pane then has no handle,
  // so a later Ensure tries again.
  MainWindow* main = GetMainWindow();
  kit::DockPanel* panel = main ? main->Panel(panelId) : nullptr;
  if (!panel || !panel->ContentHandle()) return false;
  RECT r;
  GetClientRect(panel->ContentHandle(), &r);
  if (!content.Create(0, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | style, 0, 0, r.right, r.bottom,
                      panel->ContentHandle()))
    return false;
  panel->SetFillingChild(content.Handle());
  return true;
}

}  // namespace

// Static custom colours keep the user's own mixtures from one call to the next while the program
// runs. Cancelling returns false and leaves the colour as it was.
bool ChooseColour(HWND owner, COLORREF& colour) {
  static COLORREF custom[16] = {};
  CHOOSECOLORW c{};
  c.lStructSize = sizeof c;
  c.hwndOwner = owner;
  c.rgbResult = colour;
  c.lpCustColors = custom;
  c.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorW(&c)) return false;
  colour = c.rgbResult;
  return true;
}

// ---- the colour grid

class ColourGrid : public kit::ScrollWindow {
 public:
  // Scrolled in whole rows of cells.
  explicit ColourGrid(PalettePane& pane) : pane_(pane) { SetVertStep(kPitch); }
  // Counted from the present client width on each call, so the result changes as soon as a scroll
  // bar appears or goes.
  int Columns() const {
    RECT r;
    GetClientRect(hwnd_, &r);
    return PaletteGridLayout::Columns(r.right);
  }
  int ContentHeight() const { return PaletteGridLayout::ContentHeight(pane_.CellCount(), Columns()); }
  void Update() {
    if (!hwnd_) return;
    // The bar takes columns away: the rows are counted again after it.
    SetContentHeight(ContentHeight());
    UpdateScrollBars();
    SetContentHeight(ContentHeight());
    Invalidate();
  }
  // The cell under a window point, -1 for none.
  int HitCell(int x, int y) const {
    return PaletteGridLayout::HitCell(x, y, VertPosition(), Columns(), pane_.CellCount());
  }
  // Gives a window point 7 pixels inside the cell, scrolling first if the cell is not wholly
  // visible. With a top of 200, position 0 and a client height of 150, the grid scrolls to 200
  // less the margin. The returned point is worked out afterwards because it depends on the new
  // position.
  POINT CellPoint(int cell) {
    const int columns = Columns();
    const int top = PaletteGridLayout::CellTop(cell, columns, 0);
    if (top - VertPosition() < 0 || top - VertPosition() + kCell > ClientHeight())
      ScrollToPosition(true, top - PaletteGridLayout::kMargin);
    return {PaletteGridLayout::CellLeft(cell, columns) + 7, PaletteGridLayout::CellTop(cell, columns, VertPosition()) + 7};
  }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_ERASEBKGND:
        // The buffered paint fills the whole area itself; erasing first would flicker.
        return 1;
      case WM_PAINT:
        kit::PaintBuffered(hwnd_, [this](HDC mem, const RECT& r) {
          FillRect(mem, &r, GetSysColorBrush(COLOR_BTNFACE));
          if (!pane_.Editor()) return;
          const int columns = Columns();
          HBRUSH frame = GetSysColorBrush(COLOR_BTNSHADOW);
          for (int cell = 0; cell < pane_.CellCount(); ++cell) {
            const int top = PaletteGridLayout::CellTop(cell, columns, VertPosition());
            // Cells above the view are skipped, and the first one below it ends the loop, which
            // relies on tops not decreasing as cell numbers rise.
            if (top + kCell < 0) continue;
            if (top > r.bottom) break;
            const int left = PaletteGridLayout::CellLeft(cell, columns);
            RECT c{left, top, left + kCell, top + kCell};
            HBRUSH fill = CreateSolidBrush(pane_.CellColour(cell));
            FillRect(mem, &c, fill);
            DeleteObject(fill);
            FrameRect(mem, &c, frame);
          }
        });
        return 0;
      case WM_SIZE:
        // The base class handles the new size first; Update then counts columns and sets the bar
        // for it.
        ScrollWindow::HandleMessage(message, wParam, lParam);
        Update();
        return 0;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN: {
        const int cell = HitCell(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Left and right buttons choose separate colours, and a click between cells (-1) changes
        // neither.
        if (cell >= 0 && pane_.Editor()) pane_.ChooseCell(cell, message == WM_RBUTTONDOWN);
        return 0;
      }
      case WM_LBUTTONDBLCLK: {
        const int cell = HitCell(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (cell < 0 || !pane_.Editor()) return 0;
        // Cells 0 and 1 take their colours from the settings, not from the table, so there is no
        // entry to edit here.
        if (cell < 2) {
          MessageBeep(0);
          return 0;
        }
        COLORREF colour = pane_.CellColour(cell);
        MainWindow* main = GetMainWindow();
        if (ChooseColour(main ? main->Handle() : hwnd_, colour)) {
          pane_.SetTableEntry(cell, colour);
        }
        return 0;
      }
      default:
        break;
    }
    return kit::ScrollWindow::HandleMessage(message, wParam, lParam);
  }

 protected:
  void OnVScrolled(int) override { Invalidate(); }

 private:
  int ClientHeight() const {
    RECT r;
    GetClientRect(hwnd_, &r);
    return r.bottom;
  }
  PalettePane& pane_;
};

// ---- the palette panel's content

PalettePane& PalettePane::Get() {
  static PalettePane pane;
  return pane;
}

// Can be called before each use: once the window exists it returns at once. The order matters,
// since the children need the pane as their parent and Layout needs the children.
bool PalettePane::Ensure() {
  if (hwnd_) return true;
  if (!PlaceInPanel(*this, kPanelPalette, 0)) return false;
  // Created hidden, like the trackbar below; Bind shows the two when the opacity mode calls for
  // them.
  label_ = CreateWindowExW(0, L"Static", L"", WS_CHILD, 41, 3, 100, 15, hwnd_, nullptr, nullptr, nullptr);
  SendMessageW(label_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
  trackbar_ = CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | TBS_NOTICKS, 41, 19, 100, 15, hwnd_, nullptr,
                              nullptr, nullptr);
  SendMessageW(trackbar_, TBM_SETRANGE, TRUE, MAKELPARAM(0, 255));
  SendMessageW(trackbar_, TBM_SETPOS, TRUE, 255);
  grid_ = new ColourGrid(*this);
  if (!grid_->Create(0, L"", WS_CHILD | WS_VISIBLE, 0, kGridTop, 10, 10, hwnd_)) return false;
  UpdateLabel();
  RECT r;
  GetClientRect(hwnd_, &r);
  Layout(r.right, r.bottom);
  return true;
}

// The label and trackbar start at 41 and leave 4 pixels on the right: a width of 200 gives them
// 155. Children are tested one by one because a size message can arrive before they exist, and
// narrow panels are held at zero.
void PalettePane::Layout(int width, int height) {
  if (grid_ && grid_->Handle()) MoveWindow(grid_->Handle(), 0, kGridTop, width, std::max(0, height - kGridTop), TRUE);
  if (label_) MoveWindow(label_, 41, 3, std::max(0, width - 45), 15, TRUE);
  if (trackbar_) MoveWindow(trackbar_, 41, 19, std::max(0, width - 45), 15, TRUE);
}

void PalettePane::UpdateLabel() {
  SetWindowTextW(label_, W(OpacityLabel(Opacity())));
}

// Attaches the palette to an editor, or detaches it when the editor is null. Detaching does not
// create the panel and drops the table pointer and the count. If the panel cannot be made, the
// former binding stays.
void PalettePane::Bind(int count, bool indexed, int opacityMode, ImageWindow* editor, uint32_t* table) {
  if (editor && !Ensure()) return;
  editor_ = editor;
  count_ = editor ? count : 0;
  indexed_ = indexed;
  opacityMode_ = opacityMode;
  table_ = editor ? table : nullptr;
  // A new binding starts with the first two table entries, cells 2 and 3, as left and right
  // colour. With three cells both fall on cell 2.
  left_ = std::min(2 + 0, CellCount() - 1);
  right_ = std::min(3, CellCount() - 1);
  if (!hwnd_) return;
  ShowWindow(label_, opacityMode == 3 ? SW_SHOW : SW_HIDE);
  ShowWindow(trackbar_, opacityMode == 3 ? SW_SHOW : SW_HIDE);
  if (grid_) grid_->Update();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

uint32_t PalettePane::GetColor(int cell) const { return PaletteCellValue(cell, table_, count_, indexed_); }

// Table entries begin at cell 2, so cell 5 shows entry 3. The table keeps red and blue the other
// way round from a COLORREF, hence the swap. A cell beyond the table is drawn black.
COLORREF PalettePane::CellColour(int cell) const {
  const ImageEditorSettings& s = GetImageEditorSettings();
  if (cell == 0) return s.background & 0xFFFFFF;
  if (cell == 1) return s.invertBackground & 0xFFFFFF;
  if (!table_ || cell - 2 >= count_) return 0;
  return SwapRedBlue(table_[cell - 2]) & 0xFFFFFF;
}

// The trackbar itself holds the opacity, with no copy in a field; before it exists the answer is
// 255, the position it is created with.
int PalettePane::Opacity() const {
  return trackbar_ ? static_cast<int>(SendMessageW(trackbar_, TBM_GETPOS, 0, 0)) : 255;
}

void PalettePane::SetOpacity(int value) {
  if (!trackbar_) return;
  SendMessageW(trackbar_, TBM_SETPOS, TRUE, std::clamp(value, 0, 255));
  // Setting the position from code sends no WM_HSCROLL, so the label has to be updated here.
  UpdateLabel();
}

void PalettePane::ChooseCell(int cell, bool right) {
  if (cell < 0 || cell >= CellCount()) return;
  // A reference to the chosen slot lets one path serve both buttons; choosing the same cell again
  // ends without a repaint.
  int& target = right ? right_ : left_;
  if (target == cell) return;
  target = cell;
  // Covers the two swatches, which lie within the first 36 pixels; the grid shows no mark for the
  // choice and is left alone.
  RECT swatches{0, 0, 40, 40};
  InvalidateRect(hwnd_, &swatches, TRUE);
}

// Changes a colour in one of two ways: an indexed image's own table goes through the editor,
// another table is written directly in the memory given to Bind. The settings cells 0 and 1 and
// numbers past the table are refused.
void PalettePane::SetTableEntry(int cell, COLORREF colour) {
  if (!table_ || cell < 2 || cell - 2 >= count_) return;
  if (indexed_ && editor_) {
    // The image's own colour table: an edit of the image.
    editor_->SetPaletteEntry(cell - 2, colour);
  } else {
    table_[cell - 2] = SwapRedBlue(colour) & 0xFFFFFF;
  }
  TableChanged();
}

void PalettePane::TableChanged() {
  if (grid_ && grid_->Handle()) InvalidateRect(grid_->Handle(), nullptr, FALSE);
  // The swatches are painted by the pane, not by the grid, and may show the changed colour too.
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

POINT PalettePane::CellPoint(int cell) { return grid_ ? grid_->CellPoint(cell) : POINT{0, 0}; }
HWND PalettePane::GridWindow() const { return grid_ ? grid_->Handle() : nullptr; }

LRESULT PalettePane::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd_, &r);
      // Only the strip above the grid is erased, as the grid window covers the rest and paints
      // itself.
      r.bottom = kGridTop;
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      if (editor_) {
        HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
        RECT box{3, 3, 36, 36};
        FrameRect(dc, &box, shadow);
        auto swatch = [&](RECT r, int cell) {
          HBRUSH fill = CreateSolidBrush(CellColour(cell));
          FillRect(dc, &r, fill);
          DeleteObject(fill);
          FrameRect(dc, &r, shadow);
        };
        // The right colour is drawn first so that the left one lies on top where they overlap,
        // from 15 to 24 both ways.
        swatch(RECT{15, 15, 31, 31}, right_);
        swatch(RECT{8, 8, 24, 24}, left_);
      }
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) == trackbar_) UpdateLabel();
      return 0;
    default:
      break;
  }
  return kit::Window::HandleMessage(message, wParam, lParam);
}

// ---- the elements panel's content

ElementsPane& ElementsPane::Get() {
  static ElementsPane pane;
  return pane;
}

bool ElementsPane::Ensure() {
  if (hwnd_) return true;
  if (!PlaceInPanel(*this, kPanelElements, 0)) return false;
  RECT r;
  GetClientRect(hwnd_, &r);
  // Owner-drawn without LBS_HASSTRINGS, so the list stores the value passed to it as an item, here
  // an entry pointer, instead of copying text. EntryAt and DrawItem rely on that.
  list_ = CreateWindowExW(0, L"ListBox", L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_WANTKEYBOARDINPUT |
                              LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE | LBS_NOTIFY,
                          1, 0, std::max<LONG>(r.right - 2, 1), std::max<LONG>(r.bottom, 1), hwnd_, nullptr, nullptr,
                          nullptr);
  return list_ != nullptr;
}

// The cache owns its icons, so they are destroyed before the map is emptied. The keys are entry
// addresses: an icon kept after its entry is gone could turn up for a new entry at the same
// address.
void ElementsPane::DropIcons() {
  for (auto& [entry, icon] : icons_)
    if (icon) DestroyIcon(icon);
  icons_.clear();
}

// Changes the owner and empties the list and the cache; the rows of the new group come with a
// separate Fill.
void ElementsPane::Reset(ImageWindow* owner) {
  owner_ = owner;
  DropIcons();
  if (list_) SendMessageW(list_, LB_RESETCONTENT, 0, 0);
}

void ElementsPane::Fill(ImageGroupResource& group) {
  if (!Ensure()) return;
  DropIcons();
  // Drawing is held back while the rows are replaced, then switched on again and followed by one
  // repaint.
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  int selected = -1;
  for (const auto& entry : group.Entries()) {
    const LRESULT index = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.get()));
    if (index >= 0 && entry.get() == group.current) selected = static_cast<int>(index);
  }
  // With no current entry found, -1 clears the selection. Selecting from code sends no
  // LBN_SELCHANGE, so filling the list does not open an image again.
  SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

ImageEntry* ElementsPane::EntryAt(int index) const {
  // A negative index is turned away first, so the -1 that Selection gives for no selection becomes
  // a null entry.
  if (!list_ || index < 0) return nullptr;
  const LRESULT data = SendMessageW(list_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  return data == LB_ERR ? nullptr : reinterpret_cast<ImageEntry*>(data);
}

int ElementsPane::Selection() const {
  return list_ ? static_cast<int>(SendMessageW(list_, LB_GETCURSEL, 0, 0)) : -1;
}

// Drops the cached icon and repaints the entry's row; DrawItem then builds the icon from the
// entry's present data. Works without a list too, in which case only the cache changes.
void ElementsPane::InvalidateEntry(const ImageEntry* entry) {
  auto it = icons_.find(entry);
  if (it != icons_.end()) {
    if (it->second) DestroyIcon(it->second);
    icons_.erase(it);
  }
  if (!list_) return;
  const int count = static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    if (EntryAt(i) != entry) continue;
    RECT r;
    SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    InvalidateRect(list_, &r, TRUE);
  }
}

void ElementsPane::DrawItem(const DRAWITEMSTRUCT& item) {
  // An empty list asks for its focus to be drawn with item number -1, which has no entry behind
  // it.
  if (item.itemID == static_cast<UINT>(-1)) return;
  const ImageEntry* entry = reinterpret_cast<const ImageEntry*>(item.itemData);
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  if (selected) FrameRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHTTEXT));
  if (!entry) return;
  // The lookup adds a null icon for an entry seen for the first time. The reference lets the icon
  // made below go straight into the cache, where later draws find it.
  HICON& icon = icons_[entry];
  if (!icon && !entry->Data().empty()) {
    // The image as an icon (resource format version 3.0) at its own size.
    std::vector<uint8_t> data = entry->Data();
    icon = CreateIconFromResourceEx(data.data(), static_cast<DWORD>(data.size()), TRUE, 0x00030000,
                                    std::max(entry->width, 1), std::max(entry->height, 1), LR_DEFAULTCOLOR);
  }
  if (icon) {
    int w = std::clamp(entry->width, 1, 48), h = std::clamp(entry->height, 1, 48);
    // Images are centred in a 48-pixel box: one 16 wide starts at left + 2 + 16, one 256 wide is
    // drawn 48 wide at left + 2.
    const int x = r.left + 2 + (48 - w) / 2, y = r.top + 2 + (48 - h) / 2;
    DrawIconEx(dc, x, y, icon, w, h, 0, nullptr, DI_NORMAL);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT text{r.left + 75, r.top + 10, r.right, r.bottom};
  const std::u16string label = ElementRowText(*entry);
  DrawTextW(dc, W(label), -1, &text, DT_LEFT | DT_NOPREFIX);
  // The device context belongs to the list, so its former font is put back.
  SelectObject(dc, old);
}

LRESULT ElementsPane::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (list_) MoveWindow(list_, 1, 0, std::max(LOWORD(lParam) - 2, 1), HIWORD(lParam), TRUE);
      return 0;
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // 48 pixels for the picture box and 2 above and below it, matching DrawItem.
      m->itemHeight = 52;
      m->itemWidth = 30;
      return TRUE;
    }
    case WM_DRAWITEM:
      DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_CTLCOLORLISTBOX:
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) != list_ || !owner_) return 0;
      // A double click goes to the editor at once, even for the image already being edited, unlike
      // the single click.
      if (HIWORD(wParam) == LBN_DBLCLK) owner_->ElementSelected(EntryAt(Selection()));
      // A click (or an arrow key) on another image makes it the edited
      // one, once the list has finished with the click (the editor fills
      // the list again).
      else if (HIWORD(wParam) == LBN_SELCHANGE) PostMessageW(hwnd_, kOpenSelection, 0, 0);
      return 0;
    case kOpenSelection:
      // The message was posted, so the selection and owner are read afresh and tested again on
      // arrival. The image already being edited is passed over.
      if (ImageEntry* entry = EntryAt(Selection()); owner_ && entry && owner_->Group() && entry != owner_->Group()->current)
        owner_->ElementSelected(entry);
      return 0;
    case WM_VKEYTOITEM:
      if (owner_ && LOWORD(wParam) == VK_RETURN) {
        owner_->ElementSelected(EntryAt(Selection()));
        // Tells the list that the key has been dealt with; -1 below leaves other keys, such as the
        // arrows, to the list.
        return -2;
      }
      if (owner_ && LOWORD(wParam) == VK_DELETE) {
        owner_->ElementDelete(EntryAt(Selection()));
        return -2;
      }
      return -1;
    case WM_CONTEXTMENU: {
      if (!owner_ || !list_) return 0;
      POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The keyboard's menu key sends -1, -1 instead of a position, so the menu then opens at the
      // mouse pointer.
      if (screen.x == -1 && screen.y == -1) GetCursorPos(&screen);
      POINT client = screen;
      ScreenToClient(list_, &client);
      const LRESULT hit = SendMessageW(list_, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
      const int index = LOWORD(hit);
      RECT row{};
      ImageEntry* entry = nullptr;
      // The list answers with the nearest item, even for a point in the empty space under the last
      // row, so the row's rectangle is checked as well.
      if (HIWORD(hit) == 0 &&
          SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row)) != LB_ERR &&
          PtInRect(&row, client)) {
        // Marks the row without a selection notice, so a right click does not open the image for
        // editing.
        SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        entry = EntryAt(index);
      }
      // A null entry tells the editor that the click hit no image.
      owner_->ElementMenu(entry, screen);
      return 0;
    }
    default:
      break;
  }
  return kit::Window::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg
