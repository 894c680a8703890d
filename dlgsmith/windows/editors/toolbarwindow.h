// The toolbar editor's window: the strip of buttons, each showing its slice
// of the linked bitmap, and separators, scrolled sideways; a click selects a
// button, the context menu inserts and removes items. The Properties panel
// shows the button size, or the selected button's Prompt and ID.
#pragma once

#include <windows.h>

#include <string>

#include "dlgsmith/edit/toolbaredit.h"
#include "dlgsmith/windows/editors/kindwindow.h"
#include "dlgsmith/model/propertyitem.h"

namespace dlg {

class ToolbarWindow : public KindEditorWindow {
 public:
  // The context menu's commands.
  enum MenuCommand { kInsertSeparator = 1, kInsertButton, kInsertSeparatorBefore, kInsertSeparatorAfter,
                     kInsertButtonBefore, kInsertButtonAfter, kRemove };

  explicit ToolbarWindow(ToolbarResource& toolbar);
  ~ToolbarWindow() override;

  bool CreateEditorWindow(HWND parent) override;
  void DestroyEditorWindow() override;
  // The items or the bitmap may have changed meanwhile (a rename, an edit).
  void OnActivate() override { Reload(); }
  void ShowProperties() override;
  std::u16string DumpText() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  ToolbarEditor& Core() { return core_; }
  // The window point in the middle of an item; false past the last item.
  bool ItemPoint(long item, POINT& at);
  // A context menu's command on an item (-1: none under the cursor).
  void RunMenuCommand(long item, int command);
  int ScrollX() const { return HorzPosition(); }

 protected:
  void Reload() override;

 private:
  void RefreshImage();
  void ReleaseImage();
  void UpdateScrollBar();
  void OnHScrolled(int delta) override;
  void Paint(HDC dc, const RECT& client);
  void ShowContextMenu(POINT screen);
  void FillRows();
  template <class F>
  bool Gesture(F f) {
    const size_t before = CoreSteps();
    const bool result = f();
    MirrorSteps(before);
    return result;
  }
  static uint32_t RowChanged(PropertyItem* item, char16_t* text, int32_t length, PropertyTarget* target, int32_t);

  ToolbarEditor core_;
  HBITMAP image_ = nullptr;
  HDC imageDc_ = nullptr;
  HGDIOBJ imageOld_ = nullptr;
  int imageWidth_ = 0;
  long shownSelection_ = -2;
  PropertyItem sizeCategory_, width_, height_, generalCategory_, prompt_, id_;
};

}  // namespace dlg
