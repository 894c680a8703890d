/*
 * Edits a bitmap, or one image at a time of an icon or cursor group, on a canvas below a tool
 * strip. AttachCurrent loads the picture's bytes into image_; mouse messages pass through
 * CanvasMessage to the pixel editor, and a change ends in Commit, which stores the bytes in the
 * resource and adds an undo step with the picture before and after. RestoreBytes is the way back
 * for undo and redo. The Palette and Elements panels are shared between image editors, so
 * BindPanels must run again whenever image_ gets a new buffer. Edits stay held in the resource
 * until Save; closing without it puts back the state found on opening.
 */
#include "dlgsmith/windows/editors/imagewindow.h"

#include <windowsx.h>

#include <algorithm>

#include "dlgsmith/edit/imagetext.h"
#include "dlgsmith/windows/editors/imagepanels.h"
#include "dlgsmith/model/messages.h"
#include "dlgsmith/model/resource.h"
#include "dlgsmith/model/textfile.h"
#include "dlgsmith/model/textstream.h"
#include "dlgsmith/shell/docklayout.h"
#include "dlgsmith/shell/settings.h"
#include "dlgsmith/windows/mainwindow/mainwindow.h"

namespace dlg {

namespace {

// Works because wchar_t is 16 bits on Windows. The pointer lives only as long as the string: a
// temporary passed in is good to the end of the full expression, which is enough for a menu call
// that copies the text.
const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
constexpr int kStripHeight = 24;

// The pictures of the strip's tools; other commands keep the shell's.
kit::CommandIconPainter g_shellPainter = nullptr;

void DrawToolIcon(HDC dc, int x, int y, int command, bool enabled) {
  if (command != kCmdImageFill && command != kCmdImagePen && command != kCmdImageZoom) {
    if (g_shellPainter) g_shellPainter(dc, x, y, command, enabled);
    return;
  }
  const COLORREF ink = enabled ? RGB(40, 40, 40) : RGB(160, 160, 160);
  const COLORREF paint = enabled ? RGB(30, 100, 220) : RGB(190, 190, 190);
  HPEN pen = CreatePen(PS_SOLID, 1, ink);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The null brush leaves the bucket and the glass as outlines, so what is behind them shows
  // through.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (command == kCmdImagePen) {
    // A pencil from the lower left to the upper right.
    HPEN body = CreatePen(PS_SOLID, 3, enabled ? RGB(230, 170, 40) : RGB(190, 190, 190));
    SelectObject(dc, body);
    MoveToEx(dc, x + 5, y + 10, nullptr);
    LineTo(dc, x + 13, y + 2);
    // The thin pen goes back in before the thick one is deleted, since GDI does not delete a pen
    // that is still selected into a device context.
    SelectObject(dc, pen);
    DeleteObject(body);
    MoveToEx(dc, x + 2, y + 13, nullptr);
    LineTo(dc, x + 5, y + 10);
  } else if (command == kCmdImageFill) {
    // A tilted bucket and a drop of paint.
    POINT bucket[4] = {{x + 2, y + 7}, {x + 8, y + 1}, {x + 14, y + 7}, {x + 8, y + 13}};
    Polygon(dc, bucket, 4);
    MoveToEx(dc, x + 2, y + 7, nullptr);
    LineTo(dc, x + 14, y + 7);
    HBRUSH drop = CreateSolidBrush(paint);
    // FillRect leaves out the right and bottom edges, so the drop covers 3 by 5 pixels.
    RECT r{x + 12, y + 10, x + 15, y + 15};
    FillRect(dc, &r, drop);
    DeleteObject(drop);
  } else {
    // A magnifying glass.
    Ellipse(dc, x + 1, y + 1, x + 11, y + 11);
    HPEN handle = CreatePen(PS_SOLID, 2, ink);
    SelectObject(dc, handle);
    MoveToEx(dc, x + 10, y + 10, nullptr);
    LineTo(dc, x + 14, y + 14);
    SelectObject(dc, pen);
    DeleteObject(handle);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// Runs for each editor that opens. The early return matters: if DrawToolIcon were stored as the
// shell's painter, it would call itself without end for every command that is not one of its
// three.
void InstallToolIcons() {
  kit::CommandIconPainter current = kit::GetCommandIconPainter();
  if (current == DrawToolIcon) return;
  g_shellPainter = current;
  kit::SetCommandIconPainter(DrawToolIcon);
}

}  // namespace

// One grid size for the whole program, changed through the reference. Nothing repaints on a
// change; the next paint picks it up through CurrentPixelViewOptions.
int& ImageGridSize() {
  static int size = 8;
  return size;
}

// Built afresh for each paint, so after a change of settings it is enough to invalidate the
// canvas, as ApplySettings does.
PixelViewOptions CurrentPixelViewOptions() {
  const ImageEditorSettings& s = GetImageEditorSettings();
  PixelViewOptions o;
  o.pixelGrid = s.pixelGrid;
  o.textureGrid = s.textureGrid;
  o.textureColour1 = s.textureColor1;
  o.textureColour2 = s.textureColor2;
  o.background = s.background;
  o.invertBackground = s.invertBackground;
  o.gridSize = ImageGridSize();
  return o;
}

// One edit of the image: the image's bytes before and after, and the
// group's image it belongs to (null for a bitmap).
class ImageStep : public Action {
 public:
  // Takes whole copies of the buffer, so a step can be applied without the steps around it, at the
  // price of two pictures of memory for each edit.
  ImageStep(std::u16string name, ImageEntry* entry, std::vector<uint8_t> before, std::vector<uint8_t> after)
      : name_(std::move(name)), entry_(entry), before_(std::move(before)), after_(std::move(after)) {}
  std::u16string GetName() const override { return name_; }
  void Undo(UndoTarget& target) override { Apply(target, before_); }
  void Redo(UndoTarget& target) override { Apply(target, after_); }

 private:
  void Apply(UndoTarget& target, const std::vector<uint8_t>& bytes) {
    if (auto* window = dynamic_cast<ImageWindow*>(&target)) window->RestoreBytes(entry_, bytes);
  }
  std::u16string name_;
  // Not owned, and the image may have been deleted from the group since. RestoreBytes compares it
  // with the group's list before using it.
  ImageEntry* entry_;
  std::vector<uint8_t> before_, after_;
};

// The window the enlarged picture is drawn in, below the tool strip: it
// scrolls over the enlarged picture in steps of one pixel of it (8 screen
// pixels at least).
class ImageCanvas : public kit::ScrollWindow {
 public:
  explicit ImageCanvas(ImageWindow& owner) : owner_(owner) {}
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The owner sees each message first. Its answer of -1 means "not handled" and passes the
    // message to the scrolling base, so CanvasMessage must not use -1 as a real result.
    const LRESULT r = owner_.CanvasMessage(message, wParam, lParam);
    return r == -1 ? kit::ScrollWindow::HandleMessage(message, wParam, lParam) : r;
  }

 protected:
  void OnHScrolled(int) override { Invalidate(); }
  void OnVScrolled(int) override { Invalidate(); }

 private:
  ImageWindow& owner_;
};

// The editors that exist now, not owned: the constructor adds each one and the destructor takes it
// out.
std::vector<ImageWindow*>& ImageWindow::Open() {
  static std::vector<ImageWindow*> open;
  return open;
}

ImageWindow::ImageWindow(ImageFileResource& resource) : KindEditorWindow(resource) {
  bitmap_ = dynamic_cast<BitmapResource*>(&resource);
  group_ = dynamic_cast<ImageGroupResource*>(&resource);
  if (group_) {
    // view_ exists only for a group, so code that uses it must first know that the resource is not
    // a bitmap.
    view_ = std::make_unique<IconViewModel>(*group_);
    // A group read from a script holds its file form only: the images are
    // read from it when the editor first shows them.
    if (group_->Entries().empty()) group_->Reload();
  }
  // The mouse code clears changed_ before a tool runs and reads it afterwards: a stroke or fill
  // that alters no pixel leaves no undo step.
  editor_.onImageChanged = [this] { changed_ = true; };
  MirrorHistoryOf(steps_, *this);
  Open().push_back(this);
}

ImageWindow::~ImageWindow() {
  // The palette holds a pointer to this editor and perhaps one into image_'s buffer; both must be
  // gone from it before the members are destroyed.
  BindPanels(false);
  auto& open = Open();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

HWND ImageWindow::CanvasHandle() const { return canvas_ ? canvas_->Handle() : nullptr; }

// The windows start at 10 by 10 and get their real places from Relayout. The picture is attached
// only after the canvas exists, and the zoom comes last because it is worked out from the
// picture's width and height.
bool ImageWindow::CreateEditorWindow(HWND parent) {
  if (!Create(0, L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 10, 10, parent)) return false;
  InstallToolIcons();
  if (!strip_.CreateStrip(hwnd_, hwnd_)) return false;
  strip_.AddToggleButton(kCmdImageFill, L"Fill");
  strip_.AddToggleButton(kCmdImagePen, L"Pen");
  strip_.AddSeparator();
  strip_.AddDropDownButton(kCmdImageZoom, true, L"Zoom");
  ShowWindow(strip_.Handle(), SW_SHOW);
  canvas_ = std::make_unique<ImageCanvas>(*this);
  if (!canvas_->Create(0, L"", WS_CHILD | WS_VISIBLE, 0, kStripHeight, 10, 10, hwnd_))
    return false;
  // Edits another editor holds for the payload (a toolbar's slices) are
  // not this editor's to drop when it closes unsaved.
  heldBefore_.reset();
  // An empty heldBefore_ means that nothing was held on opening, so closing unsaved drops all held
  // edits. Otherwise this copy is what closing puts back.
  if (Payload().HasHeldEdits()) heldBefore_ = Payload().Memory().Data();
  // Selecting the tool already in use only sets the checks on the new strip's buttons;
  // previousTool_ keeps its value.
  SelectTool(tool_);
  AttachCurrent();
  // A zoom that shows the picture at a useful size.
  SetZoom(FittingZoom(image_.width, image_.height, 480));
  return true;
}

void ImageWindow::DestroyEditorWindow() {
  BindPanels(false);
  // The image editor's own panels go with it (another image editor shown
  // next brings them back).
  if (MainWindow* main = GetMainWindow()) {
    main->ShowPanel(kPanelPalette, false);
    main->ShowPanel(kPanelElements, false);
  }
  if (view_) view_->DropPending();
  // From here on canvas_ is null; Relayout, the scroll functions and the repaint calls test for
  // that.
  canvas_.reset();
  // Closed without saving: the resource is as it was before this editor
  // opened: its file, or the edits held then.
  if (heldBefore_ && Payload().HasHeldEdits())
    Payload().Memory().SetData(heldBefore_->data(), heldBefore_->size());
  else
    Payload().DropHeldEdits();
  heldBefore_.reset();
}

// The cast is unchecked and rests on the constructor, which accepts only an ImageFileResource.
FileResource& ImageWindow::Payload() const { return static_cast<FileResource&>(GetResource()); }

void ImageWindow::HoldEdits() { Payload().HoldWholeEdits(); }

bool ImageWindow::Save() {
  // A made-up button release ends a stroke in progress, so its pixels are committed before the
  // held edits are written. The handler for the release ignores the coordinates, so zeros will do.
  if (drawing_) CanvasMessage(WM_LBUTTONUP, 0, 0);
  // On failure heldBefore_ stays, so closing can still go back to the state found on opening.
  if (!Payload().CommitHeldEdits()) return false;
  heldBefore_.reset();
  return true;
}

// Only finishes the stroke. Finished edits are already held in the resource by WriteBack, and
// writing them out is left to Save.
bool ImageWindow::CommitEdits() {
  if (drawing_) CanvasMessage(WM_LBUTTONUP, 0, 0);
  return true;
}

void ImageWindow::DocumentSaved() {
  // A save of the document may have written the held edits too. The copy from opening is then out
  // of date: if it stayed, later unsaved edits would be replaced on closing by a state older than
  // the saved one.
  if (!Payload().HasHeldEdits()) heldBefore_.reset();
  KindEditorWindow::DocumentSaved();
}

void ImageWindow::OnShown() { BindPanels(true); }
void ImageWindow::OnActivate() { BindPanels(true); }
void ImageWindow::OnDeactivate() {
  // The stroke ends while the panels are still bound, and its change is committed before another
  // editor takes over.
  if (drawing_) CanvasMessage(WM_LBUTTONUP, 0, 0);
  BindPanels(false);
}

void ImageWindow::BindPanels(bool bind) {
  PalettePane& palette = PalettePane::Get();
  ElementsPane& elements = ElementsPane::Get();
  if (!bind) {
    // Each panel is cleared only if it still belongs to this editor, so a late unbinding cannot
    // empty a panel that another editor has taken over.
    if (palette.Editor() == this) palette.Bind(0, false, 0, nullptr, nullptr);
    if (elements.Owner() == this) elements.Reset(nullptr);
    return;
  }
  if (!hwnd_) return;
  if (MainWindow* main = GetMainWindow()) {
    main->ShowPanel(kPanelPalette, true);
    if (group_) main->ShowPanel(kPanelElements, true);
  }
  const bool indexed = image_.bitCount > 0 && image_.bitCount < 24;
  uint32_t* table = nullptr;
  // For an indexed image the table lies inside image_'s own buffer, right after the 40-byte
  // header, so the palette's pointer dies when the buffer is replaced. Deeper images use the table
  // from TrueColourPalette with 256 cells. Without a picture the table is null and the count 0.
  if (!image_.buffer.empty())
    table = indexed ? reinterpret_cast<uint32_t*>(image_.Header() + 40) : TrueColourPalette();
  const int count = indexed ? static_cast<int>(image_.PaletteEntries()) : 256;
  palette.Bind(table ? count : 0, indexed, image_.bitCount == 32 ? 3 : 2, this, table);
  if (group_) {
    elements.Reset(this);
    elements.Fill(*group_);
  } else {
    elements.Reset(nullptr);
  }
}

// Loads the bitmap, or the group's current image, into image_ and the pixel editor. Data that is
// empty or fails to load leaves an empty buffer, for which Paint shows only the workspace colour
// and WriteBack stores nothing.
void ImageWindow::AttachCurrent() {
  std::vector<uint8_t> data;
  int mode = 0;
  if (bitmap_) {
    data = bitmap_->ReadDib();
  } else if (group_) {
    if (!group_->current && !group_->Entries().empty()) group_->current = group_->Entries()[0].get();
    // Select comes before Mode, because the mode wanted is that of the image just selected.
    data = view_->Select(group_->current, nullptr);
    mode = view_->Mode();
  }
  if (data.empty() || !image_.Load(std::move(data), mode)) image_.Free();
  image_.editor = this;
  editor_.Attach(&image_, mode);
  Relayout();
  // The palette may still point into the old buffer, so it is bound again. An editor that is not
  // the active one leaves the panels alone.
  if (ActiveEditor() == this) BindPanels(true);
}

void ImageWindow::Reload() {
  AttachCurrent();
  ShowProperties();
}

// Compares addresses and never looks into the entry, so it can be asked about an image already
// deleted. For a bitmap the only live entry is null, which is what its undo steps carry.
bool ImageWindow::IsLiveEntry(const ImageEntry* entry) const {
  if (!group_) return entry == nullptr;
  for (const auto& e : group_->Entries())
    if (e.get() == entry) return true;
  return false;
}

// A bitmap resource is stored without the 14-byte file header. An 8-bit picture of 16 by 16 with
// 256 colours takes 14 + 40 + 1024 + 256 = 1334 bytes as a file and 1320 as returned here.
std::vector<uint8_t> ImageWindow::SavedBytes() const {
  if (image_.hasFileHeader && image_.buffer.size() >= 14)
    return std::vector<uint8_t>(image_.buffer.begin() + 14, image_.buffer.end());
  return image_.buffer;
}

// Copies image_ into the resource, for new edits and for undo and redo alike, so undoing also
// marks the document as modified. The return on an empty buffer keeps a picture that failed to
// load from wiping the resource's data.
void ImageWindow::WriteBack() {
  if (image_.buffer.empty()) return;
  HoldEdits();
  if (bitmap_) {
    bitmap_->StoreDib(SavedBytes());
    bitmap_->OnDataChanged();
  } else if (group_ && group_->current) {
    group_->current->StoreImageData(image_.buffer.data(), image_.buffer.size());
    group_->OnDataChanged();
    ElementsPane::Get().InvalidateEntry(group_->current);
  }
  SetDocumentModified(true);
}

// Call it after the change, with a copy of the buffer taken before it: the bytes after are read
// from image_ here.
void ImageWindow::Commit(const std::u16string& name, std::vector<uint8_t> before) {
  WriteBack();
  // Taken before the step is added, so that MirrorSteps gets the position from before the new
  // step.
  const size_t mark = CoreSteps();
  steps_.AddAction(std::make_unique<ImageStep>(name, group_ ? group_->current : nullptr, std::move(before),
                                               image_.buffer));
  MirrorSteps(mark);
}

void ImageWindow::RestoreBytes(ImageEntry* entry, const std::vector<uint8_t>& bytes) {
  if (!IsLiveEntry(entry)) return;
  // The step may belong to another image of the group than the one shown; undo then switches the
  // editor to that image.
  if (group_ && entry != group_->current) {
    group_->current = entry;
  }
  // Load takes its vector over, so it gets a copy: the step needs its own bytes for the next undo
  // or redo.
  std::vector<uint8_t> data = bytes;
  if (!image_.Load(std::move(data), bitmap_ ? 0 : view_->Mode())) return;
  editor_.Attach(&image_, bitmap_ ? 0 : view_->Mode());
  WriteBack();
  Relayout();
  if (ActiveEditor() == this) BindPanels(true);
}

void ImageWindow::SetPaletteEntry(int index, COLORREF colour) {
  if (image_.bitCount >= 24 || index < 0 || index >= static_cast<int>(image_.PaletteEntries())) return;
  std::vector<uint8_t> before = image_.buffer;
  // Entries are 4 bytes each, after the 40-byte header: entry 3 starts at 40 + 12 = 52. The order
  // is blue, green, red, so RGB(255, 128, 0) is stored as 0, 128, 255; the fourth byte is left as
  // it was.
  uint8_t* entry = image_.Header() + 40 + 4 * index;
  entry[0] = GetBValue(colour);
  entry[1] = GetGValue(colour);
  entry[2] = GetRValue(colour);
  Commit(u"Palette", std::move(before));
  if (canvas_) InvalidateRect(canvas_->Handle(), nullptr, FALSE);
}

void ImageWindow::ApplySettings() {
  if (canvas_) InvalidateRect(canvas_->Handle(), nullptr, FALSE);
}

// ---- layout, zoom and tools

void ImageWindow::SetZoom(int zoom) {
  // The zoom is set first, because Relayout reads the scroll step and the content size that follow
  // from it.
  editor_.SetZoom(zoom);
  Relayout();
}

void ImageWindow::Relayout() {
  // WM_SIZE already arrives while the window is being created, before there is a canvas.
  if (!hwnd_ || !canvas_) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  MoveWindow(strip_.Handle(), 0, 0, client.right, kStripHeight, TRUE);
  // The height is held at 0 or more: at the starting size of 10 it would be 10 - 24 = -14.
  MoveWindow(canvas_->Handle(), 0, kStripHeight, client.right, std::max<LONG>(0, client.bottom - kStripHeight), TRUE);
  // The zoom sets the step and the size of what the bars scroll over.
  canvas_->SetHorzStep(editor_.ScrollStep());
  canvas_->SetVertStep(editor_.ScrollStep());
  canvas_->SetContentWidth(editor_.ContentWidth());
  canvas_->SetContentHeight(editor_.ContentHeight());
  canvas_->UpdateScrollBars();
  canvas_->Invalidate();
}

int ImageWindow::ScrollX() const { return canvas_ ? canvas_->HorzPosition() : 0; }
int ImageWindow::ScrollY() const { return canvas_ ? canvas_->VertPosition() : 0; }

void ImageWindow::ScrollTo(int x, int y) {
  if (!canvas_ || !canvas_->Handle()) return;
  canvas_->ScrollToPosition(false, x);
  canvas_->ScrollToPosition(true, y);
}

// Gives the canvas point at the centre of a picture pixel, scrolling it to the middle if it is out
// of view. The picture starts 8 pixels in: at zoom 10, x = 60 has its centre at 8 + 600 + 5 = 613.
// On an unscrolled canvas 400 wide that is out of view, so the scroll goes to 413 and the result
// is 200.
POINT ImageWindow::PixelPoint(int x, int y) {
  const int zoom = editor_.Zoom();
  RECT r{};
  if (canvas_) GetClientRect(canvas_->Handle(), &r);
  const int cx = 8 + x * zoom + zoom / 2, cy = 8 + y * zoom + zoom / 2;
  int sx = ScrollX(), sy = ScrollY();
  if (cx - sx < 0 || cx - sx >= r.right) sx = cx - r.right / 2;
  if (cy - sy < 0 || cy - sy >= r.bottom) sy = cy - r.bottom / 2;
  if (sx != ScrollX() || sy != ScrollY()) ScrollTo(sx, sy);
  // The position is read again, since the canvas may not have scrolled to exactly the place asked
  // for.
  return {cx - ScrollX(), cy - ScrollY()};
}

void ImageWindow::SelectTool(int command) {
  // Choosing the same tool twice must not overwrite previousTool_, or the temporary tool would
  // have nothing to return to after its stroke.
  if (command != tool_) previousTool_ = tool_;
  tool_ = command;
  if (strip_.Handle()) {
    strip_.SetItemChecked(tool_ == kCmdImageFill, kCmdImageFill);
    strip_.SetItemChecked(tool_ == kCmdImagePen, kCmdImagePen);
  }
}

void ImageWindow::TakeColour(bool right) {
  PalettePane& palette = PalettePane::Get();
  const bool transparent = right ? palette.RightTransparent() : palette.LeftTransparent();
  const uint32_t value = right ? palette.RightColour() : palette.LeftColour();
  int opacity = palette.Opacity();
  // The transparent pseudo-colour of a 32-bit image: a clear pixel.
  if (transparent && image_.bitCount == 32) opacity = 0;
  editor_.SetColour(value, static_cast<uint8_t>(opacity), transparent);
}

bool ImageWindow::OnCommand(int command, LPARAM parameter) {
  switch (command) {
    case 40028: case 40029: case 40030: case 40031: case kCmdImageFill: case kCmdImagePen: case 40035:
      SelectTool(command);
      return true;
    case kCmdImageZoom: {
      // A small parameter is a plain press and sets zoom 1; a larger one is the packed screen
      // point for the menu. The point 300, 200 packs to 200 * 65536 + 300 = 13107500. The unsigned
      // cast keeps points with a negative y, on a monitor above the main one, over the limit as
      // well.
      if (static_cast<unsigned long>(parameter) <= 0xFFFF) {
        SetZoom(1);
        return true;
      }
      HMENU menu = CreatePopupMenu();
      for (int level : kZoomLevels)
        AppendMenuW(menu, MF_STRING | (level == editor_.Zoom() ? MF_CHECKED : 0), static_cast<UINT_PTR>(level),
                    W(ZoomMenuText(level)));
      // The strip gives the screen point under the item.
      const POINT at{GET_X_LPARAM(parameter), GET_Y_LPARAM(parameter)};
      // The item ids are the zoom levels themselves, so the result can go straight to SetZoom; 0
      // means the menu was dismissed.
      const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, hwnd_, nullptr);
      DestroyMenu(menu);
      if (chosen > 0) SetZoom(chosen);
      return true;
    }
    case 40009:
      // Paste: the clipboard is only looked at (what a pasted bitmap does is not settled).
      if (IsClipboardFormatAvailable(CF_BITMAP)) Relayout();
      return true;
    default:
      return KindEditorWindow::OnCommand(command, parameter);
  }
}

// ---- painting and the mouse

void ImageWindow::Paint(HDC dc) {
  RECT r;
  GetClientRect(canvas_->Handle(), &r);
  // At least 1 by 1, so that the buffer and the bitmap header stay valid when the canvas has no
  // area.
  const int w = std::max<LONG>(r.right, 1), h = std::max<LONG>(r.bottom, 1);
  render_.assign(static_cast<size_t>(w) * h, 0);
  const uint32_t workspace = GetSysColor(COLOR_APPWORKSPACE);
  if (image_.buffer.empty()) {
    // GetSysColor has red in the low byte, while a 32-bit DIB has blue there: 0x804020 becomes
    // 0x204080.
    std::fill(render_.begin(), render_.end(), SwapRedBlue(workspace) & 0xFFFFFF);
  } else {
    editor_.Render(render_.data(), w, h, ScrollX(), ScrollY(), CurrentPixelViewOptions(), workspace);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  // A negative height makes the rows run from the top down, so the first row of render_ is the top
  // of the canvas.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
                    render_.data(), &info, DIB_RGB_COLORS);
}

// Handles the canvas's messages and returns -1 for those the scrolling base should deal with. It
// is also called directly with WM_LBUTTONUP to end a stroke.
LRESULT ImageWindow::CanvasMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND canvas = canvas_ ? canvas_->Handle() : nullptr;
  switch (message) {
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so erasing first would only cause flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(canvas, &ps);
      Paint(dc);
      EndPaint(canvas, &ps);
      return 0;
    }
    case kit::UM_QUERY_WHEEL:
      // Ctrl+wheel zooms, by the wheel message itself; the plain wheel
      // scrolls as in every kit window.
      return (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) ? kit::kIdentification : 0;
    case WM_MOUSEWHEEL:
      if (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) {
        SetZoom(NextZoomLevel(editor_.Zoom(), GET_WHEEL_DELTA_WPARAM(wParam) > 0));
        return 0;
      }
      return -1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      SetFocus(canvas);
      // While a stroke runs, a press of the other button is ignored; otherwise it would change the
      // colour and replace before_ in the middle of the stroke.
      if (!editor_.CanDraw() || drawing_) return 0;
      TakeColour(message == WM_RBUTTONDOWN);
      const ImagePoint p = editor_.ToImage(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), ScrollX(), ScrollY());
      before_ = image_.buffer;
      changed_ = false;
      if (tool_ == kCmdImageFill) {
        // A fill is complete within this one call, so it is committed at once, without capture or
        // drawing_.
        if (editor_.FloodFill(p.x, p.y) && changed_) Commit(u"Fill", std::move(before_));
        InvalidateRect(canvas, nullptr, FALSE);
      } else if (tool_ == kCmdImagePen || tool_ == kCmdImageTemporary) {
        // Capture keeps the moves and the release coming when the mouse leaves the canvas, so the
        // stroke can be ended.
        SetCapture(canvas);
        drawing_ = true;
        editor_.BeginStroke(p.x, p.y);
        InvalidateRect(canvas, nullptr, FALSE);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      const ImagePoint p = editor_.ToImage(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), ScrollX(), ScrollY());
      if (drawing_) {
        editor_.StrokeTo(p.x, p.y);
        InvalidateRect(canvas, nullptr, FALSE);
      }
      // The status bar: the pixel under the mouse and its colour.
      if (MainWindow* main = GetMainWindow()) {
        // The text is written only when the mouse reaches another pixel. mouse_ also follows
        // positions outside the picture, so coming back to the same pixel writes it again.
        if (editor_.Inside(p.x, p.y) && (p.x != mouse_.x || p.y != mouse_.y)) {
          const std::string text = PixelStatusText(image_, p.x, p.y);
          main->SetStatus(std::wstring(text.begin(), text.end()));
        }
        mouse_ = {p.x, p.y};
      }
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_CAPTURECHANGED:
      if (!drawing_) return 0;
      // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back here at once; with the
      // flag still set, the stroke would be ended and committed a second time.
      drawing_ = false;
      editor_.EndStroke();
      // When another window has taken the capture, it is no longer ours to release.
      if (GetCapture() == canvas) ReleaseCapture();
      if (changed_) Commit(u"Pen", std::move(before_));
      before_.clear();
      if (tool_ == kCmdImageTemporary) SelectTool(previousTool_);
      InvalidateRect(canvas, nullptr, FALSE);
      return 0;
    default:
      return -1;
  }
}

LRESULT ImageWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Relayout();
      return 0;
    case WM_COMMAND:
      // lParam is 0 for menus and accelerators and a window handle for controls. Commands from the
      // strip go on to the base class; the others run here.
      if (lParam == 0 || reinterpret_cast<HWND>(lParam) != strip_.Handle()) {
        OnCommand(LOWORD(wParam), lParam);
        return 0;
      }
      break;
    default:
      break;
  }
  return KindEditorWindow::HandleMessage(message, wParam, lParam);
}

// ---- the dump

std::u16string ImageWindow::DumpText() {
  // Widens byte by byte, which is right only for plain ASCII text.
  const std::string text = PixelDumpText(image_);
  return std::u16string(text.begin(), text.end());
}

// ---- properties

void ImageWindow::ShowProperties() {
  kit::PropertyGrid* grid = Grid();
  if (!grid) return;
  // The rows are made once: the grid's undo steps keep pointers to them.
  if (rows_.empty()) {
    auto add = [this](const char16_t* name, const char16_t* help, bool category) {
      auto row = std::make_unique<PropertyItem>();
      if (category) {
        InitCategoryItem(*row, name);
      } else {
        InitStringPropertyItem(*row, name, help);
      }
      rows_.push_back(std::move(row));
      // The pointer stays good as rows_ grows, since the vector moves only the unique_ptrs and not
      // the rows.
      return rows_.back().get();
    };
    // The order of the rows is fixed, as they are later found by index: 1 is the width and 2 the
    // height; 3 is the colours of a bitmap; 4 and 5 are the hotspot of a cursor, after its
    // category at 3.
    if (bitmap_) {
      add(u"Bitmap", nullptr, true);
      add(u"Width", u"Specifies the image width.", false)->handler.change = SizeRowChanged;
      add(u"Height", u"Specifies the image height.", false)->handler.change = SizeRowChanged;
      add(u"Colors", u"Specifies the number of colors used by the image.", false)->kind |= kItemReadOnly;
    } else {
      add(u"Size", nullptr, true);
      add(u"Width", u"Specifies the image width.", false)->handler.change = SizeRowChanged;
      add(u"Height", u"Specifies the image height.", false)->handler.change = SizeRowChanged;
      if (group_ && group_->IsCursorGroup()) {
        add(u"Cursor", nullptr, true);
        add(u"X Hotspot", u"Specifies the x-coordinate of the cursor active point.", false)->handler.change =
            HotspotRowChanged;
        add(u"Y Hotspot", u"Specifies the y-coordinate of the cursor active point.", false)->handler.change =
            HotspotRowChanged;
      }
    }
  }
  rows_[1]->SetText(NewPropertyText(FormatInt(image_.width)));
  rows_[2]->SetText(NewPropertyText(FormatInt(image_.height)));
  if (bitmap_) rows_[3]->SetText(NewPropertyText(ColourDepthText(image_.bitCount)));
  if (group_ && group_->IsCursorGroup() && group_->current) {
    rows_[4]->SetText(NewPropertyText(group_->current->hotspotXText));
    rows_[5]->SetText(NewPropertyText(group_->current->hotspotYText));
  }
  grid->BeginUpdate();
  pathRows_.AddTo(*grid, Payload());
  for (auto& row : rows_) grid->AddItem(row.get());
  grid->EndUpdate();
  // The object selector lists the resource itself.
  if (EditorHost* host = GetEditorHost()) {
    host->ClearSelector();
    host->AddSelectorObject(&GetResource());
    host->SelectSelectorObject(&GetResource());
  }
}

bool ImageWindow::OnPropertyChanged(PropertyItem* item) {
  if (pathRows_.OnPropertyChanged(item, Payload())) ShowProperties();
  return true;
}

uint32_t ImageWindow::SizeRowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target,
                                     int32_t) {
  auto* w = dynamic_cast<ImageWindow*>(target);
  // The text is owned here: it is copied and freed at once, so none of the returns below has to
  // free it.
  const std::u16string value(text ? text : u"", text ? static_cast<size_t>(length) : 0);
  FreePropertyText(text);
  if (!w) return 0;
  // A refused text is told once; the grid puts the row's old value back.
  if (!w->bitmap_) {
    // The size of an icon or cursor image is its format: a new size is a new format.
    ShowMessage(u"Not implemented.", u"Dlgsmith", kMbIconWarning);
    return 0;
  }
  const bool width = item == w->rows_[1].get();
  std::vector<uint8_t> before = w->image_.buffer;
  // The new size is made from the bitmap as it stands: a file that cannot
  // be read refuses the row (told by the read).
  if (!w->Payload().HoldEdits()) return 0;
  if (!SetBitmapSizeText(*w->bitmap_, width, value)) return 0;
  // The resource holds the resized picture: show it and keep the step.
  std::vector<uint8_t> data = w->bitmap_->ReadDib();
  if (w->image_.Load(std::move(data), 0)) w->editor_.Attach(&w->image_, 0);
  w->Commit(width ? u"Width" : u"Height", std::move(before));
  w->Relayout();
  w->ShowProperties();
  // Commit has already added the undo step, so the grid is told not to record one of its own for
  // the same change.
  return kPropAccepted | kPropNoUndo;
}

uint32_t ImageWindow::HotspotRowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target,
                                        int32_t) {
  auto* w = dynamic_cast<ImageWindow*>(target);
  const std::u16string value(text ? text : u"", text ? static_cast<size_t>(length) : 0);
  // SetHotspotText stands last because it makes the change; the tests before it ensure that there
  // is a cursor image to change. Row 4 is x, otherwise y. On refusal the text is freed here, on
  // success it passes to the row.
  if (!w || !w->group_ || !w->group_->current || !SetHotspotText(*w->group_->current, item == w->rows_[4].get(), value)) {
    FreePropertyText(text);
    return 0;
  }
  item->SetText(text);
  w->HoldEdits();
  w->group_->OnDataChanged();
  w->SetModified(true);
  // Unlike a new size, this adds no step of its own, so kPropNoUndo is left out.
  return kPropAccepted;
}

// ---- the group's images

bool ImageWindow::OpenEntry(size_t index) {
  if (!group_ || index >= group_->Entries().size()) return false;
  ElementSelected(group_->Entries()[index].get());
  return true;
}

void ImageWindow::ElementSelected(ImageEntry* entry) {
  if (!group_ || !entry || !IsLiveEntry(entry)) return;
  // The stroke must end before current changes: Commit stores image_ in the group's current image,
  // so a later end would write the old picture's pixels into the newly chosen one.
  if (drawing_) CanvasMessage(WM_LBUTTONUP, 0, 0);
  group_->current = entry;
  AttachCurrent();
  ShowProperties();
  ElementsPane::Get().Fill(*group_);
}

void ImageWindow::ElementDelete(ImageEntry* entry) {
  if (!group_ || !entry) return;
  ImageEntry* opened = nullptr;
  // A refused deletion beeps and changes nothing. After a successful one AttachCurrent goes by the
  // group's current image, or takes the first if there is none. Undo steps of the deleted image
  // may remain; RestoreBytes passes over them.
  if (!view_->Delete(entry, &opened)) {
    MessageBeep(0);
    return;
  }
  HoldEdits();
  group_->OnDataChanged();
  SetModified(true);
  SetDocumentModified(true);
  AttachCurrent();
  ShowProperties();
  ElementsPane::Get().Fill(*group_);
}

void ImageWindow::ElementMenu(ImageEntry* entry, POINT screen) {
  if (!group_) return;
  // The items in the order the view gives them; commands by text position.
  const std::vector<ViewMenuItem> items = view_->MenuItems(entry);
  HMENU menu = CreatePopupMenu();
  std::vector<int> commands;
  for (const ViewMenuItem& item : items) {
    if (item.text == u"-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    int command = 0;
    // The view gives texts without command numbers, so the command is found by comparing with the
    // same interface strings. A text that matches none of the four counts as saving to a file and
    // is greyed.
    if (item.text == GetUiString(690)) command = kCmdOpenFormat;
    else if (item.text == GetUiString(691)) command = kCmdAddFormat;
    else if (item.text == GetUiString(692)) command = kCmdRemoveFormat;
    else if (item.text == GetUiString(945)) command = kCmdCompressed;
    else command = kCmdSaveFormatAs;
    // Saving one image into a file of its own is not offered here.
    const UINT grey = command == kCmdSaveFormatAs ? MF_GRAYED : 0;
    AppendMenuW(menu, MF_STRING | grey | (item.checked ? MF_CHECKED : 0), static_cast<UINT_PTR>(command),
                W(item.text));
  }
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, 0, hwnd_, nullptr);
  DestroyMenu(menu);
  if (chosen) RunElementCommand(chosen, entry);
}

void ImageWindow::RunElementCommand(int command, ImageEntry* entry) {
  if (!group_) return;
  switch (command) {
    case kCmdOpenFormat:
      ElementSelected(entry);
      break;
    case kCmdAddFormat:
      AddFormat();
      break;
    case kCmdRemoveFormat:
      ElementDelete(entry);
      break;
    case kCmdCompressed:
      if (entry && view_->ToggleCompressed(entry)) {
        HoldEdits();
        group_->OnDataChanged();
        SetModified(true);
        // Only when the image shown is the one converted do its bytes in image_ have to be read
        // again.
        if (entry == group_->current) AttachCurrent();
        ElementsPane::Get().Fill(*group_);
      }
      break;
    default:
      break;
  }
}

}  // namespace dlg
