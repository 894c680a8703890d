/*
 * Runs the editor window of a dialog resource: a toolbar above a scrolling canvas that shows the
 * form. DialogCanvas passes mouse, key and paint messages to DialogEditor, which turns canvas
 * pixels into form pixels and hands them to FormEditor, the keeper of selection, drag mode and
 * edits. AfterChange then brings previews, scroll range, toolbar, modified flag and status pane in
 * line with the form, and ShowProperties rebuilds the property rows. Edits in the grid return
 * through row callbacks and only post a refresh, since the rows may not vanish under the grid.
 * RegisterDialogEditor hooks up text metrics, option pages and the factory.
 */
#include "dlgsmith/windows/dialogeditor/dialogeditor.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "dlgsmith/dialog/canvas.h"
#include "dlgsmith/dialog/preview.h"
#include "dlgsmith/codecs/imagekit.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/script/reader.h"
#include "dlgsmith/shell/optionpages.h"
#include "port/port.h"
#include "tinyxml.h"
#include "dlgsmith/shell/settings.h"
#include "dlgsmith/windows/panels/addresource.h"
#include "dlgsmith/windows/mainwindow/mainwindow.h"
#include "dlgsmith/windows/panels/optionsdialog.h"
#include "dlgsmith/windows/mainwindow/toolbox.h"

namespace dlg {

namespace {

// Pixels between the corner of the unscrolled canvas and the dialog's outer frame; PaintCanvas
// subtracts the scroll position from it to find where the frame starts.
constexpr int kContentOffset = CanvasLayout::kOffset;
// Posted after a grid edit: the grid is rebuilt once its edit has finished.
constexpr UINT kRefreshMessage = WM_APP + 0x33;

// Keeps just the three bits the form editor asks about. The right button has no flag, so a right
// press alone reaches FormEditor without kMkLButton.
uint32_t KeyFlags(WPARAM wParam) {
  uint32_t keys = 0;
  if (wParam & MK_LBUTTON) keys |= kMkLButton;
  if (wParam & MK_SHIFT) keys |= kMkShift;
  if (wParam & MK_CONTROL) keys |= kMkControl;
  return keys;
}

// Views UTF-16 text as the wide characters Win32 takes, which works because wchar_t has 16 bits on
// Windows. The pointer lives no longer than its string, so a temporary may be used only within the
// same full expression.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// Codes 0 to 3 are the four sizing axes, so opposite handles share a cursor. CanvasMouseMove uses
// the same codes for the dialog's own handles. A code without a case gives the arrow.
LPCWSTR SizingCursor(int code) {
  switch (code) {
    case 0: return IDC_SIZENWSE;
    case 1: return IDC_SIZENS;
    case 2: return IDC_SIZENESW;
    case 3: return IDC_SIZEWE;
    case kCursorMove: return IDC_SIZEALL;
    case kCursorDropButton: return IDC_SIZENS;
    default: return IDC_ARROW;
  }
}

// The editor toolbar's pictures, 16 x 16, drawn once: bars stand for
// controls, blue lines for the edge or centre they are aligned on.
HIMAGELIST ToolbarPictures() {
  // Built on the first call and kept, so the toolbars of all dialog editors share one list.
  static HIMAGELIST list = nullptr;
  if (list) return list;
  // Images are added in loop order, so an image's index equals its case number below.
  // CreateEditorWindow counts on that when it numbers the buttons.
  list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 15, 0);
  // Magenta marks the transparent pixels: ImageList_AddMasked turns exactly this colour into the
  // mask, so no picture may draw with it.
  const COLORREF kKey = RGB(255, 0, 255), kBar = RGB(96, 96, 96), kFill = RGB(255, 255, 255),
                 kLine = RGB(30, 90, 220), kTitle = RGB(40, 110, 230);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Fills the rectangle, then draws a one-pixel frame just inside its edge. Right and bottom are
  // exclusive: box(1, 2, 15, 14) covers x 1 to 14 and y 2 to 13.
  auto box = [&](int l, int t, int r, int b, COLORREF frame, COLORREF fill) {
    RECT in{l, t, r, b};
    HBRUSH f = CreateSolidBrush(fill);
    FillRect(dc, &in, f);
    DeleteObject(f);
    HBRUSH e = CreateSolidBrush(frame);
    FrameRect(dc, &in, e);
    DeleteObject(e);
  };
  auto line = [&](int l, int t, int r, int b) { box(l, t, r, b, kLine, kLine); };
  // Pictures by the toolbar's order: test, grid, margin, snap, align left,
  // right, top, bottom, centre vertically, horizontally, space across,
  // down, same width, height, size.
  for (int picture = 0; picture < 15; ++picture) {
    // Made compatible with the screen, not with dc: a fresh memory context holds a monochrome
    // bitmap, and a bitmap compatible with that would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 16, 16};
    HBRUSH key = CreateSolidBrush(kKey);
    FillRect(dc, &all, key);
    DeleteObject(key);
    switch (picture) {
      case 0:
        box(1, 2, 15, 14, kBar, kFill);
        line(2, 3, 14, 6);
        box(9, 9, 13, 12, kBar, RGB(220, 220, 220));
        (void)kTitle;
        break;
      case 1:
        // Dots at 2, 6, 10 and 14 in both directions, 16 in all.
        for (int y = 2; y < 16; y += 4)
          for (int x = 2; x < 16; x += 4) SetPixel(dc, x, y, kBar);
        break;
      case 2:
        box(1, 1, 15, 15, kBar, kFill);
        // i runs 4, 6, 8, 10, which gives a dotted square with its sides at 4 and 11 inside the
        // frame.
        for (int i = 4; i < 12; i += 2) {
          SetPixel(dc, i, 4, kLine), SetPixel(dc, i, 11, kLine), SetPixel(dc, 4, i, kLine), SetPixel(dc, 11, i, kLine);
        }
        break;
      case 3:
        box(1, 2, 8, 7, kBar, kFill);
        box(1, 9, 13, 14, kBar, kFill);
        line(0, 0, 1, 16);
        break;
      case 4: line(1, 1, 2, 15); box(2, 3, 14, 7, kBar, kFill); box(2, 9, 10, 13, kBar, kFill); break;
      case 5: line(14, 1, 15, 15); box(2, 3, 14, 7, kBar, kFill); box(6, 9, 14, 13, kBar, kFill); break;
      case 6: line(1, 1, 15, 2); box(3, 2, 7, 14, kBar, kFill); box(9, 2, 13, 10, kBar, kFill); break;
      case 7: line(1, 14, 15, 15); box(3, 2, 7, 14, kBar, kFill); box(9, 6, 13, 14, kBar, kFill); break;
      case 8: box(4, 1, 12, 5, kBar, kFill); box(2, 11, 14, 15, kBar, kFill); line(1, 7, 15, 9); break;
      case 9: box(1, 4, 5, 12, kBar, kFill); box(11, 2, 15, 14, kBar, kFill); line(7, 1, 9, 15); break;
      // i = 0, 1, 2 puts the bars at x 1 to 4, 6 to 9 and 11 to 14: equal widths with one free
      // column between them.
      case 10: for (int i = 0; i < 3; ++i) box(1 + 5 * i, 4, 5 + 5 * i, 12, kBar, kFill); break;
      case 11: for (int i = 0; i < 3; ++i) box(4, 1 + 5 * i, 12, 5 + 5 * i, kBar, kFill); break;
      case 12: box(2, 2, 14, 6, kBar, kFill); box(2, 9, 14, 14, kBar, kFill); break;
      case 13: box(2, 2, 7, 14, kBar, kFill); box(9, 2, 14, 14, kBar, kFill); break;
      default: box(1, 1, 7, 7, kBar, kFill); box(9, 9, 15, 15, kBar, kFill); line(7, 7, 9, 9); break;
    }
    // The bitmap has to leave the device context first: a bitmap that is still selected can be
    // neither added to the list nor deleted.
    SelectObject(dc, old);
    ImageList_AddMasked(list, bitmap, kKey);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return list;
}

// The status pane's two icons (position, size): a 32 x 16 PNG strip stored
// in the program ("STATUSICONS" RCDATA), made once. Null without it.
HIMAGELIST StatusIcons() {
  static HIMAGELIST list = nullptr;
  // Makes a failure final: once a picture is missing or unfit, later calls return null at once
  // instead of decoding it again with each repaint of the pane.
  static bool tried = false;
  if (tried) return list;
  tried = true;
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, L"STATUSICONS", MAKEINTRESOURCEW(10));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  imagekit::KitImage image;
  // The size is checked exactly because the copy loop below reads 32 columns and 16 rows without
  // looking at the image's own measures.
  if (!data || !imagekit::DecodePng(data, SizeofResource(module, found), image) || image.width != 32 ||
      image.height != 16)
    return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 32;
  info.bmiHeader.biHeight = -16;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return nullptr;
  auto* out = static_cast<uint32_t*>(bits);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 32; ++x) {
      // The section runs from the top down (negative height above), while the decoded image is
      // read from row 15 to row 0, so its last row lands on top.
      const uint32_t p = imagekit::PixelAt(image, x, 15 - y), a = p >> 24;
      // Scales a colour by the alpha, rounding down: 200 at alpha 128 becomes 200 * 128 / 255 =
      // 100. Alpha 0 leaves the whole pixel zero.
      auto premultiplied = [a](uint32_t c) { return c * a / 255; };
      out[y * 32 + x] = (a << 24) | (premultiplied((p >> 16) & 0xFF) << 16) | (premultiplied((p >> 8) & 0xFF) << 8) |
                        premultiplied(p & 0xFF);
    }
  list = ImageList_Create(16, 16, ILC_COLOR32, 2, 0);
  // ImageList_Add cuts a wide bitmap into images of the list's width, so one call adds both icons.
  // The list keeps its own copy, which is why the bitmap can go right after.
  ImageList_Add(list, bitmap, nullptr);
  DeleteObject(bitmap);
  return list;
}

// The dialog editor whose status painter and menu the main window shows.
DialogEditor* g_statusOwner = nullptr;

// An editor enters itself in its constructor and leaves in its destructor, so whoever walks the
// set, such as the option pages, meets living editors only. The local static exists from its first
// use, whatever order globals are built in.
std::set<DialogEditor*>& OpenDialogEditors() {
  static std::set<DialogEditor*> editors;
  return editors;
}

// Re-lays out the "Dialog Editor" page for its width: group boxes and field
// labels stretch with it, edits and unit labels keep their distance to its
// right edge. The layout at creation is the reference.
struct PageAnchors {
  // Client width when the page was created. 0 means that nothing has been recorded, and WM_SIZE
  // then leaves the page alone.
  int width = 0;
  // Control ID and starting rectangle in page coordinates. The sign of the ID carries the anchor:
  // a positive one stretches with the page, a negative one keeps its size and moves with the right
  // edge.
  std::vector<std::pair<int, RECT>> controls;
};

// With remember set, records the present places; otherwise places the controls by the width gained
// or lost since then. Starting from the recorded rectangles keeps the minimum width below from
// distorting later sizes. Example: recorded width 300 and now 340 give a delta of 40, so a group
// 280 wide becomes 320 and an edit at x 200 moves to 240.
void LayOutGridMarginPage(HWND page, PageAnchors& anchors, bool remember) {
  static const int kStretch[] = {1039, 1041, 1047, 1040, 1042, 1043, 1048, 1058};
  static const int kRight[] = {1000, 1001, 1002, 1055, 1056, 1044, 1045, 1046, 1057, 1059};
  RECT client{};
  GetClientRect(page, &client);
  if (remember) {
    anchors.width = client.right;
    anchors.controls.clear();
    for (int id : kStretch) {
      RECT r{};
      GetWindowRect(GetDlgItem(page, id), &r);
      // GetWindowRect answers in screen coordinates. The rectangle is passed as two points to get
      // page coordinates, which SetWindowPos expects for a child window.
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
      anchors.controls.emplace_back(id, r);
    }
    for (int id : kRight) {
      RECT r{};
      GetWindowRect(GetDlgItem(page, id), &r);
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
      anchors.controls.emplace_back(-id, r);
    }
    return;
  }
  const int delta = client.right - anchors.width;
  for (const auto& [id, r] : anchors.controls) {
    HWND control = GetDlgItem(page, id < 0 ? -id : id);
    if (id > 0) {
      // A page narrower than at its creation gives a negative delta; the width stops at 10 pixels
      // instead of turning negative.
      SetWindowPos(control, nullptr, r.left, r.top, std::max<int>(10, r.right - r.left + delta),
                   r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      SetWindowPos(control, nullptr, r.left + delta, r.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    }
  }
  InvalidateRect(page, nullptr, TRUE);
}

// The "Dialog Editor" page: margin, grid and snap distances, 0 to 255 DU.
INT_PTR CALLBACK GridMarginPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  // Runs in parallel with values below: entry i is the edit field of setting i, so the two arrays
  // have to be changed together.
  static const int kFields[5] = {1000, 1001, 1002, 1055, 1056};
  // Static because it must last from one message to the next; WM_INITDIALOG overwrites it for each
  // new page.
  static PageAnchors anchors;
  DialogEditorSettings& s = GetDialogEditorSettings();
  int* values[5] = {&s.marginSize, &s.gridWidth, &s.gridHeight, &s.snapSepSize, &s.snapSmallSepSize};
  switch (message) {
    case WM_INITDIALOG:
      for (int i = 0; i < 5; ++i) {
        SubclassNumberEdit(GetDlgItem(page, kFields[i]));
        SetDlgItemInt(page, kFields[i], static_cast<UINT>(*values[i]), FALSE);
      }
      LayOutGridMarginPage(page, anchors, true);
      return TRUE;
    case WM_SIZE:
      if (anchors.width > 0) LayOutGridMarginPage(page, anchors, false);
      return FALSE;
    // The limits go out through the int that lParam points to. They are asked for separately from
    // Apply, which cuts at 255 on its own.
    case UM_GET_MIN:
      *reinterpret_cast<int*>(lParam) = 0;
      return TRUE;
    case UM_GET_MAX:
      *reinterpret_cast<int*>(lParam) = 255;
      return TRUE;
    case UM_OPTIONS_APPLY:
      for (int i = 0; i < 5; ++i) {
        BOOL good = FALSE;
        const UINT v = GetDlgItemInt(page, kFields[i], &good, FALSE);
        // A field without a readable number leaves good FALSE and keeps the old setting. A number
        // over the limit is cut, so 300 is stored as 255.
        if (good) *values[i] = static_cast<int>(std::min<UINT>(v, 255));
      }
      // Editors hold copies of the settings in their drawing aids, so the open ones have to be
      // told to read them again.
      for (DialogEditor* e : OpenDialogEditors()) e->ApplySettings();
      return TRUE;
    default:
      return FALSE;
  }
}

// The "Control preferences" page: the auto-resize type.
INT_PTR CALLBACK AutoResizePageProc(HWND page, UINT message, WPARAM, LPARAM) {
  DialogEditorSettings& s = GetDialogEditorSettings();
  switch (message) {
    case WM_INITDIALOG:
      // The list index itself is the stored setting, so the order of these four texts must follow
      // the values 0 to 3.
      for (uint32_t text : {903u, 904u, 905u, 753u})
        SendDlgItemMessageW(page, 1017, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetUiString(text).c_str()));
      SendDlgItemMessageW(page, 1017, CB_SETCURSEL, static_cast<WPARAM>(std::max(0, std::min(s.autoResizeType, 3))), 0);
      return TRUE;
    case UM_OPTIONS_APPLY: {
      const LRESULT index = SendDlgItemMessageW(page, 1017, CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL returns -1 when nothing is chosen; the setting then stays as it was.
      if (index >= 0 && index <= 3) s.autoResizeType = static_cast<int>(index);
      for (DialogEditor* e : OpenDialogEditors()) e->ApplySettings();
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The settings file's "default" elements: one per control type, in the
// control-type table's order, written as the settings are saved.
void StoreControlTypeDefaults() {
  std::string xml;
  const auto& types = ControlTypeTable();
  // Starts at 1: entry 0 of the table gets no element, just as it gets no option page.
  for (size_t code = 1; code < types.size(); ++code) {
    const ControlType& t = types[code];
    TiXmlElement e("default");
    e.SetAttribute("type", port::ToUtf8(t.displayName).c_str());
    e.SetAttribute("width", t.defaultWidth);
    e.SetAttribute("height", t.defaultHeight);
    e.SetAttribute("name", port::ToUtf8(t.defaultText).c_str());
    e.SetAttribute("id", port::ToUtf8(t.idPrefix).c_str());
    e.SetAttribute("forceControlStatement", t.forceControlStatement ? "true" : "false");
    TiXmlPrinter printer;
    // Stream printing leaves out line breaks and indentation, so the elements follow each other
    // directly in the stored text.
    printer.SetStreamPrinting();
    e.Accept(&printer);
    xml += printer.Str();
  }
  DialogDefaultsXml() = xml;
}

// Reads up to 255 characters and cuts the rest. The buffer starts empty, so a control that cannot
// be read gives an empty string.
std::u16string DialogText(HWND page, int id) {
  wchar_t text[256] = L"";
  GetDlgItemTextW(page, id, text, 256);
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The page of one control type: default size, ID prefix, caption and the
// forced CONTROL statement.
INT_PTR CALLBACK ControlTypePageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const int code = static_cast<int>(lParam);
      // A code outside 1 to 24 leaves the window's user data at 0. Apply reads the code back from
      // there and then returns without writing to the table.
      if (code < 1 || code > 24) return TRUE;
      SetWindowLongPtrW(page, GWLP_USERDATA, lParam);
      const ControlType& t = ControlTypeTable()[static_cast<size_t>(code)];
      SetDlgItemTextW(page, 1051, reinterpret_cast<const wchar_t*>(t.idPrefix.c_str()));
      SetDlgItemTextW(page, 1052, reinterpret_cast<const wchar_t*>(t.defaultText.c_str()));
      SubclassNumberEdit(GetDlgItem(page, 1053));
      SubclassNumberEdit(GetDlgItem(page, 1054));
      SetDlgItemInt(page, 1053, static_cast<UINT>(t.defaultWidth), FALSE);
      SetDlgItemInt(page, 1054, static_cast<UINT>(t.defaultHeight), FALSE);
      CheckDlgButton(page, 1081, t.forceControlStatement ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case UM_GET_MIN:
      *reinterpret_cast<int*>(lParam) = 0;
      return TRUE;
    case UM_GET_MAX:
      *reinterpret_cast<int*>(lParam) = 255;
      return TRUE;
    case UM_OPTIONS_APPLY: {
      const int code = static_cast<int>(GetWindowLongPtrW(page, GWLP_USERDATA));
      if (code < 1 || code > 24) return TRUE;
      // The reference writes straight into the shared table. StoreControlTypeDefaults then turns
      // the entire table, not just this type, into the settings text.
      ControlType& t = ControlTypeTable()[static_cast<size_t>(code)];
      t.idPrefix = DialogText(page, 1051);
      t.defaultText = DialogText(page, 1052);
      BOOL good = FALSE;
      UINT v = GetDlgItemInt(page, 1053, &good, FALSE);
      if (good) t.defaultWidth = static_cast<int32_t>(std::min<UINT>(v, 255));
      v = GetDlgItemInt(page, 1054, &good, FALSE);
      if (good) t.defaultHeight = static_cast<int32_t>(std::min<UINT>(v, 255));
      t.forceControlStatement = IsDlgButtonChecked(page, 1081) == BST_CHECKED;
      StoreControlTypeDefaults();
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The tab order wizard's state while it runs.
struct WizardState {
  // Not owned: RunLayoutCommand keeps this state on its stack while the modal box runs, and the
  // editor is the caller.
  DialogEditor* editor;
  // The client size and the children's rectangles at creation: the
  // reference of the anchored layout.
  int width = 0, height = 0;
  // Child window and its starting rectangle in the dialog's client coordinates.
  std::vector<std::pair<HWND, AnchorRect>> children;
};

// Records the dialog's direct children at their starting places. It has to run while the dialog
// still has its created size, because LayOutWizard measures later sizes against these numbers.
void RememberWizardLayout(HWND dialog, WizardState& state) {
  RECT client{};
  GetClientRect(dialog, &client);
  state.width = client.right;
  state.height = client.bottom;
  state.children.clear();
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    state.children.emplace_back(child, AnchorRect{r.left, r.top, r.right, r.bottom});
  }
}

// Places each child afresh from its recorded rectangle and the total growth, so deviations cannot
// add up while the border is dragged. A client of 400 x 300 at creation and 450 x 280 now gives dw
// = 50 and dh = -20; the child's anchor decides how these apply.
void LayOutWizard(HWND dialog, const WizardState& state) {
  RECT client{};
  GetClientRect(dialog, &client);
  const int dw = client.right - state.width, dh = client.bottom - state.height;
  for (const auto& [child, start] : state.children) {
    const AnchorRect r = Anchored(start, WizardAnchor(GetDlgCtrlID(child)), dw, dh);
    SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
  InvalidateRect(dialog, nullptr, TRUE);
}
bool g_wizardShowsAll = false;  // "Display all controls", kept until the program ends

// Lists the controls in the order of the form's own list and stores each Control pointer as item
// data, the way back from a row to its control. Unless all are asked for, controls without
// WS_TABSTOP are left out.
void FillWizardList(HWND dialog, DialogForm& form) {
  SendDlgItemMessageW(dialog, 1001, LB_RESETCONTENT, 0, 0);
  for (const auto& c : form.Controls()) {
    if (!g_wizardShowsAll && !(c->style & WS_TABSTOP)) continue;
    std::u16string name = c->GetName();
    const LRESULT at = SendDlgItemMessageW(dialog, 1001, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // Uses the index that LB_ADDSTRING returned rather than a counter, so the pointer goes to the
    // right row even where the list box chooses the place.
    SendDlgItemMessageW(dialog, 1001, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(c.get()));
  }
}

// Reads the pointers back in the order the rows have now. With the short list in use these are
// fewer than the form's controls, and ApplyTabOrder gets just those.
std::vector<Control*> WizardListed(HWND dialog) {
  std::vector<Control*> listed;
  const LRESULT count = SendDlgItemMessageW(dialog, 1001, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    listed.push_back(reinterpret_cast<Control*>(SendDlgItemMessageW(dialog, 1001, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  return listed;
}

// Selecting a row selects the control on the canvas at once. Up and Down (1010, 1011) move rows in
// the list box only, and the form takes that order on OK. The sort button (1098) writes to the
// form immediately, so Cancel after it just closes the box.
INT_PTR CALLBACK TabOrderWizardProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored it. WM_SIZE can arrive earlier, hence the tests for state
  // below.
  auto* state = reinterpret_cast<WizardState*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
      state = reinterpret_cast<WizardState*>(lParam);
      CheckDlgButton(dialog, 1081, g_wizardShowsAll ? BST_CHECKED : BST_UNCHECKED);
      CheckRadioButton(dialog, 1015, 1016, 1015);
      // The entries' order has to match kFlags in the sort command, which is indexed by the
      // selection in this list.
      for (uint32_t text = 935; text <= 942; ++text)
        SendDlgItemMessageW(dialog, 1017, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetUiString(text).c_str()));
      for (uint32_t text : {193u, 194u})
        SendDlgItemMessageW(dialog, 1018, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetUiString(text).c_str()));
      SendDlgItemMessageW(dialog, 1017, CB_SETCURSEL, 0, 0);
      SendDlgItemMessageW(dialog, 1018, CB_SETCURSEL, 0, 0);
      FillWizardList(dialog, state->editor->Form());
      RememberWizardLayout(dialog, *state);
      return TRUE;
    }
    case WM_SIZING: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      const AnchorRect dragged{r->left, r->top, r->right, r->bottom};
      // wParam names the edge or corner being dragged. Writing the corrected rectangle back
      // through lParam and returning TRUE makes Windows use it.
      const AnchorRect kept = KeepMinimumSize(dragged, static_cast<int>(wParam), kWizardMinWidth, kWizardMinHeight);
      *r = RECT{kept.left, kept.top, kept.right, kept.bottom};
      return TRUE;
    }
    case WM_SIZE:
      // The width is 0 until the layout has been recorded; before that there is no reference to
      // measure a new size against.
      if (state && state->width) LayOutWizard(dialog, *state);
      return TRUE;
    case WM_COMMAND: {
      if (!state) return FALSE;
      const int id = LOWORD(wParam);
      HWND list = GetDlgItem(dialog, 1001);
      if (id == 1001 && HIWORD(wParam) == LBN_SELCHANGE) {
        const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (at >= 0) {
          state->editor->Editor().SelectOnly(reinterpret_cast<Control*>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
          state->editor->AfterChange();
          state->editor->ShowProperties();
        }
      } else if (id == 1010 || id == 1011) {
        const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
        const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
        const LRESULT to = id == 1010 ? at - 1 : at + 1;
        // Ends here when no row is selected (-1), for the first row moved up and for the last
        // moved down: with 3 rows, at = 2 gives to = 3, which is not below count.
        if (at < 0 || to < 0 || to >= count) return TRUE;
        wchar_t text[256] = L"";
        // LB_GETTEXT takes no buffer size, so the length is asked for first. The buffer holds 255
        // characters with the terminator, and a row with a longer text stays where it is.
        if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0) >= 255) return TRUE;
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        const LRESULT data = SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
        // A list box cannot move a row, so it is deleted and inserted again, and its item data,
        // lost with the row, is put back. The target index suits both directions: row 1 of 3 moved
        // down is inserted at 2, the end of the two rows left.
        SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
        SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(text));
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(to), data);
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
      } else if (id == 1081) {
        g_wizardShowsAll = IsDlgButtonChecked(dialog, 1081) == BST_CHECKED;
        // Refilling reads the form again, so the rows return to the form's order.
        FillWizardList(dialog, state->editor->Form());
      } else if (id == 1015 || id == 1016) {
        // Only the combo box of the chosen sort key can be used: 1017 for position, 1018 for ID.
        const bool byPosition = IsDlgButtonChecked(dialog, 1015) == BST_CHECKED;
        EnableWindow(GetDlgItem(dialog, 1017), byPosition);
        EnableWindow(GetDlgItem(dialog, 1018), !byPosition);
      } else if (id == 1098) {
        // The form's own control list is sorted at once.
        static const int kFlags[8] = {4, 5, 0, 2, 6, 7, 1, 3};
        DialogForm& form = state->editor->Form();
        std::vector<Control*> all;
        // Collects all controls, including those the short list leaves out. Sorting works on these
        // pointers, and the form changes only in ApplyTabOrder.
        for (const auto& c : form.Controls()) all.push_back(c.get());
        if (IsDlgButtonChecked(dialog, 1015) == BST_CHECKED) {
          const LRESULT entry = SendDlgItemMessageW(dialog, 1017, CB_GETCURSEL, 0, 0);
          // No selection in the combo box (-1) falls back to entry 0 and thus to flag 4.
          SortControlsByPosition(all, kFlags[entry >= 0 && entry < 8 ? entry : 0]);
        } else {
          SortControlsById(all, SendDlgItemMessageW(dialog, 1018, CB_GETCURSEL, 0, 0) == 1);
        }
        state->editor->Editor().ApplyTabOrder(all);
        state->editor->AfterChange();
        FillWizardList(dialog, form);
      } else if (id == IDOK) {
        state->editor->Editor().ApplyTabOrder(WizardListed(dialog));
        EndDialog(dialog, IDOK);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

// The canvas: a scrolling child of the editor window.
class DialogCanvas : public kit::ScrollWindow {
 public:
  explicit DialogCanvas(DialogEditor& owner) : owner_(owner) {}
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The casts to short keep the sign. With the mouse captured, positions left of or above the
    // canvas are negative: 0xFFFB has to be read as -5, not as 65531.
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        owner_.PaintCanvas(dc);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        // PaintCanvas covers the entire client area from a memory bitmap, so erasing first would
        // only make the canvas flicker.
        return 1;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        SetFocus(hwnd_);
        // The capture keeps moves and the release coming here when the mouse leaves the canvas
        // during a drag. The focus taken just before lets Escape reach the canvas meanwhile.
        SetCapture(hwnd_);
        owner_.CanvasButtonDown(KeyFlags(wParam), x, y);
        return 0;
      case WM_MOUSEMOVE:
        owner_.CanvasMouseMove(KeyFlags(wParam), x, y);
        return 0;
      case WM_LBUTTONUP:
        // The drag ends before the capture goes: losing the capture
        // otherwise cancels it.
        owner_.CanvasButtonUp(KeyFlags(wParam), x, y);
        if (GetCapture() == hwnd_) ReleaseCapture();
        return 0;
      case WM_RBUTTONUP:
        owner_.CanvasButtonUp(KeyFlags(wParam), x, y);
        // The capture is given back before the menu opens, as the menu takes the mouse for itself.
        // The press and release were handled like the left button's, so the menu finds the
        // selection up to date.
        if (GetCapture() == hwnd_) ReleaseCapture();
        owner_.CanvasContextMenu(x, y);
        return 0;
      case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) return TRUE;  // set by the mouse moves
        break;
      case WM_GETDLGCODE:
        // Claims all keys, so that dialog navigation does not take Tab, Enter, Escape or the
        // arrows away from the canvas.
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS;
      case WM_KEYDOWN:
        owner_.CanvasKey(static_cast<int>(wParam));
        return 0;
      case WM_KEYUP:  // the message loop passes releases to the editor (OnKeyUp)
        return 0;
      case kit::UM_ZOOM:
        // Ctrl with the wheel: toward the user (wParam 1) zooms out.
        SendMessageW(owner_.Handle(), kZoomMessage, wParam ? 1 : 0, 0);
        return 0;
      case WM_LBUTTONDBLCLK:
        owner_.CanvasDoubleClick(x, y);
        return 0;
      case WM_SIZE:
        // The base window learns its new size first, because AfterChange then sets scroll ranges
        // and reads scroll positions from it.
        ScrollWindow::HandleMessage(message, wParam, lParam);
        owner_.AfterChange();
        return 0;
      case WM_CAPTURECHANGED:
        // lParam is the window that gains the capture. If the mouse is lost to another window in
        // the middle of a drag, the drag is dropped. After an ordinary release the mode is already
        // kNone and nothing happens.
        if (reinterpret_cast<HWND>(lParam) != hwnd_ && owner_.Editor().Mode() != DragMode::kNone) {
          owner_.Editor().CancelDrag();
          owner_.AfterChange();
        }
        return 0;
      default:
        break;
    }
    return ScrollWindow::HandleMessage(message, wParam, lParam);
  }

 protected:
  void OnHScrolled(int delta) override { owner_.CanvasScrolled(delta); }
  void OnVScrolled(int delta) override { owner_.CanvasScrolled(delta); }

 private:
  // The editor owns this canvas through canvas_, so the reference stays good for the canvas's
  // whole life.
  DialogEditor& owner_;
};

// 0 without a canvas, so the layout functions can be asked before the window is made and after it
// is gone.
int DialogEditor::ScrollX() const { return canvas_ ? canvas_->HorzPosition() : 0; }
int DialogEditor::ScrollY() const { return canvas_ ? canvas_->VertPosition() : 0; }

// Needs a resource that has a form, for the form is dereferenced at once. The factory in
// RegisterDialogEditor turns other resources away.
DialogEditor::DialogEditor(DialogResource& resource)
    : ResourceWindow(resource), dialog_(resource), form_(*resource.GetForm()) {
  const DialogEditorSettings& s = GetDialogEditorSettings();
  // Grid, margin, snap: the order that keeps the last of grid and snap.
  aids_.SetGridVisible(s.gridVisible);
  aids_.SetMarginVisible(s.marginVisible);
  aids_.SetSnapVisible(s.snapVisible);
  // Has to exist before ApplySettings below, which writes the resize type into it.
  editor_ = std::make_unique<FormEditor>(form_, Recorder(), aids_);
  ApplySettings();
  OpenDialogEditors().insert(this);
  editor_->metrics.cxEdge = GetSystemMetrics(SM_CXEDGE);
  editor_->metrics.cyEdge = GetSystemMetrics(SM_CYEDGE);
  editor_->metrics.cyHScroll = GetSystemMetrics(SM_CYHSCROLL);
  editor_->metrics.cyCaption = GetSystemMetrics(SM_CYCAPTION);
  // Turns the text typed into a style row into a number. Bits the expression reports as removed
  // are cleared: 0x50010000 with 0x10000000 removed gives 0x40010000. On a bad expression the
  // value stays untouched and false is returned.
  editor_->evaluateStyle = [](std::u16string_view text, uint32_t& value) {
    ExpressionResult r = EvaluateScriptExpression(text, false, true);
    if (!r.ok) return false;
    value = r.value & ~r.removed;
    return true;
  };
}

// Copies distances and resize type from the shared settings into this editor. The grid, margin and
// snap switches are left alone, since each editor toggles its own after the start. The constructor
// calls this too, when there is no canvas to redraw.
void DialogEditor::ApplySettings() {
  const DialogEditorSettings& s = GetDialogEditorSettings();
  aids_.marginSize = s.marginSize;
  aids_.gridWidth = s.gridWidth;
  aids_.gridHeight = s.gridHeight;
  aids_.snapDistance = s.snapSepSize;
  aids_.reducedSnapDistance = s.snapSmallSepSize;
  editor_->autoResizeType = s.autoResizeType;
  if (canvas_) InvalidateRect(canvas_->Handle(), nullptr, FALSE);
}

DialogEditor::~DialogEditor() {
  // The status pane must not keep drawing through a deleted editor.
  if (g_statusOwner == this) {
    if (EditorHost* host = GetEditorHost()) {
      host->SetStatusPainter(nullptr);
      host->SetEditorMenu(nullptr, nullptr);
    }
    g_statusOwner = nullptr;
  }
  // Leaves the set before editor_ goes, because ApplySettings is called on the members of that set
  // and uses editor_.
  OpenDialogEditors().erase(this);
  previews_.Destroy();
  editor_.reset();
}

HWND DialogEditor::CanvasWindow() const { return canvas_ ? canvas_->Handle() : nullptr; }

// The order matters: the canvas has to exist before the previews, which are its children, and
// LayoutChildren needs toolbar and canvas. Returns false when the editor window or the canvas
// cannot be made; a failed preview only shows a message and the editor still opens.
bool DialogEditor::CreateEditorWindow(HWND parent) {
  if (!Create(0, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 100, 100, parent)) return false;
  form_.owner = &dialog_;
  // The CCS styles stop the toolbar from sizing and placing itself, so LayoutChildren alone
  // decides. TBSTYLE_WRAPABLE lets it break into several rows in a narrow window.
  toolbar_ = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                             WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | TBSTYLE_WRAPABLE | CCS_NODIVIDER |
                                 CCS_NORESIZE | CCS_NOPARENTALIGN,
                             0, 0, 100, 24, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Tells the toolbar which TBBUTTON layout the caller uses; it has to come before the first
  // button is added.
  SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // Pictures on the buttons, the texts as their tooltips.
  SendMessageW(toolbar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS | TBSTYLE_EX_DRAWDDARROWS);
  SendMessageW(toolbar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(ToolbarPictures()));
  // An id of 0 marks a separator; text is the number of the UI string shown as the tooltip.
  struct Item {
    int id;
    int text;
    BYTE style;
  };
  static const Item kItems[] = {
      {kCmdDlgTest, 159, BTNS_BUTTON}, {0, 0, BTNS_SEP},
      {kCmdDlgGrid, 160, BTNS_CHECK}, {kCmdDlgMargin, 161, BTNS_CHECK}, {kCmdDlgSnap, 830, BTNS_CHECK},
      {0, 0, BTNS_SEP},
      {40021, 162, BTNS_DROPDOWN}, {40020, 163, BTNS_DROPDOWN}, {40019, 164, BTNS_DROPDOWN}, {40018, 165, BTNS_DROPDOWN},
      {0, 0, BTNS_SEP}, {40025, 166, BTNS_DROPDOWN}, {40027, 167, BTNS_DROPDOWN}, {0, 0, BTNS_SEP},
      {40026, 168, BTNS_BUTTON}, {40024, 169, BTNS_BUTTON}, {0, 0, BTNS_SEP},
      {40014, 170, BTNS_BUTTON}, {40015, 171, BTNS_BUTTON}, {40016, 172, BTNS_BUTTON}};
  int picture = 0;
  for (const Item& item : kItems) {
    TBBUTTON b{};
    // The counter moves on for real buttons only, since separators have no picture. The 15 buttons
    // thus take images 0 to 14, and kItems must keep the order of ToolbarPictures.
    b.iBitmap = item.id ? picture++ : 0;
    b.idCommand = item.id;
    b.fsStyle = item.style;
    b.fsState = TBSTATE_ENABLED;
    // A named copy that lives to the end of this pass, beyond the message that hands its pointer
    // to the toolbar.
    std::u16string text = item.text ? GetUiString(static_cast<uint32_t>(item.text)) : std::u16string();
    b.iString = item.text ? reinterpret_cast<INT_PTR>(text.c_str()) : 0;
    SendMessageW(toolbar_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
  }
  canvas_ = std::make_unique<DialogCanvas>(*this);
  if (!canvas_->Create(WS_EX_CLIENTEDGE, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 24,
                       100, 76, hwnd_))
    return false;
  if (!previews_.Create(form_, canvas_->Handle())) ShowMessage(u"The dialog's preview could not be created.", u"Dlgsmith", kMbOk | kMbIconError);
  editor_->SelectDialog();
  editor_->SetStyles(form_.exStyle, form_.style);
  editor_->UpdateExtremes();
  // The history's length at opening. AfterChange takes a different number for an edit, so this is
  // read last: steps recorded up to here do not mark the resource as modified.
  savedHistory_ = Recorder().History().GetNames(true).size();
  LayoutChildren();
  UpdateToolbar();
  return true;
}

// OnDeactivate comes first, so that the menu, the status pane and the selector let go of this
// editor. The previews go before the canvas that is their parent. The toolbar is merely forgotten
// here: as a child it is destroyed with the editor window.
void DialogEditor::DestroyEditorWindow() {
  OnDeactivate();
  editor_->CancelDrag();
  if (dragTip_) DestroyWindow(dragTip_);
  dragTip_ = nullptr;
  dragTipShown_ = false;
  previews_.Destroy();
  if (canvas_ && canvas_->Handle()) DestroyWindow(canvas_->Handle());
  canvas_.reset();
  toolbar_ = nullptr;
}

void DialogEditor::ShowToolbox(bool show) {
  MainWindow* main = GetMainWindow();
  if (main && main->Panel(kPanelToolbox)) main->ShowPanel(kPanelToolbox, show);
}

// Keeps the toolbox panel and the form editor on the same tool. A toolbox that differs from
// lastToolboxType_ means the user picked something, and the editor takes it, even if its own tool
// changed too. Otherwise a difference comes from the editor: last 3, toolbox 3 and editor 0 after
// placing a control sends the toolbox back to the pointer.
void DialogEditor::SyncTool() {
  Toolbox* box = GetToolbox();
  if (!box) return;
  const int boxType = box->GetSelectedType();
  if (boxType != lastToolboxType_) {
    editor_->toolboxType = boxType;
  } else if (editor_->toolboxType != boxType) {
    // The editor placed a control (or Ctrl went up): the toolbox follows.
    if (editor_->toolboxType == 0) box->SelectPointer();
    else box->SelectType(editor_->toolboxType);
  }
  lastToolboxType_ = box->GetSelectedType();
}

void DialogEditor::OnShown() {
  ShowToolbox(true);
  // Takes the toolbox's present choice as already seen. Otherwise SyncTool would read a tool
  // picked in another editor as a new choice here; this way the toolbox follows this editor's own
  // tool.
  lastToolboxType_ = GetToolbox() ? GetToolbox()->GetSelectedType() : 0;
  LayoutChildren();
  if (canvas_) SetFocus(canvas_->Handle());
  if (EditorHost* host = GetEditorHost()) {
    host->SetEditorMenu(EditorMenu(), L"Dialog");
    // The painter captures this, so it has to be taken off before the editor is deleted.
    // g_statusOwner remembers which editor must do that.
    host->SetStatusPainter([this](HDC dc, const RECT& r) { PaintStatus(dc, r); });
    g_statusOwner = this;
  }
  FillSelector();
  UpdateToolbar();
}

void DialogEditor::OnDeactivate() {
  ShowToolbox(false);
  // Another editor may have taken the menu and the pane already.
  if (ActiveEditor() != this && g_statusOwner != this) return;
  if (EditorHost* host = GetEditorHost()) {
    host->SetEditorMenu(nullptr, nullptr);
    host->SetStatusPainter(nullptr);
  }
  if (g_statusOwner == this) g_statusOwner = nullptr;
  // With the list empty, DrawSelectorItem and CompareSelectorItems recognise none of the pointers
  // they are given and fall back to the general versions.
  selectorObjects_.clear();
}

// Sizes the toolbar twice: first at the full width, so that it wraps its buttons, then to the
// height its last button shows it needs. A last button ending at 46 gives a bar 48 high with the
// canvas starting right below; the bar is never lower than 24.
void DialogEditor::LayoutChildren() {
  if (!hwnd_ || !canvas_) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  SetWindowPos(toolbar_, nullptr, 0, 0, client.right, 24, SWP_NOZORDER | SWP_NOACTIVATE);
  // The wrapped toolbar's height: the bottom of its last button.
  int buttons = static_cast<int>(SendMessageW(toolbar_, TB_BUTTONCOUNT, 0, 0));
  RECT last{0, 0, 0, 24};
  if (buttons > 0) SendMessageW(toolbar_, TB_GETITEMRECT, buttons - 1, reinterpret_cast<LPARAM>(&last));
  const int barHeight = std::max<int>(24, last.bottom + 2);
  SetWindowPos(toolbar_, nullptr, 0, 0, client.right, barHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(canvas_->Handle(), nullptr, 0, barHeight, client.right, std::max<int>(0, client.bottom - barHeight),
               SWP_NOZORDER | SWP_NOACTIVATE);
  AfterChange();
}

LRESULT DialogEditor::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      LayoutChildren();
      return 0;
    case WM_SETFOCUS:
      if (canvas_) SetFocus(canvas_->Handle());
      return 0;
    case kZoomMessage:
      Zoom(wParam);
      return 0;
    case kit::UM_KEYDOWN:
      // A key from the main window while the keyboard rests on no window
      // of its own: the canvas's keys.
      CanvasKey(static_cast<int>(wParam));
      return 0;
    case kRefreshMessage:
      // Cleared before the work, so that an edit made from here on can post a refresh of its own.
      refreshPosted_ = false;
      AfterChange();
      ShowProperties();
      return 0;
    case WM_COMMAND:
      // Buttons and menus: the command alone (lParam is the toolbar).
      if (OnCommand(LOWORD(wParam), 0)) return 0;
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->hwndFrom == toolbar_ && header->code == TBN_DROPDOWN) {
        auto* drop = reinterpret_cast<NMTOOLBARW*>(lParam);
        RECT r{};
        SendMessageW(toolbar_, TB_GETRECT, static_cast<WPARAM>(drop->iItem), reinterpret_cast<LPARAM>(&r));
        POINT p{r.left, r.bottom};
        ClientToScreen(toolbar_, &p);
        // Sends the screen point under the button along with the command. Its y sits in the high
        // word, so a y of 1 or more lifts the value above 0xFFFF, which is how OnCommand tells a
        // point from a plain command.
        OnCommand(drop->iItem, MAKELPARAM(p.x, p.y));
        return TBDDRET_DEFAULT;
      }
      break;
    }
    default:
      break;
  }
  return ResourceWindow::HandleMessage(message, wParam, lParam);
}

int DialogEditor::OuterWidth() const { return form_.pixelWidth; }
int DialogEditor::OuterHeight() const { return form_.pixelHeight; }
int DialogEditor::FrameLeft() const { return MakeCanvasLayout(form_, ScrollX(), ScrollY()).FrameLeft(); }
int DialogEditor::FrameTop() const { return MakeCanvasLayout(form_, ScrollX(), ScrollY()).FrameTop(); }

// Canvas position of the form's client corner at the present scroll position. Subtracting it from
// a mouse position gives the form pixels FormEditor works in: mouse x 150 with an origin at 40 is
// form x 110.
POINT DialogEditor::ClientOrigin() const {
  const CanvasLayout l = MakeCanvasLayout(form_, ScrollX(), ScrollY());
  return POINT{l.OriginX(), l.OriginY()};
}

void DialogEditor::UpdateScrollRange() {
  if (!canvas_) return;
  // The canvas's bars scroll over the dialog's frame and its margin.
  const CanvasLayout l = MakeCanvasLayout(form_, 0, 0);
  // The layout above is asked for at scroll position 0, so the range cannot shift with the
  // position it limits.
  canvas_->SetContentWidth(l.ContentWidth());
  canvas_->SetContentHeight(l.ContentHeight());
}

// AfterChange sets the scroll range, whose setters may report back here. The full update only
// redraws, which keeps the two from calling each other without end.
void DialogEditor::CanvasScrolled(int delta) {
  if (!canvas_) return;
  // A move by the bars or the wheel; a new size or content only redraws
  // (whoever changed it brings the rest up to date).
  if (delta == ScrollModel::kFullUpdate) InvalidateRect(canvas_->Handle(), nullptr, FALSE);
  else AfterChange();
}

void DialogEditor::UpdateToolbar() {
  if (!toolbar_) return;
  // Sets the pressed look from the state in aids_. The check buttons also toggle themselves when
  // clicked, and this overwrites their own idea of the state.
  auto check = [this](int id, bool on) { SendMessageW(toolbar_, TB_CHECKBUTTON, id, MAKELONG(on, 0)); };
  check(kCmdDlgGrid, aids_.GridShown());
  check(kCmdDlgMargin, aids_.MarginShown());
  check(kCmdDlgSnap, aids_.SnapOn());
  for (int id : {40014, 40015, 40016, 40018, 40019, 40020, 40021, 40024, 40025, 40026, 40027})
    SendMessageW(toolbar_, TB_ENABLEBUTTON, id, MAKELONG(editor_->IsCommandEnabled(id), 0));
  // The "Dialog" menu: the wizard needs controls.
  EnableMenuItem(EditorMenu(), kCmdDlgWizard, MF_BYCOMMAND | (form_.Controls().empty() ? MF_GRAYED : MF_ENABLED));
}

// Brings all that is shown into line with the form, and is called after changes of form,
// selection, scroll position or drag. In order: previews, drag tip, scroll range, toolbar,
// modified flag, status pane and selector. The property rows are not part of it; callers add
// ShowProperties where values may have changed. Without a canvas it does nothing.
void DialogEditor::AfterChange() {
  if (!canvas_) return;
  // While a control or a handle of the dialog is being dragged, the previews stay as they are. The
  // call that follows the release brings them up to date.
  if (editor_->Mode() == DragMode::kNone && dialogHandle_ < 0) {
    // The preview dialog follows the form's size; every control's window
    // is made again so that it shows its current styles, text and place.
    bool stale = false;
    for (const auto& c : form_.Controls()) {
      HWND w = previews_.WindowOf(*c);
      ControlWindowSpec plan = PreviewWindowSpec(*c);
      // A window is missing where the plan wants one, or there is one where the plan wants none.
      // That is settled below by making all of them again.
      if (plan.create != (w != nullptr)) stale = true;
      if (!w) continue;
      wchar_t text[256] = L"";
      GetWindowTextW(w, text, 256);
      // Visibility is left out on both sides of the comparison: the previews are hidden windows,
      // so that bit says nothing about a changed style.
      const uint32_t style = static_cast<uint32_t>(GetWindowLongW(w, GWL_STYLE)) & ~WS_VISIBLE;
      // Compared with the rectangle the window was made for, not with where
      // it put itself.
      if (!previews_.PlacedAsModel(*c) || style != (plan.style & ~WS_VISIBLE) ||
          plan.text != reinterpret_cast<const char16_t*>(text))
        previews_.CreateControlPreview(*c);
    }
    if (stale || previews_.Dialog() == nullptr) {
      for (const auto& c : form_.Controls()) previews_.CreateControlPreview(*c);
    }
    if (previews_.Dialog()) {
      RECT r{};
      GetWindowRect(previews_.Dialog(), &r);
      if (r.right - r.left != form_.pixelWidth || r.bottom - r.top != form_.pixelHeight)
        SetWindowPos(previews_.Dialog(), nullptr, 0, 0, form_.pixelWidth, form_.pixelHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // A drag can also end without a mouse release, by Escape or a lost capture, and its tip has to
  // go then too.
  if (dragTipShown_ && editor_->Mode() == DragMode::kNone) UpdateDragTip(0, 0);
  UpdateScrollRange();
  UpdateToolbar();
  // The length of the history is the sign of an edit: 4 steps before and 5 now set the modified
  // flag. Any difference counts, a smaller number as well. The new length is kept, so plain
  // redraws do not set the flag again.
  const size_t steps = Recorder().History().GetNames(true).size();
  if (steps != savedHistory_) {
    savedHistory_ = steps;
    SetModified(true);
  }
  UpdateEditCommands();
  InvalidateRect(canvas_->Handle(), nullptr, FALSE);
  // Status pane and selector are shared by all editors, so only the active one may write to them.
  if (ActiveEditor() == this) {
    editor_->UpdateStatus(editor_->Mode() != DragMode::kNone);
    if (EditorHost* host = GetEditorHost()) host->InvalidateStatusPane();
    // The selector follows added, removed and renamed controls.
    bool same = selectorObjects_.size() == form_.Controls().size() + 1;
    // Entry 0 of selectorObjects_ is the dialog itself, hence i + 1. Comparing pointers also
    // catches a changed order or a replaced control when the count is the same.
    for (size_t i = 0; same && i < form_.Controls().size(); ++i)
      same = selectorObjects_[i + 1] == form_.Controls()[i].get();
    if (!same) FillSelector();
  }
}

// Does the canvas part of a pending refresh now, for callers that need the form's state shown at
// once. The posted message still comes and rebuilds the property rows.
void DialogEditor::FinishTyping() {
  if (refreshPosted_) AfterChange();
}

void DialogEditor::Refresh() {
  editor_->UpdateExtremes();
  AfterChange();
}

// A drag in progress is cancelled first, because a history step may take away the controls it is
// moving. A count of 0 or less runs one step.
void DialogEditor::RunHistory(bool undo, int count) {
  editor_->CancelDrag();
  if (undo) Recorder().History().Undo(*editor_, count <= 0 ? 1 : count);
  else Recorder().History().Redo(*editor_, count <= 0 ? 1 : count);
  Refresh();
  ShowProperties();
}

// --- Mouse and keys ------------------------------------------------------------------

void DialogEditor::UpdateDragTip(int x, int y) {
  if (!canvas_) return;
  // The selection band gets no tip; the other drags get one as soon as the form editor has text
  // for it.
  const bool show = editor_->Mode() != DragMode::kNone && editor_->Mode() != DragMode::kBand && !editor_->dragText.empty();
  if (!dragTip_) {
    if (!show) return;
    // Made when first needed and then reused. It is a tracking tooltip, shown, moved and hidden by
    // the messages below, and TTF_ABSOLUTE makes it appear exactly at the point given.
    dragTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                               0, canvas_->Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    info.hwnd = canvas_->Handle();
    info.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(dragTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = canvas_->Handle();
  if (show) {
    std::u16string text = editor_->dragText;
    info.lpszText = reinterpret_cast<wchar_t*>(text.data());
    SendMessageW(dragTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    // 16 pixels right of and below the mouse, so that the tip does not cover the place being aimed
    // at.
    POINT p{x + 16, y + 16};
    ClientToScreen(canvas_->Handle(), &p);
    SendMessageW(dragTip_, TTM_TRACKPOSITION, 0, MAKELPARAM(p.x, p.y));
  }
  if (show != dragTipShown_) SendMessageW(dragTip_, TTM_TRACKACTIVATE, show, reinterpret_cast<LPARAM>(&info));
  dragTipShown_ = show;
}

std::u16string DialogEditor::DragTipText() const { return dragTipShown_ ? editor_->dragText : std::u16string(); }

// Tests the dialog's own handles first, in content coordinates (scroll position added), while
// FormEditor gets positions relative to the client corner. A hit starts a resize that lives only
// in dialogHandle_ and the two drag sizes; FormEditor's drag mode stays kNone.
void DialogEditor::CanvasButtonDown(uint32_t keys, int x, int y) {
  SyncTool();
  const POINT o = ClientOrigin();
  const int contentX = x + ScrollX(), contentY = y + ScrollY();
  if (editor_->DialogSelected() && editor_->Mode() == DragMode::kNone) {
    const int handle = HitDialogHandle(OuterWidth(), OuterHeight(), contentX, contentY);
    if (handle >= 0) {
      dialogHandle_ = handle;
      // Starting from the present size means that a press and release without a move finds nothing
      // to change.
      dialogDragCx_ = form_.cx;
      dialogDragCy_ = form_.cy;
      return;
    }
  }
  editor_->OnLButtonDown(keys, x - o.x, y - o.y);
  AfterChange();
}

void DialogEditor::CanvasMouseMove(uint32_t keys, int x, int y) {
  SyncTool();
  const POINT o = ClientOrigin();
  const int contentX = x + ScrollX(), contentY = y + ScrollY();
  if (dialogHandle_ >= 0) {
    int32_t cx = form_.cx, cy = form_.cy;
    // The form keeps its old size during the drag. The new one goes into the drag fields only,
    // from which PaintCanvas draws the outline and StatusSize takes its text.
    DialogHandleDragSize(form_, MakeCanvasLayout(form_, ScrollX(), ScrollY()), dialogHandle_, x, y,
                         aids_.MarginOffset(), cx, cy);
    dialogDragCx_ = cx;
    dialogDragCy_ = cy;
    InvalidateRect(canvas_->Handle(), nullptr, FALSE);
    if (EditorHost* host = GetEditorHost()) host->InvalidateStatusPane();
    return;
  }
  if (editor_->Mode() != DragMode::kNone) {
    editor_->OnMouseMove(keys, x - o.x, y - o.y);
    UpdateDragTip(x, y);
    AfterChange();
    return;
  }
  int cursor = editor_->OnHover(x - o.x, y - o.y);
  if (editor_->DialogSelected()) {
    const int handle = HitDialogHandle(OuterWidth(), OuterHeight(), contentX, contentY);
    // Maps the handle onto the codes of SizingCursor: 3 gets the left-right cursor, 4 the diagonal
    // one and any other the up-down one.
    if (handle >= 0) cursor = handle == 3 ? 3 : handle == 4 ? 0 : 1;
  }
  // The cross for a picked tool shows only where no other cursor applies, so sizing handles can
  // still be recognised.
  if (cursor == kCursorDefault && editor_->toolboxType) SetCursor(LoadCursorW(nullptr, IDC_CROSS));
  else SetCursor(LoadCursorW(nullptr, SizingCursor(cursor)));
}

void DialogEditor::CanvasButtonUp(uint32_t keys, int x, int y) {
  if (dialogHandle_ >= 0) {
    // Reset before anything else, for AfterChange leaves the previews alone as long as a handle is
    // held.
    dialogHandle_ = -1;
    // A size that came back to where it started is not set, so the form is left alone.
    if (dialogDragCx_ != form_.cx || dialogDragCy_ != form_.cy) editor_->SetDialogSize(dialogDragCx_, dialogDragCy_);
    AfterChange();
    ShowProperties();
    return;
  }
  const POINT o = ClientOrigin();
  editor_->OnLButtonUp(keys, x - o.x, y - o.y);
  // Placing a control may have changed the editor's tool; this tells the toolbox without waiting
  // for the next mouse move.
  SyncTool();
  UpdateDragTip(x, y);
  AfterChange();
  ShowProperties();
}

void DialogEditor::CanvasKey(int vk) {
  if (vk == VK_F5) {
    TestDialog();
    return;
  }
  if (vk == VK_ESCAPE && dialogHandle_ >= 0) {
    // Forgetting the handle is enough to cancel a resize, since the form itself was not changed
    // yet.
    dialogHandle_ = -1;
    if (GetCapture() == CanvasWindow()) ReleaseCapture();
    AfterChange();
    return;
  }
  // The high bit of GetKeyState tells that the key is down, which makes the short negative.
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  if (ctrl && vk == 'A') {
    editor_->SelectAll();
  } else if (ctrl && (vk == 'C' || vk == 'X' || vk == 'V')) {
    OnCommand(vk == 'C' ? kCmdDlgCopy : vk == 'X' ? kCmdDlgCut : kCmdDlgPaste, 0);
    return;
  } else if (ctrl && (vk == 'Z' || vk == 'Y')) {
    RunHistory(vk == 'Z', 1);
    return;
  } else {
    editor_->OnKeyDown(vk, ctrl, shift);
  }
  AfterChange();
  // Ctrl and Shift on their own repeat while held and change no property, so the rows are not
  // rebuilt for them.
  if (vk != VK_CONTROL && vk != VK_SHIFT) ShowProperties();
}

void DialogEditor::CanvasDoubleClick(int x, int y) {
  if (dialogHandle_ >= 0) return;
  const POINT o = ClientOrigin();
  editor_->OnDoubleClick(x - o.x, y - o.y);
  AfterChange();
  ShowProperties();
}

void DialogEditor::Zoom(WPARAM wParam) {
  const int32_t before = form_.zoom;
  editor_->CancelDrag();
  editor_->OnZoomMessage(wParam);
  // A message that leaves the zoom where it was needs no new windows.
  if (form_.zoom != before) RebuildPreviews();
}

// Makes the preview dialog and the controls' windows anew. AfterChange alone is not enough after a
// new font or zoom: it compares place, style and text, and none of these has to tell that a window
// still uses the old font.
void DialogEditor::RebuildPreviews() {
  if (!canvas_) return;
  previews_.Create(form_, canvas_->Handle());
  editor_->UpdateExtremes();
  AfterChange();
}

HMENU DialogEditor::EditorMenu() {
  static HMENU menu = nullptr;
  // A menu bar destroyed with the popup in it takes the popup along.
  if (menu && IsMenu(menu)) return menu;
  menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kCmdDlgTest, W(GetUiString(155)));
  AppendMenuW(menu, MF_STRING, kCmdDlgWizard, W(GetUiString(156)));
  AppendMenuW(menu, MF_STRING, kCmdDlgConfigure, W(GetUiString(158)));
  return menu;
}

// While the dialog itself is being resized, the pane shows its corner, 0, 0, with the dragged size
// from StatusSize; otherwise both texts come from FormEditor.
std::u16string DialogEditor::StatusPosition() const {
  return dialogHandle_ >= 0 ? std::u16string(u"0, 0") : editor_->statusPosition;
}

std::u16string DialogEditor::StatusSize() const {
  if (dialogHandle_ >= 0) return FormatInt(dialogDragCx_) + u" x " + FormatInt(dialogDragCy_);
  return editor_->statusSize;
}

void DialogEditor::PaintStatus(HDC dc, const RECT& r) {
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // Centres the 16-pixel icon in the pane: at a height of 22 it starts 3 pixels below the top.
  // Position takes the left half, size the right.
  const int middle = (r.left + r.right) / 2, iconTop = r.top + (r.bottom - r.top - 16) / 2;
  const std::u16string texts[2] = {StatusPosition(), StatusSize()};
  const int lefts[2] = {static_cast<int>(r.left) + 2, middle};
  const int rights[2] = {middle, static_cast<int>(r.right)};
  for (int i = 0; i < 2; ++i) {
    // Each icon takes 22 pixels with its spacing.
    if (HIMAGELIST icons = StatusIcons()) ImageList_Draw(icons, i, dc, lefts[i], iconTop, ILD_TRANSPARENT);
    RECT text{lefts[i] + 22, r.top, rights[i], r.bottom};
    DrawTextW(dc, W(texts[i]), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, oldFont);
}

namespace {

// Which parts of the font box the user changed: the fields left alone keep
// what the dialog holds (a face the box does not list, a size it rounds).
struct FontBoxTouches {
  const DialogFont* font = nullptr;  // the dialog's font, which the box opens on
  bool armed = false;  // the box has filled its lists (which it does by the same notifications)
  bool face = false, style = false, size = false, script = false;
};
// Connects the hook with the ChooseDialogFont call now running. It is set just before the modal
// box and cleared right after; while it is null the hook does nothing.
FontBoxTouches* g_fontTouches = nullptr;

// The box finds the face it is given in its list of the system's fonts; a
// face it does not list (MS Shell Dlg, which the system maps to another
// font, or a face of a font not installed here) leaves it on the list's
// first font and that font's first size. It then shows the dialog's own
// face, size and style all the same, as the fields that OK keeps while the
// user leaves them alone.
void ShowDialogFontInBox(HWND box, const DialogFont& f) {
  HWND faces = GetDlgItem(box, cmb1);
  const std::wstring face(W(f.face));
  if (faces && SendMessageW(faces, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(face.c_str())) == CB_ERR) {
    // Takes back the box's own choice before the text is written, so that the field is no longer
    // tied to the list's first font.
    SendMessageW(faces, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowTextW(faces, face.c_str());
  }
  if (HWND sizes = GetDlgItem(box, cmb3)) {
    const std::wstring points = std::to_wstring(f.pointSize);
    // A size found in the list is selected there; any other is written into the field as text.
    const LRESULT at = SendMessageW(sizes, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(points.c_str()));
    if (at != CB_ERR) SendMessageW(sizes, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    else SetWindowTextW(sizes, points.c_str());
  }
  // Each style entry's data holds its weight in the low word and whether it
  // is italic in the high word: the entry of the dialog's italic with the
  // weight nearest the dialog's is shown.
  if (HWND styles = GetDlgItem(box, cmb2)) {
    const int count = static_cast<int>(SendMessageW(styles, CB_GETCOUNT, 0, 0));
    // For weight 600 and entries of 400 and 700 the distances are 200 and 100, so 700 is chosen;
    // on a tie the earlier entry stays. If no entry has the right slant, best stays -1 and the box
    // keeps its own choice.
    int best = -1, bestDistance = 0;
    for (int i = 0; i < count; ++i) {
      const LRESULT data = SendMessageW(styles, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
      if (data == CB_ERR || (HIWORD(data) != 0) != (f.italic != 0)) continue;
      const int distance = std::abs(static_cast<int>(LOWORD(data)) - f.weight);
      if (best < 0 || distance < bestDistance) best = i, bestDistance = distance;
    }
    if (best >= 0) SendMessageW(styles, CB_SETCURSEL, static_cast<WPARAM>(best), 0);
  }
}

// Returns 0 in all cases, so the font box goes on handling each message itself; the hook only
// notes what the user touched.
UINT_PTR CALLBACK FontBoxHook(HWND box, UINT message, WPARAM wParam, LPARAM) {
  if (!g_fontTouches) return 0;
  if (message == WM_INITDIALOG) {
    // Before the box is armed: what is shown here is no change of the user's.
    if (g_fontTouches->font) ShowDialogFontInBox(box, *g_fontTouches->font);
    g_fontTouches->armed = true;
  }
  if (message != WM_COMMAND || !g_fontTouches->armed) return 0;
  const UINT code = HIWORD(wParam);
  // A pick from a list or typing into its field counts as a change. Other notifications, such as a
  // list opening or the focus moving, do not.
  if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE) return 0;
  switch (LOWORD(wParam)) {
    case cmb1: g_fontTouches->face = true; break;
    case cmb2: g_fontTouches->style = true; break;
    case cmb3: g_fontTouches->size = true; break;
    case cmb5: g_fontTouches->script = true; break;
  }
  return 0;
}

}  // namespace

// Opens the system's font box on the dialog's font and takes back only the fields the user
// touched. Cancel returns false with the form unchanged; OK returns true, even when no value
// differs.
bool DialogEditor::ChooseDialogFont() {
  DialogFont& f = form_.font;
  LOGFONTW font{};
  HDC screen = GetDC(nullptr);
  // Points become pixels, negative because the character height is meant: 9 points at 96 dpi give
  // -(9 * 96 / 72) = -12.
  font.lfHeight = -MulDiv(f.pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  font.lfWeight = f.weight;
  font.lfItalic = f.italic;
  font.lfCharSet = f.charset;
  // lfFaceName holds 32 characters including the terminator. Copying 31 at most leaves the final
  // zero from the initialisation in place.
  const size_t n = std::min<size_t>(f.face.size(), LF_FACESIZE - 1);
  std::memcpy(font.lfFaceName, f.face.data(), n * sizeof(wchar_t));
  CHOOSEFONTW choose{};
  choose.lStructSize = sizeof choose;
  choose.hwndOwner = GetAncestor(hwnd_, GA_ROOT);
  choose.lpLogFont = &font;
  choose.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS | CF_ENABLEHOOK;
  choose.lpfnHook = FontBoxHook;
  FontBoxTouches touched;
  touched.font = &f;
  g_fontTouches = &touched;
  const BOOL chosen = ChooseFontW(&choose);
  g_fontTouches = nullptr;
  if (!chosen) return false;
  // A copy, because f refers to the form's own font, which SetFont changes; the comparison below
  // needs the old values.
  const DialogFont before = f;
  // OK with nothing changed changes nothing; a changed face brings its own
  // character set.
  std::u16string face = touched.face ? std::u16string(reinterpret_cast<const char16_t*>(font.lfFaceName)) : f.face;
  const int32_t weight = touched.style ? font.lfWeight : f.weight;
  const bool italic = touched.style ? font.lfItalic != 0 : f.italic != 0;
  const uint8_t charset = touched.face || touched.script ? font.lfCharSet : f.charset;
  // The box reports tenths of a point: 90 is 9 points.
  const int32_t points = touched.size ? choose.iPointSize / 10 : f.pointSize;
  editor_->SetFont(face, weight, italic, charset, points);
  if (f.face != before.face || f.pointSize != before.pointSize || f.weight != before.weight ||
      f.italic != before.italic || f.charset != before.charset)
    SetModified(true);
  RebuildPreviews();
  return true;
}

intptr_t DialogEditor::FontRowCommand(PropertyItem* item, PropertyTarget* target) {
  // The grid calls this without an object, so the editor is found through the target. Another kind
  // of target or a cancelled box returns 0 and leaves the row as it was.
  auto* editor = dynamic_cast<DialogEditor*>(target);
  if (!editor || !editor->ChooseDialogFont()) return 0;
  item->SetText(NewPropertyText(editor->editor_->FontText()));
  // The rows are made again once the grid has left this call.
  editor->RefreshLater();
  return 1;
}

// --- The properties panel's object selector ----------------------------------------------

void DialogEditor::FillSelector() {
  EditorHost* host = GetEditorHost();
  if (!host) return;
  host->ClearSelector();
  selectorObjects_.clear();
  // The dialog always comes first and the controls follow in the form's order. AfterChange,
  // drawing and comparing all rely on entry 0 being the dialog.
  selectorObjects_.push_back(&dialog_);
  for (const auto& c : form_.Controls()) selectorObjects_.push_back(c.get());
  for (const SymbolicId* o : selectorObjects_) host->AddSelectorObject(o);
  ShowCurrentInSelector();
}

void DialogEditor::ShowCurrentInSelector() {
  EditorHost* host = GetEditorHost();
  if (!host || selectorObjects_.empty()) return;
  // Stays null when several controls are selected, as no single entry stands for them.
  const SymbolicId* current = nullptr;
  if (editor_->DialogSelected() || editor_->Selection().empty()) current = &dialog_;
  else if (editor_->Selection().size() == 1) current = editor_->Selection()[0];
  host->SelectSelectorObject(current);
}

void DialogEditor::DrawSelectorItem(const DRAWITEMSTRUCT& item) {
  const auto* holder = reinterpret_cast<const SymbolicId*>(item.itemData);
  // The pointer is looked up by its value before it is used. Only an object in selectorObjects_ is
  // known to be this editor's; for anything else the general drawing takes over.
  const auto known = std::find(selectorObjects_.begin(), selectorObjects_.end(), holder);
  if (item.itemID == static_cast<UINT>(-1) || !holder || known == selectorObjects_.end()) {
    DrawSelectorEntry(item);
    return;
  }
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool isDialog = known == selectorObjects_.begin();
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                  : isDialog ? RGB(128, 0, 0) : GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old = SelectObject(item.hDC, BoldUiFont());
  const std::u16string name = holder->GetName();
  RECT r = item.rcItem;
  r.left += 2;
  DrawTextW(item.hDC, W(name), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (!isDialog) {
    SIZE size{};
    // Measured while the bold font is still selected, because the name was drawn in it. The type
    // name follows 5 pixels after it in the normal font.
    GetTextExtentPoint32W(item.hDC, W(name), static_cast<int>(name.size()), &size);
    r.left += size.cx + 5;
    SelectObject(item.hDC, GetStockObject(DEFAULT_GUI_FONT));
    // The cast holds because FillSelector puts only controls after the first entry.
    const auto* control = static_cast<const Control*>(holder);
    const std::u16string& type = ControlTypeTable()[static_cast<size_t>(control->GetTypeCode())].displayName;
    DrawTextW(item.hDC, W(type), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(item.hDC, old);
}

// Returns -1, 0 or 1 for the selector's sort order. Within it a null Control stands for the
// dialog. Pointers unknown to this editor go to the general comparison.
int DialogEditor::CompareSelectorItems(const COMPAREITEMSTRUCT& item) {
  const auto* a = reinterpret_cast<const SymbolicId*>(item.itemData1);
  const auto* b = reinterpret_cast<const SymbolicId*>(item.itemData2);
  const auto ka = std::find(selectorObjects_.begin(), selectorObjects_.end(), a);
  const auto kb = std::find(selectorObjects_.begin(), selectorObjects_.end(), b);
  if (ka == selectorObjects_.end() || kb == selectorObjects_.end()) return CompareSelectorEntries(item);
  auto control = [this](std::vector<const SymbolicId*>::const_iterator k) -> const Control* {
    return k == selectorObjects_.begin() ? nullptr : static_cast<const Control*>(*k);
  };
  const Control *x = control(ka), *y = control(kb);
  // The dlg:: prefix reaches the free function, which this member's name would otherwise hide. It
  // only tells whether the first comes before the second, so it is asked both ways; no both times
  // means equal.
  if (dlg::CompareSelectorItems(x, y)) return -1;
  if (dlg::CompareSelectorItems(y, x)) return 1;
  return 0;
}

void DialogEditor::SelectFromSelector(const SymbolicId* holder) {
  // A choice made during a drag is ignored, since the drag works on the present selection. Below,
  // the holder is compared with the form's controls instead of being cast, so an unknown pointer
  // selects nothing.
  if (!holder || editor_->Mode() != DragMode::kNone) return;
  if (holder == static_cast<const SymbolicId*>(&dialog_)) {
    editor_->SelectDialog();
  } else {
    for (const auto& c : form_.Controls())
      if (c.get() == holder) editor_->SelectOnly(c.get());
  }
  AfterChange();
  ShowProperties();
}

HMENU DialogEditor::BuildContextMenu() const {
  // One flag per menu position, separators included: 4, 6, 8 and 10 are separators and go unread,
  // and 5 belongs to the Order popup. A new entry in the middle shifts the positions after it.
  const std::array<bool, 12> state = editor_->ContextMenuState();
  HMENU order = CreatePopupMenu();
  AppendMenuW(order, MF_STRING, 40117, L"Bring To Front");
  AppendMenuW(order, MF_STRING, 40118, L"Send To Back");
  AppendMenuW(order, MF_STRING, 40119, L"Bring Forward");
  AppendMenuW(order, MF_STRING, 40120, L"Send Backward");
  HMENU menu = CreatePopupMenu();
  auto add = [&](int position, UINT id, const wchar_t* text) {
    AppendMenuW(menu, MF_STRING | (state[static_cast<size_t>(position)] ? 0 : MF_GRAYED), id, text);
  };
  add(0, kCmdDlgCut, L"Cut");
  add(1, kCmdDlgCopy, L"Copy");
  add(2, kCmdDlgPasteHere, L"Paste here");
  add(3, kCmdDlgDelete, L"Delete");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // From here the popup belongs to menu, so destroying menu takes it along.
  AppendMenuW(menu, MF_POPUP | (state[5] ? 0 : MF_GRAYED), reinterpret_cast<UINT_PTR>(order), L"Order");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(7, kCmdDlgFit, L"Fit to contents");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(9, kCmdDlgTest, L"Preview");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(11, kCmdDlgProperties, L"Properties");
  return menu;
}

// Pasting at the click needs the point, which OnCommand has no room for, so it is done here after
// turning canvas pixels into the dialog's units. An id of 0 means the menu was closed without a
// choice.
void DialogEditor::RunContextChoice(int id, int x, int y) {
  if (id == kCmdDlgPasteHere) {
    const POINT o = ClientOrigin();
    editor_->Paste(true, form_.ToDialogX(x - o.x), form_.ToDialogY(y - o.y));
    AfterChange();
    ShowProperties();
  } else if (id) {
    OnCommand(id, 0);
  }
}

void DialogEditor::CanvasContextMenu(int x, int y) {
  HMENU menu = BuildContextMenu();
  POINT screen{x, y};
  ClientToScreen(CanvasWindow(), &screen);
  // TPM_RETURNCMD gives the chosen ID back directly instead of sending a WM_COMMAND, so the click
  // position is still at hand for the choice.
  const int id = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, CanvasWindow(), nullptr);
  DestroyMenu(menu);
  RunContextChoice(id, x, y);
}

// Entry 1 treats each control by itself, 2 the selection as a group, and 3, for centring only,
// centres on a control. Centring a group takes two selected controls, aligning one at an edge
// takes three. RunAlignChoice repeats these limits, so both have to change together.
HMENU DialogEditor::BuildAlignMenu(int command) const {
  const size_t selected = editor_->Selection().size();
  const bool centring = command == 40025 || command == 40027;
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 1, reinterpret_cast<const wchar_t*>(GetUiString(153).c_str()));
  AppendMenuW(menu, MF_STRING | ((centring ? selected >= 2 : selected >= 3) ? 0 : MF_GRAYED), 2,
              reinterpret_cast<const wchar_t*>(GetUiString(154).c_str()));
  if (centring) AppendMenuW(menu, MF_STRING | (selected >= 2 ? 0 : MF_GRAYED), 3, L"Control");
  return menu;
}

void DialogEditor::RunAlignChoice(int command, int entry) {
  FormEditor& e = *editor_;
  const bool centring = command == 40025 || command == 40027;
  const size_t selected = e.Selection().size();
  if (!e.IsCommandEnabled(command)) return;
  // Greyed entries run nothing.
  if ((entry == 2 && selected < (centring ? 2u : 3u)) || (entry == 3 && selected < 2)) return;
  if (entry == 1) {
    e.AlignIndividually(command);
  } else if (entry == 2) {
    if (command == 40025) e.CenterGroupVertically();
    else if (command == 40027) e.CenterGroupHorizontally();
    else e.AlignAsGroup(command);
  } else if (entry == 3 && centring) {
    e.CenterOnControl(command);
  } else {
    // Reached by entry 0, a menu closed without a choice: nothing changed, so nothing is
    // refreshed.
    return;
  }
  AfterChange();
  ShowProperties();
}

// --- Commands -------------------------------------------------------------------------

bool DialogEditor::RunLayoutCommand(int id) {
  // The result tells whether the command belongs here, not whether it did anything. A disabled one
  // also returns true, so OnCommand does not pass it on to the base class.
  FormEditor& e = *editor_;
  switch (id) {
    case 40014: case 40015: case 40016:
      if (e.IsCommandEnabled(id)) e.AlignIndividually(id);
      return true;
    case 40018: case 40019: case 40020: case 40021:
      if (e.IsCommandEnabled(id)) e.AlignIndividually(id);
      return true;
    case 40025:
      // A single control is centred by itself; from two on the group is centred as a whole.
      if (e.IsCommandEnabled(id)) e.Selection().size() > 1 ? e.CenterGroupVertically() : e.AlignIndividually(id);
      return true;
    case 40027:
      if (e.IsCommandEnabled(id)) e.Selection().size() > 1 ? e.CenterGroupHorizontally() : e.AlignIndividually(id);
      return true;
    case 40024:
      if (e.IsCommandEnabled(id)) e.SpaceVertically();
      return true;
    case 40026:
      if (e.IsCommandEnabled(id)) e.SpaceHorizontally();
      return true;
    case 40117: case 40118: case 40119: case 40120:
      e.OrderCommand(id);
      return true;
    case 42005: {
      if (form_.Controls().empty()) return true;
      editor_->CancelDrag();
      WizardState state{this};
      DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(132), GetAncestor(hwnd_, GA_ROOT),
                      TabOrderWizardProc, reinterpret_cast<LPARAM>(&state));
      return true;
    }
    default:
      return false;
  }
}

void DialogEditor::OnKeyUp(int key) {
  // Ctrl released ends a sticky insert, also when the toolbox or another
  // panel had the keyboard.
  if (key != VK_CONTROL || !canvas_) return;
  Editor().OnCtrlReleased();
  AfterChange();
  ToolChanged();
}

// The parameter is 0 for a plain command, a screen point above 0xFFFF from a drop-down arrow, or a
// step count for undo and redo. Commands that break out of the switch share the refresh at the
// end; undo and redo refresh in RunHistory and the align menu in RunAlignChoice.
bool DialogEditor::OnCommand(int command, LPARAM parameter) {
  FormEditor& e = *editor_;
  const bool alignment = (command >= 40018 && command <= 40021) || command == 40025 || command == 40027;
  if (alignment && static_cast<uintptr_t>(parameter) > 0xFFFF) {
    // The drop-down arrow of the toolbar button: the choice pop-up at that
    // screen point.
    HMENU menu = BuildAlignMenu(command);
    // Read as signed values, because points on a monitor left of or above the main one are
    // negative.
    const int entry = TrackPopupMenu(menu, TPM_RETURNCMD, static_cast<short>(LOWORD(parameter)),
                                     static_cast<short>(HIWORD(parameter)), 0, hwnd_, nullptr);
    DestroyMenu(menu);
    RunAlignChoice(command, entry);
    return true;
  }
  switch (command) {
    case 40003:
    case 40004:
      if (static_cast<uintptr_t>(parameter) > 0xFFFF) return ResourceWindow::OnCommand(command, parameter);
      // 40004 undoes and 40003 redoes. A missing count arrives as 0, which RunHistory takes as one
      // step.
      RunHistory(command == 40004, LOWORD(parameter));
      return true;
    case kCmdDlgCopy: e.CopySelection(); break;
    case kCmdDlgCut: e.CutSelection(); break;
    case kCmdDlgDelete: e.DeleteSelection(); break;
    case kCmdDlgPaste: e.Paste(false); break;
    case kCmdDlgSelectAll: e.SelectAll(); break;
    case kCmdDlgFit: e.FitToContents(0); break;
    // Nothing to do here: the ShowProperties call after the switch is the command.
    case kCmdDlgProperties: break;
    case kCmdDlgTest: TestDialog(); return true;
    case kCmdDlgConfigure:
      editor_->CancelDrag();
      ShowOptionsDialog(GetAncestor(hwnd_, GA_ROOT), 134);
      for (DialogEditor* open : OpenDialogEditors()) open->ApplySettings();
      break;
    case kCmdDlgGrid: aids_.SetGridVisible(!aids_.GridShown()); break;
    case kCmdDlgMargin: aids_.SetMarginVisible(!aids_.MarginShown()); break;
    case kCmdDlgSnap: aids_.SetSnapVisible(!aids_.SnapOn()); break;
    default:
      if (!RunLayoutCommand(command)) return ResourceWindow::OnCommand(command, parameter);
      break;
  }
  AfterChange();
  ShowProperties();
  return true;
}

bool DialogEditor::CanCopy() { return !editor_->Selection().empty(); }
bool DialogEditor::CanCut() { return !editor_->Selection().empty(); }
bool DialogEditor::CanPaste() { return !ControlClipboard().empty(); }
bool DialogEditor::CanDeleteSelection() { return !editor_->Selection().empty(); }

void DialogEditor::TestDialog() {
  editor_->CancelDrag();
  // Returns only when the test dialog has been closed; the keyboard then goes back to the canvas.
  ShowTestDialog(form_, GetAncestor(hwnd_, GA_ROOT));
  if (canvas_) SetFocus(canvas_->Handle());
}

// --- Painting ---------------------------------------------------------------------------

void DialogEditor::PaintCanvas(HDC target) {
  // Draws into a memory bitmap and copies it to the window in one step, so that half-drawn stages
  // never show. Later layers cover earlier ones: workspace, frame and caption, the form's content,
  // the dialog's handles and at last the outline of a resize.
  RECT client{};
  GetClientRect(canvas_->Handle(), &client);
  HDC dc = CreateCompatibleDC(target);
  // At least 1 x 1, so that a canvas squeezed to nothing still has a bitmap to draw into.
  HBITMAP bitmap = CreateCompatibleBitmap(target, std::max<int>(1, client.right), std::max<int>(1, client.bottom));
  HGDIOBJ old = SelectObject(dc, bitmap);
  FillRect(dc, &client, GetSysColorBrush(COLOR_APPWORKSPACE));
  const int ox = kContentOffset - ScrollX(), oy = kContentOffset - ScrollY();
  // The dialog's frame and caption, drawn after its styles.
  RECT outer{ox, oy, ox + OuterWidth(), oy + OuterHeight()};
  FillRect(dc, &outer, GetSysColorBrush(COLOR_BTNFACE));
  if (FrameLeft() > 0) DrawEdge(dc, &outer, EDGE_RAISED, BF_RECT);
  // FrameLeft is the border alone, FrameTop the border with the caption below it, so the
  // difference is the caption's height: 31 and 8 give 23.
  const int captionHeight = FrameTop() - FrameLeft();
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME. Comparing with the full value
  // keeps a dialog that has just a border from getting a caption.
  if ((form_.style & WS_CAPTION) == WS_CAPTION && captionHeight > 0) {
    RECT caption{outer.left + FrameLeft(), outer.top + FrameLeft(), outer.right - FrameLeft(),
                 outer.top + FrameTop() - 1};
    FillRect(dc, &caption, GetSysColorBrush(COLOR_ACTIVECAPTION));
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    HFONT font = CreateFontIndirectW(&ncm.lfCaptionFont);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    RECT text = caption;
    text.left += 4;
    // The caption as the dialog shows it.
    std::u16string title = ResourceTextOf(form_.caption, form_.wideCaption);
    DrawTextW(dc, W(title), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    DeleteObject(font);
  }
  const POINT o = ClientOrigin();
  POINT previous{};
  // PreviewSet paints in the form's client pixels, so the origin is moved to the client corner for
  // this call and put back for the handles, which use canvas pixels.
  SetViewportOrgEx(dc, o.x, o.y, &previous);
  previews_.Paint(dc, *editor_);
  SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
  // The dialog's own handles while it is the current object: five hollow
  // ones, the three that resize it filled.
  if (editor_->DialogSelected()) {
    auto handles = DialogHandleRects(OuterWidth(), OuterHeight());
    for (size_t i = 0; i < handles.size(); ++i) {
      RECT h{handles[i].left - ScrollX(), handles[i].top - ScrollY(), handles[i].right - ScrollX(),
             handles[i].bottom - ScrollY()};
      FillRect(dc, &h, GetSysColorBrush(i >= 5 ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      FrameRect(dc, &h, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
  }
  // The outline of a dialog resize in progress.
  if (dialogHandle_ >= 0) {
    // The frame's share of the outer size, which stays the same during a resize: outer 316 and
    // client 300 give fw = 16, so a dragged client width of 350 is outlined at 366.
    const int fw = OuterWidth() - form_.ToPixelX(form_.cx), fh = OuterHeight() - form_.ToPixelY(form_.cy);
    RECT r{ox, oy, ox + form_.ToPixelX(dialogDragCx_) + fw, oy + form_.ToPixelY(dialogDragCy_) + fh};
    DrawFocusRect(dc, &r);
  }
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// --- Properties -----------------------------------------------------------------------------

void DialogEditor::RefreshLater() {
  // No second message is posted while one is waiting, so several edits in a row cause one rebuild.
  // Row callbacks come here instead of calling ShowProperties, which would destroy the item the
  // grid is still working with.
  if (refreshPosted_ || !hwnd_) return;
  refreshPosted_ = true;
  PostMessageW(hwnd_, kRefreshMessage, 0, 0);
}

PropertyItem& DialogEditor::AddGridItem(int row, bool control) {
  // gridRows_ is keyed by the item's address, and the grid is given that address too, so an item
  // has to stay in place while others are added.
  PropertyItem& item = gridItems_.emplace_back();
  GridRow& info = gridRows_[&item];
  info.row = row;
  info.control = control;
  return item;
}

uint32_t DialogEditor::FillChoices(void* list, PropertyItem* item, PropertyTarget* target) {
  auto* editor = dynamic_cast<DialogEditor*>(target);
  if (!editor) return 0;
  auto it = editor->gridRows_.find(item);
  if (it == editor->gridRows_.end()) return 0;
  int widest = 0;
  for (auto& choice : it->second.choices) {
    // The cast to the base class comes before the one to a number, so that the list holds the
    // address of a PropertyValue whatever the layout of the derived class.
    SendMessageW(static_cast<HWND>(list), LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(static_cast<PropertyValue*>(choice.get())));
    widest = std::max(widest, GetTextWidth(choice->GetText()) + 8);
  }
  // Packs two results into one number: the count in the low word, the width of the widest entry
  // plus 8 in the high word. Three choices with a widest text of 60 give (68 << 16) | 3.
  return static_cast<uint32_t>(it->second.choices.size()) | (static_cast<uint32_t>(std::min(widest, 0xFFFF)) << 16);
}

// Takes over text: every refusal frees it, and acceptance hands it to the item. A refused value
// beeps, and the posted refresh brings the old one back into the row. Acceptance also reports
// kPropNoUndo, so that the edit does not get a second undo step.
uint32_t DialogEditor::TextRowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target,
                                      int32_t) {
  auto* editor = dynamic_cast<DialogEditor*>(target);
  auto it = editor ? editor->gridRows_.find(item) : decltype(editor->gridRows_.end()){};
  if (!editor || it == editor->gridRows_.end()) {
    FreePropertyText(text);
    return 0;
  }
  const std::u16string value(text, static_cast<size_t>(std::max(length, 0)));
  FormEditor& e = *editor->editor_;
  const int row = it->second.row;
  int result = 0;
  if (!it->second.control) {
    result = row == kRowCaption ? e.OnCaptionChanged(value) : e.OnDialogNumberRow(row, value);
  } else {
    // Rows 161 to 164 are told by number, the others by the name in the table. Those names are
    // therefore keys, and AddControlRows compares the same ones.
    const std::u16string& name = ControlPropertyTable()[static_cast<size_t>(row)].name;
    if (row >= 161 && row <= 164) result = e.OnControlNumberRow(row, value);
    else if (name == u"ID") result = e.OnControlIdRow(value, nullptr, true);
    else if (name == u"Class") result = e.OnCustomClassRow(value);
    else if (name == u"Style") result = e.OnCustomStyleRow(false, value);
    else if (name == u"Extended Style") result = e.OnCustomStyleRow(true, value);
    else result = e.OnControlTextRow(value, nullptr);
  }
  if (!(result & kChangeAccepted)) {
    FreePropertyText(text);
    MessageBeep(MB_ICONWARNING);
    editor->RefreshLater();
    return 0;
  }
  // The form recorded its own undo step.
  item->SetText(text);
  editor->RefreshLater();
  return kPropAccepted | kPropNoUndo;
}

// Finds the chosen value by comparing addresses with the row's own choices; its position there is
// the value passed on. In the menu row position 0 means no menu and becomes an empty name. Returns
// false for an unknown item or a value that is not from its list.
bool DialogEditor::OnPropertyChanged(PropertyItem* item) {
  auto it = gridRows_.find(item);
  if (it == gridRows_.end()) return false;
  int index = -1;
  for (size_t i = 0; i < it->second.choices.size(); ++i)
    if (item->Object() == it->second.choices[i].get()) index = static_cast<int>(i);
  if (index < 0) return false;
  if (it->second.control) editor_->OnControlPropertyChanged(it->second.row, index);
  else if (it->second.row == kRowMenu)
    editor_->SetMenuByName(
        index == 0 ? std::u16string() : std::u16string(it->second.choices[static_cast<size_t>(index)]->GetText()),
        kRowMenu);
  else editor_->OnDialogPropertyChanged(it->second.row, index);
  RefreshLater();
  return true;
}

void DialogEditor::AddDialogRows() {
  const auto& table = DialogPropertyTable();
  for (int row = 0; row < kDialogPropertyCount; ++row) {
    const DialogPropertyRow& r = table[static_cast<size_t>(row)];
    PropertyItem& item = AddGridItem(row, false);
    const std::u16string& name = GetUiString(static_cast<uint32_t>(r.uiText));
    if (r.kind == kDlgCategory) {
      InitCategoryItem(item, name.c_str());
      continue;
    }
    item.name = name.c_str();
    // A row's help text has the number right after that of its name.
    item.help = GetUiString(static_cast<uint32_t>(r.uiText + 1)).c_str();
    const int32_t value = editor_->DialogRowValue(row);
    GridRow& info = gridRows_[&item];
    switch (r.kind) {
      case kDlgBool:
      case kDlgChoice: {
        // True is added first, so in these rows the value 0 stands for True and 1 for False: the
        // value is a list position, not a truth value.
        if (r.kind == kDlgBool) {
          info.choices.push_back(std::make_unique<ChoiceValue>(u"True"));
          info.choices.push_back(std::make_unique<ChoiceValue>(u"False"));
        } else {
          for (int t : r.choiceTexts)
            info.choices.push_back(std::make_unique<ChoiceValue>(GetUiString(static_cast<uint32_t>(t))));
        }
        item.kind = kItemObjectList;
        item.filler = FillChoices;
        // A value outside the list leaves the row without a chosen entry.
        if (value >= 0 && static_cast<size_t>(value) < info.choices.size()) item.SetObject(info.choices[value].get());
        break;
      }
      case kDlgNumber:
        item.kind = kItemNumber | kItemOwnsValue | (NumberRowTakesSign(row, false) ? kItemSigned : 0);
        item.handler.change = TextRowChanged;
        item.SetText(NewPropertyText(FormatInt(value)));
        break;
      case kDlgText:
        item.kind = kItemText | kItemOwnsValue;
        if (row == kRowCaption) item.handler.change = TextRowChanged;
        else item.kind |= kItemReadOnly;
        item.SetText(NewPropertyText(row == kRowCaption ? editor_->CaptionShown() : form_.className));
        break;
      case kDlgCommand:
        // Font(Size): the "..." button opens the font dialog.
        item.kind = kItemButton | kItemOwnsValue;
        item.handler.command = FontRowCommand;
        item.SetText(NewPropertyText(editor_->FontText()));
        break;
      default: {
        // Menu: none, or one of the document's menus.
        const std::u16string current = editor_->MenuName();
        // The first entry (no menu) shows the "none" text.
        for (const std::u16string& name : editor_->MenuChoices())
          info.choices.push_back(name.empty() ? std::make_unique<ChoiceValue>(0) : std::make_unique<ChoiceValue>(name));
        item.kind = kItemObjectList;
        item.filler = FillChoices;
        // Entry 0 is matched by an empty menu name rather than by its text, since it shows the
        // word for none.
        for (size_t i = 0; i < info.choices.size(); ++i)
          if (i == 0 ? current.empty() : current == info.choices[i]->GetText()) item.SetObject(info.choices[i].get());
        break;
      }
    }
    // Added after the switch, because the cases above assign item.kind anew and would wipe the
    // flag.
    if (editor_->DialogRowReadOnly(row)) item.kind |= kItemReadOnly;
  }
}

// The rows depend on the type of the primary control. List rows show the value common to the
// selection, while the text and number rows show the primary control's own.
void DialogEditor::AddControlRows() {
  Control* primary = editor_->Primary();
  if (!primary) return;
  auto& table = ControlPropertyTable();
  for (int row : ControlPanelRows(primary->GetTypeCode())) {
    // Row numbers outside the table are skipped, as the access below does not check them.
    if (row < 0 || row >= kPropertyCount) continue;
    PropertyRow& r = table[static_cast<size_t>(row)];
    PropertyItem& item = AddGridItem(row, true);
    if (r.kind == kPropCategory) {
      InitCategoryItem(item, r.name.c_str());
      continue;
    }
    item.name = r.name.c_str();
    item.help = u"";
    GridRow& info = gridRows_[&item];
    if (r.kind == kPropBool || r.kind == kPropChoice) {
      for (const std::u16string& choice : r.choices) info.choices.push_back(std::make_unique<ChoiceValue>(choice));
      item.kind = kItemObjectList;
      item.filler = FillChoices;
      const int32_t value = editor_->CommonControlValue(row);
      if (value >= 0 && static_cast<size_t>(value) < info.choices.size()) item.SetObject(info.choices[value].get());
      continue;
    }
    // Uses the same keys as TextRowChanged: 161 to 164 by number, the rest by name. A row that
    // matches none of them shows an empty text.
    std::u16string text;
    if (row == 161) text = FormatInt(primary->x);
    else if (row == 162) text = FormatInt(primary->y);
    else if (row == 163) text = FormatInt(primary->cx);
    else if (row == 164) text = FormatInt(primary->cy);
    else if (r.name == u"ID") text = primary->GetName();
    else if (r.name == u"Caption") text = editor_->ControlTextShown(*primary);
    else if (r.name == u"Class") text = primary->GetClassName();
    else if (r.name == u"Style") text = u"0x" + FormatHex32(primary->style);
    else if (r.name == u"Extended Style") text = u"0x" + FormatHex32(primary->exStyle);
    item.kind = (r.kind == kPropNumber ? kItemNumber : kItemText) | kItemOwnsValue;
    if (r.kind == kPropNumber && NumberRowTakesSign(row, true)) item.kind |= kItemSigned;
    if (r.kind == kPropObject) item.kind |= kItemReadOnly;
    else item.handler.change = TextRowChanged;
    item.SetText(NewPropertyText(text));
  }
}

// Throws away the old items and builds new ones, so it must not run inside a call from the grid;
// RefreshLater is the way from there. Without a selected control the dialog's own rows are shown.
void DialogEditor::ShowProperties() {
  kit::PropertyGrid* grid = Grid();
  if (!grid || !editor_) return;
  grid->BeginUpdate();
  gridRows_.clear();
  gridItems_.clear();
  if (editor_->DialogSelected() || !editor_->Primary()) AddDialogRows();
  else AddControlRows();
  for (PropertyItem& item : gridItems_) grid->AddItem(&item);
  grid->EndUpdate();
  if (ActiveEditor() == this) ShowCurrentInSelector();
}

// --- Dump -----------------------------------------------------------------------------------

std::u16string DialogEditor::Dump() const {
  // Starts with FormEditor's own dump and adds what only the window side knows: origin, outer
  // size, scroll position, handles, status texts and what the preview windows really show.
  std::u16string out = editor_->Dump();
  const POINT o = ClientOrigin();
  out += u"base " + FormatInt(form_.baseWidth) + u"x" + FormatInt(form_.baseHeight) + u" origin " + FormatInt(o.x) +
         u"," + FormatInt(o.y) + u" outer " + FormatInt(OuterWidth()) + u"x" + FormatInt(OuterHeight()) +
         u" scroll " + FormatInt(ScrollX()) + u"," + FormatInt(ScrollY()) + u"\n";
  out += u"aids grid=" + std::u16string(aids_.GridShown() ? u"on" : u"off") + u" margin=" +
         (aids_.MarginShown() ? u"on" : u"off") + u" snap=" + (aids_.SnapOn() ? u"on" : u"off") + u"\n";
  if (editor_->DialogSelected()) {
    auto handles = DialogHandleRects(OuterWidth(), OuterHeight());
    out += u"dialog-handles";
    for (const DuRect& h : handles)
      out += u" " + FormatInt(h.left) + u"," + FormatInt(h.top) + u"," + FormatInt(h.right) + u"," + FormatInt(h.bottom);
    out += u"\n";
  }
  for (const Control* c : editor_->Selection()) {
    out += u"handles " + c->GetName();
    for (int i = 0; i < 8; ++i) {
      const DuRect& h = c->Edit().handles[i];
      // An x after the numbers marks a handle that HandleUsable refuses.
      out += u" " + FormatInt(h.left) + u"," + FormatInt(h.top) + u"," + FormatInt(h.right) + u"," +
             FormatInt(h.bottom) + (HandleUsable(*c, i) ? u"" : u"x");
    }
    out += u"\n";
  }
  if (dragTipShown_) out += u"tip " + editor_->dragText + u"\n";
  out += u"status " + StatusPosition() + u" | " + StatusSize() + u"\n";
  // What each picture's preview shows: the document's image or a built-in one.
  for (const auto& c : form_.Controls()) {
    HWND w = c->GetTypeCode() == kCtlPicture ? previews_.WindowOf(*c) : nullptr;
    if (!w) continue;
    // The low five bits of a static control's style hold its type.
    const bool icon = (c->style & 0x1F) == SS_ICON;
    HANDLE image = reinterpret_cast<HANDLE>(SendMessageW(w, STM_GETIMAGE, icon ? IMAGE_ICON : IMAGE_BITMAP, 0));
    BITMAP bm{};
    if (icon) {
      ICONINFO info{};
      if (image && GetIconInfo(static_cast<HICON>(image), &info)) {
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
        // An icon without a colour bitmap keeps its two masks one above the other in hbmMask, so a
        // bitmap height of 64 means an icon of 32.
        if (!info.hbmColor) bm.bmHeight /= 2;
        // GetIconInfo creates these bitmaps for the caller, who has to delete them. The image from
        // STM_GETIMAGE stays with the control and is not deleted.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
      }
    } else if (image) {
      GetObjectW(image, sizeof bm, &bm);
    }
    const bool own = static_cast<const PictureControl&>(*c).imageResource != nullptr;
    out += u"picture " + FormatInt(static_cast<int32_t>(editor_->IndexOfControl(c.get()))) +
           (icon ? u" icon " : u" bitmap ") + FormatInt(bm.bmWidth) + u"x" + FormatInt(bm.bmHeight) +
           (own ? u" document" : u" built-in") + u"\n";
  }
  // Whether each edit's preview shows its edge: the outer pixel in the
  // middle of the left side against the field just inside it.
  for (const auto& c : form_.Controls()) {
    HWND w = c->GetTypeCode() == kCtlEdit ? previews_.WindowOf(*c) : nullptr;
    RECT r{};
    // Very small windows are passed over: the test below reads the pixels at x 0 and x 2 and needs
    // a field inside the border.
    if (!w || !GetWindowRect(w, &r) || r.right - r.left < 5 || r.bottom - r.top < 5) continue;
    const int pw = r.right - r.left, ph = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC one = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, pw, ph);
    HGDIOBJ old = SelectObject(one, bitmap);
    RECT all{0, 0, pw, ph};
    FillRect(one, &all, GetSysColorBrush(COLOR_BTNFACE));
    PrintPreviewWindow(*c, w, one);
    // Printing may leave a clip region behind, and GetPixel gives no colour outside one. Removing
    // it makes both pixels readable.
    SelectClipRgn(one, nullptr);
    const bool edge = GetPixel(one, 0, ph / 2) != GetPixel(one, 2, ph / 2);
    SelectObject(one, old);
    DeleteObject(bitmap);
    DeleteDC(one);
    ReleaseDC(nullptr, screen);
    out += u"edit " + FormatInt(static_cast<int32_t>(editor_->IndexOfControl(c.get()))) +
           (edge ? u" edge shown" : u" edge none") + u"\n";
  }
  out += u"font " + editor_->FontText() + u" weight " + FormatInt(form_.font.weight) + u" zoom " +
         FormatInt(form_.zoom) + u" menu " + editor_->MenuName() + u"\n";
  out += u"modified " + std::u16string(IsModified() ? u"yes" : u"no") + u"\n";
  return out;
}

// --- Registration -------------------------------------------------------------------------

namespace {
}

// Null when no editor is active or the active one edits another kind of resource.
DialogEditor* ActiveDialogEditor() { return dynamic_cast<DialogEditor*>(ActiveEditor()); }

void RegisterDialogEditor() {
  // Static, because SetTextMetrics is given its address and the object has to outlast this
  // function.
  static GdiTextMetrics metrics;
  SetTextMetrics(&metrics);
  // Registers the window classes of the common controls; without them the previews of such
  // controls could not be created.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_INTERNET_CLASSES |
                                                     ICC_COOL_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  // Rich edit previews need the class registered: from the system folder only.
  LoadLibraryExW(L"riched20.dll", nullptr, 0x00000800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */);
  RegisterOptionsPageProc(134, GridMarginPageProc);
  RegisterOptionsPageProc(146, AutoResizePageProc);
  // The pages form a tree: 146 hangs below 134, and the 24 control type pages hang below 146.
  // Those all use template 142 and differ by the last number, the type code that
  // ControlTypePageProc reads at its start.
  GetOptionsPages().Add(OptionsPage{-1, u"Dialog Editor", 134, 0, 0});
  GetOptionsPages().Add(OptionsPage{-1, u"Control preferences", 146, 134, 0});
  RegisterOptionsPageProc(142, ControlTypePageProc);
  for (int code = 1; code <= 24; ++code)
    GetOptionsPages().Add(OptionsPage{-1, ControlTypeTable()[static_cast<size_t>(code)].displayName, 142, 146, code});
  // Gives no editor for a resource that is not a dialog or has no form. The constructor depends on
  // that, as it dereferences the form.
  RegisterResourceEditor(kKindDialog, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
    auto* dialog = dynamic_cast<DialogResource*>(&r);
    if (!dialog || !dialog->GetForm()) return nullptr;
    return std::make_unique<DialogEditor>(*dialog);
  });
}

}  // namespace dlg
