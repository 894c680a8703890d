/*
 * Turns a dialog form into real Windows controls, both for the editing canvas and for test
 * dialogs, and supplies the GDI text measurements that layout needs. PreviewSet::Create builds a
 * hidden-style host dialog, its font and one window per control that asks for one; the windows,
 * their creation rectangles and their own images are kept in maps keyed by the control's serial.
 * Paint then prints those windows through WM_PRINT into a memory bitmap and draws the editing aids
 * around and over them. Test dialogs take a different path: a header-only template is opened, and
 * the children are created while WM_INITDIALOG is handled. Fonts and images made here must outlive
 * the windows that use them, so teardown destroys windows first.
 */
#include "dlgsmith/windows/dialog/dialogwin.h"

#include <commctrl.h>

#include <cstring>
#include <vector>

#include "dlgsmith/dialog/geometry.h"
#include "dlgsmith/dialog/preview.h"
#include "dlgsmith/codecs/imagekit.h"
#include "dlgsmith/kinds/dib.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/windows/editorbase/imagehandles.h"
#include "dlgsmith/model/binary.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/scriptwriter.h"
#include "dlgsmith/model/symbols.h"
#include "dlgsmith/model/textfile.h"

namespace dlg {

namespace {

// Reinterprets in place, which works because wchar_t is 16 bits on Windows. The pointer is good
// only while the string lives; a temporary passed to W lasts until the end of the full expression,
// long enough for one API call.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// The negative height asks GDI for a character height rather than a cell height: 9 points at 96
// dpi gives -MulDiv(9, 96, 72) = -12. The face is cut to 31 characters because LOGFONT holds 32
// with the terminator. The caller owns the font and must delete it.
HFONT MakeFont(std::u16string_view face, int points, int weight, bool italic, int charset) {
  HDC screen = GetDC(nullptr);
  int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  std::u16string name(face.substr(0, 31));
  return CreateFontW(height, 0, 0, 0, weight, italic, FALSE, FALSE, static_cast<DWORD>(charset), OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, W(name));
}

}  // namespace

// Measures in the stock GUI font, not in the font of any form. The length is passed explicitly, so
// the view needs no terminator.
int GdiTextMetrics::TextWidth(std::u16string_view text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

// Gives the pixel size of the average character of a font, the basis for converting dialog units
// to pixels. The font is made for this one call and is deselected before it is deleted.
void GdiTextMetrics::DialogBaseUnits(std::u16string_view face, int pointSize, int weight, bool italic, int charset,
                                     int& width, int& height) {
  HFONT font = MakeFont(face, pointSize, weight, italic, charset);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  GetTextExtentPoint32W(dc, kLetters, 52, &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  // Averages the 52 letters with rounding: a total of 338 pixels gives 338 / 26 = 13, then (13 +
  // 1) / 2 = 7, where the true average is 6.5. A total of 312 gives 12, then 13 / 2 = 6.
  width = (size.cx / 26 + 1) / 2;
  height = tm.tmHeight;
}

// The system packs both units into one LONG, the horizontal unit in the low word and the vertical
// one in the high word.
void GdiTextMetrics::SystemDialogBaseUnits(int& width, int& height) {
  const LONG units = GetDialogBaseUnits();
  width = LOWORD(units);
  height = HIWORD(units);
}

// Takes a client size and returns the window size in the same variables. The menu argument is
// FALSE, so a menu bar's height is not included.
void GdiTextMetrics::AdjustWindowFrame(uint32_t style, uint32_t exStyle, int& width, int& height) {
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  width = r.right - r.left;
  height = r.bottom - r.top;
}

int GdiTextMetrics::LogPixelsY() {
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

// Returns a font the caller must delete. A form that names no font gets a fresh copy of the system
// font instead of the stock handle, so callers can treat both cases alike. The zoom is added to
// the point size, so 8 points at zoom 2 is made as 10, and a weight of 0 becomes FW_NORMAL.
HFONT CreateDialogFont(const DialogForm& form) {
  if (!form.NamesFont()) {
    LOGFONTW system{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    return CreateFontIndirectW(&system);
  }
  return MakeFont(form.font.face, form.font.pointSize + form.zoom, form.font.weight ? form.font.weight : FW_NORMAL,
                  form.font.italic, form.font.charset);
}

// --- Preview --------------------------------------------------------------------------

namespace {

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE for the rest leaves
// the message to its default handling.
INT_PTR CALLBACK PreviewDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Header bytes in a DWORD-aligned buffer, as the dialog manager wants them.
std::vector<DWORD> AlignedHeader(const DialogForm& form, uint32_t style) {
  std::vector<uint8_t> bytes = DialogHeaderBytes(form, style);
  // Rounds up to whole DWORDs and adds one zero DWORD: 26 bytes give 29 / 4 = 7, plus 1, so 8
  // DWORDs. The vector is therefore never empty and data() is valid to copy into.
  std::vector<DWORD> aligned((bytes.size() + 3) / 4 + 1, 0);
  memcpy(aligned.data(), bytes.data(), bytes.size());
  return aligned;
}

// Sample content a new preview shows.
void InitPreview(const Control& c, HWND window, const DialogForm& form) {
  switch (c.GetTypeCode()) {
    case kCtlProgressBar:
      // Posted rather than sent, so the position is set when the message queue is next served, not
      // during creation.
      PostMessageW(window, PBM_SETPOS, 75, 0);
      break;
    case kCtlIpAddress:
      SendMessageW(window, IPM_SETADDRESS, 0, 0);
      break;
    case kCtlTab:
      // Each tab is inserted at index 0 and pushes the earlier ones right, so counting down from 5
      // leaves them reading Tab 1 to Tab 5.
      for (int i = 5; i >= 1; --i) {
        std::wstring text = L"Tab " + std::to_wstring(i);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        SendMessageW(window, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      }
      SendMessageW(window, TCM_SETCURSEL, 0, 0);
      break;
    case kCtlListView: {
      // With this style the list view does not destroy its image lists when the window goes away.
      SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) | LVS_SHAREIMAGELISTS);
      wchar_t title[] = L"Title";
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.pszText = title;
      // The width is given in dialog units, so the column scales with the form's font and zoom.
      column.cx = form.ToPixelX(40);
      SendMessageW(window, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
      for (int i = 0; i < 6; ++i) {
        std::wstring text = L"Item" + std::to_wstring(i + 1);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = text.data();
        SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      }
      // A mask of 0 in wParam makes the control take all the extended styles in lParam, not a
      // selected few.
      SendMessageW(window, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, c.exStyle);
      break;
    }
    case kCtlTreeView: {
      // Works on a local copy of the string, because the item structure wants a writable pointer
      // that stays valid during the send. Returns the new item so that it can serve as a parent.
      auto insert = [window](HTREEITEM parent, uint32_t textIndex) {
        std::u16string text = GetUiString(textIndex);
        TVINSERTSTRUCTW in{};
        in.hParent = parent;
        in.hInsertAfter = TVI_LAST;
        in.item.mask = TVIF_TEXT;
        in.item.pszText = reinterpret_cast<wchar_t*>(text.data());
        return reinterpret_cast<HTREEITEM>(SendMessageW(window, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
      };
      // Builds two top-level items. The first has two branches with two leaves each; it and its
      // first branch are expanded below, while the second branch stays closed, so both states can
      // be seen.
      HTREEITEM root = insert(TVI_ROOT, 833);
      HTREEITEM expand = insert(root, 833);
      insert(expand, 832);
      insert(expand, 832);
      HTREEITEM collapse = insert(root, 834);
      insert(collapse, 832);
      insert(collapse, 832);
      insert(TVI_ROOT, 832);
      SendMessageW(window, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
      SendMessageW(window, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(expand));
      break;
    }
    default:
      break;
  }
}

// The built-in images of pictures: the application's icon and a 30 x 28
// stand-in bitmap decoded from the PNG stored in the program ("STANDIN"
// RCDATA); made once, kept for the process. Null when the program holds none.
HBITMAP StandInBitmap() {
  static HBITMAP bitmap = nullptr;
  static bool tried = false;
  // The flag is set before the work starts, so a failed first attempt is remembered too and later
  // calls return null without decoding again.
  if (tried) return bitmap;
  tried = true;
  HRSRC found = FindResourceW(GetModuleHandleW(nullptr), L"STANDIN", MAKEINTRESOURCEW(10));
  HGLOBAL loaded = found ? LoadResource(GetModuleHandleW(nullptr), found) : nullptr;
  const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  imagekit::KitImage image;
  // The 40 bytes are the size of a BITMAPINFOHEADER; the length is checked before the header
  // fields are read.
  if (!data || !imagekit::DecodePng(data, SizeofResource(GetModuleHandleW(nullptr), found), image) || image.dib.size() < 40)
    return nullptr;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(image.dib.data());
  // Finds where the pixels begin. Up to 8 bits per pixel a palette of 4-byte entries follows the
  // header: with a 40-byte header, 8 bits gives 40 + (4 << 8) = 1064 and 4 bits gives 40 + 64 =
  // 104. Deeper images are taken to have no palette.
  const size_t header = info->bmiHeader.biSize + (info->bmiHeader.biBitCount <= 8 ? 4u << info->bmiHeader.biBitCount : 0);
  if (header >= image.dib.size()) return nullptr;
  HDC screen = GetDC(nullptr);
  bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, image.dib.data() + header, info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

// The theme functions, bound by name (none where UxTheme is missing).
struct ThemeApi {
  using OpenFn = HANDLE(WINAPI*)(HWND, LPCWSTR);
  using CloseFn = HRESULT(WINAPI*)(HANDLE);
  using DrawFn = HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, const RECT*);
  OpenFn open = nullptr;
  CloseFn close = nullptr;
  DrawFn draw = nullptr;
};

// The lookup runs once, on first use. The library is not freed, so the function pointers stay
// valid for the life of the process.
const ThemeApi& Themes() {
  static ThemeApi api = [] {
    ThemeApi a;
    if (HMODULE module = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
      a.open = reinterpret_cast<ThemeApi::OpenFn>(reinterpret_cast<void*>(GetProcAddress(module, "OpenThemeData")));
      a.close = reinterpret_cast<ThemeApi::CloseFn>(reinterpret_cast<void*>(GetProcAddress(module, "CloseThemeData")));
      a.draw =
          reinterpret_cast<ThemeApi::DrawFn>(reinterpret_cast<void*>(GetProcAddress(module, "DrawThemeBackground")));
      // All or nothing: if one function is missing all three are cleared, so a caller need only
      // test open before using draw and close.
      if (!a.open || !a.close || !a.draw) a = ThemeApi();
    }
    return a;
  }();
  return api;
}

// Edit-like previews: after the control has printed itself, a 2-pixel
// themed border replaces its classic edge. Only a control whose style asks
// for an edge (WS_EX_CLIENTEDGE, which WS_BORDER becomes in a preview) gets
// one. Where the system prints no edge for a window off the screen, or the
// theme's part draws its border in the colour of the field (wine's theme
// paints the edit part white), the classic sunken edge is drawn instead, so
// that the border shows. The reference data is the control's type code.
LRESULT CALLBACK ThemedBorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR code) {
  // The subclass must be removed before the window is gone, with the same id it was installed
  // under, the window handle. The message still goes on to the control through the next line.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, ThemedBorderProc, reinterpret_cast<UINT_PTR>(window));
  if (message != WM_PRINT) return DefSubclassProc(window, message, wParam, lParam);
  DefSubclassProc(window, message, wParam, lParam);
  // For WM_PRINT lParam holds the PRF_ flags. A print that leaves out the non-client area gets no
  // border here, as the border belongs to that area.
  if (!(lParam & PRF_NONCLIENT) || !(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) return 1;
  RECT outer{};
  GetWindowRect(window, &outer);
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  const RECT all{0, 0, w, h};
  HDC dc = reinterpret_cast<HDC>(wParam);
  // The control may leave a clip region on the context (its client area):
  // the border lies outside it.
  const int saved = SaveDC(dc);
  SelectClipRgn(dc, nullptr);
  const ThemeApi& api = Themes();
  HANDLE theme = api.open ? api.open(window, L"EDIT") : nullptr;
  if (theme) {
    int part = 0, state = 0;
    ThemedBorderPartState(static_cast<int>(code), static_cast<uint32_t>(GetWindowLongW(window, GWL_STYLE)), part, state);
    // Left, right, top and bottom strips, 2 pixels thick. The part is drawn at full window size
    // but clipped to one strip at a time, so the theme's background does not cover the text
    // already printed inside.
    const RECT strips[4] = {{0, 0, 2, h}, {w - 2, 0, w, h}, {0, 0, w, 2}, {0, h - 2, w, h}};
    for (const RECT& clip : strips) api.draw(theme, dc, part, state, &all, &clip);
    api.close(theme);
  }
  // The edge is visible when its outer pixel differs from the field just
  // inside it (sampled in the middle of the left side, left of any text).
  if (w > 4 && h > 4) {
    // Column 2 is the first one inside the left strip and column 0 is the outermost. GetPixel
    // returns CLR_INVALID for a point it can't read, and then nothing more is drawn.
    const COLORREF field = GetPixel(dc, 2, h / 2);
    if (field != CLR_INVALID && GetPixel(dc, 0, h / 2) == field) {
      RECT edge = all;
      DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    }
  }
  // Gives back the clip region the control had left on the context.
  RestoreDC(dc, saved);
  return 1;
}

// The document's own image a picture names: a bitmap made for the screen
// from the bitmap resource, or an icon from the first image of the icon
// group that the system accepts. Null when the picture names none (or the
// data is unreadable); the caller owns the handle.
ControlImage DocumentImage(const Control& c) {
  ControlImage out;
  if (c.GetTypeCode() != kCtlPicture) return out;
  const auto& picture = static_cast<const PictureControl&>(c);
  if (!picture.imageResource) return out;
  auto* resource = static_cast<Resource*>(picture.imageResource);
  // The low five bits of a static control's style are its type, a value and not a set of flags, so
  // it is masked out and compared whole.
  const uint32_t type = c.style & 0x1F;
  if (type == SS_BITMAP) {
    if (auto* bitmap = dynamic_cast<BitmapResource*>(resource)) {
      DibImage image;
      if (image.Load(bitmap->ReadDib(), 0)) out.handle = CreateScreenBitmap(image);
    }
  } else if (type == SS_ICON) {
    if (auto* group = dynamic_cast<ImageGroupResource*>(resource)) {
      for (const auto& entry : group->Entries()) {
        DibImage image;
        // The second argument tells cursor data (2) from icon data (1). An image that fails to
        // load is passed over and the next entry is tried.
        if (!image.Load(entry->Data(), group->IsCursorGroup() ? 2 : 1)) continue;
        if (HICON icon = CreateImageIcon(image)) {
          out.handle = icon;
          // Records which call must free the handle: DeleteControlImage uses DestroyIcon for icons
          // and DeleteObject for bitmaps.
          out.icon = true;
          break;
        }
      }
    }
  }
  return out;
}

// Pictures of an image type show the document's image they name, else the
// built-in image. The window keeps the control's size. Returns the image
// made for this window (the caller deletes it with the window).
ControlImage SetPictureImage(const Control& c, HWND window) {
  if (c.GetTypeCode() != kCtlPicture) return {};
  const uint32_t type = c.style & 0x1F;
  ControlImage own = DocumentImage(c);
  if (type == SS_BITMAP) {
    HBITMAP b = own.handle ? static_cast<HBITMAP>(own.handle) : StandInBitmap();
    if (b) SendMessageW(window, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(b));
  } else if (type == SS_ICON) {
    HICON icon = static_cast<HICON>(own.handle);
    // The application's icon: 109, else the program icon group 100, else the system's.
    if (!icon) icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(109));
    if (!icon) icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(100));
    if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
    SendMessageW(window, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  }
  return own;
}

// Clears the handle after freeing it, so a second call on the same image does nothing.
void DeleteControlImage(ControlImage& image) {
  if (!image.handle) return;
  if (image.icon) DestroyIcon(static_cast<HICON>(image.handle));
  else DeleteObject(image.handle);
  image.handle = nullptr;
}

// The progress bar's sample bar (classic drawing): a one-pixel frame in the
// background colour, then chunks of the highlight colour up to position 70.
void DrawProgressSample(HDC dc, HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  POINT offset{0, 0};
  // Finds where the client area lies within the window, because the print context has its origin
  // at the window's outer corner. With the client origin at (11, 21) and the window corner at (10,
  // 20) in parent coordinates, the rectangle moves by (1, 1).
  MapWindowPoints(window, GetParent(window), &offset, 1);
  RECT outer{};
  GetWindowRect(window, &outer);
  POINT topLeft{outer.left, outer.top};
  ScreenToClient(GetParent(window), &topLeft);
  OffsetRect(&r, offset.x - topLeft.x, offset.y - topLeft.y);
  // System colour brushes belong to the system and must not be deleted.
  HBRUSH bar = GetSysColorBrush(COLOR_HIGHLIGHT), back = GetSysColorBrush(COLOR_3DFACE);
  FrameRect(dc, &r, back);
  InflateRect(&r, -1, -1);
  const uint32_t style = static_cast<uint32_t>(GetWindowLongW(window, GWL_STYLE));
  const bool vertical = style & PBS_VERTICAL;
  const int32_t length = vertical ? r.bottom - r.top : r.right - r.left;
  const int32_t thickness = vertical ? r.right - r.left : r.bottom - r.top;
  int32_t chunk = 0, gap = 0;
  ProgressSample sample;
  // Splits the length of the bar into filled and empty spans, measured from its start, and also
  // reports the chunk and gap sizes used below.
  auto spans = ComputeProgressSpans(style, length, thickness, sample, false, -1, -1, &chunk, &gap);
  auto fill = [&](bool isBar, int32_t a, int32_t b) {
    // Spans run left to right, or bottom to top on a vertical bar: a span from 0 to 70 covers the
    // lowest 70 pixels.
    RECT piece = vertical ? RECT{r.left, r.bottom - b, r.right, r.bottom - a} : RECT{r.left + a, r.top, r.left + b, r.bottom};
    FillRect(dc, &piece, isBar ? bar : back);
  };
  const bool smooth = style & PBS_SMOOTH;
  for (const ProgressSpan& span : spans) {
    // Empty spans and smooth bars are painted in one piece; other filled spans are broken into
    // chunks with background gaps.
    if (!span.bar || smooth) {
      fill(span.bar, span.from, span.to);
      continue;
    }
    for (const ProgressSpan& piece : SplitIntoChunks(span, chunk, gap)) fill(piece.bar, piece.from, piece.to);
  }
}

}  // namespace

PreviewSet::~PreviewSet() { Destroy(); }

// Replaces whatever was built before. The form is kept by pointer and must stay alive for as long
// as Paint may run. Returns false when the host dialog can't be made; Paint then still works but
// shows plain rectangles for the controls.
bool PreviewSet::Create(DialogForm& form, HWND parent) {
  Destroy();
  form_ = &form;
  std::vector<DWORD> header = AlignedHeader(form, PreviewHeaderStyle(form.style));
  dialog_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(header.data()),
                                       parent, PreviewDialogProc, 0);
  if (!dialog_) return false;
  font_ = CreateDialogFont(form);
  SendMessageW(dialog_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  // The pixel sizes depend on the base units, so these come first, and both are settled before the
  // controls are placed.
  form.ComputeBaseUnits();
  form.UpdatePixelSize();
  SetWindowPos(dialog_, nullptr, 0, 0, form.pixelWidth, form.pixelHeight, SWP_NOMOVE | SWP_NOZORDER);
  for (const auto& c : form.Controls()) CreateControlPreview(*c);
  return true;
}

// Order matters: the controls let go of the shared font and are destroyed, then their images are
// freed, then the host dialog, and the font last. Handles are nulled and maps emptied, so calling
// it again, as Create and the destructor do, is harmless.
void PreviewSet::Destroy() {
  for (auto& [serial, window] : windows_) {
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    DestroyWindow(window);
  }
  windows_.clear();
  placed_.clear();
  for (auto& [serial, image] : images_) DeleteControlImage(image);
  images_.clear();
  if (dialog_) DestroyWindow(dialog_);
  dialog_ = nullptr;
  if (font_) DeleteObject(font_);
  font_ = nullptr;
}

// Tells whether the window was created at the rectangle the control holds now, so a caller can see
// that the model has moved on since. A control placed at 10 with width 50 matches only if the
// stored edges are 10 and 60. False when it has no window.
bool PreviewSet::PlacedAsModel(const Control& c) const {
  auto it = placed_.find(c.serial);
  if (it == placed_.end()) return false;
  const DuRect& r = it->second;
  return r.left == c.px && r.top == c.py && r.right == c.px + c.pcx && r.bottom == c.py + c.pcy;
}

// Null for a control without a preview window, which Paint shows as a filled rectangle.
HWND PreviewSet::WindowOf(const Control& c) const {
  auto it = windows_.find(c.serial);
  return it == windows_.end() ? nullptr : it->second;
}

// Builds or rebuilds the preview of one control, so it can be called again after a single control
// changes. The old window goes before the image it was showing. Null means no host dialog, a
// control whose plan asks for no window, or a failed creation; the maps then hold no entry for it.
HWND PreviewSet::CreateControlPreview(Control& c) {
  if (!dialog_) return nullptr;
  auto old = windows_.find(c.serial);
  if (old != windows_.end()) {
    DestroyWindow(old->second);
    windows_.erase(old);
  }
  placed_.erase(c.serial);
  auto image = images_.find(c.serial);
  if (image != images_.end()) {
    DeleteControlImage(image->second);
    images_.erase(image);
  }
  // The plan is made from the pixel rectangle, so that must be current first.
  c.UpdatePixelRect();
  ControlWindowSpec plan = PreviewWindowSpec(c);
  if (!plan.create) return nullptr;
  HWND window = CreateWindowExW(plan.exStyle, W(plan.className), W(plan.text), plan.style, plan.pixels.left,
                                plan.pixels.top, plan.pixels.right - plan.pixels.left,
                                plan.pixels.bottom - plan.pixels.top, dialog_, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
  if (!window) return nullptr;
  windows_[c.serial] = window;
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  InitPreview(c, window, *form_);
  if (HasThemedBorder(c.GetTypeCode()))
    SetWindowSubclass(window, ThemedBorderProc, reinterpret_cast<UINT_PTR>(window),
                      static_cast<DWORD_PTR>(c.GetTypeCode()));
  // The window may place and size itself (an up-down with an auto buddy,
  // a list box rounded to whole items, a combo box's edit height, a rebar
  // at the top): that is the live control's business. The document keeps
  // the rectangle it holds; only the user's own moves and sizes change it.
  placed_[c.serial] = plan.pixels;
  // A drop-down combo box sets the height of its closed part itself, whatever height was asked
  // for. The real value is read back from the window and kept with the control's editing state.
  if (IsDropDownCombo(c)) {
    RECT client{};
    GetClientRect(window, &client);
    c.Edit().previewClientHeight = client.bottom;
  }
  UpdateHandleRects(c);
  ControlImage own = SetPictureImage(c, window);
  if (own.handle) images_[c.serial] = own;
  // Setting an image makes a static control resize itself to fit it, so the control's own
  // rectangle is applied again afterwards. That is why this comes after SetPictureImage.
  SetWindowPos(window, nullptr, c.px, c.py, c.pcx, c.pcy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  return window;
}

void PrintPreviewWindow(const Control& c, HWND window, HDC dc) {
  // Edit-like controls print nothing while hidden: visible for the print.
  const int code = c.GetTypeCode();
  const bool show = code == kCtlRichEdit || code == kCtlEdit || code == kCtlIpAddress || code == kCtlHotKey ||
                    code == kCtlComboBox;
  LONG style = GetWindowLongW(window, GWL_STYLE);
  // Writes the style bit directly instead of calling ShowWindow, so the window counts as visible
  // without being shown. The saved style is put back after printing.
  if (show) SetWindowLongW(window, GWL_STYLE, style | WS_VISIBLE);
  if (code == kCtlProgressBar) {
    // The flags leave out the client area (PRF_CLIENT, 0x04), which DrawProgressSample fills
    // instead. Other controls are printed with it first, then once more without it.
    SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), 0x1A);
    DrawProgressSample(dc, window);
  } else {
    SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), 0x1E);
    SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), 0x1A);
  }
  if (show) SetWindowLongW(window, GWL_STYLE, style);
}

// Composes the whole picture in memory and copies it to the target in one step, which avoids
// flicker. Later layers cover earlier ones: background, margin and grid, controls in document
// order, selection band, trackers, guide lines, and handles on top.
void PreviewSet::Paint(HDC target, const FormEditor& editor) const {
  if (!form_) return;
  const DialogForm& f = *form_;
  int width = f.ToPixelX(f.cx), height = f.ToPixelY(f.cy);
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  const LayoutAids& aids = const_cast<FormEditor&>(editor).Aids();
  if (aids.MarginShown() && aids.marginSize) {
    // A one-pixel checkerboard of blue and white.
    static const WORD kPattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kPattern);
    HBRUSH brush = CreatePatternBrush(pattern);
    // In a one-bit pattern the zero bits take the context's text colour and the one bits its
    // background colour, so both must be set before FrameRect uses the brush.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 255));
    COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    RECT m{f.ToPixelX(aids.marginSize), f.ToPixelY(aids.marginSize), width - f.ToPixelX(aids.marginSize) + 1,
           height - f.ToPixelY(aids.marginSize)};
    FrameRect(dc, &m, brush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    DeleteObject(brush);
    DeleteObject(pattern);
  }
  // Steps below 2 are skipped. Dots start at the margin offset: with offset 7, step 5 and a width
  // of 100 units they fall at 7, 12 and so on up to 92. Positions are stepped in dialog units and
  // converted one by one, so rounding errors don't add up.
  if (aids.GridShown() && aids.GridStepX() >= 2 && aids.GridStepY() >= 2) {
    int mo = aids.MarginOffset();
    for (int y = mo; y <= f.cy - mo; y += aids.GridStepY())
      for (int x = mo; x <= f.cx - mo; x += aids.GridStepX()) SetPixel(dc, f.ToPixelX(x), f.ToPixelY(y), 0);
  }
  for (const auto& cp : f.Controls()) {
    const Control& c = *cp;
    HWND window = WindowOf(c);
    // Uses the displayed height rather than pcy, since the two can differ for a control.
    RECT r{c.px, c.py, c.px + c.pcx, c.py + DisplayHeightPixels(c)};
    if (!window) {
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
      continue;
    }
    // Each control is printed into a context of its own over a copy of the
    // canvas under it, then copied to its place: controls set clip regions
    // on the context they print into.
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) continue;
    HDC one = CreateCompatibleDC(dc);
    HBITMAP oneBitmap = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ oneOld = SelectObject(one, oneBitmap);
    // Starting from what is already on the canvas keeps the parts a control doesn't paint looking
    // transparent, and lets overlapping controls stack in document order.
    BitBlt(one, 0, 0, w, h, dc, r.left, r.top, SRCCOPY);
    PrintPreviewWindow(c, window, one);
    BitBlt(dc, r.left, r.top, w, h, one, 0, 0, SRCCOPY);
    SelectObject(one, oneOld);
    DeleteObject(oneBitmap);
    DeleteDC(one);
  }
  if (editor.Mode() == DragMode::kBand && editor.BandDrawn()) {
    // The band: a light blue tint of what lies under it, framed in the
    // selection colour.
    const DuRect& b = editor.Band();
    // The band's right and bottom edges are inclusive, hence the + 1: from 10 to 19 is 10 pixels.
    int bw = b.right - b.left + 1, bh = b.bottom - b.top + 1;
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so row 0 of the bits is the top row, as the
    // pixel loop expects.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), bw, -bh, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section && bits) {
      HDC band = CreateCompatibleDC(dc);
      HGDIOBJ oldBand = SelectObject(band, section);
      BitBlt(band, 0, 0, bw, bh, dc, b.left, b.top, SRCCOPY);
      // GDI may batch its drawing, so the copy must be finished before the bits are read directly.
      GdiFlush();
      const COLORREF edge = GetSysColor(COLOR_HIGHLIGHT);
      auto* px = static_cast<uint32_t*>(bits);
      for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
          uint32_t& p = px[static_cast<size_t>(y) * bw + x];
          // Pixels hold blue in the lowest byte, while a COLORREF holds red there; that is why the
          // edge colour is taken apart by channel and not stored whole.
          uint32_t bl = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
          if (x == 0 || y == 0 || x == bw - 1 || y == bh - 1) {
            r = GetRValue(edge), g = GetGValue(edge), bl = GetBValue(edge);
          } else {
            // Keeps roughly 73 percent of the pixel and adds a bluish constant. White becomes (185
            // + 43, 185 + 46, 183 + 54) = (228, 231, 237) and black (43, 46, 54), so no channel
            // can exceed 255.
            r = r * 93 / 128 + 43, g = g * 93 / 128 + 46, bl = bl * 92 / 128 + 54;
          }
          p = (r << 16) | (g << 8) | bl;
        }
      BitBlt(dc, b.left, b.top, bw, bh, band, 0, 0, SRCCOPY);
      SelectObject(band, oldBand);
      DeleteDC(band);
    }
    if (section) DeleteObject(section);
  }
  // The trackers of a move or resize in progress, at their new place.
  if (editor.Mode() == DragMode::kMove || editor.Mode() == DragMode::kResize) {
    for (const Control* c : editor.Selection()) {
      if (!c->Edit().trackInUse) continue;
      const DuRect& t = c->Edit().trackRect;
      // The tracker is in dialog units. While its height still equals the control's cy, the
      // displayed height is drawn instead, so the frame matches what the canvas shows; once the
      // height has been changed, the tracked height is used as it is.
      RECT tr{f.ToPixelX(t.left), f.ToPixelY(t.top), f.ToPixelX(t.right),
              f.ToPixelY(t.top + (t.bottom - t.top == c->cy ? DisplayHeightDU(*c) : t.bottom - t.top))};
      DrawFocusRect(dc, &tr);
    }
  }
  HBRUSH snap = CreateSolidBrush(RGB(65, 105, 225));
  for (const DuRect& g : editor.Guides().Lines()) {
    // Guide lines are already in pixels and are not converted.
    RECT gr{g.left, g.top, g.right, g.bottom};
    FrameRect(dc, &gr, snap);
  }
  DeleteObject(snap);
  for (const Control* c : editor.Selection()) {
    for (int i = 0; i < 8; ++i) {
      const DuRect& h = c->Edit().handles[i];
      RECT hr{h.left, h.top, h.right, h.bottom};
      // Solid handles mark those the user can drag on the primary control. Other selected
      // controls, and unusable handles, get hollow ones.
      bool solid = c == editor.Primary() && HandleUsable(*c, i);
      FillRect(dc, &hr, GetSysColorBrush(solid ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      FrameRect(dc, &hr, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
  }
  BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  // The bitmap must be deselected before it can be deleted.
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// --- Test dialog -----------------------------------------------------------------------

namespace {

// Handed to TestDialogProc through the creation parameter. The form is borrowed; the font and
// images must last until the dialog is gone.
struct TestDialogState {
  DialogForm* form;
  HFONT font;
  std::vector<ControlImage> images;  // made for pictures; deleted after the dialog
};

// Moves a child off the dialog's font before that font is deleted. TRUE keeps the enumeration
// going.
BOOL CALLBACK ResetChildFont(HWND child, LPARAM) {
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return TRUE;
}

// The linked menu resource as a menu of the test window (its template is
// the resource's own data).
HMENU BuildLinkedMenu(const DialogForm& form) {
  // Null when no menu is linked or the linked object is not a resource. Otherwise the serialised
  // bytes are copied into DWORD-aligned storage with zero padding: 10 bytes get 10 / 4 + 2 = 4
  // DWORDs.
  auto* resource = dynamic_cast<Resource*>(form.GetMenuResource());
  if (!resource) return nullptr;
  BinaryBuffer buffer;
  resource->Serialise(buffer);
  std::vector<uint8_t> bytes = buffer.ToArray();
  std::vector<DWORD> aligned(bytes.size() / 4 + 2, 0);
  memcpy(aligned.data(), bytes.data(), bytes.size());
  return LoadMenuIndirectW(aligned.data());
}

// Fills the empty dialog made from the header alone: menu, size, font, caption and then the
// children, in document order. Images made for pictures are appended to the list for the caller to
// free. A child that can't be created is skipped and the rest still appear.
void InitTestDialog(DialogForm& form, HWND window, HFONT font, std::vector<ControlImage>& images) {
  if (HMENU menu = BuildLinkedMenu(form)) SetMenu(window, menu);
  // 0x800 is DS_CENTER: the system has already centred such a dialog, so its position is left
  // alone and only the size is set.
  UINT flags = SWP_NOZORDER | ((form.style & 0x800) ? SWP_NOMOVE : 0);
  SetWindowPos(window, nullptr, form.pixelX, form.pixelY, form.pixelWidth, form.pixelHeight, flags);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  SetWindowTextW(window, W(ResourceTextOf(form.caption, form.wideCaption)));
  for (const auto& c : form.Controls()) {
    ControlWindowSpec plan = TestWindowSpec(*c);
    if (!plan.create) continue;
    // For a child window the menu argument carries the control id, here cut to its low 16 bits.
    HWND child = CreateWindowExW(plan.exStyle, W(plan.className), W(plan.text), plan.style, plan.pixels.left,
                                 plan.pixels.top, plan.pixels.right - plan.pixels.left,
                                 plan.pixels.bottom - plan.pixels.top, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(c->GetValue() & 0xFFFF)),
                                 GetModuleHandleW(nullptr), nullptr);
    if (!child) continue;
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Pictures show what the canvas shows: the document's image, else the built-in one.
    ControlImage own = SetPictureImage(*c, child);
    if (own.handle) images.push_back(own);
  }
}

INT_PTR CALLBACK TestDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<TestDialogState*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
      InitTestDialog(*state->form, window, state->font, state->images);
      // Posted so that the frame is redrawn after initialisation has finished; a wParam of 1 means
      // the whole frame.
      PostMessageW(window, WM_NCPAINT, 1, 1);
      return TRUE;
    }
    case WM_COMMAND:
      // Compares all of wParam, so the notification code in the high word must be 0, as it is for
      // a button click.
      if (wParam == IDOK || wParam == IDCANCEL) {
        EnumChildWindows(window, ResetChildFont, 0);
        EndDialog(window, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// Runs the test dialog modally. The call returns only when the dialog has closed, so the state can
// sit on the stack and the font and images can be freed right after. Closing through OK or Cancel
// gives 0.
int ShowTestDialog(DialogForm& form, HWND owner) {
  std::vector<DWORD> header = AlignedHeader(form, TestDialogStyle(form.style));
  TestDialogState state{&form, CreateDialogFont(form)};
  INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(header.data()),
                                           owner, TestDialogProc, reinterpret_cast<LPARAM>(&state));
  DeleteObject(state.font);
  for (ControlImage& image : state.images) DeleteControlImage(image);
  return static_cast<int>(result);
}

// Modeless counterpart of ShowTestDialog: it returns while the dialog is still open, so the state
// can't live on the stack. The form is read only during WM_INITDIALOG, which is handled before
// this returns.
HWND CreateTestDialog(DialogForm& form, HWND owner) {
  std::vector<DWORD> header = AlignedHeader(form, TestDialogStyle(form.style));
  // The state lives as long as the program: the check closes the dialog.
  auto* state = new TestDialogState{&form, CreateDialogFont(form)};
  return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(header.data()),
                                    owner, TestDialogProc, reinterpret_cast<LPARAM>(state));
}

// Opens a dialog from the complete template, controls included, as WriteDialogTemplate writes it,
// with the caller's own procedure. Unlike the test dialogs, the dialog manager itself creates the
// children here.
HWND CreateDialogFromWrittenTemplate(DialogForm& form, DLGPROC procedure) {
  SymbolicId* menu = form.GetMenuResource();
  // The menu is taken off the form while the template is written, so the template refers to none,
  // and is put back straight afterwards.
  form.SetMenuResource(nullptr);
  BinaryBuffer buffer;
  WriteDialogTemplate(form, buffer);
  form.SetMenuResource(menu);
  std::vector<uint8_t> bytes = buffer.ToArray();
  std::vector<DWORD> aligned(bytes.size() / 4 + 2, 0);
  memcpy(aligned.data(), bytes.data(), bytes.size());
  if (bytes.size() >= 12) {
    // An extended template starts with version 1 and signature 0xFFFF, read as the DWORD
    // 0xFFFF0001; its style follows the help id and extended style, at DWORD 3. A classic template
    // starts with the style, at DWORD 0.
    uint32_t* style = reinterpret_cast<uint32_t*>(aligned.data()) + (aligned[0] == 0xFFFF0001u ? 3 : 0);
    *style = (*style & ~0x10000000u) | 0x10;  // WS_VISIBLE off, DS_NOFAILCREATE on
  }
  return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()),
                                    nullptr, procedure, 0);
}

}  // namespace dlg
