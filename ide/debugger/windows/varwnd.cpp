// The variable watch panes: a list view in report style with the rows of
// the watch model as a tree in its first column (indent, a yellow cell or
// a cell with a plus). A double click or "+" / "-" opens and closes a row;
// "*" opens a row with everything under it, Delete hides a row with its
// children; the arrow keys move a focus cell cell by cell and Enter edits
// it in place (the text stays in the grid; nothing reaches the program);
// every stop rebuilds all rows.
#include <algorithm>

#include "ide/debugger/windows/debugwindows.h"
#include "port/port.h"

namespace zdbgwin {

namespace {
constexpr int kListId = 321;
}

// Builds the list view, its images and the columns, then hooks ListProc in. On a false return the
// pane is incomplete and must not be used as a working one.
bool CVarWatchPane::CreatePane(const std::wstring& title, HWND frame, UINT id) {
  if (!Create(title, frame, id)) return false;
  child_ = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
                             0, 0, 0, 0, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)),
                             ::GetModuleHandleW(nullptr), nullptr);
  if (!child_) return false;
  images_ = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 8, 0);
  HBITMAP bmp = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(397), IMAGE_BITMAP, 0, 0,
                                                  LR_CREATEDIBSECTION));
  if (!images_ || !bmp) return false;
  // The image list copies the bitmap and cuts it into pictures 16 pixels wide, so the handle can
  // be deleted right after. A row's image number is an index into them.
  ImageList_Add(images_, bmp, nullptr);
  ::DeleteObject(bmp);
  ::SendMessageW(child_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
  const struct {
    const wchar_t* heading;
    int width;
  } columns[] = {{L"变量名", 150}, {L"变量值", 200}, {L"变量类型", 200}, {L"数组大小", 150}};
  // The column order here is the one used by the texts in Refill and by the column of a WatchCell:
  // name, value, type, dimensions.
  for (int i = 0; i < 4; ++i) {
    LVCOLUMNW c = {};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    c.fmt = LVCFMT_LEFT;
    c.cx = columns[i].width;
    c.pszText = const_cast<wchar_t*>(columns[i].heading);
    ::SendMessageW(child_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
  }
  ::SendMessageW(child_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES);
  ::SetWindowSubclass(child_, ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
  return true;
}

CVarWatchPane::~CVarWatchPane() {
  if (images_) ImageList_Destroy(images_);
}

// The order matters. The editor is closed without keeping its text, and edits_, expanded_ and
// removed_ are emptied, because they hold pointers to rows of the old tree. Refill then replaces
// shown_, which points there too.
void CVarWatchPane::OnDebugVariables(const std::vector<zdbg::WatchVariable>& list) {
  EndEdit(false);
  edits_.clear();
  tree_ = zdbg::WatchTree(list);
  expanded_.clear();
  removed_.clear();
  Refill();
}

void CVarWatchPane::OnDebugClear() {
  EndEdit(false);
  edits_.clear();
  tree_ = zdbg::WatchTree();
  expanded_.clear();
  removed_.clear();
  Refill();
}

// Rebuilds the list from the tree. It first flattens the rows to be seen into shown_, then inserts
// one item for each, so item i of the list is shown_[i]. Other methods turn an item number into a
// row by that rule.
void CVarWatchPane::Refill() {
  shown_.clear();
  // A std::function, because the lambda has to call itself by name for the children.
  std::function<void(const std::vector<zdbg::WatchRow>&, int)> walk = [&](const std::vector<zdbg::WatchRow>& rows,
                                                                          int depth) {
    for (const zdbg::WatchRow& r : rows) {
      // Rows are compared by address, so two variables with the same name stay apart. Skipping a
      // removed row skips its children as well, since the walk does not go below it.
      if (std::find(removed_.begin(), removed_.end(), &r) != removed_.end()) continue;
      bool open = std::find(expanded_.begin(), expanded_.end(), &r) != expanded_.end();
      shown_.push_back({&r, depth, open});
      if (open) walk(r.children, depth + 1);
    }
  };
  walk(tree_.Roots(), 0);
  ::SendMessageW(child_, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(child_, LVM_DELETEALLITEMS, 0, 0);
  for (size_t i = 0; i < shown_.size(); ++i) {
    const zdbg::WatchRow& r = *shown_[i].row;
    std::wstring texts[4] = {zfw::W(r.name), zfw::W(r.value), zfw::W(r.type), zfw::W(r.dims)};
    // Texts typed into cells live in edits_ and not in the tree, so they are laid over the row's
    // own texts at each rebuild.
    for (const Edited& e : edits_)
      if (e.row == &r) texts[e.column] = e.text;
    LVITEMW it = {};
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT;
    it.iItem = static_cast<int>(i);
    it.iImage = r.image;
    // The list view counts the indent in image widths. Depth 2 with 16 pixel images moves the row
    // 32 pixels to the right.
    it.iIndent = shown_[i].depth;
    it.pszText = texts[0].data();
    ::SendMessageW(child_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
    for (int c = 1; c < 4; ++c) {
      LVITEMW s = {};
      s.iSubItem = c;
      s.pszText = texts[c].data();
      ::SendMessageW(child_, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&s));
    }
  }
  ::SendMessageW(child_, WM_SETREDRAW, TRUE, 0);
  // Deleting or closing rows can leave the cell past the end. Row 9 in a list of 5 becomes 4, and
  // an empty list gives -1, for which nothing is selected.
  cell_.row = std::min(cell_.row, static_cast<int>(shown_.size()) - 1);
  if (cell_.row >= 0) SelectCell(cell_);
  ::InvalidateRect(child_, nullptr, TRUE);
}

RECT CVarWatchPane::CellRect(zdbg::WatchCell cell) const {
  RECT r = {};
  // LVM_GETSUBITEMRECT takes its input through the rectangle: the column goes in top and the
  // wanted part in left. The answer then overwrites both.
  r.top = cell.column;
  r.left = cell.column ? LVIR_BOUNDS : LVIR_LABEL;
  ::SendMessageW(child_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(cell.row), reinterpret_cast<LPARAM>(&r));
  if (cell.column == 0) {
    // The first column's label part (after the indent and the image).
    RECT label = {};
    label.left = LVIR_LABEL;
    ::SendMessageW(child_, LVM_GETITEMRECT, static_cast<WPARAM>(cell.row), reinterpret_cast<LPARAM>(&label));
    r = label;
  }
  return r;
}

// Makes a cell the focus cell, selects its row and scrolls it into view. The list allows a single
// selection, so the previous row loses its own.
void CVarWatchPane::SelectCell(zdbg::WatchCell cell) {
  if (cell.row < 0) return;
  cell_ = cell;
  LVITEMW state = {};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(child_, LVM_SETITEMSTATE, static_cast<WPARAM>(cell.row), reinterpret_cast<LPARAM>(&state));
  ::SendMessageW(child_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(cell.row), FALSE);
  // The cell's column in sight too.
  RECT r = CellRect(cell), client = {};
  ::GetClientRect(child_, &client);
  // In report view the horizontal amount is in pixels. A cell that ends at 450 in a client 400
  // wide scrolls by 50, and one that starts at -30 scrolls back by 30.
  if (r.right > client.right) ::SendMessageW(child_, LVM_SCROLL, static_cast<WPARAM>(r.right - client.right), 0);
  if (r.left < 0) ::SendMessageW(child_, LVM_SCROLL, static_cast<WPARAM>(r.left), 0);
  ::InvalidateRect(child_, nullptr, FALSE);
}

void CVarWatchPane::MoveCell(zdbg::WatchArrow arrow) {
  int selected = static_cast<int>(::SendMessageW(child_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  zdbg::WatchCell from = cell_;
  // The list's selection can change without SelectCell, so its row takes precedence over the
  // remembered one. The column comes from cell_, as the list has no notion of it.
  if (selected >= 0) from.row = selected;
  SelectCell(zdbg::MoveWatchCell(from, arrow, static_cast<int>(shown_.size())));
}

void CVarWatchPane::BeginEdit() {
  // An editor still open is closed first and its text kept, because editor_ and editing_ have room
  // for one.
  EndEdit(true);
  int selected = static_cast<int>(::SendMessageW(child_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (selected < 0) return;
  cell_.row = selected;
  // A copy, because cell_ may move while the editor is open. EndEdit writes to the cell that was
  // opened.
  editing_ = cell_;
  wchar_t text[512] = {};
  LVITEMW it = {};
  it.iSubItem = cell_.column;
  it.pszText = text;
  it.cchTextMax = 511;
  ::SendMessageW(child_, LVM_GETITEMTEXTW, static_cast<WPARAM>(cell_.row), reinterpret_cast<LPARAM>(&it));
  RECT r = CellRect(cell_);
  // The editor is a child of the list view, so the rectangle from CellRect fits without
  // conversion. It does not follow when the list scrolls, which is why ListProc ends the edit
  // then.
  editor_ = ::CreateWindowExW(0, L"EDIT", text, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, child_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!editor_) return;
  ::SendMessageW(editor_, WM_SETFONT, ::SendMessageW(child_, WM_GETFONT, 0, 0), FALSE);
  ::SetWindowSubclass(editor_, EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
  ::SendMessageW(editor_, EM_SETSEL, 0, -1);
  ::SetFocus(editor_);
}

// Closes the editor and, if asked to keep the text, puts it into edits_ and the list. Calling it
// with no editor open does nothing.
void CVarWatchPane::EndEdit(bool keep) {
  if (!editor_) return;
  HWND editor = editor_;
  editor_ = nullptr;  // the focus change below ends nothing twice
  // Checked again here because shown_ may have become shorter since the editor was opened.
  if (keep && editing_.row >= 0 && static_cast<size_t>(editing_.row) < shown_.size()) {
    int n = ::GetWindowTextLengthW(editor);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    ::GetWindowTextW(editor, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    const zdbg::WatchRow* row = shown_[static_cast<size_t>(editing_.row)].row;
    // There is one entry for each row and column. A second edit of the same cell replaces the text
    // of the first.
    auto at = std::find_if(edits_.begin(), edits_.end(),
                           [&](const Edited& e) { return e.row == row && e.column == editing_.column; });
    if (at == edits_.end())
      edits_.push_back({row, editing_.column, text});
    else
      at->text = text;
    LVITEMW it = {};
    it.iSubItem = editing_.column;
    it.pszText = text.data();
    ::SendMessageW(child_, LVM_SETITEMTEXTW, static_cast<WPARAM>(editing_.row), reinterpret_cast<LPARAM>(&it));
  }
  // Asked before the window is destroyed, because afterwards the focus is no longer on it. The
  // list gets the focus back just when the editor held it, so a click into another window keeps
  // its effect.
  bool hadFocus = ::GetFocus() == editor;
  ::DestroyWindow(editor);
  if (hadFocus) ::SetFocus(child_);
}

LRESULT CALLBACK CVarWatchPane::ListProc(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<CVarWatchPane*>(ref);
  switch (msg) {
    case WM_GETDLGCODE:
      // Keeps a dialog manager from using up the arrows and Enter, which would then not reach
      // WM_KEYDOWN below.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTMESSAGE;
    case WM_KEYDOWN:
      switch (w) {
        case VK_LEFT: self->MoveCell(zdbg::WatchArrow::Left); return 0;
        case VK_RIGHT: self->MoveCell(zdbg::WatchArrow::Right); return 0;
        case VK_UP: self->MoveCell(zdbg::WatchArrow::Up); return 0;
        case VK_DOWN: self->MoveCell(zdbg::WatchArrow::Down); return 0;
        case VK_RETURN: self->BeginEdit(); return 0;
        // Other keys go on to the list view, which reports them to its parent as LVN_KEYDOWN. That
        // is how plus, minus, star and Delete arrive in WindowProc.
        default: break;
      }
      break;
    case WM_CHAR:
      if (w == VK_RETURN) return 0;  // opened the editor on the key's press
      break;
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_MOUSEWHEEL:
      self->EndEdit(true);  // the cell moves away under the editor
      break;
    // A subclass has to be removed before its window is gone, and this is the last message the
    // window gets.
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(h, ListProc, 1);
      break;
    default: break;
  }
  return ::DefSubclassProc(h, msg, w, l);
}

LRESULT CALLBACK CVarWatchPane::EditProc(HWND h, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<CVarWatchPane*>(ref);
  switch (msg) {
    case WM_GETDLGCODE:
      // Asks for all keys, so that Enter and Escape come to the editor and do not act on a
      // surrounding dialog.
      return DLGC_WANTALLKEYS | ::DefSubclassProc(h, msg, w, l);
    case WM_KEYDOWN:
      if (w == VK_RETURN || w == VK_ESCAPE) {
        // Enter keeps the text, Escape drops it. EndEdit destroys this very window, so the message
        // is not passed on afterwards.
        if (self->editor_ == h) self->EndEdit(w == VK_RETURN);
        return 0;
      }
      break;
    case WM_CHAR:
      if (w == VK_RETURN || w == VK_ESCAPE) return 0;
      break;
    case WM_KILLFOCUS:
      // When EndEdit itself destroys the editor, editor_ is already null and the focus loss just
      // passes through.
      if (self->editor_ == h) {
        // The default handling runs first, because the window no longer exists once EndEdit
        // returns.
        LRESULT r = ::DefSubclassProc(h, msg, w, l);
        self->EndEdit(true);
        return r;
      }
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(h, EditProc, 1);
      break;
    default: break;
  }
  return ::DefSubclassProc(h, msg, w, l);
}

void CVarWatchPane::Toggle(int item) {
  // A double click on the empty area comes with item -1 and ends here.
  if (item < 0 || static_cast<size_t>(item) >= shown_.size()) return;
  const zdbg::WatchRow* r = shown_[static_cast<size_t>(item)].row;
  if (!tree_.Expand(*r)) return;
  auto at = std::find(expanded_.begin(), expanded_.end(), r);
  if (at == expanded_.end())
    expanded_.push_back(r);
  else
    expanded_.erase(at);
  // Rows above the toggled one do not change, so the item number still means the same row after
  // the rebuild.
  Refill();
  ::SendMessageW(child_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
}

void CVarWatchPane::ExpandAll() {
  // Emptied first, so that rows opened before are not entered a second time.
  expanded_.clear();
  for (const zdbg::WatchRow& r : tree_.Roots()) tree_.ExpandAll(r, expanded_);
  Refill();
}

LRESULT CVarWatchPane::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case zdbg::WM_DEBUG_CLEAR_WATCH: OnDebugClear(); return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (hdr->hwndFrom == child_ && hdr->code == NM_CUSTOMDRAW) {
        // The focus cell drawn in the selection's colours.
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(l);
        switch (cd->nmcd.dwDrawStage) {
          // Custom drawing goes by stages, and each answer asks for the next one. Without this
          // return the item stages would not be sent, nor the cell stages without the one below.
          case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
          case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
          case CDDS_ITEMPOSTPAINT:
            // A frame around the focus cell, whatever colours the row takes.
            if (static_cast<int>(cd->nmcd.dwItemSpec) == cell_.row) {
              RECT r = CellRect(cell_);
              // A system colour brush belongs to Windows and is not deleted. The second frame, one
              // pixel further in, makes the line two pixels thick.
              HBRUSH frame = ::GetSysColorBrush(COLOR_WINDOWTEXT);
              ::FrameRect(cd->nmcd.hdc, &r, frame);
              ::InflateRect(&r, -1, -1);
              ::FrameRect(cd->nmcd.hdc, &r, frame);
            }
            return CDRF_DODEFAULT;
          case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            // The first column is left out and is marked by the frame alone.
            bool focus = static_cast<int>(cd->nmcd.dwItemSpec) == cell_.row && cd->iSubItem == cell_.column &&
                         cell_.column > 0;
            // Colours set for one cell carry over to the next in the same row, so the plain cells
            // set theirs explicitly too.
            cd->clrText = ::GetSysColor(focus ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
            cd->clrTextBk = ::GetSysColor(focus ? COLOR_HIGHLIGHT : COLOR_WINDOW);
            return CDRF_NEWFONT;
          }
          default: return CDRF_DODEFAULT;
        }
      }
      if (hdr->hwndFrom == child_ && hdr->code == NM_CLICK) {
        // A click picks the cell; it never opens an editor.
        auto* a = reinterpret_cast<NMITEMACTIVATE*>(l);
        // A click beside the rows has no item and leaves the focus cell alone. A negative column
        // is taken as the first.
        if (a->iItem >= 0) SelectCell(zdbg::WatchCell{a->iItem, std::max(a->iSubItem, 0)});
        return 0;
      }
      if (hdr->hwndFrom == child_ && hdr->code == NM_DBLCLK) {
        Toggle(reinterpret_cast<NMITEMACTIVATE*>(l)->iItem);
        return 0;
      }
      if (hdr->hwndFrom == child_ && hdr->code == LVN_KEYDOWN) {
        WORD key = reinterpret_cast<NMLVKEYDOWN*>(l)->wVKey;
        int item = static_cast<int>(::SendMessageW(child_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        if (item < 0) return 0;
        const zdbg::WatchRow* row = shown_[static_cast<size_t>(item)].row;
        if (key == VK_ADD || key == VK_SUBTRACT) {
          bool open = shown_[static_cast<size_t>(item)].expanded;
          // Plus toggles a closed row and minus an open one. Plus on an open row compares true
          // with false and does nothing.
          if (open == (key == VK_SUBTRACT)) Toggle(item);
        } else if (key == VK_MULTIPLY) {
          // The row and everything under it, up to the tree's budget of rows.
          std::vector<const zdbg::WatchRow*> opened;
          tree_.ExpandAll(*row, opened);
          // Rows already open are not added again. Toggle erases a single entry, so a second one
          // would keep the row open after closing it.
          for (const zdbg::WatchRow* r : opened)
            if (std::find(expanded_.begin(), expanded_.end(), r) == expanded_.end()) expanded_.push_back(r);
          Refill();
        } else if (key == VK_DELETE) {
          // Gone from the display until the next stop rebuilds the rows.
          removed_.push_back(row);
          Refill();
        }
        return 0;
      }
      break;
    }
    default: break;
  }
  return CWatchPaneBase::WindowProc(msg, w, l);
}

std::string CVarWatchPane::Dump() const {
  std::string out;
  int n = static_cast<int>(::SendMessageW(child_, LVM_GETITEMCOUNT, 0, 0));
  out += "rows=" + std::to_string(n) + " cell=" + std::to_string(cell_.row) + "," + std::to_string(cell_.column) +
         " editor=" + std::to_string(editor_ ? 1 : 0) + "\n";
  wchar_t buf[512];
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 4; ++c) {
      LVITEMW it = {};
      it.iSubItem = c;
      it.pszText = buf;
      it.cchTextMax = 511;
      // Cleared before each call, so a cell that cannot be read gives an empty text and not that
      // of the previous cell.
      buf[0] = 0;
      ::SendMessageW(child_, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
      // The depth comes from shown_, relying on the list having the same rows in the same order. A
      // row at depth 2 is written after four spaces.
      out += (c ? " | " : std::string(2 * static_cast<size_t>(shown_[static_cast<size_t>(i)].depth), ' ')) +
             port::ToUtf8(zfw::U(buf));
    }
    out += "\n";
  }
  return out;
}

}  // namespace zdbgwin
