/*
 * Draws a toolbar's items as a strip and edits them through mouse clicks, a context menu and
 * property rows. Changes go to core_ inside Gesture, which notes the step count beforehand and
 * gives it to MirrorSteps afterwards; Reload then brings the image, the scroll range and the row
 * texts in line with the model. ShowProperties decides by the selection which rows the grid holds.
 * The model works in content coordinates, so the scroll position is added to mouse positions and
 * subtracted when drawing.
 */
#include "dlgsmith/windows/editors/toolbarwindow.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "dlgsmith/kinds/dib.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/windows/editorbase/imagehandles.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg {

namespace {

// The strip's top edge and left margin in content coordinates.
constexpr int kStripTop = 10;

}  // namespace

ToolbarWindow::ToolbarWindow(ToolbarResource& toolbar) : KindEditorWindow(toolbar), core_(toolbar) {
  MirrorHistoryOf(core_.Recorder(), core_);
  InitCategoryItem(sizeCategory_, u"Size:");
  InitStringPropertyItem(width_, u"Width", u"Specifies the width of a toolbar button.");
  InitStringPropertyItem(height_, u"Height", u"Specifies the height of a toolbar button.");
  InitCategoryItem(generalCategory_, u"General");
  InitStringPropertyItem(prompt_, u"Prompt", u"Specifies the tooltip text associated with toolbar button.");
  InitStringPropertyItem(id_, u"ID", u"Specifies the toolbar button ID.");
  // The four text rows share one handler, which tells them apart by their addresses.
  for (PropertyItem* row : {&width_, &height_, &prompt_, &id_}) row->handler.change = RowChanged;
}

ToolbarWindow::~ToolbarWindow() { ReleaseImage(); }

bool ToolbarWindow::CreateEditorWindow(HWND parent) {
  if (!Create(0, L"", WS_CHILD | WS_CLIPCHILDREN | WS_TABSTOP, 0, 0, 10, 10, parent)) return false;
  RefreshImage();
  UpdateScrollBar();
  return true;
}

void ToolbarWindow::DestroyEditorWindow() { ReleaseImage(); }

// Can be called repeatedly, as when DestroyEditorWindow is followed by the destructor, because the
// handles are reset to null. The bitmap has to be selected out of the DC before it can be deleted.
void ToolbarWindow::ReleaseImage() {
  if (imageDc_) {
    SelectObject(imageDc_, imageOld_);
    DeleteDC(imageDc_);
  }
  if (image_) DeleteObject(image_);
  imageDc_ = nullptr;
  imageOld_ = nullptr;
  image_ = nullptr;
  imageWidth_ = 0;
}

void ToolbarWindow::RefreshImage() {
  ReleaseImage();
  BitmapResource* bitmap = core_.Toolbar().GetBitmap();
  // Each early return leaves imageDc_ null, and Paint then draws the button frames without
  // pictures.
  if (!bitmap || !hwnd_) return;
  DibImage dib;
  if (!dib.Load(bitmap->ReadDib(), 0)) return;
  image_ = CreateScreenBitmap(dib);
  if (!image_) return;
  imageWidth_ = dib.width;
  HDC screen = GetDC(hwnd_);
  imageDc_ = CreateCompatibleDC(screen);
  ReleaseDC(hwnd_, screen);
  // The DC's original bitmap is kept so that ReleaseImage can put it back.
  imageOld_ = SelectObject(imageDc_, image_);
}

// Refreshes the contents of the rows but not the choice of rows: when the selection may have
// changed, ShowProperties has to follow, as in RunMenuCommand.
void ToolbarWindow::Reload() {
  RefreshImage();
  UpdateScrollBar();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
  FillRows();
  if (kit::PropertyGrid* grid = Grid()) InvalidateRect(grid->Handle(), nullptr, TRUE);
}

std::u16string ToolbarWindow::DumpText() {
  std::u16string out = core_.Dump();
  BitmapResource* bitmap = core_.Toolbar().GetBitmap();
  out += u"bitmap ";
  out += bitmap ? FormatInt(bitmap->GetImageWidth()) + u"x" + FormatInt(bitmap->GetImageHeight()) : u"none";
  out += u"\nprompt " + core_.Prompt() + u"\nids ";
  // The items' values as compiled (0: a separator).
  const std::vector<SymbolEntry*>& items = core_.Toolbar().Items();
  for (size_t i = 0; i < items.size(); ++i) out += (i ? u"," : u"") + FormatInt(items[i] ? items[i]->second.value : 0);
  return out + u"\n";
}

void ToolbarWindow::UpdateScrollBar() {
  if (!hwnd_) return;
  // The strip scrolls sideways (the wheel too) when it is wider than the window.
  SetContentWidth(std::max(core_.Toolbar().ContentWidth(), 1));
  UpdateScrollBars();
}

// Paint places everything from the current scroll position, so the distance scrolled is not
// needed.
void ToolbarWindow::OnHScrolled(int delta) {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void ToolbarWindow::Paint(HDC dc, const RECT& client) {
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  const ToolbarResource& toolbar = core_.Toolbar();
  const int width = toolbar.ButtonWidth(), height = toolbar.ButtonHeight();
  int slice = 0;
  for (size_t i = 0; i < toolbar.Items().size(); ++i) {
    if (!toolbar.Items()[i]) continue;  // separators are empty space
    const int left = core_.ItemLeft(i) - HorzPosition();
    // The frame leaves 3 pixels around the picture: a 16 by 15 button gets a frame of 22 by 21,
    // with the picture 3 pixels in from the left and top.
    RECT frame{left, kStripTop, left + width + 6, kStripTop + height + 6};
    const bool selected = static_cast<long>(i) == core_.Selection();
    if (frame.right >= 0 && frame.left < client.right) {
      DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (selected ? DFCS_PUSHED : 0));
      // The k-th button shows the k-th slice; a button past the bitmap's end
      // stays empty.
      const int from = slice * width;
      // The copied width is cut at the bitmap's edge. With 16-pixel buttons and a bitmap 40 wide,
      // the third button starts at 32 and copies 8 pixels.
      if (imageDc_ && from < imageWidth_ && width > 0 && height > 0)
        BitBlt(dc, left + 3, kStripTop + 3, std::min(width, imageWidth_ - from), height, imageDc_, from, 0, SRCCOPY);
    }
    // Counted for buttons scrolled out of view too, or the visible ones would show the wrong
    // pictures. Separators skip this through the continue above and use up no slice.
    ++slice;
  }
}

bool ToolbarWindow::ItemPoint(long item, POINT& at) {
  // A selection of -1 ends here as well, with the point left unchanged.
  if (item < 0 || static_cast<size_t>(item) >= core_.Toolbar().Items().size()) return false;
  const size_t i = static_cast<size_t>(item);
  // Horizontally the middle of the item less the scroll position; vertically, a button height of
  // 15 gives 10 + 21 / 2 = 20.
  at = {core_.ItemLeft(i) + core_.ItemWidth(i) / 2 - HorzPosition(), kStripTop + (core_.Toolbar().ButtonHeight() + 6) / 2};
  return true;
}

void ToolbarWindow::RunMenuCommand(long item, int command) {
  // The insert commands report success whatever core_ does, while Remove passes on its own result.
  // The outcome is not used here: the window is refreshed either way.
  Gesture([&] {
    switch (command) {
      case kInsertSeparator: core_.InsertSeparator(-1, false); return true;
      case kInsertButton: core_.InsertButton(-1, false); return true;
      case kInsertSeparatorBefore: core_.InsertSeparator(item, false); return true;
      case kInsertSeparatorAfter: core_.InsertSeparator(item, true); return true;
      case kInsertButtonBefore: core_.InsertButton(item, false); return true;
      case kInsertButtonAfter: core_.InsertButton(item, true); return true;
      case kRemove: return core_.Remove(item);
      default: return false;
    }
  });
  Reload();
  ShowProperties();
}

void ToolbarWindow::ShowContextMenu(POINT screen) {
  POINT at = screen;
  ScreenToClient(hwnd_, &at);
  // Only x is shifted by the scroll position, since the strip scrolls sideways.
  const long item = core_.HitItem(at.x + HorzPosition(), at.y);
  HMENU menu = CreatePopupMenu();
  if (item < 0) {
    AppendMenuW(menu, MF_STRING, kInsertSeparator, L"Insert Separator");
    AppendMenuW(menu, MF_STRING, kInsertButton, L"Insert Button");
  } else {
    AppendMenuW(menu, MF_STRING, kInsertSeparatorBefore, L"Insert Separator before");
    AppendMenuW(menu, MF_STRING, kInsertSeparatorAfter, L"Insert Separator after");
    AppendMenuW(menu, MF_STRING, kInsertButtonBefore, L"Insert Button before");
    AppendMenuW(menu, MF_STRING, kInsertButtonAfter, L"Insert Button after");
    AppendMenuW(menu, MF_STRING, kRemove, L"Remove");
  }
  // With TPM_RETURNCMD the chosen command is returned instead of being sent as WM_COMMAND. Zero
  // means the menu was dismissed, which is why the command numbers start at 1.
  const int choice = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd_, nullptr);
  DestroyMenu(menu);
  if (choice) RunMenuCommand(item, choice);
}

void ToolbarWindow::FillRows() {
  const ToolbarResource& toolbar = core_.Toolbar();
  width_.SetText(NewPropertyText(toolbar.ButtonWidthText()));
  height_.SetText(NewPropertyText(toolbar.ButtonHeightText()));
  const long selection = core_.Selection();
  // The check for a negative selection must come before the index. A separator is a null item, so
  // the Prompt and ID rows would be empty for it.
  SymbolEntry* id = selection >= 0 ? toolbar.Items()[static_cast<size_t>(selection)] : nullptr;
  prompt_.SetText(NewPropertyText(id ? core_.Prompt() : u""));
  id_.SetText(NewPropertyText(id ? std::u16string(id->first) : u""));
}

void ToolbarWindow::ShowProperties() {
  kit::PropertyGrid* grid = Grid();
  if (!grid) return;
  FillRows();
  shownSelection_ = core_.Selection();
  grid->BeginUpdate();
  if (core_.Selection() < 0) {
    grid->AddItem(&sizeCategory_);
    grid->AddItem(&width_);
    grid->AddItem(&height_);
  } else {
    grid->AddItem(&generalCategory_);
    grid->AddItem(&prompt_);
    grid->AddItem(&id_);
  }
  grid->EndUpdate();
}

uint32_t ToolbarWindow::RowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target, int32_t) {
  auto* w = dynamic_cast<ToolbarWindow*>(target);
  const std::u16string value(text ? text : u"", text ? static_cast<size_t>(length) : 0);
  // The text is copied and then freed before the target is checked, so it is released on the
  // failing path as well.
  FreePropertyText(text);
  if (!w) return 0;
  ToolbarEditor& core = w->core_;
  const bool done = w->Gesture([&] {
    if (item == &w->width_ || item == &w->height_) return core.SetSizeText(item == &w->width_, value);
    if (item == &w->prompt_) return core.SetPrompt(value);
    if (item == &w->id_) return core.SetButtonId(value);
    return false;
  });
  // A refused text leaves the row showing the value kept.
  w->Reload();
  // An accepted edit is reported with kPropNoUndo, as Gesture has already passed core_'s steps to
  // MirrorSteps.
  return done ? (kPropAccepted | kPropNoUndo) : 0;
}

LRESULT ToolbarWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      kit::PaintBuffered(hwnd_, [this](HDC dc, const RECT& client) { Paint(dc, client); });
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area, so a separate erase would only cause flicker.
      return 1;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd_);
      // The grid is rebuilt only when Click reports true; other clicks just take the focus.
      if (core_.Click(GET_X_LPARAM(lParam) + HorzPosition(), GET_Y_LPARAM(lParam))) {
        InvalidateRect(hwnd_, nullptr, FALSE);
        ShowProperties();
      }
      return 0;
    }
    case WM_CONTEXTMENU: {
      POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Both coordinates are -1 when the menu is opened by key. The signed macros matter here, and
      // also for monitors left of or above the primary one.
      if (screen.x == -1 && screen.y == -1) {
        // From the keyboard: under the selected button, else at the strip's start.
        if (!ItemPoint(core_.Selection(), screen)) screen = {10, kStripTop};
        // ShowContextMenu expects screen coordinates and does its own hit test, so the middle of
        // the selected item leads back to that item.
        ClientToScreen(hwnd_, &screen);
      }
      ShowContextMenu(screen);
      return 0;
    }
    default:
      break;
  }
  return KindEditorWindow::HandleMessage(message, wParam, lParam);
}

}  // namespace dlg
