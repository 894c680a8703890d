// The image editor's dialogs: "Add new Image Format" (135) and its page of
// the Options dialog (141) with the preview of the texture grid and the
// sample picture; and the registration of the editor.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "dlgsmith/edit/imageoptions.h"
#include "dlgsmith/codecs/imagekit.h"
#include "dlgsmith/windows/editors/imagepanels.h"
#include "dlgsmith/windows/editors/imagewindow.h"
#include "dlgsmith/kinds/dib.h"
#include "dlgsmith/kinds/kinds.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/shell/optionpages.h"
#include "dlgsmith/shell/settings.h"
#include "dlgsmith/windows/panels/optionsdialog.h"

namespace dlg {

namespace {

const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// ---- "Add new Image Format"

enum : int {
  // The button's distance from the first id is the index kept in AddFormatChoice: 1002 is depth 1,
  // 24 bits.
  kDepthFirst = 1001,  // 32, 24, 8, 4, 1 bits
  kSizeFirst = 1011,   // 48, 32, 24, 16, custom
  // A spin button's id is one more than that of its edit field; WM_INITDIALOG relies on this to
  // pair them.
  kWidthEdit = 1020, kWidthSpin = 1021, kHeightEdit = 1022, kHeightSpin = 1023,
};

// The custom fields are open when the fifth size button is both checked and enabled. The second
// test matters for a cursor group, whose size buttons are disabled while a remembered custom
// choice may still be checked.
void EnableCustom(HWND dialog) {
  const bool custom = IsDlgButtonChecked(dialog, kSizeFirst + 4) == BST_CHECKED &&
                      IsWindowEnabled(GetDlgItem(dialog, kSizeFirst + 4));
  for (int id : {kWidthEdit, kWidthSpin, kHeightEdit, kHeightSpin}) EnableWindow(GetDlgItem(dialog, id), custom);
}

// The group travels in as the dialog parameter and is kept in DWLP_USER. Messages that come before
// WM_INITDIALOG find null there, which is why OK tests the pointer. The choice is read from the
// controls when OK is pressed, not while the user clicks.
INT_PTR CALLBACK AddImageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* group = reinterpret_cast<ImageGroupResource*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      group = reinterpret_cast<ImageGroupResource*>(lParam);
      static const uint32_t kDepths[5] = {32, 24, 8, 4, 1};
      for (int i = 0; i < 5; ++i) SetDlgItemTextW(dialog, kDepthFirst + i, W(ColourDepthText(kDepths[i])));
      const AddFormatChoice& choice = RememberedAddFormat();
      // The remembered indexes are clamped to the five buttons, so a stored 7 checks the last one
      // instead of an id outside the group.
      CheckRadioButton(dialog, kDepthFirst, kDepthFirst + 4, kDepthFirst + std::clamp(choice.depth, 0, 4));
      CheckRadioButton(dialog, kSizeFirst, kSizeFirst + 4, kSizeFirst + std::clamp(choice.size, 0, 4));
      for (int spin : {kWidthSpin, kHeightSpin}) {
        // The buddy is the control one id lower: 1021 - 1 = 1020, the width field.
        SendDlgItemMessageW(dialog, spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, spin - 1)), 0);
        SendDlgItemMessageW(dialog, spin, UDM_SETRANGE32, 8, 128);
      }
      SetDlgItemInt(dialog, kWidthEdit, static_cast<UINT>(choice.customWidth), FALSE);
      SetDlgItemInt(dialog, kHeightEdit, static_cast<UINT>(choice.customHeight), FALSE);
      // A cursor image is always 32 x 32.
      if (group && group->IsCursorGroup())
        for (int i = 0; i < 5; ++i) EnableWindow(GetDlgItem(dialog, kSizeFirst + i), FALSE);
      // Has to follow the disabling of the size buttons above, since it looks at whether the
      // custom button is enabled.
      EnableCustom(dialog);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= kSizeFirst && id <= kSizeFirst + 4) {
        // The check is moved first because EnableCustom reads it back from the button.
        CheckRadioButton(dialog, kSizeFirst, kSizeFirst + 4, id);
        EnableCustom(dialog);
        return TRUE;
      }
      if (id >= kDepthFirst && id <= kDepthFirst + 4) {
        CheckRadioButton(dialog, kDepthFirst, kDepthFirst + 4, id);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      if (id == IDOK && group) {
        // Starts from the remembered choice, so values not read below keep their last setting,
        // such as the custom size when a fixed size is picked.
        AddFormatChoice choice = RememberedAddFormat();
        for (int i = 0; i < 5; ++i) {
          if (IsDlgButtonChecked(dialog, kDepthFirst + i) == BST_CHECKED) choice.depth = i;
          if (IsDlgButtonChecked(dialog, kSizeFirst + i) == BST_CHECKED) choice.size = i;
        }
        if (choice.size == 4) {
          // Out-of-range numbers are clamped to 8..128 when the format is made.
          BOOL good = FALSE;
          // An empty or non-numeric field clears the flag, and the remembered number stays; width
          // and height are judged separately.
          const int w = static_cast<int>(GetDlgItemInt(dialog, kWidthEdit, &good, FALSE));
          if (good) choice.customWidth = w;
          const int h = static_cast<int>(GetDlgItemInt(dialog, kHeightEdit, &good, FALSE));
          if (good) choice.customHeight = h;
        }
        // The dialog stays open when the format exists.
        if (AddImageFormat(*group, choice)) EndDialog(dialog, 1);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// ---- the Options page

enum : int {
  // These ids overlap those of the other dialog (1001 is a depth button there). That does no harm,
  // as each procedure looks ids up in its own window.
  kPixelGridCheck = 1001, kTransparentRadio = 1003, kTextureRadio = 1004, kColour1 = 1005, kColour2 = 1006,
  kPresetCombo = 1007, kGridSlider = 1008, kBackground = 1009, kInverted = 1010, kPreview = 1011,
};

struct OptionsState {
  ImageOptionsPage page;
};

// One working copy serves the page procedure and the drawing helpers, which get no pointer to it.
// It outlives the page, so WM_INITDIALOG loads the options into it afresh.
OptionsState& State() {
  static OptionsState state;
  return state;
}

// The sample picture of the preview, decoded once.
const imagekit::KitImage* SamplePicture() {
  static std::unique_ptr<imagekit::KitImage> picture;
  static bool tried = false;
  if (tried) return picture.get();
  // Set before the attempt, so a missing or undecodable picture is not looked for again at each
  // repaint; later calls return null at once.
  tried = true;
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, L"IMAGESAMPLE", MAKEINTRESOURCEW(10));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!data) return nullptr;
  auto kit = std::make_unique<imagekit::KitImage>();
  // The picture is kept only when decoding succeeds; a half-filled one is dropped with the local
  // pointer.
  if (imagekit::DecodePng(data, SizeofResource(module, found), *kit)) picture = std::move(kit);
  return picture.get();
}

// Composes the preview in memory, the background first and the sample blended over it, then copies
// it to the control in one call. Without a sample the background is shown alone.
void PaintPreview(const DRAWITEMSTRUCT& item) {
  std::vector<uint32_t> pixels(kOptionsPreviewWidth * kOptionsPreviewHeight);
  State().page.RenderBackground(pixels.data());
  if (const imagekit::KitImage* sample = SamplePicture()) {
    // A sample larger than the preview is cut, a smaller one centred: 200 x 100 in 160 x 120 gives
    // w = 160, left = 0, h = 100, top = 10.
    const int w = static_cast<int>(std::min<uint32_t>(sample->width, kOptionsPreviewWidth));
    const int h = static_cast<int>(std::min<uint32_t>(sample->height, kOptionsPreviewHeight));
    const int left = (kOptionsPreviewWidth - w) / 2, top = (kOptionsPreviewHeight - h) / 2;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t& under = pixels[static_cast<size_t>(top + y) * kOptionsPreviewWidth + left + x];
        // Rows are read from the highest number down: for a sample 100 rows high, y = 0 reads row
        // 99 and y = 99 reads row 0.
        under = BlendPixel(imagekit::PixelAt(*sample, static_cast<uint32_t>(x), sample->height - 1 - y), under);
      }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kOptionsPreviewWidth;
  // A negative height marks the rows as running from the top down, matching the way the buffer was
  // filled; a positive one would show the preview upside down.
  info.bmiHeader.biHeight = -kOptionsPreviewHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(item.hDC, item.rcItem.left, item.rcItem.top, kOptionsPreviewWidth, kOptionsPreviewHeight, 0, 0,
                    0, kOptionsPreviewHeight, pixels.data(), &info, DIB_RGB_COLORS);
}

// Returns a pointer into the working copy, so the caller can both draw the colour and change it.
// Null means that the id is not a swatch, and the page procedure uses that as its test.
uint32_t* SwatchColour(int id) {
  PixelViewOptions& o = State().page.options;
  switch (id) {
    case kColour1: return &o.textureColour1;
    case kColour2: return &o.textureColour2;
    case kBackground: return &o.background;
    case kInverted: return &o.invertBackground;
    default: return nullptr;
  }
}

bool ChooseColourFor(HWND owner, uint32_t& colour) {
  // The high byte is masked off for the colour dialog; the caller's value is replaced only after a
  // choice, so cancelling leaves it untouched.
  COLORREF value = colour & 0xFFFFFF;
  if (!ChooseColour(owner, value)) return false;
  colour = value;
  return true;
}

// The two group boxes follow the page's width (the margin on the right
// equals the one on the left); the controls inside keep their places.
void StretchGroups(HWND page) {
  RECT client;
  GetClientRect(page, &client);
  for (int id : {1002, 1016}) {
    HWND box = GetDlgItem(page, id);
    RECT r;
    GetWindowRect(box, &r);
    // Two points convert the whole rectangle from screen to page coordinates, which the margin
    // calculation below needs.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    // With a page 400 wide and a box starting at 7, the width is 400 - 14 = 386. A page too narrow
    // to leave a positive width keeps the box as it was.
    const int width = client.right - 2 * r.left;
    if (width > 0) SetWindowPos(box, nullptr, 0, 0, width, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  }
}

void RepaintPreview(HWND page) {
  InvalidateRect(GetDlgItem(page, kPreview), nullptr, FALSE);
  for (int id : {kColour1, kColour2, kBackground, kInverted}) InvalidateRect(GetDlgItem(page, id), nullptr, FALSE);
}

// Edits go to the working copy and the preview; the settings are written on UM_OPTIONS_APPLY.
// Leaving the page without that message therefore changes no setting, and the next WM_INITDIALOG
// overwrites the copy.
INT_PTR CALLBACK ImageOptionsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  ImageOptionsPage& state = State().page;
  switch (message) {
    case WM_INITDIALOG: {
      state.options = CurrentPixelViewOptions();
      CheckDlgButton(page, kPixelGridCheck, state.options.pixelGrid ? BST_CHECKED : BST_UNCHECKED);
      CheckRadioButton(page, kTransparentRadio, kTextureRadio, state.options.textureGrid ? kTextureRadio : kTransparentRadio);
      for (int i = 0; i < 3; ++i) {
        const TexturePreset& preset = kTexturePresets[i];
        SendDlgItemMessageW(page, kPresetCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(preset.name));
        // The preset whose colours are in effect shows as chosen.
        if ((preset.colour1 & 0xFFFFFF) == (state.options.textureColour1 & 0xFFFFFF) &&
            (preset.colour2 & 0xFFFFFF) == (state.options.textureColour2 & 0xFFFFFF))
          SendDlgItemMessageW(page, kPresetCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      }
      // Five positions, 0 to 4; the range is set before the position so that the position is not
      // limited by the control's default range.
      SendDlgItemMessageW(page, kGridSlider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 4));
      SendDlgItemMessageW(page, kGridSlider, TBM_SETPOS, TRUE, SliderOfGridSize(state.options.gridSize));
      // The preview is 160 x 120 screen pixels whatever the dialog font.
      HWND preview = GetDlgItem(page, kPreview);
      RECT r;
      GetWindowRect(preview, &r);
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
      // The control keeps its upper left corner, which had to be converted to page coordinates
      // because a child window is placed relative to its parent.
      SetWindowPos(preview, nullptr, r.left, r.top, kOptionsPreviewWidth, kOptionsPreviewHeight, SWP_NOZORDER);
      StretchGroups(page);
      return TRUE;
    }
    case WM_SIZE:
      StretchGroups(page);
      return FALSE;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.CtlID == kPreview) {
        PaintPreview(item);
        return TRUE;
      }
      if (uint32_t* colour = SwatchColour(static_cast<int>(item.CtlID))) {
        RECT r = item.rcItem;
        FillRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
        InflateRect(&r, -2, -2);
        // The inner rectangle is filled after the button-face border, leaving two pixels of it
        // around the colour.
        HBRUSH fill = CreateSolidBrush(*colour & 0xFFFFFF);
        FillRect(item.hDC, &r, fill);
        DeleteObject(fill);
        FrameRect(item.hDC, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        return TRUE;
      }
      return FALSE;
    }
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(page, kGridSlider)) {
        // The position is asked of the slider because the message itself carries it only for thumb
        // dragging, not for arrow keys or clicks beside the thumb.
        state.SetSlider(static_cast<int>(SendDlgItemMessageW(page, kGridSlider, TBM_GETPOS, 0, 0)));
        RepaintPreview(page);
      }
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == kTransparentRadio || id == kTextureRadio) {
        // Both buttons lead here, so the state is taken from the texture button and not from the
        // id that was clicked.
        state.SetTextureMode(IsDlgButtonChecked(page, kTextureRadio) == BST_CHECKED);
        RepaintPreview(page);
      } else if (id == kPixelGridCheck) {
        state.options.pixelGrid = IsDlgButtonChecked(page, kPixelGridCheck) == BST_CHECKED;
      } else if (id == kPresetCombo && HIWORD(wParam) == CBN_SELCHANGE) {
        state.ChoosePreset(static_cast<int>(SendDlgItemMessageW(page, kPresetCombo, CB_GETCURSEL, 0, 0)));
        RepaintPreview(page);
      } else if (uint32_t* colour = SwatchColour(id)) {
        // Notifications other than a click are ignored, and a cancelled colour dialog causes no
        // repaint.
        if (HIWORD(wParam) == BN_CLICKED && ChooseColourFor(page, *colour)) RepaintPreview(page);
      }
      return TRUE;
    }
    case UM_OPTIONS_APPLY: {
      ImageEditorSettings& s = GetImageEditorSettings();
      s.pixelGrid = state.options.pixelGrid;
      s.textureGrid = state.options.textureGrid;
      s.textureColor1 = state.options.textureColour1;
      s.textureColor2 = state.options.textureColour2;
      s.background = state.options.background;
      s.invertBackground = state.options.invertBackground;
      ImageGridSize() = state.options.gridSize;
      // The open editors and the palette are told after the settings have been stored: the
      // palette's first two cells read their colours from those settings.
      for (ImageWindow* w : ImageWindow::Open()) w->ApplySettings();
      PalettePane::Get().TableChanged();
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

// Runs the dialog for an icon or cursor group and takes the new image into the resource; does
// nothing when the editor has no group.
void ImageWindow::AddFormat() {
  if (!group_) return;
  // A drawing stroke still in progress is ended as if the button had been released, before the
  // dialog takes the mouse.
  if (drawing_) CanvasMessage(WM_LBUTTONUP, 0, 0);
  // The entry count, not the dialog's result, tells whether an image was added: 3 before and 3
  // after means that nothing follows.
  const size_t before = group_->Entries().size();
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(135), GetAncestor(hwnd_, GA_ROOT), AddImageProc,
                  reinterpret_cast<LPARAM>(group_));
  if (group_->Entries().size() == before) return;
  // The new image goes into the file form at once (held off the file).
  HoldEdits();
  group_->OnDataChanged();
  SetModified(true);
  SetDocumentModified(true);
  // The list holds pointers to the entries, so it is filled again from the changed group to gain a
  // row for the new image.
  ElementsPane::Get().Fill(*group_);
}

void RegisterImageEditor() {
  for (int kind : {kKindBitmap, kKindIconGroup, kKindCursorGroup})
    RegisterResourceEditor(kind, [](Resource& r) -> std::unique_ptr<ResourceEditor> {
      // A resource registered under one of these kinds but of another class gets no image editor;
      // the factory answers null.
      auto* image = dynamic_cast<ImageFileResource*>(&r);
      if (!image) return nullptr;
      return std::make_unique<ImageWindow>(*image);
    });
  // The number given here and the one in the page entry below must agree, as it ties the page to
  // its procedure.
  RegisterOptionsPageProc(141, ImageOptionsPageProc);
  GetOptionsPages().Add(OptionsPage{-1, u"Image Editor", 141, 0, 0});
}

}  // namespace dlg
