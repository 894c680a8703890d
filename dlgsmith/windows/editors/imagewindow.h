// The image editor window of bitmaps, icons and cursors: the enlarged
// picture with the pixel grid on the window-free PixelEditor, the Fill and
// Pen tools and the zoom on its own tool strip, the Palette panel's colours
// and, for icons and cursors, the Elements panel's list of the group's
// images. Every finished edit (a stroke, a fill, a resize) is written back
// into the resource at once and is one undo step of the editor. A payload
// kept in an external file is held in memory meanwhile: the file changes
// when the editor is saved or the document's save commits it, and closing
// the editor without saving reads the resource from the file again.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dlgsmith/edit/imageviews.h"
#include "dlgsmith/edit/pixeledit.h"
#include "dlgsmith/windows/editors/filepathrows.h"
#include "dlgsmith/windows/editors/kindwindow.h"
#include "dlgsmith/kinds/images.h"
#include "dlgsmith/windows/kit/toolstrip.h"

namespace dlg {

// Tool and zoom commands of the strip.
enum : int { kCmdImageFill = 40032, kCmdImageZoom = 40033, kCmdImagePen = 40034, kCmdImageTemporary = 40030 };
// The Icon Editor's context menu commands (local to its menu).
enum : int { kCmdOpenFormat = 1, kCmdAddFormat = 2, kCmdRemoveFormat = 3, kCmdCompressed = 4, kCmdSaveFormatAs = 5 };

class ImageCanvas;

class ImageWindow : public KindEditorWindow {
 public:
  explicit ImageWindow(ImageFileResource& resource);
  ~ImageWindow() override;

  bool CreateEditorWindow(HWND parent) override;
  void DestroyEditorWindow() override;
  void OnShown() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void ShowProperties() override;
  bool OnPropertyChanged(PropertyItem* item) override;
  bool OnCommand(int command, LPARAM parameter) override;
  // Writes held edits into the external file (nothing to do for a
  // payload in memory); false when the file cannot be written.
  bool Save() override;
  // A stroke still being drawn ends; the held pixels are written by the
  // document's save itself, with its other files (a script save stages the
  // payload file with them: all are put in place, or none).
  bool CommitEdits() override;
  // The save put the held pixels into the file: closing the editor later
  // without saving goes back to the file, not to what was held before.
  void DocumentSaved() override;
  // The size and depth, then every pixel as RRGGBBAA, top row first.
  std::u16string DumpText() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The window point at the centre of an image pixel (scrolled into view).
  POINT PixelPoint(int x, int y);
  int CurrentTool() const { return tool_; }
  void SelectTool(int command);
  int Zoom() const { return editor_.Zoom(); }
  void SetZoom(int zoom);
  const DibImage& Image() const { return image_; }
  ImageGroupResource* Group() const { return group_; }
  // Elements: opens the group's image at that index.
  bool OpenEntry(size_t index);
  // The Elements panel's operations (select, context menu at a screen point, delete).
  void ElementSelected(ImageEntry* entry);
  void ElementMenu(ImageEntry* entry, POINT screen);
  void ElementDelete(ImageEntry* entry);
  // A context menu command on an entry (kCmdOpenFormat...).
  void RunElementCommand(int command, ImageEntry* entry);
  // "Add new Image Format" (dialog 135).
  void AddFormat();
  // The palette panel's chooser changed an entry of a palette image's
  // colour table (a Win32 colour value): one step.
  void SetPaletteEntry(int index, COLORREF colour);
  // The window the picture is drawn in and takes the mouse.
  HWND CanvasHandle() const;
  // Messages of the canvas window.
  LRESULT CanvasMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Repaints with the image editor settings now in effect.
  void ApplySettings();
  static std::vector<ImageWindow*>& Open();

 protected:
  void Reload() override;

 private:
  friend class ImageStep;
  void AttachCurrent();
  void Relayout();
  void Paint(HDC dc);
  void ScrollTo(int x, int y);
  int ScrollX() const;
  int ScrollY() const;
  void BindPanels(bool bind);
  void TakeColour(bool right);
  // Writes the edited image into the resource; a step from the bytes before.
  void Commit(const std::u16string& name, std::vector<uint8_t> before);
  void WriteBack();
  // Before the editor writes the resource's whole payload (the image, the
  // group's images): keeps the change off its file until the save.
  void HoldEdits();
  FileResource& Payload() const;
  void RestoreBytes(ImageEntry* entry, const std::vector<uint8_t>& bytes);
  bool IsLiveEntry(const ImageEntry* entry) const;
  std::vector<uint8_t> SavedBytes() const;
  static uint32_t SizeRowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target,
                                 int32_t serial);
  static uint32_t HotspotRowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target,
                                    int32_t serial);

  BitmapResource* bitmap_ = nullptr;
  ImageGroupResource* group_ = nullptr;
  std::unique_ptr<IconViewModel> view_;
  DibImage image_;
  PixelEditor editor_;
  UndoRecorder steps_;
  kit::ToolStrip strip_{false};
  std::unique_ptr<ImageCanvas> canvas_;
  std::vector<uint32_t> render_;
  int tool_ = kCmdImagePen;
  int previousTool_ = kCmdImagePen;
  bool drawing_ = false;
  bool changed_ = false;
  // The payload's held edits when the editor opened (made by another
  // editor), put back when it closes without saving.
  std::optional<std::vector<uint8_t>> heldBefore_;
  std::vector<uint8_t> before_;
  POINT mouse_{-1, -1};
  std::vector<std::unique_ptr<PropertyItem>> rows_;
  FilePathRows pathRows_;
  std::u16string widthText_, heightText_, colorsText_;
};

// The texture grid's square size, set on the Options page (not stored).
int& ImageGridSize();
// What the rendering takes from the settings.
PixelViewOptions CurrentPixelViewOptions();
// Registers the editor for bitmaps, icons and cursors, and its Options page.
void RegisterImageEditor();
// The test hook's image verbs (imagehook.cpp, test build only).
bool RunImageHookVerb(const std::string& command, const std::string& rest, std::string& log);

}  // namespace dlg
